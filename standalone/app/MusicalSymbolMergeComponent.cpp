/*
 * Lets the user pick which song track supplies the tempo, time signature and key marks of a
 * project being opened. The candidates are gathered and compared first, and the dialog is needed
 * only when their marks differ. Each candidate has a radio button, and the chosen one's marks are
 * drawn on a scrolling strip beside the list. The dialog owns the scores and the strip merely
 * points into them. The choice leaves as the modal result of the window, one-based, with 0 for no
 * choice.
 */
#include "standalone/app/MusicalSymbolMergeComponent.h"

#include "document/MarkTexts.h"
#include "standalone/tracks/AudioController.h"

#include <cmath>

namespace
{

// The time unit of all clocks here. A whole note is four quarters, 4 x 960 = 3840, and a beat is
// 3840 / BeatType: 960 for quarters, 480 for eighths.
constexpr double kClocksPerQuarter = 960.0;
constexpr int kWholeNote = 3840;
constexpr int kLabelWidth = 60;
constexpr float kNumberRowHeight = 18.0f;
constexpr float kRowHeight = 24.0f;

double xOf(double clock)
{
    return clock * MusicalSymbolViewportContent::kPixelsPerQuarter / kClocksPerQuarter;
}

// A property that is absent or not stored as an integer gives the fallback instead of being
// converted.
int intOf(const juce::var& value, int fallback)
{
    return value.isInt() || value.isInt64() ? static_cast<int>(value) : fallback;
}

juce::Font stripFont()
{
    return juce::Font("Arial", 15.0f, juce::Font::plain);
}

// The score's last clock, -1 when it holds nothing at all.
int endClockOf(const Score* score)
{
    if (score == nullptr)
        return -1;
    const bool empty = score->GetTempoTrack().GetNumEvents() == 0 &&
                       score->GetTimeSignatureTrack().GetNumEvents() == 0 && score->GetKeyTrack().GetNumEvents() == 0 &&
                       score->GetDynamicsTrack().GetNumEvents() == 0 && score->GetNoteTrack().GetNumEvents() == 0;
    return empty ? -1 : score->GetEndClock();
}

// Asks a temporary viewport, so the dialog's height can be worked out from the same thickness the
// strip's own viewport uses.
int scrollBarThickness()
{
    return juce::Viewport().getScrollBarThickness();
}

} // namespace

// Comparing each score with the first is enough, since if all equal the first they equal each
// other. Only tempo, time signature and key are compared, as whole trees; differing notes or
// dynamics do not matter. Null scores are skipped, and a null first score or a single candidate
// gives false.
bool MarksDisagree(const std::vector<std::unique_ptr<Score>>& scores)
{
    if (scores.size() < 2 || scores.front() == nullptr)
        return false;
    const Score& first = *scores.front();
    for (size_t i = 1; i < scores.size(); ++i)
    {
        if (scores[i] == nullptr)
            continue;
        const Score& other = *scores[i];
        if (!other.GetTempoTrack().GetTree().isEquivalentTo(first.GetTempoTrack().GetTree()) ||
            !other.GetTimeSignatureTrack().GetTree().isEquivalentTo(first.GetTimeSignatureTrack().GetTree()) ||
            !other.GetKeyTrack().GetTree().isEquivalentTo(first.GetKeyTrack().GetTree()))
            return true;
    }
    return false;
}

// The three lists share one index: button k is labelled names[k], shows scores[k] and leads to
// positions[k]. Any filtering or sorting has to treat them together.
MarkCandidates CollectSolutionMarkCandidates(const juce::ValueTree& root)
{
    auto found = AudioController::ScanSolutionSongTracks(root);
    MarkCandidates candidates;
    candidates.positions = std::move(found.indices);
    candidates.names = std::move(found.names);
    candidates.scores = std::move(found.scores);
    return candidates;
}

// ---- MusicalSymbolViewportContent ----

MusicalSymbolViewportContent::MusicalSymbolViewportContent(const Score* shown) : score(shown)
{
    const int end = endClockOf(score);
    // Leaves room of up to two quarters after the end, in whole quarters: an end of 3840 gives
    // 5760 / 960 = 6 quarters. An empty score has end -1, and 1919 / 960 still gives one.
    setSize(((end + 1920) / 960) * kPixelsPerQuarter, kHeight);
}

