/*
 * Gives a cache a sequential read position: Seek moves that position alone, and Read takes frames
 * from the cache there and advances by the number delivered. Opening, closing and destruction
 * empty the cache, which other readers of it also notice.
 */
#include "engine/stages/ParameterCacheReader.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/SynthesizerException.h"

#include <stdexcept>

namespace hvsinger2
{

template <typename T>
ParameterCacheReader<T>::ParameterCacheReader(IParameterCache<T>* cache, IRandomAccessParameter<T>* source)
    : cache_(cache), source_(source)
{
    if (cache == nullptr)
        throw std::invalid_argument("ParameterCacheReader::ParameterCacheReader() Cache is nullptr.");
}

template <typename T>
ParameterCacheReader<T>::~ParameterCacheReader()
{
    cache_->ReleaseCache();
}

template <typename T>
bool ParameterCacheReader<T>::Open(const ILabel& labels)
{
    position_ = 0;
    // Emptied before the source opens, so frames made for earlier labels cannot answer reads for
    // the new ones.
    cache_->ReleaseCache();
    return OpenUpper(labels, source_);
}

template <typename T>
void ParameterCacheReader<T>::Close()
{
    position_ = 0;
    cache_->ReleaseCache();
    CloseUpper(source_);
}

template <typename T>
int64_t ParameterCacheReader<T>::Seek(int32_t offset, int32_t origin)
{
    return MovePosition(position_, offset, origin);
}

template <typename T>
uint64_t ParameterCacheReader<T>::Read(uint64_t count, IParameters<T>& out)
{
    // The cache copies whole frames of its own width into out.
    if (out.GetVectorLength() < cache_->GetVectorLength())
        throw SynthesizerException("ParameterCacheReader::Read() Vector length is wrong.");
    // The complete read also delivers frames outside the cached window, so the window's limits do
    // not shorten it.
    const uint64_t got = cache_->Get(position_, count, out, true);
    position_ += got;
    return got;
}

template class ParameterCacheReader<double>;

} // namespace hvsinger2
