/*
 * Stores both ends before it calls the listeners, so a callback that reads the range sees the new
 * pair.
 */
#include "document/MainPanelStatus.h"

void MainPanelStatus::SetCollectiveSelectedRange(int start, int end)
{
    if (start == collectiveStart_ && end == collectiveEnd_)
        return;
    collectiveStart_ = start;
    collectiveEnd_ = end;
    listeners_.call([this](CollectiveSelectedRangeListener& l) { l.collectiveSelectedRangeChanged(*this); });
}
