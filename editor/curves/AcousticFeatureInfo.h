#pragma once
// The constant description of one frame-parameter curve panel: which parameter, its colour id, its
// clipboard kind, its value range, whether the strip always spans that range, what Shift does when
// erasing, and how a stored value is shown (with its unit).
//
// Message thread only (the table is built on first use).

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>

struct AcousticFeatureInfo
{
    std::int64_t type = 0;
    int colourId = 0;
    int clipboardKind = 0;
    double minimum = 0.0, maximum = 0.0;
    bool fixedScale = false;
    bool shiftEraseWritesOff = false;
    // The value shown to the user; offset is the panel's display offset (the tuning pitch for pitch).
    std::function<double(double value, double offset)> toDisplay;
    juce::String unit;

    // The five descriptions, in the order pitch with vibrato (11), alpha (6), huskiness (12), pitch (8)
    // and volume (7).
    static const std::array<AcousticFeatureInfo, 5>& all();
    // The description of a type of that table; volume's for any other type.
    static const AcousticFeatureInfo& forType(std::int64_t type);
};
