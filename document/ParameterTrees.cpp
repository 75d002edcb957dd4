/*
 * Converts the edited curves and timing of a song between dense value lists and sparse ValueTrees,
 * and between a grid of fixed-length frames and a grid of ticks, ten clocks each, that follows the
 * tempo. CreateParameterStateTree resamples each tick curve to frames and writes both forms;
 * ReadParameterStateTree goes back, preferring the ticks and converting frames when there are no
 * ticks. Entries equal to kUneditedValue mark what the user left alone: they are left out of the
 * trees and filled in again on reading. Both grid conversions map positions through the TempoTrack
 * and then share ResampleByPosition. The remaining functions are small clock, version, name and
 * range helpers without shared mutable state.
 */
#include "document/ParameterTrees.h"

#include "document/SongTreeIds.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

namespace
{
const juce::Identifier kParameter{"Parameter"};
const juce::Identifier kVocoderLogF0{"VocoderLogF0"};
const juce::Identifier kTiming{"Timing"};
const juce::Identifier kLength{"Length"};
const juce::Identifier kData{"Data"};
const juce::Identifier kIndex{"Index"};
const juce::Identifier kRepeat{"Repeat"};
const juce::Identifier kValue{"Value"};

// The marks are compared exactly, which works because they are assigned and never computed. Both
// must stay out of arithmetic: blending one with a real value would give a number that no longer
// reads as a mark.
bool IsMark(double value)
{
    return value == kUneditedValue || value == kNoValue;
}

// Accepts only a property stored as an int; a text or a double holding the same number is refused.
// On false the output keeps its value, so callers set their default beforehand.
bool GetInt(const juce::ValueTree& tree, const juce::Identifier& name, int& value)
{
    const juce::var* property = tree.getPropertyPointer(name);
    if (property == nullptr || !property->isInt())
        return false;
    value = *property;
    return true;
}

// As strict as GetInt: an int property is refused too, so a writer must store a value as a double
// for it to be read back.
bool GetDouble(const juce::ValueTree& tree, const juce::Identifier& name, double& value)
{
    const juce::var* property = tree.getPropertyPointer(name);
    if (property == nullptr || !property->isDouble())
        return false;
    value = *property;
    return true;
}

int ToInt(size_t count)
{
    return static_cast<int>(std::min<size_t>(count, INT_MAX));
}

int SaturateToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// atoi's reading (leading white space, an optional sign, the digits up to the first other
// character), saturating at the int range instead of overflowing.
int ParseSaturating(const std::string& text)
{
    // White space is tested through unsigned char because isspace is undefined for negative char
    // values.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0)
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    // The cap is one above INT_MAX so that "-2147483648" still reaches INT_MIN after the negation,
    // while a positive overflow is cut to INT_MAX. Capping at each digit also keeps the 64-bit
    // product from overflowing on long digit strings. Text without digits gives 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{INT_MAX} + 1);
    return SaturateToInt(negative ? -value : value);
}

// Always gives at least one part: "1..2" becomes "1", "", "2", and an empty text becomes one empty
// part.
std::vector<std::string> SplitKeepingEmpty(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// A tree that carries only its length says that nothing was edited, so it is dropped; on reading,
// that curve then comes back empty instead of as a list of unedited entries.
void AddIfHoldsData(juce::ValueTree& parent, const juce::ValueTree& child)
{
    if (child.isValid() && child.getNumChildren() > 0)
        parent.appendChild(child, nullptr);
}
} // namespace

// The position of a row is also the index into EditedParameters::ticks, so rows cannot be
// reordered on their own. The two names are the child types under which the frame and tick forms
// are written and looked up; changing one makes trees written before unreadable for that curve.
const std::array<FrameParameterRow, kNumFrameParameters> kFrameParameterTable{{
    {7, "C0", "C0CTick"},
    {8, "LogF0", "LogF0CTick"},
    {9, "VibAmp", "VibAmpCTick"},
    {10, "VibFrq", "VibFrqCTick"},
    {6, "Alpha", "AlphaCTick"},
    {12, "Husky", "HuskyCTick"},
}};

bool IsUnedited(double value)
{
    return value == kUneditedValue;
}

// Division truncates toward zero, so clocks 20 to 29 all give tick 2, and clocks -9 to 9 all give
// tick 0.
int ClockToTick(int clock)
{
    return clock / 10;
}

int TickToClock(int tick)
{
    return SaturateToInt(std::int64_t{tick} * 10);
}

double FrameToSeconds(std::int64_t frame)
{
    return frame > 0 ? static_cast<double>(frame) * kFrameSeconds : 0.0;
}

// Rounds down, so the result is the frame that contains the time. The negated comparison also
// sends NaN to 0, and the cap keeps the cast within the 64-bit range, beyond which it would be
// undefined.
std::int64_t SecondsToFrame(double seconds)
{
    if (!(seconds > 0.0))
        return 0;
    const double frames = seconds / kFrameSeconds;
    return frames >= 9.0e18 ? std::int64_t{9000000000000000000} : static_cast<std::int64_t>(frames);
}

// A quarter note is 960 clocks, so 960 clocks at 120 bpm give 960 * 0.0625 / 120 = 0.5 seconds. A
// tempo of 0 gives no time instead of a division by zero.
double ClockSpanToSeconds(double clocks, double bpm)
{
    return bpm == 0.0 ? 0.0 : clocks * 0.0625 / bpm;
}

double SecondsToClockSpan(double seconds, double bpm)
{
    return seconds * bpm * 16.0;
}

// Run-length codes the edited stretches. With U for unedited, {U, U, 5, 5, 7, U} becomes Length 6,
// a child with Index 2, Repeat 2 and Value 5, and a child with Value 7 only. Just the first child
// of a stretch carries an Index; the others follow on from the one before, so the order of the
// children matters. kNoValue is written like any other value. An empty list gives an invalid tree.
juce::ValueTree WriteParameterTree(const juce::Identifier& type, const std::vector<double>& values)
{
    if (values.empty())
        return {};
    juce::ValueTree tree(type);
    const size_t length = values.size();
    tree.setProperty(kLength, ToInt(length), nullptr);
    // Writes the run of equal values starting at `i` and moves `i` past it. Repeat is left out for
    // a single value, which the reader takes as one entry.
    const auto codeRun = [&](size_t& i, juce::ValueTree& data)
    {
        size_t n = 1;
        while (i + n < length && values[i + n] == values[i])
            ++n;
        if (n > 1)
            data.setProperty(kRepeat, ToInt(n), nullptr);
        data.setProperty(kValue, values[i], nullptr);
        i += n;
    };
    size_t i = 0;
    while (i < length)
    {
        if (IsUnedited(values[i]))
        {
            ++i;
            continue;
        }
        juce::ValueTree first(kData);
        first.setProperty(kIndex, ToInt(i), nullptr);
        codeRun(i, first);
        tree.appendChild(first, nullptr);
        while (i < length && !IsUnedited(values[i]))
        {
            juce::ValueTree next(kData);
            codeRun(i, next);
            tree.appendChild(next, nullptr);
        }
    }
    return tree;
}

// Rebuilds the dense list, with every entry that no child covers left unedited. On false, for a
// missing, negative or too large length, `values` is untouched. The length check comes before the
// allocation so that a damaged tree cannot ask for a huge list.
bool ReadParameterTree(const juce::ValueTree& tree, std::vector<double>& values)
{
    int length = 0;
    if (!tree.isValid() || !GetInt(tree, kLength, length) || length < 0 || length > kMaxParameterLength)
        return false;
    values.assign(static_cast<size_t>(length), kUneditedValue);
    const std::int64_t end = length;
    std::int64_t pos = 0;
    for (const auto& child : tree)
    {
        double x = 0.0;
        if (!GetDouble(child, kValue, x))
        {
            // A child without a usable Value still takes up one entry, and its Index and Repeat
            // are ignored.
            ++pos;
            continue;
        }
        int index = 0;
        if (GetInt(child, kIndex, index))
            pos = index;
        int repeat = 0;
        if (GetInt(child, kRepeat, repeat))
        {
            // Cuts the run at the end of the list, and a negative Repeat to nothing. The position
            // may be negative from a bad Index: with Index -2 and Repeat 5 only entries 0 to 2 are
            // written, and the position moves on to 3.
            const std::int64_t passed = std::clamp<std::int64_t>(end - pos, 0, std::max(repeat, 0));
            for (std::int64_t p = std::max<std::int64_t>(pos, 0); p < pos + passed; ++p)
                values[static_cast<size_t>(p)] = x;
            pos += passed;
        }
        else
        {
            if (pos >= 0 && pos < end)
                values[static_cast<size_t>(pos)] = x;
            ++pos;
        }
    }
    return true;
}

// Returns the stored number as it is, possibly negative or above the limit ReadParameterTree
// enforces; 0 when there is none.
int GetParameterTreeLength(const juce::ValueTree& tree)
{
    int length = 0;
    return GetInt(tree, kLength, length) ? length : 0;
}

// Stores only the entries that differ from `reference`, so a reader needs a reference of the same
// length to restore the rest. There is no run coding here: each child is one entry, and again only
// the first of a stretch has an Index. Lists of different or zero length give an invalid tree.
juce::ValueTree WriteTimingTree(const std::vector<double>& reference, const std::vector<double>& edited)
{
    if (reference.size() != edited.size() || edited.empty())
        return {};
    juce::ValueTree tree(kTiming);
    tree.setProperty(kLength, ToInt(edited.size()), nullptr);
    size_t i = 0;
    while (i < edited.size())
    {
        if (edited[i] == reference[i])
        {
            ++i;
            continue;
        }
        juce::ValueTree first(kData);
        first.setProperty(kIndex, ToInt(i), nullptr);
        first.setProperty(kValue, edited[i], nullptr);
        tree.appendChild(first, nullptr);
        for (++i; i < edited.size() && edited[i] != reference[i]; ++i)
        {
            juce::ValueTree next(kData);
            next.setProperty(kValue, edited[i], nullptr);
            tree.appendChild(next, nullptr);
        }
    }
    return tree;
}

// Writes the stored entries over `values` and leaves the others alone. When the lengths disagree
// nothing changes, since the indices would then point at other phonemes or notes.
void OverlayTimingTree(const juce::ValueTree& tree, std::vector<double>& values)
{
    if (values.size() != static_cast<size_t>(std::max(GetParameterTreeLength(tree), 0)))
        return;
    const std::int64_t length = static_cast<std::int64_t>(values.size());
    std::int64_t i = 0;
    for (const auto& child : tree)
    {
        double x = 0.0;
        if (GetDouble(child, kValue, x))
        {
            int index = 0;
            if (GetInt(child, kIndex, index))
                i = index;
            if (i >= 0 && i < length)
                values[static_cast<size_t>(i)] = x;
        }
        ++i;
    }
}

// On a length mismatch `values` keeps what it held before; it is not set to the reference.
void ReadTimingTree(const juce::ValueTree& tree, const std::vector<double>& reference, std::vector<double>& values)
{
    if (reference.size() != static_cast<size_t>(std::max(GetParameterTreeLength(tree), 0)))
        return;
    values = reference;
    OverlayTimingTree(tree, values);
}

// Returns how many entries were cut from the front, which is the offset of the new first entry:
// {U, U, 3, U} becomes {3, U} and gives 2. Unedited entries after the first edited one stay. A
// wholly unedited list becomes empty and gives 0.
int TrimLeadingUnedited(std::vector<double>& values)
{
    const auto firstEdited = std::find_if(values.begin(), values.end(), [](double x) { return !IsUnedited(x); });
    if (firstEdited == values.end())
    {
        values.clear();
        return 0;
    }
    const auto count = firstEdited - values.begin();
    values.erase(values.begin(), firstEdited);
    return ToInt(static_cast<size_t>(count));
}

// Makes each entry lie at least the minimum gap after the one before, and the first at least that
// gap after zero, changing as few entries as the walk requires. On false the list cannot be
// repaired by this walk, and `edited` may already be partly changed, so a caller must not go on
// using it as a valid timing.
bool EnforceTimingSpacing(const std::vector<double>& reference, std::vector<double>& edited)
{
    const size_t common = std::min(reference.size(), edited.size());
    // A difference of up to one frame counts as no edit. Copying the reference value exactly is
    // what lets WriteTimingTree, which compares for equality, leave the entry out.
    for (size_t i = 0; i < common; ++i)
        if (std::abs(reference[i] - edited[i]) <= kFrameSeconds)
            edited[i] = reference[i];

    // Pushing entries back and forth can take a pass per entry, but a reference spaced right at
    // the tolerance could make two neighbours push each other forever.
    const std::int64_t n = static_cast<std::int64_t>(edited.size());
    const std::int64_t stepLimit = 4 * n * n + 64;
    std::int64_t steps = 0;
    std::int64_t i = 0;
    while (i < n)
    {
        if (++steps > stepLimit)
            return false;
        const size_t at = static_cast<size_t>(i);
        // The tolerance lets an entry that was just set to its neighbour plus the gap pass the
        // next check despite rounding.
        const double lower = i == 0 ? kMinimumTimingGap : edited[at - 1] + kMinimumTimingGap - kTimingGapTolerance;
        if (edited[at] >= lower)
        {
            ++i;
            continue;
        }
        // Beyond the reference there is nothing to compare the repair with.
        if (at >= reference.size() || (i > 0 && at - 1 >= reference.size()))
            return false;
        const double referenceLower =
            i == 0 ? kMinimumTimingGap : reference[at - 1] + kMinimumTimingGap - kTimingGapTolerance;
        // If the reference itself breaks the spacing here, it cannot tell which of the two entries
        // should give way.
        if (referenceLower > reference[at])
            return false;
        // An entry later than its reference was dragged late, so it stays and the one before is
        // pulled forward. Taking a gap of 0.01, reference {1.0, 2.0} and edited {2.5, 2.2} give
        // {2.19, 2.2}. With edited {2.5, 1.8} the second entry is early and is raised to 2.51
        // instead.
        if (edited[at] > reference[at])
        {
            if (i == 0)
                return false;
            edited[at - 1] = edited[at] - kMinimumTimingGap;
            // Steps back because the entry just moved may now be too close to its own predecessor.
            --i;
        }
        else
            edited[at] = i == 0 ? kMinimumTimingGap : edited[at - 1] + kMinimumTimingGap;
    }
    return true;
}

// Linear interpolation over ascending positions. With sources 0 and 10 holding 2 and 4, target 5
// gives 3. Targets outside the sources take the nearest end value, and without sources everything
// is unedited. The result has one value per target.
size_t ResampleByPosition(const std::vector<std::int32_t>& sourcePositions, const std::vector<double>& sourceValues,
                          const std::vector<std::int32_t>& targetPositions, std::vector<double>& values)
{
    const size_t m = std::min(sourcePositions.size(), sourceValues.size());
    values.assign(targetPositions.size(), kUneditedValue);
    if (m == 0)
        return values.size();
    size_t i = 0;
    for (size_t t = 0; t < targetPositions.size(); ++t)
    {
        const std::int32_t q = targetPositions[t];
        // The source index only moves forward, so both position lists must ascend. Of several
        // samples at one position the last one counts.
        while (i + 1 < m && sourcePositions[i + 1] <= q)
            ++i;
        if (q <= sourcePositions[i] || i + 1 >= m)
        {
            values[t] = sourceValues[i];
            continue;
        }
        const double a = sourceValues[i];
        const double b = sourceValues[i + 1];
        // Next to a mark the real value is held instead of blended, so an edited stretch reaches
        // up to the neighbouring unedited sample. Between two marks the result is a mark too.
        if (IsMark(a))
            values[t] = b;
        else if (IsMark(b))
            values[t] = a;
        else if (sourcePositions[i] == sourcePositions[i + 1])
            values[t] = (a + b) / 2.0;
        else
        {
            const double w = (static_cast<double>(q) - sourcePositions[i]) /
                             (static_cast<double>(sourcePositions[i + 1]) - sourcePositions[i]);
            values[t] = (1.0 - w) * a + w * b;
        }
    }
    return values.size();
}

// The same treatment of marks as in ResampleByPosition, for a single pair. An `x` outside the two
// points is extrapolated along the line.
double InterpolateBetween(double x0, double y0, double x1, double y1, double x)
{
    if (IsMark(y0))
        return y1;
    if (IsMark(y1))
        return y0;
    if (x0 == x1)
        return (y0 + y1) / 2.0;
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

void FramesToTicks(const TempoTrack& tempo, const std::vector<double>& frames, std::int64_t firstFrame,
                   std::vector<double>& ticks, int& firstTick)
{
    ticks.clear();
    // Rounded down to a tick at or before the first frame, which then takes that frame's value. It
    // is set even when there are no frames.
    firstTick = tempo.SecondsToClock(Seconds{FrameToSeconds(firstFrame)}).value / 10;
    if (frames.empty())
        return;
    std::vector<std::int32_t> sources(frames.size());
    for (size_t k = 0; k < frames.size(); ++k)
        sources[k] = tempo.SecondsToClock(Seconds{FrameToSeconds(firstFrame + static_cast<std::int64_t>(k))}).value;
    std::vector<std::int32_t> targets;
    // Counts in 64 bits because adding 10 near the top of the clock range would overflow 32 bits
    // and the loop would not end.
    for (std::int64_t c = std::int64_t{firstTick} * 10; c <= sources.back(); c += 10)
        targets.push_back(static_cast<std::int32_t>(c));
    ResampleByPosition(sources, frames, targets, ticks);
}

// The opposite of FramesToTicks, but not an exact inverse: both interpolate, and a frame and a
// tick rarely fall on the same clock. That is why both forms are stored.
void TicksToFrames(const TempoTrack& tempo, const std::vector<double>& ticks, int firstTick,
                   std::vector<double>& frames, std::int64_t& firstFrame)
{
    frames.clear();
    const std::int64_t firstClock = std::int64_t{firstTick} * 10;
    firstFrame = SecondsToFrame(tempo.ClockToSeconds(Clock{ClampToClockRange(firstClock)}).value);
    if (ticks.empty())
        return;
    std::vector<std::int32_t> sources(ticks.size());
    for (size_t k = 0; k < ticks.size(); ++k)
        sources[k] = ClampToClockRange(firstClock + 10 * static_cast<std::int64_t>(k));
    std::vector<std::int32_t> targets;
    for (std::int64_t k = 0;; ++k)
    {
        const std::int32_t c = tempo.SecondsToClock(Seconds{FrameToSeconds(firstFrame + k)}).value;
        if (c > sources.back())
            break;
        targets.push_back(c);
        // The clock range ends here: no later frame can lie past the last tick.
        if (c == INT32_MAX)
            break;
    }
    ResampleByPosition(sources, ticks, targets, frames);
}

// The tick form wins when present, since it needs no conversion. If it cannot be read the curve
// stays empty; the frame form is not tried in its place.
void ReadCurveTicks(const juce::ValueTree& parameters, const FrameParameterRow& row, const TempoTrack& tempo,
                    std::vector<double>& ticks)
{
    ticks.clear();
    const juce::ValueTree tickTree = parameters.getChildWithName(row.tickTreeName);
    const juce::ValueTree frameTree = parameters.getChildWithName(row.frameTreeName);
    if (tickTree.isValid())
    {
        ReadParameterTree(tickTree, ticks);
    }
    else if (frameTree.isValid())
    {
        std::vector<double> frames;
        int firstTick = 0;
        if (ReadParameterTree(frameTree, frames))
            FramesToTicks(tempo, frames, 0, ticks, firstTick);
    }
}

// Adds up whole tempo segments until the clock is reached or passed, then takes the excess off at
// the last tempo used. With 120 bpm at 0 and 60 bpm at 1920, clock 960 first sums 1.0 second and
// gives back 0.5, while clock 2880 gives 1.0 + 1.0 = 2.0. Clocks are counted from the first event,
// and events met out of order or on the same clock give 0.
double ClockToSecondsInTempoTree(int clock, const juce::ValueTree& tempoEvents)
{
    const int count = tempoEvents.getNumChildren();
    if (clock <= 0 || count == 0)
        return 0.0;
    const auto span = [](std::int64_t clocks, double bpm) { return bpm == 0.0 ? 0.0 : clocks * 0.0625 / bpm; };
    std::int64_t r = 0;
    double s = 0.0;
    double t = 0.0;
    for (int i = 0; i < count && r < clock; ++i)
    {
        const juce::ValueTree event = tempoEvents.getChild(i);
        t = event.getProperty(SongTreeIds::Tempo);
        if (i + 1 < count)
        {
            const std::int64_t d =
                std::int64_t{EventTrack::ClockOf(tempoEvents.getChild(i + 1))} - EventTrack::ClockOf(event);
            if (d <= 0)
                return 0.0;
            r += d;
            s += span(d, t);
        }
        else
        {
            // The last tempo has no end, so it covers exactly the clocks that remain and leaves
            // nothing to take off.
            s += span(clock - r, t);
            r = clock;
        }
    }
    if (r > clock)
        s -= span(r - clock, t);
    return s;
}

// The same walk with the roles swapped: `b` sums seconds and `n` clocks. With 120 bpm at 0 and 60
// bpm at 1920, 1.5 seconds give 1920 + 0.5 * 60 * 16 = 2400, and 0.5 seconds give 1920 - 960 =
// 960.
int SecondsToClockInTempoTree(double seconds, const juce::ValueTree& tempoEvents)
{
    const int count = tempoEvents.getNumChildren();
    if (!(seconds > 0.0) || count == 0)
        return 0;
    double n = 0.0;
    double b = 0.0;
    double t = 0.0;
    for (int i = 0; i < count && b < seconds; ++i)
    {
        const juce::ValueTree event = tempoEvents.getChild(i);
        t = event.getProperty(SongTreeIds::Tempo);
        if (i + 1 < count)
        {
            const std::int64_t d =
                std::int64_t{EventTrack::ClockOf(tempoEvents.getChild(i + 1))} - EventTrack::ClockOf(event);
            if (d <= 0)
                return 0;
            // A segment at tempo 0 adds its clocks but no time, which matches
            // ClockToSecondsInTempoTree.
            if (t != 0.0)
                b += d * 0.0625 / t;
            n += static_cast<double>(d);
        }
        else
        {
            n += std::round((seconds - b) * t * 16.0);
            b = seconds;
        }
    }
    if (b > seconds)
        n -= std::round((b - seconds) * t * 16.0);
    return ClampToClockRange(n);
}

juce::ValueTree CreateParameterStateTree(const TempoTrack& tempo, const EditedParameters& parameters)
{
    juce::ValueTree tree(kParameter);
    tree.setProperty(kVocoderLogF0, parameters.vocoderLogF0, nullptr);
    AddIfHoldsData(tree, parameters.timing);
    for (int row = 0; row < kNumFrameParameters; ++row)
    {
        const FrameParameterRow& names = kFrameParameterTable[static_cast<size_t>(row)];
        const std::vector<double>& ticks = parameters.ticks[static_cast<size_t>(row)];
        std::vector<double> frames;
        std::int64_t firstFrame = 0;
        TicksToFrames(tempo, ticks, 0, frames, firstFrame); // tick 0 is frame 0
        AddIfHoldsData(tree, WriteParameterTree(names.frameTreeName, frames));
        AddIfHoldsData(tree, WriteParameterTree(names.tickTreeName, ticks));
    }
    return tree;
}

// Resets `parameters` first, so nothing from an earlier read survives. False means a wrong tree
// type or at least one unreadable curve; the other curves are still read. An absent curve is no
// failure and stays empty.
bool ReadParameterStateTree(const juce::ValueTree& tree, const TempoTrack& tempo, EditedParameters& parameters)
{
    parameters = EditedParameters{};
    if (!tree.hasType(kParameter))
        return false;
    bool whole = true;
    double vocoderLogF0 = 0.0;
    if (GetDouble(tree, kVocoderLogF0, vocoderLogF0))
        parameters.vocoderLogF0 = vocoderLogF0;
    // The copy has no parent and shares nothing with the source tree, so later changes to either
    // do not reach the other.
    parameters.timing = tree.getChildWithName(kTiming).createCopy();
    for (int row = 0; row < kNumFrameParameters; ++row)
    {
        const FrameParameterRow& names = kFrameParameterTable[static_cast<size_t>(row)];
        std::vector<double>& ticks = parameters.ticks[static_cast<size_t>(row)];
        const juce::ValueTree tickTree = tree.getChildWithName(names.tickTreeName);
        if (tickTree.isValid())
        {
            // The read stands before `whole` so that an earlier failure does not short-circuit it
            // away.
            whole = ReadParameterTree(tickTree, ticks) && whole;
            continue;
        }
        const juce::ValueTree frameTree = tree.getChildWithName(names.frameTreeName);
        if (!frameTree.isValid())
            continue;
        std::vector<double> frames;
        if (!ReadParameterTree(frameTree, frames))
        {
            whole = false;
            continue;
        }
        int firstTick = 0;
        FramesToTicks(tempo, frames, 0, ticks, firstTick);
    }
    return whole;
}

// A missing property reads as 0. Octave 4 and step 9 give 57.
int GetNoteNumber(const juce::ValueTree& note)
{
    const int octave = note.getProperty(SongTreeIds::PitchOctave);
    const int step = note.getProperty(SongTreeIds::PitchStep);
    return SaturateToInt(std::int64_t{octave} * 12 + step);
}

// Compares part by part as numbers, so "1.10" is above "1.9". Only the parts both have are
// compared: "1.2" and "1.2.5" are equal. An empty text ranks above any other, and `a` is tested
// first.
int CompareVersionStrings(const std::string& a, const std::string& b)
{
    if (a.empty())
        return 1;
    if (b.empty())
        return -1;
    const std::vector<std::string> partsA = SplitKeepingEmpty(a, '.');
    const std::vector<std::string> partsB = SplitKeepingEmpty(b, '.');
    for (size_t i = 0; i < std::min(partsA.size(), partsB.size()); ++i)
    {
        const int x = ParseSaturating(partsA[i]);
        const int y = ParseSaturating(partsB[i]);
        if (x > y)
            return 1;
        if (x < y)
            return -1;
    }
    return 0;
}

std::string RemoveFileExtension(const std::string& text)
{
    const size_t dot = text.rfind('.');
    return dot == std::string::npos ? text : text.substr(0, dot);
}

// Sorts by start and joins ranges that overlap or share an end point: {0, 10} and {10, 20} become
// {0, 20}, while {0, 10} and {11, 20} stay apart. Sorting first is what makes it enough to compare
// with the last merged range.
void MergeRanges(std::vector<std::pair<std::int32_t, std::int32_t>>& ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::pair<std::int32_t, std::int32_t>> merged;
    for (const auto& range : ranges)
    {
        if (!merged.empty() && merged.back().second >= range.first && range.second >= merged.back().first)
        {
            merged.back().first = std::min(merged.back().first, range.first);
            merged.back().second = std::max(merged.back().second, range.second);
        }
        else
            merged.push_back(range);
    }
    ranges = std::move(merged);
}

// Halves round away from zero: 15 with step 10 gives 20 and -15 gives -20. Step 0 rounds to whole
// numbers.
int RoundToMultiple(double value, int step)
{
    const double unit = step == 0 ? 1.0 : static_cast<double>(step);
    return ClampToClockRange(std::round(value / unit) * unit);
}

// Subtracts in 64 bits and saturates, so the sign stays right even for clocks at opposite ends of
// the int range.
int CompareEventsByClock(const juce::ValueTree& a, const juce::ValueTree& b)
{
    return SaturateToInt(std::int64_t{EventTrack::ClockOf(a)} - EventTrack::ClockOf(b));
}
