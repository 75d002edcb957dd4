#pragma once
// A pass-through stage that can keep a window of the frames it last read, up to a history length
// before its position, so that a reader stepping back a little is served without reading the
// source again. Frame vectors come from a pool in blocks and go back to it as they leave the window.

#include "engine/stages/IParameterCache.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ParameterVectorPool.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class PastParameterCache : public IRandomAccessParameter<double>,
                           public IParameters<double>,
                           public IParameterCacheReleaser
{
public:
    static constexpr uint64_t kBlockLength = 41;

    // Not owned; std::invalid_argument for a null source.
    PastParameterCache(IRandomAccessParameter<double>* source, uint64_t vectorLength,
                       uint64_t blockLength = kBlockLength, uint64_t historyLength = 0);
    ~PastParameterCache() override { ReleaseCache(); }

    bool Open(const ILabel& labels) override;
    void Close() override;
    // The source is not touched until the next Read.
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override { return static_cast<int64_t>(position_); }
    // SynthesizerException for frames of another length than expected, or a source that does not
    // land where it is sought.
    uint64_t Read(uint64_t count, IParameters<double>& out) override;
    void ReleaseCache() override;

    // The frame at an absolute index inside the window; null outside it.
    const double* GetVector(uint64_t frame) const override;
    double* GetVector(uint64_t frame) override;
    uint64_t GetVectorLength() const override { return vectorLength_; }

    uint64_t GetWindowBegin() const { return begin_; }
    uint64_t GetWindowEnd() const { return end_; }

private:
    // Makes the slots cover [from, to), giving back the frames outside it.
    void AdjustWindow(uint64_t from, uint64_t to);

    IRandomAccessParameter<double>* source_;
    uint64_t vectorLength_;
    uint64_t historyLength_;
    ParameterVectorPool<double> pool_;
    std::vector<double*> slots_;
    uint64_t firstSlot_ = 0;
    uint64_t begin_ = 0;
    uint64_t end_ = 0;
    uint64_t position_ = 0;
};

} // namespace hvsinger2
