#pragma once
// Fills the gaps of a stream in which a frame whose first value is kUnsetValue is missing (an
// unvoiced log F0, say): missing frames become the straight line between the nearest present
// frames within reach (W frames), or a copy of the one neighbour within reach, or the default
// vector; a voicing flag (1 present, 0 filled) follows the D values. The reach is held in an
// embedded single-window cache.

#include "engine/stages/IParameterCache.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ParameterCache.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

template <typename T>
class SequenceInterpolator : public IRandomAccessParameter<T>, public IParameterCacheReleaser
{
public:
    // A null or empty default is D zeros.
    SequenceInterpolator(IRandomAccessParameter<T>* upper, uint64_t width, const std::vector<T>* defaultValues,
                         uint64_t searchLength);

    bool Open(const ILabel& labels) override;
    void Close() override;
    // From the beginning or the current position; an unknown origin leaves the position.
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override { return static_cast<int64_t>(position_); }
    // Raises SynthesizerException unless out has D + 1 columns.
    uint64_t Read(uint64_t count, IParameters<T>& out) override;
    // Also forgets the remembered gap: the frames may change before the next read.
    void ReleaseCache() override
    {
        cache_.ReleaseCache();
        runBegin_ = runEnd_ = 0;
    }

private:
    bool IsMissing(uint64_t frame);
    void Interpolate(uint64_t frame, uint64_t low, uint64_t top, T* target);

    IRandomAccessParameter<T>* upper_;
    uint64_t width_;
    std::vector<T> default_;
    uint64_t searchLength_;
    ParameterCache<T> cache_;
    uint64_t position_ = 0;
    uint64_t runBegin_ = 0;
    uint64_t runEnd_ = 0;
};

extern template class SequenceInterpolator<double>;

} // namespace hvsinger2
