/*
 * Lets the upper stage fill the caller's frames, then overwrites single values from stored curves,
 * indexed by absolute frame position and column. SetParameter keeps a limited copy of each curve,
 * so a limit has to be set before the curve it should affect. Opening empties the curves, so those
 * for the new labels must be set after Open.
 */
#include "engine/stages/ParameterOverwriter.h"

#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/StageSeek.h"

#include <algorithm>

namespace hvsinger2
{

namespace
{

template <typename T>
bool IsMarker(T value)
{
    // Both markers are large negative numbers, so without this test a lower limit would replace
    // them.
    return value == kUnsetValue || value == kNoOverrideValue;
}

} // namespace

template <typename T>
bool ParameterOverwriter<T>::Open(const ILabel& labels)
{
    ClearParameters();
    return this->upper_->Open(labels);
}

template <typename T>
void ParameterOverwriter<T>::Close()
{
    ClearParameters();
    this->upper_->Close();
}

template <typename T>
const std::vector<T>* ParameterOverwriter<T>::GetParameter(uint64_t column) const
{
    // A column whose curve was cleared still gives a pointer, to an empty vector.
    return column < curves_.size() ? curves_[column].get() : nullptr;
}

template <typename T>
bool ParameterOverwriter<T>::IsChanged(uint64_t column, const std::vector<T>* curve) const
{
    // A null curve and a column without one both compare as empty, so clearing an already empty
    // column is no change.
    static const std::vector<T> empty;
    const std::vector<T>& given = curve != nullptr ? *curve : empty;
    const std::vector<T>* stored = GetParameter(column);
    const std::vector<T>& old = stored != nullptr ? *stored : empty;
    const size_t common = std::min(given.size(), old.size());
    // A tail of kNoOverrideValue has no effect on reading and is ignored: stored {1, 2} equals
    // given {1, 2, kNoOverrideValue}, while a given {1, 2, 3} differs.
    for (size_t i = common; i < old.size(); ++i)
    {
        if (old[i] != kNoOverrideValue)
            return true;
    }
    for (size_t i = common; i < given.size(); ++i)
    {
        if (given[i] != kNoOverrideValue)
            return true;
    }
    for (size_t i = 0; i < common; ++i)
    {
        // A NaN never equals anything, itself included, so it always counts as a change.
        if (!(given[i] == old[i]))
            return true;
    }
    return false;
}

template <typename T>
void ParameterOverwriter<T>::SetParameter(uint64_t column, const std::vector<T>* curve)
{
    if (curve == nullptr)
    {
        if (column < curves_.size() && curves_[column])
            curves_[column]->clear();
        return;
    }
    // Columns skipped by the growth hold null pointers, which is why every use of an entry tests
    // it first.
    if (curves_.size() <= column)
        curves_.resize(column + 1);
    if (!curves_[column])
        curves_[column] = std::make_unique<std::vector<T>>();
    std::vector<T>& stored = *curves_[column];
    stored = *curve;
    if (column < lowerLimits_.size() && lowerLimits_[column] != kUnsetValue)
    {
        for (T& value : stored)
        {
            if (!IsMarker(value) && value < lowerLimits_[column])
                value = lowerLimits_[column];
        }
    }
    // Applied after the lower limit, so the upper one wins if the two cross.
    if (column < upperLimits_.size() && upperLimits_[column] != kUnsetValue)
    {
        for (T& value : stored)
        {
            if (!IsMarker(value) && value > upperLimits_[column])
                value = upperLimits_[column];
        }
    }
}

template <typename T>
void ParameterOverwriter<T>::ClearParameters()
{
    for (auto& curve : curves_)
    {
        if (curve)
            curve->clear();
    }
}

template <typename T>
void ParameterOverwriter<T>::SetLowerLimit(uint64_t column, T value)
{
    if (lowerLimits_.size() <= column)
        lowerLimits_.resize(column + 1, kUnsetValue);
    lowerLimits_[column] = value;
}

template <typename T>
void ParameterOverwriter<T>::SetUpperLimit(uint64_t column, T value)
{
    if (upperLimits_.size() <= column)
        upperLimits_.resize(column + 1, kUnsetValue);
    upperLimits_[column] = value;
}

template <typename T>
uint64_t ParameterOverwriter<T>::Read(uint64_t count, IParameters<T>& out)
{
    // Asked before the read, which moves the upper stage past the frames to be overwritten.
    const uint64_t start = PositionOf(*this->upper_);
    const uint64_t got = this->upper_->Read(count, out);
    if (got == 0)
        return 0;
    // Saves the frame loop when no curve extends past the first frame read.
    const bool reaches = std::any_of(curves_.begin(), curves_.end(),
                                     [start](const auto& curve) { return curve && curve->size() > start; });
    if (!reaches)
        return got;
    // Curves beyond the caller's width have nowhere to go.
    const uint64_t columns = std::min<uint64_t>(curves_.size(), out.GetVectorLength());
    for (uint64_t i = 0; i < got; ++i)
    {
        T* frame = out.GetVector(i);
        const uint64_t position = start + i;
        for (uint64_t c = 0; c < columns; ++c)
        {
            const std::vector<T>* curve = curves_[c].get();
            // A curve of 12 values read from position 10 changes frames 10 and 11; later frames
            // keep their generated values.
            if (curve == nullptr || curve->size() <= position)
                continue;
            const T value = (*curve)[position];
            // kUnsetValue is written like an ordinary value, so a curve can also take a value
            // away.
            if (value != kNoOverrideValue)
                frame[c] = value;
        }
    }
    return got;
}

template class ParameterOverwriter<double>;

} // namespace hvsinger2
