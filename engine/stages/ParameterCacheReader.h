#pragma once
// The stage through which a reader reads a cache, with a position of its own; several readers may
// share one cache. Opening or closing a reader empties the cache (and opens or closes its source,
// when it has one).

#include "engine/stages/IParameterCache.h"
#include "engine/stages/IRandomAccessParameter.h"

#include <cstdint>

namespace hvsinger2
{

template <typename T>
class ParameterCacheReader : public IRandomAccessParameter<T>
{
public:
    // Raises std::invalid_argument for a null cache; the source may be null.
    ParameterCacheReader(IParameterCache<T>* cache, IRandomAccessParameter<T>* source);
    ~ParameterCacheReader() override;

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override { return static_cast<int64_t>(position_); }
    // Raises SynthesizerException when out is narrower than the cache's frames.
    uint64_t Read(uint64_t count, IParameters<T>& out) override;

    IParameterCache<T>* GetCache() const { return cache_; }

private:
    IParameterCache<T>* cache_;
    IRandomAccessParameter<T>* source_;
    uint64_t position_ = 0;
};

extern template class ParameterCacheReader<double>;

} // namespace hvsinger2
