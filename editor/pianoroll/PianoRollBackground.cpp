/*
 * Paints the piano roll's backdrop in layers: coloured key rows first, then thin grid lines, then
 * the measure and beat lines, so that later layers lie on top. The colour tables, the two
 * switches, the grid step and the recommended range are kept as state, and each method that
 * changes them asks for a repaint. The drawing methods build their own KeyRows from the view and
 * the component's size, so the layers agree on where a clock or key falls. Score and view are read
 * afresh during painting and never changed here.
 */
#include "editor/pianoroll/PianoRollBackground.h"
#include "editor/pianoroll/KeyRows.h"

#include "editor/settings/Config.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace PianoRollPalettes;

// The index is not checked. Callers pass a scale degree already reduced to 0..11, or the constant
// 1.
juce::Colour colourOf(const PianoRollPalette& table, int index)
{
    return juce::Colour(table[static_cast<size_t>(index)]);
}
} // namespace

PianoRollBackground::PianoRollBackground(const Score* score, const MainPanelStatus* view, int grid)
    : score(score), view(view), grid(grid)
{
    // The values follow the member order of Tables. The component has no parent yet, so the call
    // below sees JUCE's default look-and-feel; lookAndFeelChanged makes the choice again later.
    colours = {RainbowDarkC, RainbowDarkA, RowsDarkC, RowsDarkA, AdjustDark};
    applyColourSettings();
}

// Equal bounds, as at construction, mean no range, and no row fades.
void PianoRollBackground::setRecommendedRange(int low, int high)
{
    recommendedLow = low;
    recommendedHigh = high;
    repaint();
}

void PianoRollBackground::applyColourSettings()
{
    // Any other look-and-feel gives null here and counts as the light scheme.
    auto* lookAndFeel = dynamic_cast<LookAndFeel_HV*>(&getLookAndFeel());
    const bool dark = lookAndFeel != nullptr && lookAndFeel->isDarkMode();
    auto& config = Config::getInstance();
    colours.neutralMajor = dark ? RowsDarkC : RowsLightC;
    colours.neutralMinor = dark ? RowsDarkA : RowsLightA;
    // The grey tables replace the key colours in both schemes, while the neutral ones still follow
    // dark or light.
    if (config.getScoreEditScreenBackgroundType() == 1)
    {
        colours.keyMajor = GrayC;
        colours.keyMinor = GrayA;
    }
    else
    {
        colours.keyMajor = dark ? RainbowDarkC : RainbowLightC;
        colours.keyMinor = dark ? RainbowDarkA : RainbowLightA;
    }
    colours.disabled = config.getAdjustScreenBackgroundType() == 1 ? AdjustGray : (dark ? AdjustDark : AdjustLight);
    lineSwitch = config.getLineDisplayOnAdjustScreen();
    keySwitch = config.getAdjustBackgroundAndLyrics();
    repaint();
}

void PianoRollBackground::quantizationChanged(ControlPanelStatus& status)
{
    grid = status.GetQuantization().clocks;
    repaint();
}

void PianoRollBackground::lookAndFeelChanged()
{
    applyColourSettings();
}

void PianoRollBackground::paint(juce::Graphics& g)
{
    const bool enabled = isEnabled();
    const KeyRows rows(*view, getWidth(), getHeight());
    // Until the main panel sets a range there is nothing to place.
    if (!rows.valid())
        return;
    drawKeyRows(g, enabled);
    if (!enabled && !lineSwitch)
        return;
    // Above 40 clocks a pixel the grid lines are left out: at a width of 1000 px they vanish once
    // the view spans more than 40000 clocks. Measure and beat lines stay.
    if (!(rows.width * 40.0 < static_cast<double>(rows.end) - rows.start))
        drawQuantizationLines(g);
    drawMeasureAndBeatLines(g);
}

void PianoRollBackground::drawRows(juce::Graphics& g, double x0, double x1, int shift, bool minor, bool enabled,
                                   bool neutralOnly)
{
    const KeyRows rows(*view, getWidth(), getHeight());
    const auto& keyTable = minor ? colours.keyMinor : colours.keyMajor;
    const auto& neutral = minor ? colours.neutralMinor : colours.neutralMajor;
    const double h = rows.rowHeight();
    const float width = static_cast<float>(x1 - x0);
    for (int k = rows.lowestKey(); k <= rows.topKey(); ++k)
    {
        // The second modulo keeps the degree in 0..11 when the shift exceeds the key: key 0 with
        // shift 7 gives -7, then 5.
        const int relative = (((k - shift) % 12) + 12) % 12;
        const double bottom = rows.rowBottom(k);
        juce::Colour fill;
        if (neutralOnly)
            fill = colourOf(neutral, relative);
        else if (enabled)
        {
            // The share of neutral colour grows by 1/15 per key outside the range and stops at
            // 0.8: 6 keys below gives 0.4, 12 or more give 0.8.
            double p = 0.0;
            if (recommendedLow != recommendedHigh && k < recommendedLow)
                p = (recommendedLow - k) / 15.0;
            else if (recommendedLow != recommendedHigh && k > recommendedHigh)
                p = (k - recommendedHigh) / 15.0;
            p = std::min(p, 0.8);
            fill = colourOf(keyTable, relative).interpolatedWith(colourOf(neutral, relative), static_cast<float>(p));
        }
        else
            fill = colourOf(colours.disabled, relative);
        g.setColour(fill);
        g.fillRect(juce::Rectangle<double>(x0, bottom - h, x1 - x0, h).toFloat());

        if (enabled || neutralOnly)
        {
            // These heavier lines go by the absolute key, so they stay put when the key signature
            // shifts the colours. Rows are filled from the lowest up, so the half of a line that
            // falls in the row below is not painted over.
            if (k % 12 == 0 || k % 12 == 5)
            {
                g.setColour(findColour(20));
                g.fillRect(static_cast<float>(x0), static_cast<float>(bottom - 1.0), width, 2.0f);
            }
            else
            {
                g.setColour(findColour(21));
                g.fillRect(static_cast<float>(x0), static_cast<float>(bottom - 0.5), width, 1.0f);
            }
        }
        else if (relative == 0 || relative == 5)
        {
            g.setColour(colourOf(colours.disabled, 1));
            g.fillRect(static_cast<float>(x0), static_cast<float>(bottom - 0.5), width, 1.0f);
        }
    }
}

