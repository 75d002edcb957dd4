/*
 * Each menu action takes its address from Config and passes it to openWebDocument, which hands it
 * to the dialogs only when HttpsTransfer accepts it. The actions ignore the returned result, so a
 * refused address ends there.
 */
#include "standalone/app/HelpActions.h"

#include "services/web/HttpsTransfer.h"

namespace HelpActions
{

bool isOpenableAddress(const juce::String& address)
{
    return HttpsTransfer::isAcceptedAddress(address);
}

bool openWebDocument(DialogService& dialogs, const juce::String& address)
{
    if (!isOpenableAddress(address))
        return false;
    dialogs.openAddress(juce::URL(address));
    return true;
}

void viewManual(Config& config, DialogService& dialogs)
{
    openWebDocument(dialogs, config.getManualUrl());
}

void viewTermsOfUse(Config& config, DialogService& dialogs)
{
    // The language in force: the stored code, else the locale's.
    openWebDocument(dialogs, config.getTermsDocumentUrl());
}

} // namespace HelpActions
