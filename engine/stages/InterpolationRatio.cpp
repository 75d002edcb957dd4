/*
 * Answers style mixes by chaining sources: a read passes down through GetRatios, and a false from
 * the inner source is handed straight back. Stored lists and matrix rows are normalised once, when
 * they are set, so reading them only copies or multiplies. The per-position source normalises
 * during the read instead, and only if an override took effect.
 */
#include "engine/stages/InterpolationRatio.h"

#include "engine/stages/ParameterMarkers.h"

#include <algorithm>
#include <array>

namespace hvsinger2
{

void NormalizeRatios(double* ratios, uint64_t count)
{
    if (count == 0)
        return;
    double sum = 0.0;
    for (uint64_t i = 0; i < count; ++i)
    {
        // A negative share would pull the mix outside the styles it mixes.
        ratios[i] = std::max(ratios[i], 0.0);
        sum += ratios[i];
    }
    // Dividing by this sum would give NaN, so {-1, 0}, clamped to {0, 0}, becomes {0.5, 0.5}.
    if (sum == 0.0)
    {
        std::fill(ratios, ratios + count, 1.0 / static_cast<double>(count));
        return;
    }
    if (sum != 1.0)
    {
        for (uint64_t i = 0; i < count; ++i)
            ratios[i] /= sum;
    }
}

bool GlobalInterpolationRatio::GetRatios(uint64_t, double* out)
{
    std::copy(ratios_.begin(), ratios_.end(), out);
    return true;
}

bool GlobalInterpolationRatio::SetRatios(const std::vector<double>& ratios)
{
    if (ratios.empty())
        return false;
    ratios_ = ratios;
    NormalizeRatios(ratios_);
    return true;
}

bool InterpolationRatio::GetRatios(uint64_t position, double* out)
{
    const TimingInfo* timing = timing_->GetTimingInfo(position);
    if (!timing->IsDescribed())
        return false;
    // The source is asked by phoneme index, while the overrides below are indexed by the position
    // itself.
    if (!source_->GetRatios(timing->phonemeIndex, out))
        return false;
    const uint64_t count = GetNumberOfRatios();
    bool overridden = false;
    for (uint64_t i = 0; i < count; ++i)
    {
        // With 3 ratios, position 2 uses entries 6 to 8; positions past the end of the list keep
        // the source's ratios.
        const uint64_t index = position * count + i;
        if (index >= overrides_.size())
            break;
        const double value = overrides_[index];
        if (value != kNoOverrideValue && value != kUnsetValue)
        {
            out[i] = value;
            overridden = true;
        }
    }
    // An override is a weight beside the remaining source ratios, not a final share: {0.5, 0.5}
    // with the first set to 1.5 becomes {0.75, 0.25}.
    if (overridden)
        NormalizeRatios(out, count);
    return true;
}

bool InterpolationRatio::IsChanged(const std::vector<double>& overrides) const
{
    if (overrides.size() != overrides_.size())
        return true;
    for (size_t i = 0; i < overrides.size(); ++i)
    {
        if (!(overrides[i] == overrides_[i]))
            return true;
    }
    return false;
}

bool InterpolationRatioConverter::GetRatios(uint64_t position, double* out)
{
    const uint64_t sourceCount = source_->GetNumberOfRatios();
    // Styles are few: the source's ratios fit on the stack, so no read allocates.
    std::array<double, 64> local{};
    std::vector<double> large;
    double* ratios = local.data();
    if (sourceCount > local.size())
    {
        large.resize(sourceCount);
        ratios = large.data();
    }
    if (!source_->GetRatios(position, ratios))
        return false;
    const uint64_t count = GetNumberOfRatios();
    std::fill(out, out + count, 0.0);
    // Rows sum to 1, so the source's total is kept: {0.25, 0.75} through rows {1, 0} and {0.5,
    // 0.5} gives {0.625, 0.375}. The second bound matters if the source's count shrinks after
    // SetRows.
    for (uint64_t i = 0; i < rows_.size() && i < sourceCount; ++i)
    {
        const std::vector<double>& row = rows_[i];
        for (size_t j = 0; j < row.size(); ++j)
            out[j] += ratios[i] * row[j];
    }
    return true;
}

bool InterpolationRatioConverter::SetRows(const std::vector<std::vector<double>>& rows)
{
    if (rows.empty() || rows.front().empty() || rows.size() != source_->GetNumberOfRatios())
        return false;
    for (const std::vector<double>& row : rows)
    {
        if (row.size() != rows.front().size())
            return false;
    }
    rows_ = rows;
    for (std::vector<double>& row : rows_)
        NormalizeRatios(row);
    return true;
}

} // namespace hvsinger2
