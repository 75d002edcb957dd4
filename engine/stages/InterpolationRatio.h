#pragma once
// The three ratio sources: one list for the whole utterance; a list per position that refines
// another source through the timing, with the user's overrides; and a source mapped onto other
// targets through a matrix.

#include "engine/stages/IInterpolationRatio.h"
#include "engine/stages/ITimingInfoGetter.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

// Starts as {1.0}.
class GlobalInterpolationRatio : public IInterpolationRatio
{
public:
    using IInterpolationRatio::GetRatios;
    // The position is ignored.
    bool GetRatios(uint64_t position, double* out) override;
    uint64_t GetNumberOfRatios() const override { return ratios_.size(); }

    // Stores a normalised copy; an empty list is refused and changes nothing.
    bool SetRatios(const std::vector<double>& ratios);
    const std::vector<double>& GetRatioList() const { return ratios_; }

private:
    std::vector<double> ratios_{1.0};
};

// The source's ratios at the phoneme of the position, replaced where the user's row for the
// position holds a value (neither kNoOverrideValue nor kUnsetValue), then normalised.
class InterpolationRatio : public IInterpolationRatio
{
public:
    // Neither is owned.
    InterpolationRatio(IInterpolationRatio* source, ITimingInfoGetter* timing) : source_(source), timing_(timing) {}

    using IInterpolationRatio::GetRatios;
    // False where the timing does not describe the position or the source has no ratios.
    bool GetRatios(uint64_t position, double* out) override;
    uint64_t GetNumberOfRatios() const override { return source_->GetNumberOfRatios(); }

    // Rows of GetNumberOfRatios() values, row p for position p. Change them only while no task reads.
    void SetOverrides(const std::vector<double>& overrides) { overrides_ = overrides; }
    const std::vector<double>& GetOverrides() const { return overrides_; }
    // True when the values differ from the stored overrides in length or in any element (a NaN
    // always differs).
    bool IsChanged(const std::vector<double>& overrides) const;

private:
    IInterpolationRatio* source_;
    ITimingInfoGetter* timing_;
    std::vector<double> overrides_;
};

// Row i spreads source ratio i over the output ratios.
class InterpolationRatioConverter : public IInterpolationRatio
{
public:
    // Not owned.
    explicit InterpolationRatioConverter(IInterpolationRatio* source) : source_(source) {}

    using IInterpolationRatio::GetRatios;
    bool GetRatios(uint64_t position, double* out) override;
    // The length of the first row; 0 without rows.
    uint64_t GetNumberOfRatios() const override { return rows_.empty() ? 0 : rows_.front().size(); }

    // One row per source ratio, all as long as the first and not empty; each is stored normalised.
    // Anything else is refused and changes nothing.
    bool SetRows(const std::vector<std::vector<double>>& rows);

private:
    IInterpolationRatio* source_;
    std::vector<std::vector<double>> rows_;
};

} // namespace hvsinger2