// Walks the time signature marks as segments, each reaching to the next mark or the end, and draws
// their beat and measure lines. The measure count is carried from segment to segment, so the
// numbers are right even where nothing is drawn. Work is limited to the clip, which keeps
// scrolling through a long score cheap. lastPaintSteps and lastMeasureLines record what this call
// visited and start afresh each time.
void MusicalSymbolViewportContent::paint(juce::Graphics& g)
{
    lastPaintSteps = 0;
    lastMeasureLines.clear();
    g.fillAll(findColour(16));
    if (score == nullptr)
        return;
    g.setFont(stripFont());
    const double end = endClockOf(score) + 1920.0;
    const float height = static_cast<float>(getHeight());
    const auto clip = g.getClipBounds();
    // The clocks that can show: a measure number reaches about 40 px right of its line.
    const double firstVisible = (clip.getX() - 48) * kClocksPerQuarter / kPixelsPerQuarter;
    const double lastVisible = (clip.getRight() + 1) * kClocksPerQuarter / kPixelsPerQuarter;

    const juce::ValueTree signatures = score->GetTimeSignatureTrack().GetTree();
    std::int64_t measures = 0;
    for (int f = 0; f < signatures.getNumChildren(); ++f)
    {
        const juce::ValueTree mark = signatures.getChild(f);
        const double h = intOf(mark["Clock"], 0);
        const int beats = intOf(mark["Beats"], 0);
        const int beatType = intOf(mark["BeatType"], 0);
        const int beat = beatType > 0 ? kWholeNote / beatType : 0;
        const std::int64_t measure = static_cast<std::int64_t>(beat) * beats;
        // A mark whose beat or measure has no length would never end its segment.
        if (beat <= 0 || beats <= 0 || measure <= 0)
            continue;
        const double next = f + 1 < signatures.getNumChildren()
                                ? static_cast<double>(intOf(signatures.getChild(f + 1)["Clock"], 0))
                                : end;
        // Rounded up, so a measure cut short by the next mark still counts: in 4/4, a segment of
        // 5000 clocks holds 5000 / 3840 = 1.3, counted as 2 measures.
        const auto n = static_cast<std::int64_t>(std::ceil((next - h) / static_cast<double>(measure)));
        // A segment that ends at or before clock 0 draws nothing, but its measures still count in
        // the numbers that follow.
        if (next <= 0)
        {
            measures += n;
            continue;
        }
        if (end <= h)
            break;
        // Two marks at the same clock leave no measure between them, so the earlier one draws
        // nothing.
        if (n <= 0)
            continue;
        const std::int64_t count = n * beats;
        // Beats before the clip are only counted, and none after it is visited.
        std::int64_t first = 0;
        if (firstVisible > h)
            first = static_cast<std::int64_t>((firstVisible - h) / beat);
        // Moves back to the start of a measure. In 4/4 from clock 0, with the first visible clock
        // at 5000, beat 5 becomes beat 4, at clock 3840.
        first -= first % beats;
        std::int64_t stop = count;
        // The bound is exclusive, hence the + 1: with the last visible clock at 10000 and 960 per
        // beat, 10.4 becomes 10 and stop is 11, so beat 10 is still drawn.
        if (lastVisible < h + static_cast<double>(count) * beat)
            stop = juce::jmax<std::int64_t>(0, static_cast<std::int64_t>((lastVisible - h) / beat) + 1);
        for (std::int64_t i = juce::jmax<std::int64_t>(0, first); i < stop; ++i)
        {
            ++lastPaintSteps;
            const double clock = h + static_cast<double>(i) * beat;
            const bool measureStart = i % beats == 0;
            // A segment may begin before clock 0 and reach past it; its earlier beats have no
            // place on the strip.
            if (clock < 0)
                continue;
            const auto x = static_cast<float>(xOf(clock));
            if (measureStart)
            {
                // Numbers start at 1 and go on from the earlier segments: after 2 measures, beat 4
                // of a 4/4 segment opens measure 2 + 1 + 1 = 4.
                lastMeasureLines.emplace_back(clock, measures + i / beats + 1);
                const auto number = juce::String(lastMeasureLines.back().second);
                g.setColour(findColour(20));
                g.fillRect(x - 0.5f, 0.0f, 1.0f, height);
                g.setColour(findColour(juce::Label::textColourId));
                const int width = g.getCurrentFont().getStringWidth(number);
                g.drawText(number, juce::Rectangle<float>(x + 5.0f, 0.0f, static_cast<float>(width), kNumberRowHeight),
                           juce::Justification::centredLeft, false);
            }
            else
            {
                // Beats inside a measure get short ticks that stand on the row lines: 12.6 + 5.4 =
                // 18 under the numbers, and 34.8 + 7.2 = 42 in the first row, then 24 lower for
                // each further row.
                g.setColour(findColour(21));
                g.fillRect(x - 0.5f, 12.6f, 1.0f, 5.4f);
                for (int k = 0; k < 3; ++k)
                    g.fillRect(x - 0.5f, 34.8f + kRowHeight * static_cast<float>(k), 1.0f, 7.2f);
            }
        }
        measures += n;
    }

    g.setColour(findColour(21));
    for (const float y : {18.0f, 42.0f, 66.0f, 90.0f})
        g.fillRect(0.0f, y, static_cast<float>(getWidth()), 1.0f);

    // The row numbers must match the order of the labels that MusicalSymbolContent paints to the
    // left of the strip.
    drawMarks(g, score->GetTempoTrack(), 0, GetTempoText);
    drawMarks(g, score->GetTimeSignatureTrack(), 1, GetTimeSignatureText);
    drawMarks(g, score->GetKeyTrack(), 2, GetKeyName);
}

