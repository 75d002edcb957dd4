#pragma once
// What the ranged caches share: the upper stage, the vector pool, and the block fill that reads a
// run of missing frames straight into pooled vectors.

#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ParameterVectorPool.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

template <typename T>
class ParameterCacheBase
{
public:
    // The container a fill reads into: entry (offset + i) of a vector list is frame i.
    class Parameters : public IParameters<T>
    {
    public:
        Parameters(std::vector<T*>& list, uint64_t width, uint64_t offset) : list_(list), width_(width), offset_(offset)
        {
        }
        const T* GetVector(uint64_t index) const override { return list_[offset_ + index]; }
        uint64_t GetVectorLength() const override { return width_; }
        T* GetVector(uint64_t index) override { return list_[offset_ + index]; }

    private:
        std::vector<T*>& list_;
        uint64_t width_;
        uint64_t offset_;
    };

    ParameterCacheBase(IRandomAccessParameter<T>* upper, uint64_t width);
    virtual ~ParameterCacheBase() = default;

protected:
    // Reads frames s .. e - 1 into the list (entry f - listBase), acquiring vectors for empty
    // entries; entries of frames that did not arrive go back to the pool. Returns the frames read.
    // Raises SynthesizerException when the upper stage does not land on s.
    uint64_t CacheTargetRange(std::vector<T*>& list, uint64_t listBase, uint64_t s, uint64_t e);
    // Gives the vectors of frames from .. to - 1 back to the pool.
    void ReleaseRange(std::vector<T*>& list, uint64_t listBase, uint64_t from, uint64_t to);

    IRandomAccessParameter<T>* upper_;
    ParameterVectorPool<T> pool_;
};

extern template class ParameterCacheBase<double>;

} // namespace hvsinger2
