#pragma once
// The value rules the vibrato views share: the cell markers, the fallback vibrato, the read-out text,
// the partner curve that goes with every detailed stroke, the curves a block's reshape writes (its
// scales and its time stretch over a Lagrange resampling) and the depth a simplified stroke draws.
// Pure functions over value vectors, so that the views only fetch and write.
//
// Message thread (like the views that call them); no state.

#include "editor/curves/CurveMarkers.h"

#include <juce_core/juce_core.h>

#include <cfloat>
#include <optional>
#include <vector>

class Clipboard;
class IGlobalParameter;
class Score;

namespace VibratoValues
{

// The curve markers, compared exactly.
inline constexpr double kUnedited = CurveMarkers::unedited;
inline constexpr double kOff = CurveMarkers::off;
inline constexpr double kNotLoaded = CurveMarkers::notLoaded;

inline constexpr int kAmplitudeType = 9;
inline constexpr int kFrequencyType = 10;
inline constexpr int kPitchWithVibratoType = 11;
inline constexpr int kPitchType = 8;

inline bool isReal(double v)
{
    return CurveMarkers::isReal(v);
}
inline bool isMarker(double v)
{
    return !isReal(v);
}

// The value range of a curve: [0, 400] cents for the amplitude, [2, 10] Hz for the frequency.
struct Range
{
    double min, max;
};
Range rangeOf(int type);

// The vibrato assumed where nothing is known to the left: the track's global vibrato settings while
// the wrapper is ready (40 x amplitude setting cents, 4 x frequency setting + 2 Hz), else 200 cents and
// 6 Hz. `global` may be null.
double defaultValue(int type, IGlobalParameter* global);

// The read-out and tooltip text of a value against the engine's (display modes 0 hide, 1 value, 2
// value and difference, 3 difference).
juce::String format(double current, double next, const juce::String& unit, int displayMode);

// The other curve written with a stroke of `stroke` cells: its own edit where there is one, else the
// engine's value, else filled from its neighbours (or `fallback`); a marker in the stroke is copied.
// `stroke` is cut to what both other curves cover.
std::vector<double> fillPartner(std::vector<double>& stroke, const std::vector<double>& partnerEdited,
                                const std::vector<double>& partnerEngine, double fallback);

// The values of a block's amplitude or frequency scaled by `factor` within [min, max]: each cell's
// edit, else the engine's value, else the previous written value ((min + max) / 2 at the first). Empty
// when the two curves differ in length or are empty.
std::vector<double> scaleCurve(const std::vector<double>& engine, const std::vector<double>& edited, double factor,
                               double min, double max);

// Per cell the edit when it is real, the engine value when the cell is unedited and that is real,
// else the previous cell's result (`fallback` at the first).
std::vector<float> effectiveCurve(const std::vector<double>& edited, const std::vector<double>& engine, float fallback);

// `curve` resampled to n values at the speed ratio 1 / t with JUCE's 5-point Lagrange interpolator,
// primed by a backward pass over the curve. Each pass reads the curve padded with its last value, so
// the interpolator's float position never runs past what it is given.
std::vector<float> resample(const std::vector<float>& curve, int n, double t);

// What a block's time stretch writes: both curves from `start`.
struct Stretch
{
    int start = 0;
    std::vector<double> amplitude, frequency;
};
// A block of the m cells from `startCell`, stretched by t (> 0) from its right edge (`fromLeft` false:
// its start stays) or its left edge (its end stays). The four curves are those of its cells (shorter
// ones are padded with their last value). A stretch is cut at the song end (`endCell`) and at cell 0;
// a squeeze keeps the m cells and turns the freed ones off where the engine sings vibrato, else
// unedited. Nothing when a curve is empty.
std::optional<Stretch> stretchBlock(int startCell, int m, double t, bool fromLeft, std::vector<double> engineAmplitude,
                                    std::vector<double> editedAmplitude, std::vector<double> engineFrequency,
                                    std::vector<double> editedFrequency, int endCell);

// The vibrato a simplified stroke (log Hz per cell) draws against the sung pitch: the depth is the
// distance from the edited pitch (else the engine's) in cents, within [0, 400], at 3 Hz; cells without
// a pitch, or where the stroke holds a marker, stay unedited. Cut to the shortest of the three.
void strokeToVibrato(const std::vector<double>& stroke, const std::vector<double>& editedPitch,
                     const std::vector<double>& enginePitch, std::vector<double>& amplitude,
                     std::vector<double>& frequency);

// A straight stroke between cells a and b (either order) at values va and vb, cut to the song's cells
// [0, end) along the same line: its first cell and one value per cell from there. Nothing when it lies
// outside the song or covers fewer than two cells.
struct Line
{
    int first = 0;
    std::vector<double> values;
};
std::optional<Line> lineCells(int a, double va, int b, double vb, int end);

// What a vibrato view pastes at song position `seconds`: the clipboard's amplitude (4) and frequency
// (5) rows when it holds a copy from `source`, cut to the cells before `end`; nothing when the target
// cell lies outside [0, end) or no row is left.
struct Paste
{
    int cell = 0;
    std::vector<double> amplitude, frequency;
};
std::optional<Paste> takePaste(const Clipboard& clipboard, int source, const Score& score, double seconds, int end);

} // namespace VibratoValues
