#pragma once
// Reads its source a fixed number of frames ahead: output frame t is source frame t + shift, and the
// last `shift` frames of the stream repeat the source's last frame, so the output keeps the source's
// length. The source stands `shift` frames ahead of this stage's position.

#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/IRandomAccessParameter.h"

#include <cstdint>

namespace hvsinger2
{

class ParameterTimeShifter : public IRandomAccessParameter<double>
{
public:
    // Not owned; std::invalid_argument for a null source.
    explicit ParameterTimeShifter(IRandomAccessParameter<double>* source);
    ~ParameterTimeShifter() override { Clear(); }

    void SetShift(uint64_t frames) { shift_ = frames; }
    uint64_t GetShift() const { return shift_; }
    void ResetPosition() { position_ = 0; }
    void Clear()
    {
        ResetPosition();
        shift_ = 0;
    }

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override { return static_cast<int64_t>(position_); }
    // SynthesizerException when the source does not land where it is sought.
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

private:
    void SeekSource(uint64_t frame, const char* message);

    IRandomAccessParameter<double>* source_;
    uint64_t shift_ = 0;
    uint64_t position_ = 0;
    GeneratedParameters<double> tail_;
};

} // namespace hvsinger2