// Draws each mark of one track as a rounded box with its text. The box is 18 high and starts 3
// below the row's upper line, so row 0, from 18 to 42, holds it at 21 to 39. Boxes outside the
// clip are skipped before their text is made. A mark without a usable clock is placed at 0.
void MusicalSymbolViewportContent::drawMarks(juce::Graphics& g, const EventTrack& track, int row,
                                             const std::function<juce::String(const juce::ValueTree&)>& text)
{
    const juce::ValueTree marks = track.GetTree();
    const auto clip = g.getClipBounds();
    for (const auto& mark : marks)
    {
        const auto x = static_cast<float>(xOf(intOf(mark["Clock"], 0)) + 1.0);
        if (x > static_cast<float>(clip.getRight()) || x + 38.0f < static_cast<float>(clip.getX()))
            continue;
        const float y = kRowHeight * static_cast<float>(row) + 21.0f;
        g.setColour(findColour(18));
        g.fillRoundedRectangle(x, y, 38.0f, 18.0f, 3.0f);
        g.setColour(findColour(juce::Label::textColourId));
        g.drawFittedText(text(mark), juce::Rectangle<float>(x + 2.0f, y, 36.0f, 18.0f).toNearestInt(),
                         juce::Justification::centredLeft, 1);
    }
}

// ---- MusicalSymbolContent ----

MusicalSymbolMergeComponent::MusicalSymbolContent::MusicalSymbolContent()
{
    // Only the horizontal bar is shown, and vertical scrolling stays off, since the strip's rows
    // always fit.
    viewport.setScrollBarsShown(false, true, false, false);
    addAndMakeVisible(viewport);
}

void MusicalSymbolMergeComponent::MusicalSymbolContent::setScore(const Score* score)
{
    // The viewport owns the strip, so setting a new one deletes the old. The strip keeps only a
    // pointer to the score, which must therefore outlive it; a null score leaves the viewport
    // empty.
    viewport.setViewedComponent(score != nullptr ? new MusicalSymbolViewportContent(score) : nullptr, true);
}

MusicalSymbolViewportContent* MusicalSymbolMergeComponent::MusicalSymbolContent::getStrip() const
{
    return dynamic_cast<MusicalSymbolViewportContent*>(viewport.getViewedComponent());
}

