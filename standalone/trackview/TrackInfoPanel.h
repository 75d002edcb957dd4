#pragma once
// The header of one track in the track list: the track's number and name, volume and pan sliders, solo
// and mute buttons and, for a song track, the voice box and a freeze button. It renames, mixes, solos,
// mutes and selects its track, adds, duplicates and removes tracks from its menu, freezes and unfreezes
// a song track behind a progress window, and answers its voice box's voice operations. It reaches the
// song only through ITrackControl, by its fixed track index.
//
// Message thread, everything: component and listener callbacks, the menu, box and window callbacks
// (which hold only weak references to the header) and the 150 ms freeze timer.

#include "editor/widgets/ISpeakerControl.h"
#include "editor/widgets/PanSlider.h"
#include "editor/widgets/SoloMuteButton.h"
#include "editor/widgets/SpeakerSelectionBox.h"
#include "editor/widgets/VolumeSlider.h"
#include "services/catalogue/SpeakerDataDownloadManager.h"
#include "standalone/audio/ITrackControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

class TrackInfoPanel : public juce::Component,
                       public juce::Button::Listener,
                       public juce::Label::Listener,
                       public juce::Slider::Listener,
                       public ISpeakerControl,
                       private juce::Timer
{
public:
    // The song track's freeze switch: a white padlock on a dark face that lights in program colour 0
    // while the track is frozen.
    class FreezeButton : public juce::DrawableButton
    {
    public:
        FreezeButton();

        static constexpr juce::uint32 offColour = 0xff505050;

        // Tooltip, lit colour and image, from the look-and-feel of `owner`.
        void updateFromLookAndFeel(juce::Component& owner);

    protected:
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FreezeButton)
    };

    // `voicesFolder`: the singer voices folder of the settings unless given (tests). `downloads` may
    // be null: then nothing is downloaded.
    TrackInfoPanel(int trackIndex, ITrackControl& control, std::vector<SpeakerInformation_V2> speakers,
                   SpeakerDataDownloadManager* downloads, std::optional<juce::File> voicesFolder = std::nullopt);
    ~TrackInfoPanel() override;

    // Re-reads the track and brings every child up to date without notifications; opens the voice
    // list when a left press on the voice box asked for it.
    void refresh();
    // A newer catalogue: the voice box lists it and names the track's voice from it, loading nothing.
    void setSpeakers(std::vector<SpeakerInformation_V2> list);
    const std::vector<SpeakerInformation_V2>& getSpeakers() const { return speakers; }

    int getTrackIndex() const { return trackIndex; }
    bool isSelected() const { return selected; }
    bool isSongTrack() const { return songTrack; }
    bool isVoiceListRequested() const { return voiceListRequested; }
    // 0 to 1 while a freeze renders.
    double getFreezeProgress() const { return freezeProgress; }
    // The freeze progress window while it is shown, else nullptr.
    juce::AlertWindow* getFreezeProgressWindow() const { return freezeWindow.getComponent(); }
    // Hears what a freeze shows: each progress the window takes, then its end (message thread).
    struct FreezeListener
    {
        virtual ~FreezeListener() = default;
        virtual void freezeProgressShown(double progress) = 0;
        // The rendering has ended (done or stopped) and its window is gone; `frozen` as the button shows.
        virtual void freezeEnded(bool frozen) = 0;
    };
    // One listener (not owned) or none. Message thread.
    void setFreezeListener(FreezeListener* listener) { freezeListener = listener; }

    juce::Label& getNameLabel() { return nameLabel; }
    juce::Label& getVolumeLabel() { return volumeLabel; }
    juce::Label& getPanLabel() { return panLabel; }
    SoloMuteButton& getSoloButton() { return soloButton; }
    SoloMuteButton& getMuteButton() { return muteButton; }
    VolumeSlider& getVolumeSlider() { return volumeSlider; }
    PanSlider& getPanSlider() { return panSlider; }
    // Song tracks only; nullptr for an audio track.
    FreezeButton* getFreezeButton() { return freezeButton.get(); }
    SpeakerSelectionBox* getVoiceBox() { return voiceBox.get(); }

    // The context menu of the header, as a right click opens it.
    juce::PopupMenu createContextMenu();

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    void buttonClicked(juce::Button* button) override;
    void labelTextChanged(juce::Label* label) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;

    // ISpeakerControl.
    void downloadVoice(const VoiceInformation_V2& voice) override;
    bool selectVoice(const VoiceInformation_V2& voice) override;
    bool isVoiceDownloading(const VoiceInformation_V2& voice) override;
    int getDownloadProgress(const VoiceInformation_V2& voice) override;
    void downloadSpeakerFile(const juce::URL& address, const SpeakerInformation_V2& speaker) override;
    void deleteVoice(const VoiceInformation_V2& voice) override;
    std::map<juce::Uuid, juce::String> getSelectedVoices() override;

    static constexpr int freezeTimerMs = 150;
    static constexpr int menuAddSongTrack = 1, menuAddAudioTrack = 2, menuDuplicate = 3, menuRemove = 4;

private:
    void timerCallback() override;
    void startFreeze();
    void askToUnfreeze();
    void endFreezeWindow();
    void report(int level, const juce::String& text);
    std::optional<VoiceInformation_V2> currentVoice() const;
    const SpeakerInformation_V2* findSpeakerOf(const VoiceInformation_V2& voice, int kind) const;

    const int trackIndex;
    ITrackControl& control;
    std::vector<SpeakerInformation_V2> speakers;
    SpeakerDataDownloadManager* downloads;
    juce::File voicesFolder;
    bool songTrack = true;
    bool selected = false;
    double volumeAtDragStart = 0.0;
    double panAtDragStart = 0.0;

    juce::Label nameLabel, volumeLabel, panLabel;
    SoloMuteButton soloButton{true};
    SoloMuteButton muteButton{false};
    std::unique_ptr<FreezeButton> freezeButton;
    VolumeSlider volumeSlider;
    PanSlider panSlider;
    std::unique_ptr<SpeakerSelectionBox> voiceBox;
    std::unique_ptr<juce::Drawable> noteIcon;

    juce::Component::SafePointer<juce::AlertWindow> freezeWindow;
    double freezeProgress = 0.0;
    FreezeListener* freezeListener = nullptr;
    bool voiceListRequested = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TrackInfoPanel)
};
