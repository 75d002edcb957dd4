/*
 * Computes the curves the vibrato views write, one value per cell, from what the user edited and
 * what the engine produced. Real values take part in the arithmetic, while markers select a rule:
 * an unedited cell falls back to the engine, and an off cell does not, except in the partner and
 * pitch lookups. A time stretch runs through several functions here: its four curves are brought
 * to one length, merged into one effective curve each, resampled, then placed and cut to the song.
 * Results that may have nothing to write come back empty, so callers have to test for that before
 * writing.
 */
#include "editor/curves/VibratoValues.h"

#include "document/Clipboard.h"
#include "document/ParameterInterfaces.h"
#include "document/Score.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace VibratoValues
{

Range rangeOf(int type)
{
    // Every type other than the frequency gets the depth range.
    return type == kFrequencyType ? Range{2.0, 10.0} : Range{0.0, 400.0};
}

double defaultValue(int type, IGlobalParameter* global)
{
    const bool frequency = type == kFrequencyType;
    // Readiness is checked before the settings are read. A depth setting of 5 gives 200 cents and
    // a rate setting of 1 gives 6 Hz, the same as the fixed fallback. The result is not clamped to
    // rangeOf().
    if (global != nullptr && global->IsReady())
        return frequency ? 4.0 * global->GetGlobalParameter(2) + 2.0 : 40.0 * global->GetGlobalParameter(1);
    return frequency ? 6.0 : 200.0;
}

juce::String format(double current, double next, const juce::String& unit, int displayMode)
{
    const auto s = [](double x) { return juce::String(x, 2); };
    const bool currentReal = isReal(current), nextReal = isReal(next);
    if (!currentReal && !nextReal)
        return {};
    // With no current value there is no difference to show, so modes 1 to 3 all give the new value
    // alone.
    if (!currentReal)
        return displayMode == 0 ? juce::String() : s(next) + unit;
    if (!nextReal)
    {
        // Without a new value nothing changes, so the difference mode reads as zero.
        if (displayMode == 3)
            return "+0.00" + unit;
        return displayMode == 0 ? juce::String() : s(current) + unit;
    }
    const double d = next - current;
    switch (displayMode)
    {
    case 1:
        return s(next) + unit;
    case 2:
        // Only the plus sign is added by hand, as a negative number brings its own. From 100 to
        // 120.5 gives "(+20.50)120.50" and from 100 to 80 gives "(-20.00)80.00", each followed by
        // the unit.
        return (next > current ? "(+" : "(") + s(d) + ")" + s(next) + unit;
    case 3:
        return (next > current ? "+" : "") + s(d) + unit;
    default:
        return {};
    }
}

std::vector<double> fillPartner(std::vector<double>& stroke, const std::vector<double>& partnerEdited,
                                const std::vector<double>& partnerEngine, double fallback)
{
    const size_t n = std::min({stroke.size(), partnerEdited.size(), partnerEngine.size()});
    stroke.resize(n);
    std::vector<double> partner(n, kUnedited);
    // Marks the cells still to be filled. The unedited marker in `partner` cannot serve for this,
    // because it may also be a value copied from the stroke.
    std::vector<bool> open(n, false);
    for (size_t i = 0; i < n; ++i)
    {
        const double s = stroke[i];
        if (s == kUnedited || s == kOff)
            partner[i] = s; // resetting one curve resets the other
        else if (isReal(partnerEdited[i]))
            partner[i] = partnerEdited[i];
        else if (isReal(partnerEngine[i]))
            partner[i] = partnerEngine[i];
        else
            open[i] = true;
    }
    for (size_t i = 0; i < n;)
    {
        if (!open[i])
        {
            ++i;
            continue;
        }
        // Finds the end of the gap: cells i to j - 1 are open, and j is the first filled cell or
        // n.
        size_t j = i;
        while (j < n && open[j])
            ++j;
        const size_t length = j - i;
        const auto fill = [&](double v) {
            std::fill(partner.begin() + static_cast<std::ptrdiff_t>(i),
                      partner.begin() + static_cast<std::ptrdiff_t>(j), v);
        };
        // With no real value on the right the gap repeats the cell on its left, or the fallback at
        // the start of the stroke.
        if (j == n || isMarker(partner[j]))
            fill(i == 0 ? fallback : partner[i - 1]);
        else if (i == 0 || isMarker(partner[i - 1]))
            fill(partner[j]);
        else
        {
            const double l = partner[i - 1], r = partner[j];
            // Dividing by length + 1 keeps both neighbours out of the gap's own values: between
            // 100 and 200, three open cells become 125, 150 and 175.
            for (size_t k = 1; k <= length; ++k)
                partner[i + k - 1] = l + static_cast<double>(k) * (r - l) / static_cast<double>(length + 1);
        }
        i = j;
    }
    return partner;
}

std::vector<double> scaleCurve(const std::vector<double>& engine, const std::vector<double>& edited, double factor,
                               double min, double max)
{
    // Different lengths would pair the wrong cells, so nothing is computed and the caller gets an
    // empty curve.
    if (engine.size() != edited.size() || engine.empty())
        return {};
    std::vector<double> out(engine.size());
    for (size_t i = 0; i < out.size(); ++i)
    {
        double base;
        if (isReal(edited[i]))
            base = edited[i];
        else if (edited[i] == kUnedited && isReal(engine[i]))
            base = engine[i];
        else
            base = i == 0 ? (min + max) / 2.0 : out[i - 1];
        // Clamped per cell, so a strong scale flattens the peaks: 300 cents times 1.5 is written
        // as 400 when max is 400.
        out[i] = std::clamp(base * factor, min, max);
    }
    return out;
}

std::vector<float> effectiveCurve(const std::vector<double>& edited, const std::vector<double>& engine, float fallback)
{
    const size_t n = std::min(edited.size(), engine.size());
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i)
    {
        if (isReal(edited[i]))
            out[i] = static_cast<float>(edited[i]);
        else if (edited[i] == kUnedited && isReal(engine[i]))
            out[i] = static_cast<float>(engine[i]);
        else
            out[i] = i == 0 ? fallback : out[i - 1];
    }
    return out;
}

