#include "editor/shell/VersionInfoContent.h"

#include "editor/widgets/DialogService.h"
#include "voxtrel/BuildConstants.h"

VersionInfoContent::VersionInfoContent(const juce::String& text, const juce::String& folder) : documentFolder(folder)
{
    label.setText(text, juce::dontSendNotification);
    addAndMakeVisible(label);
    button.setButtonText(TRANS("Third Party Licensing"));
    button.addListener(this);
    addAndMakeVisible(button);
}

VersionInfoContent::~VersionInfoContent()
{
    button.removeListener(this);
}

juce::String VersionInfoContent::createVersionText()
{
    return juce::String(voxtrel::build::productName) + " Version " + voxtrel::build::editorVersion + "\n" +
           "Copyright (c) Halvern. All rights reserved.\n" + "Includes third-party open-source software.";
}

void VersionInfoContent::buttonClicked(juce::Button*)
{
    // Only a folder or file that exists is handed to the desktop.
    if (documentFolder.isEmpty() || !juce::File::isAbsolutePath(documentFolder))
        return;
    if (const juce::File folder(documentFolder); folder.exists())
        DialogService::get().openFolder(folder);
}

void VersionInfoContent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(15));
}

void VersionInfoContent::resized()
{
    const auto width = juce::jmax(getWidth() - 10, 0);
    const auto height = juce::jmax(getHeight() - 10, 0);
    label.setBounds(5, 5, width, height - 20);
    const auto c = (width - 120) / 2;
    button.setBounds(c + 5, height - 15, width - 2 * c, 20);
}

juce::DialogWindow* showVersionInfoDialog(juce::Component* around, const juce::File& documentFolder)
{
    auto content =
        std::make_unique<VersionInfoContent>(VersionInfoContent::createVersionText(), documentFolder.getFullPathName());
    content->setSize(300, 200);
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned(content.release());
    options.dialogTitle = TRANS("Version information");
    options.componentToCentreAround = around;
    options.escapeKeyTriggersCloseButton = true;
    options.resizable = false;
    options.useNativeTitleBar = false;
    return options.launchAsync();
}
