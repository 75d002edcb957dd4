/*
 * Read checks the request and hands Serve a callback to the derived Fill, which gets its rows from
 * CacheFor and its input from the source stage.
 */
#include "engine/signal/CachedSampleFeatures.h"

namespace hvsinger2
{

CachedSampleFeatures::CachedSampleFeatures(IRandomAccessParameter<double>* source, const char* className,
                                           uint64_t width)
    : FrameCachedParameter(className), source_(source), width_(width)
{
}

bool CachedSampleFeatures::Open(const ILabel& labels)
{
    OpenCache(labels);
    return source_->Open(labels);
}

void CachedSampleFeatures::Close()
{
    source_->Close();
    CloseCache();
}

void CachedSampleFeatures::ReleaseCache()
{
    ClearCache();
    OnReleaseCache();
}

double* CachedSampleFeatures::CacheFor(uint64_t frames, uint64_t extra)
{
    std::vector<double>& cache = CachedValues();
    // The resize may move the values, so a pointer from an earlier call must not be used after
    // this one.
    cache.resize(frames * width_ + extra);
    return cache.data();
}

uint64_t CachedSampleFeatures::Read(uint64_t count, IParameters<double>& out)
{
    CheckRead(count, out, width_);
    return Serve(count, out, width_, [this](uint64_t frames) { return Fill(frames); });
}

} // namespace hvsinger2
