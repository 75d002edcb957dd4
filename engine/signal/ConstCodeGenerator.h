#pragma once
// Writes one fixed code vector (the speaker code) into columns [offset, offset + length) of every
// frame, after the inner stage, when there is one, has filled the frames. Without an inner stage the
// stream never ends.

#include "engine/stages/IRandomAccessParameter.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class ConstCodeGenerator : public IRandomAccessParameter<double>
{
public:
    // `inner` may be null and is not owned. A code whose size differs from `length` raises
    // std::logic_error "Constructor failed. Digit of code is different from dimension.".
    ConstCodeGenerator(IRandomAccessParameter<double>* inner, uint64_t offset, uint64_t length,
                       std::vector<double> code);

    bool Open(const ILabel& labels) override;
    void Close() override;
    // With an inner stage that lands elsewhere: SynthesizerException "Failed to seek. Unknown error".
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override { return static_cast<int64_t>(position_); }
    // SynthesizerException when the frames are narrower than offset + length.
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

private:
    IRandomAccessParameter<double>* inner_;
    uint64_t offset_;
    uint64_t length_;
    std::vector<double> code_;
    uint64_t position_ = 0;
};

} // namespace hvsinger2
