/*
 * Presents several generators as one stage whose frames are their columns side by side. Seek and
 * Read keep the generators of non-zero width on one common position: whenever one of them stops
 * short, SeekAll brings the others back to it. The position is not stored here but taken from the
 * generators themselves.
 */
#include "engine/stages/ParameterConcatenator.h"

#include "engine/stages/ParameterAccessor.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

template <typename T>
void ParameterConcatenator<T>::PushBackGenerator(IRandomAccessParameter<T>* generator, uint64_t width)
{
    // Checked before either list grows, so generators_[i] and widths_[i] stay a pair.
    if (generator == nullptr)
        throw std::invalid_argument("ParameterConcatenator::PushBackGenerator() Null pointer.");
    generators_.push_back(generator);
    widths_.push_back(width);
}

template <typename T>
bool ParameterConcatenator<T>::Open(const ILabel& labels)
{
    if (generators_.empty())
        throw std::logic_error("ParameterConcatenator::Open() No generator.");
    return OpenEach(labels, generators_);
}

template <typename T>
void ParameterConcatenator<T>::Close()
{
    CloseEach(generators_);
}

template <typename T>
int64_t ParameterConcatenator<T>::Seek(int32_t offset, int32_t origin)
{
    if (generators_.empty())
        throw std::logic_error("ParameterConcatenator::Seek() No generator.");
    // From the current position the target is the common position moved by the offset.
    const uint64_t target = ComputeSeekPosition(origin == FROM_BEGIN ? 0 : PositionOf(*this), offset, origin);
    return static_cast<int64_t>(SeekAll(target));
}

// Moves the generators to the target, or to the nearest position they settle on, and returns it.
// If the first lands on 100 and the second only on 80, the target becomes 80, the first is sought
// again, and the third is sent straight to 80.
template <typename T>
uint64_t ParameterConcatenator<T>::SeekAll(uint64_t target)
{
    for (size_t i = 0; i < generators_.size(); ++i)
    {
        if (widths_[i] == 0)
            continue;
        const int64_t landed = generators_[i]->Seek(static_cast<int32_t>(target), FROM_BEGIN);
        if (landed == static_cast<int64_t>(target))
            continue;
        // This one cannot go as far: every earlier one follows it.
        target = static_cast<uint64_t>(landed);
        for (size_t j = 0; j < i; ++j)
        {
            if (widths_[j] != 0)
                generators_[j]->Seek(static_cast<int32_t>(target), FROM_BEGIN);
        }
    }
    return target;
}

template <typename T>
int64_t ParameterConcatenator<T>::GetPosition()
{
    if (generators_.empty())
        throw std::logic_error("ParameterConcatenator::GetPosition() No generator.");
    for (size_t i = 0; i < generators_.size(); ++i)
    {
        // The first generator with columns speaks for all, since they share one position; with
        // only zero widths the position is 0.
        if (widths_[i] != 0)
            return generators_[i]->GetPosition();
    }
    return 0;
}

template <typename T>
uint64_t ParameterConcatenator<T>::GetTotalWidth() const
{
    uint64_t total = 0;
    for (uint64_t width : widths_)
        total += width;
    return total;
}

template <typename T>
uint64_t ParameterConcatenator<T>::Read(uint64_t count, IParameters<T>& out)
{
    if (generators_.empty())
        throw std::logic_error("ParameterConcatenator::Read() No generator.");
    // Generators write through windows of out: a narrower out would be written past its frames.
    if (out.GetVectorLength() < GetTotalWidth())
        throw SynthesizerException("ParameterConcatenator::Read() Vector length is smaller than sum of widths.");
    // Taken before the reads move the generators, because the correction after a short read counts
    // from here.
    const uint64_t start = PositionOf(*this);
    uint64_t n = count;
    uint64_t column = 0;
    for (size_t i = 0; i < generators_.size(); ++i)
    {
        const uint64_t width = widths_[i];
        if (width == 0)
            continue;
        // With widths 3, 0 and 2, the last generator writes columns 3 and 4.
        ParameterAccessor<T> window(out, 0, column, width);
        n = std::min(n, generators_[i]->Read(n, window));
        column += width;
    }
    // For a count of 10 where the first generator gives 10 and the second 7, the first stands 3
    // frames too far; seeking to start + 7 lines them up for the next read.
    if (n < count)
        SeekAll(start + n);
    return n;
}

template class ParameterConcatenator<double>;

} // namespace hvsinger2
