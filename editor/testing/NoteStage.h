#pragma once
// A song track's note layer on screen, as the piano roll's tests stage it: a Singer over the document
// layer's recording engine with an installed test voice (or over the real engine with the project's
// default voice), the layer 1140 x 700 in a window whose content stands in for the main panel, the
// settings the layer reads set to known values and given back on destruction, and the lookups that the
// tests' checks share (positions of a clock and key, notes, the song compared after undoing all).
// Message thread.

#include "editor/pianoroll/NoteLabelSequence.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"
#include "editor/widgets/MainPanelScroll.h"
#include "editor/widgets/StatusBarContainer.h"

#include "document/Singer.h"
#include "document/testing/WrapperTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace editor_testing
{

// The window content: it takes the layer's status reports and its requests to scroll the main panel.
// While `view` is set it scrolls that visible range as the main panel does and lays `layer` out again;
// otherwise it only records the requests.
class NoteStageHost : public Backdrop, public StatusBarContainer, public MainPanelScroll
{
public:
    void showStatusMessage(int level, const juce::String& text) override { messages.push_back({level, text}); }
    void scrollBy(int clocks, double verticalFraction) override;

    std::vector<std::pair<int, juce::String>> messages;
    std::vector<std::pair<int, double>> scrolls;
    MainPanelStatus* view = nullptr;
    NoteLabelSequence* layer = nullptr;
};

class NoteStage : public ::testing::Test
{
public:
    static constexpr int width = 1140, height = 700;

    struct Options
    {
        // The real engine with the project's default voice instead of the recording engine's test voice.
        bool defaultVoice = false;
        // Sets no initial lyric and no key-dependent background before the layer reads them.
        bool knownSettings = true;
        int undoUnits = 1000000;
    };

    // Builds the track and sets its voice (the test voice is checked; the default voice's outcome is
    // `loaded`); the layer comes with createLayer().
    explicit NoteStage(Options options);
    NoteStage() : NoteStage(Options{}) {}
    ~NoteStage() override;

    // The notes さ, く, ら at 4800 (key 64), 5760 (key 65) and 6720 (key 67), 960 long each, analysed
    // once so that the starting tree carries their phonemes.
    void addThreeNotes();
    // Clocks [begin, end) across the width; 10 px a key with `bottomKey` at the bottom edge.
    void setView(int begin, int end, int bottomKey);
    void setView(int begin, int end, double top, double bottom);
    // The layer over the track's score, not yet sized or shown.
    void createLayer();
    // The layer at full size in the host, in a window of its own.
    void show();
    // Takes the song as it is now as the state every undo must come back to.
    void markStart();

    // A point of a clock and a fractional key (the middle of key k's row is k + 0.5), in the layer
    // and in the window.
    juce::Point<float> local(double clock, double key) const;
    juce::Point<float> at(double clock, double key) const;
    juce::ValueTree note(int index) const;
    int count() const;
    // Lets the score's change message rebuild the labels.
    void settle();
    std::vector<int> selected() const;
    // Undoes every step and compares the song with the marked start.
    void undoAllAndCompare();
    void screenshot(const juce::String& variant = {});

    LookAndFeel_HV lookAndFeel{true};
    std::unique_ptr<ScopedTrackFolders> folders;
    BreadcrumbLog log;
    VoiceEvents events;
    juce::UndoManager undo;
    SingerEngine* engine = nullptr;
    std::unique_ptr<Singer> singer;
    bool loaded = false;
    ControlPanelStatus control;
    MainPanelStatus view;
    juce::MidiKeyboardState keyboard;
    NoteStageHost host;
    std::unique_ptr<NoteLabelSequence> sequence;
    std::unique_ptr<WindowDriver> driver;
    juce::String start;

private:
    juce::String previousLyric;
    bool previousAdjust = true, previousOnClick = true;
};

} // namespace editor_testing
