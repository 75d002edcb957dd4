#include "editor/properties/InputDialog.h"

juce::DialogWindow* launchInputDialog(juce::Component* content, bool owned, const juce::String& title,
                                      juce::Component* centreAround, std::function<void(int)> onResult)
{
    juce::DialogWindow::LaunchOptions options;
    if (owned)
        options.content.setOwned(content);
    else
        options.content.setNonOwned(content);
    options.dialogTitle = title;
    options.dialogBackgroundColour = juce::LookAndFeel::getDefaultLookAndFeel().findColour(15);
    options.componentToCentreAround = centreAround;
    options.escapeKeyTriggersCloseButton = false;
    options.useNativeTitleBar = false;
    options.resizable = false;
    auto* window = options.launchAsync();
    if (window != nullptr && onResult)
        juce::ModalComponentManager::getInstance()->attachCallback(
            window,
            juce::ModalCallbackFunction::create([callback = std::move(onResult)](int result) { callback(result); }));
    return window;
}

void exitInputDialog(juce::Component& content, int result)
{
    if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState(result);
}
