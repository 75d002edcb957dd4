#pragma once
// The drop-down in a song track's header that names the track's voice: closed, the speaker's picture
// and name outlined in white; pressed, a list of the catalogue's singers, each opening a submenu of its
// versions (newest first) with their Download, Delete and Web buttons. It downloads, deletes and
// loads nothing itself: everything goes through the owner's ISpeakerControl, and a pick keeps the old
// selection until the owner reports the new voice. Without a voice it picks the first usable one of
// the listed singers, or points at the list with a hint on how to download one. Message thread.

#include "editor/widgets/ISpeakerControl.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <optional>
#include <vector>

class SpeakerSelectionBox : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    // `voicesFolder`: the singer voices folder of the settings unless given (tests).
    SpeakerSelectionBox(ISpeakerControl* client, std::vector<SpeakerInformation_V2> speakers,
                        std::optional<VoiceInformation_V2> selectedVoice, juce::Font font,
                        std::optional<juce::File> voicesFolder = std::nullopt);
    ~SpeakerSelectionBox() override;

    // False when `voice` is empty (the selection is cleared), else true.
    bool setSelectedVoice(std::optional<VoiceInformation_V2> voice);
    void setSpeakerList(const std::vector<SpeakerInformation_V2>& list);
    // Replaces the list and, with nothing selected, selects the first allowed voice of a listed singer.
    void updateSpeakerList(const std::vector<SpeakerInformation_V2>& list);
    // Builds the list afresh and opens it beside the box.
    void showVoiceList();
    // The list as showVoiceList opens it.
    juce::PopupMenu buildVoiceList();
    void showDownloadHint();

    // Installed, and the program is new enough for it.
    bool isVoiceAllowed(const VoiceInformation_V2& voice) const;
    const std::optional<VoiceInformation_V2>& getSelectedVoice() const { return selectedVoice; }
    const juce::BubbleMessageComponent* getHint() const { return hint.get(); }
    int getHintsShown() const { return hintsShown; }
    int getPictureReads() const { return pictureReads; }
    bool isWaitingToShow() const { return isTimerRunning(); }
    // What the closed box names: the selected voice's speaker, else "(Not available)" or "Select Voice".
    juce::String getShownText() const;

    // Where the closed box draws: the white area (empty when nothing is drawn), whether the picture
    // shows and the name's left margin.
    struct ClosedLayout
    {
        juce::Rectangle<int> area;
        bool showsPicture = false;
        int nameMargin = 0;
    };
    ClosedLayout closedLayout(int width, int height) const;

    void mouseDown(const juce::MouseEvent& event) override;
    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;

    static constexpr juce::int64 maxPictureBytes = 8 * 1024 * 1024;

private:
    void timerCallback() override;
    void pick(const VoiceInformation_V2& voice);
    const SpeakerInformation_V2* findSelectedSpeaker() const;
    void dropPicture();
    bool isListed(const SpeakerInformation_V2& speaker) const;
    juce::Component* hostComponent();
    void drawArrow(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour main, juce::Colour outline) const;

    ISpeakerControl* client;
    int speakerKind = 1;
    juce::File voicesFolder;
    std::unique_ptr<juce::BubbleMessageComponent> hint;
    std::vector<SpeakerInformation_V2> speakers;
    std::optional<VoiceInformation_V2> selectedVoice;
    std::unique_ptr<juce::Drawable> speakerImage;
    bool pictureUnreadable = false; // until the list or the selection changes
    int speakerImageWidth = 100;
    int speakerRowHeight = 58;
    juce::Font font;
    int hintsShown = 0;
    int pictureReads = 0;

    std::unique_ptr<juce::Drawable> placeholder; // decoded on first use

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SpeakerSelectionBox)
};
