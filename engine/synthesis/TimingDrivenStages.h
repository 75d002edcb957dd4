#pragma once
// Stages that follow the phoneme and state structure: PdfParameterAligner repeats each state's row
// of a per-state stream for every frame of the state; PositionController delivers nothing and only
// advances phoneme by phoneme, so that its reader learns how many frames the timing covers.

#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ITimingInfoGetter.h"

#include <cstdint>

namespace hvsinger2
{

template <typename T>
class PdfParameterAligner : public IRandomAccessParameter<T>
{
public:
    // The upper stage's positions are phoneme x N + state. Nothing is owned.
    PdfParameterAligner(IRandomAccessParameter<T>* upper, ITimingInfoGetter* timing, uint64_t statesPerPhoneme);

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    // Reads every state row the window needs in one upper read.
    uint64_t Read(uint64_t count, IParameters<T>& out) override;

private:
    IRandomAccessParameter<T>* upper_;
    ITimingInfoGetter* timing_;
    uint64_t statesPerPhoneme_;
    GeneratedParameters<T> buffer_;
    const ILabel* labels_ = nullptr;
    uint64_t position_ = 0;
};

template <typename T>
class PositionController : public IRandomAccessParameter<T>
{
public:
    explicit PositionController(ITimingInfoGetter* timing);

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    // Advances by whole phonemes, at most `count` frames; out is not written.
    uint64_t Read(uint64_t count, IParameters<T>& out) override;

private:
    ITimingInfoGetter* timing_;
    const ILabel* labels_ = nullptr;
    uint64_t position_ = 0;
};

extern template class PdfParameterAligner<double>;
extern template class PositionController<double>;

} // namespace hvsinger2
