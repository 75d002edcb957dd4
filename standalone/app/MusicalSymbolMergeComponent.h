#pragma once
// The dialog in which the user picks the one track whose tempo, time-signature and key marks the
// project takes when several song tracks arrive with marks that disagree: one toggle per candidate,
// and the ticked candidate's marks drawn to scale (24 px a quarter note) in a scrolling strip.
//
// Message thread.

#include "document/Score.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The candidates of a merge: their positions (in the solution's track list, or the import's units),
// their names and their scores, in the same order.
struct MarkCandidates
{
    juce::Array<int> positions;
    juce::StringArray names;
    std::vector<std::unique_ptr<Score>> scores;
};

// Some candidate after the first has tempo, time-signature or key marks not equivalent to the first's.
bool MarksDisagree(const std::vector<std::unique_ptr<Score>>& scores);
// The song tracks of a solution tree as candidates.
MarkCandidates CollectSolutionMarkCandidates(const juce::ValueTree& root);

// One score's marks: measure numbers and beat ticks, then a row each of tempo, time-signature and key
// marks. Painting covers only the measures that meet the clip region.
class MusicalSymbolViewportContent : public juce::Component
{
public:
    static constexpr int kPixelsPerQuarter = 24;
    static constexpr int kHeight = 90;

    explicit MusicalSymbolViewportContent(const Score* score);

    void paint(juce::Graphics& g) override;
    // One row of marks: a box per mark with its text.
    void drawMarks(juce::Graphics& g, const EventTrack& track, int row,
                   const std::function<juce::String(const juce::ValueTree&)>& text);

    // Beats and measure starts the last paint went through (its work, which follows what is shown).
    std::int64_t getLastPaintSteps() const { return lastPaintSteps; }
    // The measure lines the last paint drew: clock and the number shown.
    const std::vector<std::pair<double, std::int64_t>>& getLastMeasureLines() const { return lastMeasureLines; }

private:
    const Score* score;
    std::int64_t lastPaintSteps = 0;
    std::vector<std::pair<double, std::int64_t>> lastMeasureLines;
};

class MusicalSymbolMergeComponent : public juce::Component
{
public:
    static constexpr int kRadioGroup = 12288;

    // The preview: the row labels and a viewport with the shown score's strip.
    class MusicalSymbolContent : public juce::Component
    {
    public:
        MusicalSymbolContent();
        // Shows `score` (nothing for null) in a new strip.
        void setScore(const Score* score);
        juce::Viewport& getViewport() { return viewport; }
        MusicalSymbolViewportContent* getStrip() const;

        void paint(juce::Graphics& g) override;
        void resized() override;

    private:
        juce::Viewport viewport;
    };

    MusicalSymbolMergeComponent(const juce::StringArray& names, std::vector<std::unique_ptr<Score>> scores);

    // 1 + the index of the first ticked toggle, 0 when none is ticked.
    int getResult() const;

    int getNumToggles() const { return static_cast<int>(toggles.size()); }
    juce::ToggleButton& getToggle(int index) { return *toggles[static_cast<size_t>(index)]; }
    juce::TextButton& getOkButton() { return okButton; }
    juce::TextButton& getCancelButton() { return cancelButton; }
    MusicalSymbolContent& getContent() { return content; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void finish(int result);

    juce::TextButton okButton{"OK"};
    juce::TextButton cancelButton;
    MusicalSymbolContent content;
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
    std::vector<std::unique_ptr<Score>> scores;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MusicalSymbolMergeComponent)
};