std::vector<float> resample(const std::vector<float>& curve, int n, double t)
{
    // Written as a negated comparison so that a NaN is rejected too.
    if (curve.empty() || n <= 0 || !(t > 0.0))
        return {};
    // The ratio is input cells per output cell: at t = 2 it is 0.5, so 20 outputs consume 10
    // inputs. `needed` is then 11, and a curve of 10 cells is padded to 15.
    const double ratio = 1.0 / t;
    // What n outputs consume at most, plus the interpolator's own look-ahead.
    const auto needed = static_cast<size_t>(std::ceil(static_cast<double>(n) * ratio)) + 1;
    const size_t size = std::max(curve.size(), needed) + 4;
    std::vector<float> backward(curve.rbegin(), curve.rend());
    backward.resize(size, backward.back());
    std::vector<float> forward(curve);
    forward.resize(size, forward.back());
    std::vector<float> out(static_cast<size_t>(n));
    juce::LagrangeInterpolator interpolator;
    interpolator.reset();
    const int available = static_cast<int>(size);
    // The output of this pass is overwritten by the next one; only the interpolator's history
    // matters. For n near curve length times t the reversed curve ends at its first cell, so the
    // forward pass starts from values near it instead of from zeros. A reset between the passes
    // would undo that.
    interpolator.process(ratio, backward.data(), out.data(), n, available, 0);
    interpolator.process(ratio, forward.data(), out.data(), n, available, 0);
    return out;
}

namespace
{
void padTo(std::vector<double>& curve, size_t m)
{
    // An empty curve has no last value to repeat and stays empty; stretchBlock() rejects those
    // before it calls this.
    if (!curve.empty() && curve.size() < m)
        curve.resize(m, curve.back());
    else if (curve.size() > m)
        curve.resize(m);
}
} // namespace

std::optional<Stretch> stretchBlock(int startCell, int m, double t, bool fromLeft, std::vector<double> engineAmplitude,
                                    std::vector<double> editedAmplitude, std::vector<double> engineFrequency,
                                    std::vector<double> editedFrequency, int endCell)
{
    if (m <= 0 || !(t > 0.0) || engineAmplitude.empty() || editedAmplitude.empty() || engineFrequency.empty() ||
        editedFrequency.empty())
        return std::nullopt;
    const auto cells = static_cast<size_t>(m);
    for (auto* curve : {&engineAmplitude, &editedAmplitude, &engineFrequency, &editedFrequency})
        padTo(*curve, cells);
    // Rounds down: 10 cells at t = 1.25 become 12. A strong squeeze can reach 0, in which case
    // resample() returns nothing and the loop below treats every cell as freed.
    const int n = static_cast<int>(m * t);
    const auto amplitude = resample(effectiveCurve(editedAmplitude, engineAmplitude, 200.0f), n, t);
    const auto frequency = resample(effectiveCurve(editedFrequency, engineFrequency, 6.0f), n, t);

    Stretch out;
    if (t < 1.0)
    {
        out.start = startCell;
        out.amplitude.resize(cells);
        out.frequency.resize(cells);
        // Squeezing 10 cells to 5 from the left gives offset 5: cells 5 to 9 carry the curve and
        // cells 0 to 4 are freed. All m cells are written, so no old value remains.
        const int offset = fromLeft ? m - n : 0;
        for (int i = 0; i < m; ++i)
        {
            const auto k = static_cast<size_t>(i);
            if (i >= offset && i < offset + n)
            {
                out.amplitude[k] = amplitude[static_cast<size_t>(i - offset)];
                out.frequency[k] = frequency[static_cast<size_t>(i - offset)];
            }
            else
            {
                // Unedited would let the engine's own vibrato sound again in a freed cell, so off
                // is needed where the engine has a value.
                out.amplitude[k] = isReal(engineAmplitude[k]) ? kOff : kUnedited;
                out.frequency[k] = isReal(engineFrequency[k]) ? kOff : kUnedited;
            }
        }
    }
    else
    {
        // From the left the end stays fixed: a block at 100 growing from 10 to 15 cells starts at
        // 95 and still ends before cell 110.
        out.start = fromLeft ? startCell + m - n : startCell;
        out.amplitude.assign(amplitude.begin(), amplitude.end());
        out.frequency.assign(frequency.begin(), frequency.end());
        // A block at 2 growing from 10 to 15 cells would start at -3; the first 3 values are
        // dropped and 12 remain, ending before cell 12 as the old block did.
        if (out.start < 0)
        {
            // Cut at the song start so that the block's end stays where it was.
            const auto drop =
                static_cast<std::ptrdiff_t>(std::min<size_t>(static_cast<size_t>(-out.start), out.amplitude.size()));
            out.amplitude.erase(out.amplitude.begin(), out.amplitude.begin() + drop);
            out.frequency.erase(out.frequency.begin(), out.frequency.begin() + drop);
            out.start = 0;
        }
    }
    // Never past the last cell of the song.
    const auto room = static_cast<size_t>(std::max(0, endCell - out.start));
    // Both curves have the same length here, so one test covers them. The room is held at 0 or
    // more before the cast, because a negative number would turn into a huge size.
    if (out.amplitude.size() > room)
    {
        out.amplitude.resize(room);
        out.frequency.resize(room);
    }
    if (out.amplitude.empty())
        return std::nullopt;
    return out;
}

