/*
 * Builds the table that describes the curve panels and looks entries up by type. The table is a
 * function-local static, so it is made on the first call to all(), and the references handed out
 * stay valid afterwards.
 */
#include "editor/curves/AcousticFeatureInfo.h"

#include <cmath>

namespace
{

constexpr double lnOf20Hz = 2.995732273553991;
constexpr double highestLogHz = 8.77271977008;

AcousticFeatureInfo make(std::int64_t type, int colourId, int kind, double minimum, double maximum, bool fixedScale,
                         bool shiftEraseWritesOff, std::function<double(double, double)> toDisplay, const char* unit)
{
    AcousticFeatureInfo info;
    info.type = type;
    info.colourId = colourId;
    info.clipboardKind = kind;
    info.minimum = minimum;
    info.maximum = maximum;
    info.fixedScale = fixedScale;
    info.shiftEraseWritesOff = shiftEraseWritesOff;
    info.toDisplay = std::move(toDisplay);
    info.unit = unit;
    return info;
}

} // namespace

const std::array<AcousticFeatureInfo, 5>& AcousticFeatureInfo::all()
{
    // Stored pitches are natural logarithms: with offset 0, 2.9957 is shown as 20 Hz.
    const auto hertz = [](double v, double offset) { return std::exp(v + offset); };
    const auto plain = [](double v, double) { return v; };
    // Also a natural logarithm: 0.6931 (ln 2) is shown as about 6.02 dB.
    const auto decibels = [](double v, double) { return v * 20.0 / std::log(10.0); };
    static const std::array<AcousticFeatureInfo, 5> table{
        make(11, 4, 2, lnOf20Hz, highestLogHz, false, false, hertz, "Hz"),
        make(6, 8, 6, -1.0, 1.0, true, false, plain, ""),
        make(12, 9, 7, -20.0, 20.0, true, false, plain, ""),
        make(8, 4, 2, lnOf20Hz, highestLogHz, false, true, hertz, "Hz"),
        make(7, 3, 3, -5.0, 10.0, true, false, decibels, "dB"),
    };
    return table;
}

const AcousticFeatureInfo& AcousticFeatureInfo::forType(std::int64_t type)
{
    for (const AcousticFeatureInfo& info : all())
        if (info.type == type)
            return info;
    // The fallback is whatever stands last, so volume has to stay at the end of the table.
    return all().back();
}