void PianoRollBackground::drawKeyRows(juce::Graphics& g, bool enabled)
{
    const KeyRows rows(*view, getWidth(), getHeight());
    const auto& keys = score->GetKeyTrack();
    const int measureOne = score->GetTimeSignatureTrack().MeasureToClock(MeasureNumber{1}).value;
    const int count = keys.GetNumEvents();
    for (int i = 0; i < count; ++i)
    {
        int b = 0, mode = 0, fifths = 0;
        if (!keys.GetKey(i, b, mode, fifths))
            continue;
        // Stopping here relies on the key events being in clock order.
        if (b >= rows.end)
            break;
        int segmentEnd = rows.end;
        if (i + 1 < count)
        {
            int next = 0, m = 0, f = 0;
            if (keys.GetKey(i + 1, next, m, f))
                segmentEnd = std::min(next, rows.end);
        }
        if (segmentEnd <= rows.start)
            continue;
        int shift = 0;
        const bool keyed = keySwitch && (mode == 0 || mode == 1);
        // A sharp raises the tonic by 7 semitones and a flat by 5: two sharps give 14, so key 62
        // becomes degree 0. A minor key takes the shift of its relative major, so degree 0 of A
        // minor is C. With keySwitch off, everything is coloured as C major.
        if (keyed)
            shift = fifths >= 0 ? 7 * fifths : 5 * -fifths;
        const bool minor = keySwitch && mode != 0;
        int from = b;
        // A key from clock 0 to 8000 with measure 1 at 3840 is neutral up to 3840 and coloured
        // after it. If the next key starts before measure 1, its own pass paints over the excess.
        if (enabled && b < measureOne)
        {
            drawRows(g, rows.xOf(b), rows.xOf(measureOne), shift, minor, enabled, true);
            from = measureOne;
        }
        if (from < segmentEnd)
            drawRows(g, rows.xOf(from), rows.xOf(segmentEnd), shift, minor, enabled, false);
    }
}

void PianoRollBackground::drawQuantizationLines(juce::Graphics& g)
{
    // A grid of 0 has no lines (and no remainder to take).
    if (grid <= 0)
        return;
    const KeyRows rows(*view, getWidth(), getHeight());
    g.setColour(findColour(22));
    // Lines sit on multiples of the grid counted from clock 0, and the first lies strictly after
    // the left edge: start 1000 with grid 240 gives 1240, less the remainder 40, so 1200. The
    // 64-bit type keeps the sum from overflowing.
    const std::int64_t first = static_cast<std::int64_t>(rows.start) + grid;
    for (std::int64_t clock = first - (((first % grid) + grid) % grid); clock <= rows.end; clock += grid)
        if (clock > rows.start)
            g.fillRect(static_cast<float>(rows.xOf(static_cast<double>(clock)) - 0.5), 0.0f, 1.0f,
                       static_cast<float>(getHeight()));
}

void PianoRollBackground::drawMeasureAndBeatLines(juce::Graphics& g)
{
    const KeyRows rows(*view, getWidth(), getHeight());
    const auto& track = score->GetTimeSignatureTrack();
    const int count = track.GetNumEvents();
    for (int i = 0; i < count; ++i)
    {
        const auto event = track.GetEvent(i);
        const int d = event["Clock"];
        const int n = event["Beats"];
        const int t = event["BeatType"];
        if (d >= rows.end)
            break;
        const int segmentEnd =
            i + 1 < count ? std::min(static_cast<int>(track.GetEvent(i + 1)["Clock"]), rows.end) : rows.end;
        if (segmentEnd <= rows.start)
            continue;
        // A signature that never passed the track's check (beat length or measure of 0) draws nothing.
        const int beat = t > 0 ? 3840 / t : 0;
        if (beat <= 0 || n <= 0)
            continue;
        const std::int64_t measureLength = static_cast<std::int64_t>(n) * beat;
        // Rounded up so that a measure cut off by the view's edge still gets its beats: 9000
        // clocks of 4/4 make 3 measures. An exact 7680 makes 2, leaving the line at 7680 to the
        // next signature.
        const std::int64_t measures = (static_cast<std::int64_t>(segmentEnd) - d + measureLength - 1) / measureLength;
        std::int64_t clock = d;
        for (std::int64_t b = 0; b < n * measures && clock <= rows.end; ++b, clock += beat)
        {
            // Beats left of the view are skipped but still counted, since b % n must find the
            // measure starts.
            if (clock < rows.start)
                continue;
            const float x = static_cast<float>(rows.xOf(static_cast<double>(clock)));
            if (b % n == 0)
            {
                g.setColour(findColour(20));
                g.fillRect(x - 1.0f, 0.0f, 2.0f, static_cast<float>(getHeight()));
            }
            else
            {
                g.setColour(findColour(21));
                g.fillRect(x - 0.75f, 0.0f, 1.5f, static_cast<float>(getHeight()));
            }
        }
    }
}
