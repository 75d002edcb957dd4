/*
 * Starts a modal dialog with options filled by ImportDialogSupport and passes its exit code to a
 * callback.
 */
#include "editor/properties/InputDialog.h"

#include "editor/widgets/ImportDialogSupport.h"

juce::DialogWindow* launchInputDialog(juce::Component* content, bool owned, const juce::String& title,
                                      juce::Component* centreAround, std::function<void(int)> onResult)
{
    juce::DialogWindow::LaunchOptions options;
    ImportDialogSupport::fillLaunchOptions(options, title, *content, centreAround);
    if (owned)
        options.content.setOwned(content);
    auto* window = options.launchAsync();
    // launchAsync returns before the user has answered, so the result can arrive only through a
    // callback attached to the modal window.
    if (window != nullptr && onResult)
        juce::ModalComponentManager::getInstance()->attachCallback(
            window,
            juce::ModalCallbackFunction::create([callback = std::move(onResult)](int result) { callback(result); }));
    return window;
}

void exitInputDialog(juce::Component& content, int result)
{
    ImportDialogSupport::endModal(content, result);
}
