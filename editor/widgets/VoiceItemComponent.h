#pragma once
// A voice-version row of the voice list's speaker submenu: the version drawn as a standard menu item,
// with one button at the right: Download (not installed; none when its names are not safe), Delete (installed; disabled
// for a voice in use) or Web (the voice needs a newer program). While the voice downloads, a spinner and the percent
// done turn at the right, one step each 100 ms. The row reaches the owner's voice operations only
// through `client`, which yields nothing once the box is gone. Message thread.

#include "editor/widgets/ISpeakerControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VoiceItemComponent : public juce::PopupMenu::CustomComponent, private juce::Timer
{
public:
    using ClientAccess = std::function<ISpeakerControl*()>;

    VoiceItemComponent(ClientAccess client, bool downloading, bool inUse, VoiceInformation_V2 voice,
                       juce::String typefaceName);
    ~VoiceItemComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void getIdealSize(int& idealWidth, int& idealHeight) override;

    // The start of the spinner's arc, in radians, at the wall-clock time `milliseconds`.
    static float spinnerStartAngle(juce::int64 milliseconds);
    // An empty voice version allows any program; otherwise it must not be newer than this one.
    static bool isVersionAllowed(const juce::String& activeAfterThisVersion);

    bool isDownloading() const { return downloading; }
    const VoiceInformation_V2& getVoice() const { return voice; }
    juce::DrawableButton& getDownloadButton() { return downloadButton; }
    juce::DrawableButton& getDeleteButton() { return deleteButton; }
    juce::DrawableButton& getWebButton() { return webButton; }

    // What a Web click opens: the address when it is https, else nothing.
    static std::optional<juce::URL> webPageToOpen(const juce::String& address);

private:
    void timerCallback() override { repaint(); }
    void updateButtons();

    juce::DrawableButton downloadButton{"DownloadButton", juce::DrawableButton::ImageOnButtonBackground};
    juce::DrawableButton deleteButton{"DeleteButton", juce::DrawableButton::ImageOnButtonBackground};
    juce::DrawableButton webButton{"WebButton", juce::DrawableButton::ImageOnButtonBackground};
    bool downloading;
    bool versionAllowed;
    ClientAccess client;
    VoiceInformation_V2 voice;
    juce::String typefaceName;
    bool inUse;
    bool installable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VoiceItemComponent)
};
