#pragma once
// The user's edits of the per-frame curves and of the phoneme timing: lists of doubles in which one
// fixed value marks an entry as not edited, their run-length coded property trees (the "Parameter"
// tree of a song-track state), and the conversion between lists per tick (10 clocks, the editor's
// unit) and lists per frame (the engine's unit) through the tempo. Also the small shared functions
// of the document: note numbers, version comparison, file extensions, ranges and rounding.
//
// Message thread; nothing here takes a lock except the tempo track's conversions.

#include "document/TempoTrack.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// An entry of an edited curve or timing list that carries no user value.
inline constexpr double kUneditedValue = -20000000000.0;
// What a look-up that finds no value gives.
inline constexpr double kNoValue = -10000000000.0;

// Seconds per frame: the single-precision 0.005, carried in doubles.
inline constexpr double kFrameSeconds = static_cast<double>(0.005f);
// The smallest gap between two timing entries (the double 0.005) and the tolerance of the check.
inline constexpr double kMinimumTimingGap = 0.005;
inline constexpr double kTimingGapTolerance = 1e-10;

// The longest list a stored tree may ask for: ten hours at 400 beats per minute, in ticks.
inline constexpr std::int32_t kMaxParameterLength = 23040000;

bool IsUnedited(double value);

// Time units. A tick is 10 clocks; frame f starts at f x kFrameSeconds.
int ClockToTick(int clock);
int TickToClock(int tick);
double FrameToSeconds(std::int64_t frame);
std::int64_t SecondsToFrame(double seconds);
double ClockSpanToSeconds(double clocks, double bpm);
double SecondsToClockSpan(double seconds, double bpm);

// The run-length code of one list: a node of the given type with "Length" and one "Data" child per
// run of equal edited values ("Index" on the first of each block, "Repeat" above 1, "Value"). Null
// for an empty list.
juce::ValueTree WriteParameterTree(const juce::Identifier& type, const std::vector<double>& values);
// Fills the list from a tree. False, with the list unchanged, when "Length" is missing, not an int,
// negative or above kMaxParameterLength.
bool ReadParameterTree(const juce::ValueTree& tree, std::vector<double>& values);
// "Length" when it is an int, else 0.
int GetParameterTreeLength(const juce::ValueTree& tree);

// The timing values that differ from the reference, as a "Timing" tree; null when the two lists
// differ in size or are empty.
juce::ValueTree WriteTimingTree(const std::vector<double>& reference, const std::vector<double>& edited);
// Writes the tree's values into the list; nothing unless the list's size is the tree's length.
void OverlayTimingTree(const juce::ValueTree& tree, std::vector<double>& values);
// A copy of the reference with the tree overlaid; nothing unless the reference's size is the
// tree's length.
void ReadTimingTree(const juce::ValueTree& tree, const std::vector<double>& reference, std::vector<double>& values);

// Removes the leading unedited entries and returns how many; a list with nothing edited is emptied
// and gives 0.
int TrimLeadingUnedited(std::vector<double>& values);
// Repairs the edited timing in place so that each entry lies at least 0.005 s after the previous
// one (entries within one frame of the reference snap to it). False when the reference itself
// breaks the spacing where a repair is needed, or the repair would move an entry before the first.
bool EnforceTimingSpacing(const std::vector<double>& reference, std::vector<double>& edited);

// Resampling by clock positions (both ascending): a target before the first source takes the first
// value, after the last the last one, and an edited value never blends with an unedited one.
// Without sources every target is unedited. Returns the number of values written.
size_t ResampleByPosition(const std::vector<std::int32_t>& sourcePositions, const std::vector<double>& sourceValues,
                          const std::vector<std::int32_t>& targetPositions, std::vector<double>& values);
double InterpolateBetween(double x0, double y0, double x1, double y1, double x);

// A list per frame from firstFrame on, as a list per tick from firstTick on, and back.
void FramesToTicks(const TempoTrack& tempo, const std::vector<double>& frames, std::int64_t firstFrame,
                   std::vector<double>& ticks, int& firstTick);
void TicksToFrames(const TempoTrack& tempo, const std::vector<double>& ticks, int firstTick,
                   std::vector<double>& frames, std::int64_t& firstFrame);

// Clocks and seconds walked over a "Tempo" tree without a tempo map (other tracks' tempo); 0 when
// the events' clocks do not increase.
double ClockToSecondsInTempoTree(int clock, const juce::ValueTree& tempoEvents);
int SecondsToClockInTempoTree(double seconds, const juce::ValueTree& tempoEvents);

// The frame-parameter table, always walked in this order.
struct FrameParameterRow
{
    int type; // the editor's parameter type
    const char* frameTreeName;
    const char* tickTreeName;
};
inline constexpr int kNumFrameParameters = 6;
extern const std::array<FrameParameterRow, kNumFrameParameters> kFrameParameterTable;

// A row's edited curve in `parameters` as a list per tick: its tick child as stored, else its frame
// child (as older files keep it) converted over `tempo`; empty when neither child is there.
void ReadCurveTicks(const juce::ValueTree& parameters, const FrameParameterRow& row, const TempoTrack& tempo,
                    std::vector<double>& ticks);

// What a song track stores of its edits: the vocoder pitch shift, the timing tree (may be null) and
// one list per tick from tick 0 for each row of the frame-parameter table.
struct EditedParameters
{
    double vocoderLogF0 = 0.0;
    juce::ValueTree timing;
    std::array<std::vector<double>, kNumFrameParameters> ticks;
};
// The "Parameter" tree: "VocoderLogF0", "Timing" when it holds data, then per row the frame tree
// and the tick tree, each only when it holds data.
juce::ValueTree CreateParameterStateTree(const TempoTrack& tempo, const EditedParameters& parameters);
// Reads a "Parameter" tree: per row the tick tree, else the frame tree converted to ticks, else an
// empty list. False when the tree is not a "Parameter" tree or a stored list was refused (that list
// is left empty).
bool ReadParameterStateTree(const juce::ValueTree& tree, const TempoTrack& tempo, EditedParameters& parameters);

// "PitchOctave" x 12 + "PitchStep" (missing as 0).
int GetNoteNumber(const juce::ValueTree& note);
// Dotted versions compared part by part as decimal integers (saturating); 1, 0 or -1. An empty a
// gives 1, else an empty b -1; 1.2 and 1.2.5 compare equal.
int CompareVersionStrings(const std::string& a, const std::string& b);
// The text before the last "."; the whole text without one.
std::string RemoveFileExtension(const std::string& text);
// Sorts by start and merges overlapping and touching ranges.
void MergeRanges(std::vector<std::pair<std::int32_t, std::int32_t>>& ranges);
// round(x / step) x step (half away from zero; step 0 counts as 1), clamped to the int range.
int RoundToMultiple(double value, int step);
// a's "Clock" - b's "Clock", saturated to the int range.
int CompareEventsByClock(const juce::ValueTree& a, const juce::ValueTree& b);
