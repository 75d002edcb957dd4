#pragma once
// Per-style corrections weighted by each frame's style ratios: per-column factors
// (StyleParameterMultiplier) or shifts (StyleParameterShifter) mixed from one table row per style,
// and one value per style added to or multiplying a column range (ParameterChangerAccordingToStyle).
// Values equal to kUnsetValue are left alone. Work lists are kept per stage, so no read allocates
// once they have their size.

#include "engine/stages/IInterpolationRatio.h"
#include "engine/stages/PassThroughParameter.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace hvsinger2
{

// The mix of the table rows, applied to columns begin, begin + 1, ...
template <typename T>
class StyleTableStage : public PassThroughParameter<T>
{
public:
    // Row j: the values of style j.
    void SetTable(const std::vector<std::vector<double>>& table) { table_ = table; }
    const std::vector<std::vector<double>>& GetTable() const { return table_; }
    void SetBeginIndex(uint64_t begin) { begin_ = begin; }

    // Raises SynthesizerException when a frame has no ratios or is narrower than the mixed row.
    uint64_t Read(uint64_t count, IParameters<T>& out) override;

protected:
    struct Messages
    {
        const char* noRatios;
        const char* outOfRange;
    };
    StyleTableStage(IRandomAccessParameter<T>* upper, IInterpolationRatio* ratio, bool multiply, Messages messages)
        : PassThroughParameter<T>(upper), ratio_(ratio), multiply_(multiply), messages_(messages)
    {
    }

private:
    IInterpolationRatio* ratio_;
    bool multiply_;
    Messages messages_;
    uint64_t begin_ = 0;
    std::vector<std::vector<double>> table_;
    std::vector<double> mixed_;
    std::vector<double> ratios_;
};

template <typename T>
class StyleParameterMultiplier : public StyleTableStage<T>
{
public:
    StyleParameterMultiplier(IRandomAccessParameter<T>* upper, IInterpolationRatio* ratio)
        : StyleTableStage<T>(
              upper, ratio, true,
              {"Cannot get interpolation ratio.", "StyleParameterMultiplier::Read() Given index is out of range."})
    {
    }
};

template <typename T>
class StyleParameterShifter : public StyleTableStage<T>
{
public:
    StyleParameterShifter(IRandomAccessParameter<T>* upper, IInterpolationRatio* ratio)
        : StyleTableStage<T>(upper, ratio, false,
                             {"StyleParameterShifter::Read() Failed to get interpolation ratio.",
                              "StyleParameterShifter::Read() Given index is out of range."})
    {
    }
};

template <typename T>
class ParameterChangerAccordingToStyle : public PassThroughParameter<T>
{
public:
    static constexpr int kAdd = 1;
    static constexpr int kMultiply = 2;
    static constexpr uint64_t kToLastColumn = std::numeric_limits<uint64_t>::max();

    ParameterChangerAccordingToStyle(IRandomAccessParameter<T>* upper, IInterpolationRatio* ratio)
        : PassThroughParameter<T>(upper), ratio_(ratio)
    {
    }

    // One value per style; columns [begin, end) change (kToLastColumn: to the last column).
    void SetStyleChange(int mode, const std::vector<double>& values, uint64_t begin, uint64_t end);

    // Raises SynthesizerException when a frame has no ratios.
    uint64_t Read(uint64_t count, IParameters<T>& out) override;

private:
    IInterpolationRatio* ratio_;
    int mode_ = 0;
    std::vector<double> values_;
    uint64_t begin_ = 0;
    uint64_t end_ = 0;
    std::vector<double> ratios_;
};

extern template class StyleTableStage<double>;
extern template class ParameterChangerAccordingToStyle<double>;

} // namespace hvsinger2
