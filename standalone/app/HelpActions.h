#pragma once
// The Help menu's web documents: the manual page and the terms of use (Japanese for the display
// language "ja" exactly, English for any other), each opened in the browser through the modal seam,
// and only when its address is https with a host: an empty address (no site configured) or any other
// opens and shows nothing.
//
// Message thread.

#include "editor/settings/Config.h"
#include "editor/widgets/DialogService.h"

namespace HelpActions
{
// True when `address` may be handed to the browser.
bool isOpenableAddress(const juce::String& address);
// Opens `address` when it may be opened; false when it was not handed over.
bool openWebDocument(DialogService& dialogs, const juce::String& address);

void viewManual(Config& config, DialogService& dialogs);
void viewTermsOfUse(Config& config, DialogService& dialogs);
} // namespace HelpActions
