#pragma once
// The phoneme timing strip under the piano roll: a line where each phoneme of the sung song ends (and,
// with the "Timing Status Line" setting, where each of its states ends), the phoneme symbols in boxes
// along the bottom, and moved boundaries slanting from where the voice put them. The user drags one
// boundary, or a phoneme end with its states rescaled, erases moved boundaries back, and copies, pastes,
// deletes and selects timing. Every change is one "Change Timing" step of the track's timing interface.
//
// The timing lists hold S entries per phoneme (the voice's states, IDurationParameter), the last of each
// group being the phoneme's end. They are fetched lazily and kept until clearTimingCaches, which the
// editor shell calls when the wrapper announces a change (never the panel itself, in its own commit).
//
// Message thread only.

#include "editor/curves/BasePanel.h"

#include "document/ParameterInterfaces.h"

#include <memory>
#include <optional>
#include <vector>

// One boundary drag: the new times of the moved boundaries and a working copy of the edited timing.
// Closing it (its destructor) writes the moved boundaries, when it holds any, as one step.
struct TimingEditBuffer
{
    TimingEditBuffer(IDurationParameter* durationParameter, bool phonemeMode, int boundary, juce::Time pressTime,
                     int statesPerPhoneme, const std::vector<double>& editedTimes);
    ~TimingEditBuffer();
    TimingEditBuffer(const TimingEditBuffer&) = delete;
    TimingEditBuffer& operator=(const TimingEditBuffer&) = delete;

    // Copies `values` into the snapshot from startIndex, when they fit there.
    void apply();

    IDurationParameter* durationParameter;
    bool phonemeMode; // the phoneme end with the states around it (2S - 1 values), else one boundary
    int boundary;
    juce::Time pressTime;
    int startIndex; // boundary - (S - 1) in phoneme mode, else boundary
    bool valid;     // startIndex >= 0 and the values fit into the snapshot from there
    bool hasContent = false;
    std::vector<double> values;
    std::vector<double> snapshot;
};

class DurationPanel : public BasePanel
{
public:
    DurationPanel(IDurationParameter* durationParameter, Score* score, bool editable,
                  ControlPanelStatus* controlPanelStatus, MainPanelStatus* mainPanelStatus);
    ~DurationPanel() override;

    // Drops both timing lists and their clock caches; the next use fetches them again.
    void clearTimingCaches();

    // The read-out text of a boundary at `current` seconds whose unedited time is `unedited`, by the
    // "display_mode_of_numerical_values" setting read last.
    juce::String formatTiming(double unedited, double current) const;

    // The clipboard kind of timing.
    static constexpr int clipboardKind = 1;

    const juce::Label& getReadoutLabel() const { return readoutLabel; }
    int getHoverIndex() const { return hoverIndex; }
    bool isNearBoundary() const { return nearBoundary; }
    bool isPhonemeMode() const { return phonemeMode; }

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void modifierKeysChanged(const juce::ModifierKeys& mods) override;
    void enablementChanged() override;
    void lookAndFeelChanged() override;
    juce::MouseCursor getMouseCursor() override;
    void paint(juce::Graphics& g) override;

    void deleteSelection() override;
    void copySelection(Clipboard& clipboard) override;
    void pasteAt(Clipboard& clipboard, double seconds) override;
    void selectAll() override;

private:
    void readSettings();
    void fetchTimes();
    // Both lists of the same, non-zero length, and a voice with states.
    bool timesUsable() const;
    bool isPhonemeEnd(int index) const { return states > 0 && index % states == states - 1; }
    int clockOf(int index, bool unedited);
    int currentClock(int index);
    double mouseTime(float x) const;
    bool inPhonemeZone(float y) const;
    double secondsOf(double clocks) const;
    int clockOfSeconds(double seconds) const;
    void closeEditBuffer();
    void dragBoundary(const juce::MouseEvent& e);
    void dragPhonemeEnd(TimingEditBuffer& buffer, double t);
    void eraseSweep(const juce::MouseEvent& e);
    // The covered boundaries of the selection: the first edited time at or after its start to the last at
    // or before its end; empty when none.
    std::pair<int, int> coveredBoundaries() const;

    IDurationParameter* durationParameter;
    bool phonemeMode = false;
    int hoverIndex = -1;
    bool nearBoundary = false;
    bool overBoundary = false;
    std::unique_ptr<TimingEditBuffer> editBuffer;
    juce::Label readoutLabel;
    std::optional<double> eraseFromClock;
    juce::Array<int> erasedBoundaries;
    int displayMode = 1;
    juce::Colour phonemeLineColour, stateLineColour, movedPhonemeLineColour, movedStateLineColour;
    bool showStateLines = false;
    bool ctrlAtPress = false;
    bool ctrlDown = false;
    bool rightButtonPress = false;
    int states = 0; // S, read with the lists
    std::vector<double> uneditedTimes, editedTimes;
    std::vector<int> uneditedClocks, editedClocks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DurationPanel)
};
