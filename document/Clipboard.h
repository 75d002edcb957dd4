#pragma once
// The copied notes, marks or curve values of the editors, with the kind of panel they came from:
// a "Clipboard" tree whose property "ClippedSource" is the source kind and whose only child is a
// copy of the copied tree, and per-frame values by parameter type. Source kinds: 0 notes, 1 timing,
// 6, 7, 8, 9 and 12 the curve panels of those types, 10 to 13 the four kinds of marks, 21 a
// collective selection. Shared through a std::shared_ptr.
//
// Message thread only.

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <vector>

class Clipboard
{
public:
    using Values = std::map<int, std::vector<double>>;

    // Empties the clipboard: an empty "Clipboard" tree and no values.
    void Clear();
    // Holds the kind, a deep copy of the tree (an invalid child for an invalid tree) and a copy of
    // the values.
    void Set(int sourceKind, const juce::ValueTree& tree, const Values& values);
    // The kind (-1 when absent), a deep copy of the held tree (invalid when none) and the values.
    // Leaves the outputs alone while the clipboard has never been set or cleared.
    void Get(int& sourceKind, juce::ValueTree& tree, Values& values) const;
    bool IsSource(int sourceKind) const;
    // Tempo, key, time-signature or dynamics marks (kinds 10 to 13).
    bool HoldsMarks() const;

private:
    int SourceKind() const;

    juce::ValueTree tree_;
    Values values_;
};