void strokeToVibrato(const std::vector<double>& stroke, const std::vector<double>& editedPitch,
                     const std::vector<double>& enginePitch, std::vector<double>& amplitude,
                     std::vector<double>& frequency)
{
    const size_t n = std::min({stroke.size(), editedPitch.size(), enginePitch.size()});
    amplitude.assign(n, kUnedited);
    frequency.assign(n, kUnedited);
    // A semitone is ln(2) / 12 in log Hz and 100 cents, so one log unit is about 1731 cents.
    const double centsPerLogUnit = 100.0 / (std::log(2.0) / 12.0);
    for (size_t i = 0; i < n; ++i)
    {
        const double edited = editedPitch[i];
        // Only unedited and off cells turn to the engine's pitch; any other marker in the edit
        // stays the reference and the cell is skipped below.
        const double reference = edited != kUnedited && edited != kOff ? edited : enginePitch[i];
        if (isMarker(reference) || isMarker(stroke[i]))
            continue;
        // The sign is dropped, so a stroke above or below the pitch gives the same depth. A
        // distance of 0.1 gives about 173 cents; 0.25 would give 433 and is held at 400.
        amplitude[i] = std::clamp(std::abs(stroke[i] - reference) * centsPerLogUnit, 0.0, 400.0);
        frequency[i] = 3.0;
    }
}

std::optional<Line> lineCells(int a, double va, int b, double vb, int end)
{
    // From here on a <= b holds, with each value still at its own cell.
    if (a > b)
    {
        std::swap(a, b);
        std::swap(va, vb);
    }
    if (!(b > 0 && a < end))
        return std::nullopt;
    const double slope = b != a ? (vb - va) / (b - a) : 0.0;
    int left = a, right = b;
    double lv = va, rv = vb;
    if (left < 0)
    {
        // Both cuts measure from the uncut a and va, so they do not depend on each other. From
        // (-2, 0) to (4, 6) with end 4 the slope is 1, the left end becomes (0, 2), the right end
        // (3, 5), and the values are 2, 3, 4, 5.
        lv = va + (0 - a) * slope;
        left = 0;
    }
    if (right > end - 1)
    {
        rv = va + (end - 1 - a) * slope;
        right = end - 1;
    }
    const int n = right - left;
    // Also keeps the division by n below from dividing by zero.
    if (n < 1)
        return std::nullopt;
    Line line{left, std::vector<double>(static_cast<size_t>(n + 1))};
    for (int i = 0; i <= n; ++i)
        line.values[static_cast<size_t>(i)] = lv + i * (rv - lv) / n;
    return line;
}

std::optional<Paste> takePaste(const Clipboard& clipboard, int source, const Score& score, double seconds, int end)
{
    // One cell spans 10 clocks, so clock 1234 falls in cell 123.
    const int cell = score.GetTempoTrack().SecondsToClock(Seconds{seconds}).value / 10;
    // The source is checked before the contents are read, so rows copied from another kind of view
    // are not taken for vibrato. The check on `cell` also keeps the room computed below above
    // zero.
    if (cell < 0 || cell >= end || !clipboard.IsSource(source))
        return std::nullopt;
    int kind = -1;
    juce::ValueTree tree;
    Clipboard::Values values;
    clipboard.Get(kind, tree, values);
    Paste paste{cell, values[4], values[5]};
    const auto room = static_cast<size_t>(end - cell);
    // Each row is cut on its own and never lengthened, so the two may differ in length and one may
    // be empty while the other is still pasted.
    paste.amplitude.resize(std::min(paste.amplitude.size(), room));
    paste.frequency.resize(std::min(paste.frequency.size(), room));
    if (paste.amplitude.empty() && paste.frequency.empty())
        return std::nullopt;
    return paste;
}

} // namespace VibratoValues
