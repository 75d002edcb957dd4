/*
 * Mixes per-style values by each frame's style ratios and applies the mix to the frames the upper
 * stage has just filled in. Both Read methods note the position, read upstream, then work frame by
 * frame on the caller's buffer. A mix that changes nothing leaves its frame untouched, and columns
 * holding kUnsetValue keep it.
 */
#include "engine/stages/StyleParameterStages.h"

#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>

namespace hvsinger2
{

template <typename T>
uint64_t StyleTableStage<T>::Read(uint64_t count, IParameters<T>& out)
{
    // Taken before the upper read, because ratios are looked up by absolute frame, start + i.
    const uint64_t start = PositionOf(*this->upper_);
    const uint64_t got = this->upper_->Read(count, out);
    if (table_.empty())
        return got;
    const double neutral = multiply_ ? 1.0 : 0.0;
    for (uint64_t i = 0; i < got; ++i)
    {
        if (!ratio_->GetRatios(start + i, ratios_))
            throw SynthesizerException(messages_.noRatios);
        mixed_.clear();
        for (size_t style = 0; style < table_.size() && style < ratios_.size(); ++style)
        {
            // Ratios 0.25 and 0.75 with rows {2.0} and {1.0} mix to 0.5 + 0.75 = 1.25.
            const std::vector<double>& row = table_[style];
            if (mixed_.size() < row.size())
                mixed_.resize(row.size(), 0.0);
            for (size_t k = 0; k < row.size(); ++k)
                mixed_[k] += ratios_[style] * row[k];
        }
        if (mixed_.empty() || std::all_of(mixed_.begin(), mixed_.end(), [neutral](double v) { return v == neutral; }))
            continue;
        // Reached only for a mix that has an effect; begin 2 with three mixed values needs 5
        // columns.
        if (out.GetVectorLength() < begin_ + mixed_.size())
            throw SynthesizerException(messages_.outOfRange);
        T* frame = out.GetVector(i) + begin_;
        for (size_t k = 0; k < mixed_.size(); ++k)
        {
            if (frame[k] == kUnsetValue)
                continue;
            frame[k] = multiply_ ? frame[k] * mixed_[k] : frame[k] + mixed_[k];
        }
    }
    return got;
}

template <typename T>
void ParameterChangerAccordingToStyle<T>::SetStyleChange(int mode, const std::vector<double>& values, uint64_t begin,
                                                         uint64_t end)
{
    mode_ = mode;
    values_ = values;
    begin_ = begin;
    end_ = end;
}

template <typename T>
uint64_t ParameterChangerAccordingToStyle<T>::Read(uint64_t count, IParameters<T>& out)
{
    const uint64_t start = PositionOf(*this->upper_);
    const uint64_t got = this->upper_->Read(count, out);
    if (mode_ == 0 || values_.empty() || begin_ >= end_)
        return got;
    const double neutral = mode_ == kMultiply ? 1.0 : 0.0;
    // Clamping makes kToLastColumn work: 5 columns and begin 3 change columns 3 and 4.
    const uint64_t end = std::min(out.GetVectorLength(), end_);
    for (uint64_t i = 0; i < got; ++i)
    {
        if (!ratio_->GetRatios(start + i, ratios_))
            throw SynthesizerException("Cannot get interpolation ratio.");
        double mixed = 0.0;
        // A style without a value counts as neutral: ratios 0.5 and 0.5 with values {2.0} multiply
        // by 1.5.
        for (size_t style = 0; style < ratios_.size(); ++style)
            mixed += ratios_[style] * (style < values_.size() ? values_[style] : neutral);
        if ((mode_ == kAdd && mixed == 0.0) || (mode_ == kMultiply && mixed == 1.0))
            continue;
        if (mode_ != kAdd && mode_ != kMultiply)
            continue;
        T* frame = out.GetVector(i);
        for (uint64_t c = begin_; c < end; ++c)
        {
            if (frame[c] == kUnsetValue)
                continue;
            frame[c] = mode_ == kAdd ? frame[c] + mixed : frame[c] * mixed;
        }
    }
    return got;
}

// The template bodies live here, so another element type needs its own instantiation.
template class StyleTableStage<double>;
template class ParameterChangerAccordingToStyle<double>;

} // namespace hvsinger2
