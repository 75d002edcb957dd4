#pragma once
// The editor of one song track: a thin frame around its panel controller. It keeps its size within
// limits, writes its view ("SongEditor" and the controller's children) into the processor's state
// tree when it closes and reads the controller's part back when it opens or a state is applied, and
// moves the processor's commands onto the message thread through its relay.
//
// Message thread; only the relay's entry runs on the raising thread.

#include "songtrack/ProcessorCommandRelay.h"
#include "standalone/songtrack/SingerProcessor.h"
#include "standalone/songtrackview/SingerPanelController.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class SingerEditor : public juce::AudioProcessorEditor, public SingerProcessor::ViewStateOwner
{
public:
    static constexpr int minimumWidth = 720;
    static constexpr int minimumHeight = 400;
    static constexpr int maximumSize = 32768;
    static constexpr int initialWidth = 1024;
    static constexpr int initialHeight = 576;

    // The processor (with its Singer), the command manager and the play control outlive the editor.
    SingerEditor(SingerProcessor& processor, juce::ApplicationCommandManager& commandManager,
                 IPlayControl& playControl);
    ~SingerEditor() override;

    void saveViewState(juce::ValueTree& tree) const override;
    void restoreViewState(const juce::ValueTree& tree);

    SingerPanelController& getPanelController() { return *panelController; }

    void paint(juce::Graphics& g) override;
    void moved() override;
    void resized() override;
    void handleCommandMessage(int commandId) override;

private:
    SingerProcessor& processor;
    // Held so that the clipboard lent to the main panel lives as long as the editor.
    std::shared_ptr<Clipboard> clipboard;
    std::unique_ptr<SingerPanelController> panelController;
    std::unique_ptr<ProcessorCommandRelay> relay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SingerEditor)
};

// Message thread: makes this editor the song tracks' editor and the editor's settings (Config) what
// the song tracks read (the voice chosen last, the audition's lyric). The program calls it at start-up,
// tests that open song-track editors before their first one.
void InstallSingerEditorHooks();