void MusicalSymbolMergeComponent::MusicalSymbolContent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(15));
    g.setFont(stripFont());
    const char* const labels[]{"Tempo", "Beat", "Key"};
    for (int i = 0; i < 3; ++i)
    {
        g.setColour(findColour(21));
        // Uses the same 18 + 24 * i rows as the strip, so the labels line up with its lines. A
        // change of the row height has to be made in both places.
        g.drawRect(juce::Rectangle<int>(0, 18 + 24 * i, kLabelWidth, 24), 1);
        g.setColour(findColour(juce::Label::textColourId));
        g.drawText(labels[i], juce::Rectangle<int>(6, 20 + 24 * i, 48, 20), juce::Justification::centredRight, false);
    }
}

void MusicalSymbolMergeComponent::MusicalSymbolContent::resized()
{
    // Leaves 90 for the rows, whose last line is at that height, and puts the scroll bar below
    // them instead of over the key row.
    viewport.setBounds(kLabelWidth, 0, getWidth() - kLabelWidth, viewport.getScrollBarThickness() + 90);
}

// ---- MusicalSymbolMergeComponent ----

MusicalSymbolMergeComponent::MusicalSymbolMergeComponent(const juce::StringArray& names,
                                                         std::vector<std::unique_ptr<Score>> given)
    : scores(std::move(given))
{
    cancelButton.setButtonText(TRANS("Cancel"));
    addAndMakeVisible(okButton);
    addAndMakeVisible(cancelButton);
    addAndMakeVisible(content);
    okButton.onClick = [this] { finish(getResult()); };
    cancelButton.onClick = [this] { finish(0); };

    for (int k = 0; k < names.size(); ++k)
    {
        auto toggle = std::make_unique<juce::ToggleButton>(names[k]);
        toggle->setRadioGroupId(kRadioGroup);
        toggle->onClick = [this, k]
        {
            // A radio button that is switched off by another can get a click callback too, so only
            // the one that is now on may show its score.
            if (toggles[static_cast<size_t>(k)]->getToggleState())
                content.setScore(static_cast<size_t>(k) < scores.size() ? scores[static_cast<size_t>(k)].get()
                                                                        : nullptr);
        };
        addAndMakeVisible(*toggle);
        toggles.push_back(std::move(toggle));
    }
    // Selected without a notification, so no click callback runs and the first strip is set by
    // hand below. With this default, OK gives a choice whenever there are names.
    if (!toggles.empty())
        toggles.front()->setToggleState(true, juce::dontSendNotification);
    content.setScore(scores.empty() ? nullptr : scores.front().get());

    // Comes last, because it triggers resized, which lays out the buttons made above. The height
    // is the taller of the list and the strip plus 105: 45 for the title above and 60 for the
    // button row below. Two names need just 60, so there the strip decides.
    setSize(500, juce::jmax(30 * names.size(), scrollBarThickness() + 90) + 105);
}

// One-based, so that 0 stays free for "nothing chosen" and matches what Cancel sends.
int MusicalSymbolMergeComponent::getResult() const
{
    for (size_t k = 0; k < toggles.size(); ++k)
        if (toggles[k]->getToggleState())
            return static_cast<int>(k) + 1;
    return 0;
}

// Ends the modal state of the enclosing dialog; the result then reaches the callback that
// MainComponent attached to that window. Outside a DialogWindow this does nothing.
void MusicalSymbolMergeComponent::finish(int result)
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState(result);
}

void MusicalSymbolMergeComponent::paint(juce::Graphics& g)
{
    g.setColour(findColour(juce::Label::textColourId));
    g.setFont(juce::Font(17.0f, juce::Font::bold));
    g.drawText(TRANS("Track to load tempo, time signature, and key signature"),
               juce::Rectangle<int>(15, 15, getWidth() - 30, 30), juce::Justification::topLeft, true);
}

// The left half holds the list and the right half the strip, both starting 45 down, under the
// title. The buttons are placed from the lower right corner: at width 500, OK spans 310 to 390 and
// Cancel 405 to 485, which keeps the same right margin of 15 as the strip.
void MusicalSymbolMergeComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    for (size_t k = 0; k < toggles.size(); ++k)
        toggles[k]->setBounds(30, 45 + 30 * static_cast<int>(k), w / 2 - 30, 30);
    content.setBounds(w / 2, 45, w / 2 - 15, content.getViewport().getScrollBarThickness() + 90);
    okButton.setBounds(w - 190, h - 45, 80, 30);
    cancelButton.setBounds(w - 95, h - 45, 80, 30);
}
