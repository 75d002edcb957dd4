#pragma once
// Writes the mix of the voices' codes (style, emotion or timbre) into columns [offset, offset +
// length) of every frame: the sum over voices of the frame's interpolation ratio times that voice's
// code. The inner stage, when there is one, fills the frames first.

#include "engine/stages/IInterpolationRatio.h"
#include "engine/stages/IRandomAccessParameter.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class CodeGenerator : public IRandomAccessParameter<double>
{
public:
    // One zero code per voice of the ratio. Nothing is owned; `inner` may be null; a null ratio raises
    // std::invalid_argument.
    CodeGenerator(IInterpolationRatio* ratio, IRandomAccessParameter<double>* inner, uint64_t offset, uint64_t length);

    // False for a voice the ratio does not have or a code longer than the length; a shorter code is
    // padded with zeros.
    bool SetCode(uint64_t voice, const std::vector<double>& code);

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

private:
    IInterpolationRatio* ratio_;
    IRandomAccessParameter<double>* inner_;
    uint64_t offset_;
    uint64_t length_;
    std::vector<std::vector<double>> codes_;
    const ILabel* labels_ = nullptr;
    uint64_t position_ = 0;
    std::vector<double> ratios_;
};

} // namespace hvsinger2
