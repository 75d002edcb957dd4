/*
 * Closes a run for the caller's notifier; status codes above 6 arrive as 1.
 */
#include "engine/voicebase/NotifierAdapter.h"

#include "engine/voicebase/ResultCode.h"

namespace hvsinger2
{

void NotifierAdapter::NotifyEnd(const StatusCode& status)
{
    target_->NotifyEnd(ConvertStatusCode(status));
}

} // namespace hvsinger2
