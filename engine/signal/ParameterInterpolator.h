#pragma once
// Mixes the frames of several stages (one per style) by the interpolation ratios of each frame:
// input i is weighted by ratio i. A frame without ratios, or an input that ends, ends the read there
// with every input standing at that frame.

#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/IInterpolationRatio.h"
#include "engine/stages/IRandomAccessParameter.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class ParameterInterpolator : public IRandomAccessParameter<double>
{
public:
    // Not owned; std::invalid_argument for a null ratio.
    explicit ParameterInterpolator(IInterpolationRatio* ratio);
    ~ParameterInterpolator() override { Clear(); }

    // Not owned; std::invalid_argument for a null stage.
    void PushBackGenerator(IRandomAccessParameter<double>* generator);
    void Clear() { inputs_.clear(); }

    // SynthesizerException when the ratio does not have one voice per input. Inputs opened before a
    // refusal stay open.
    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

private:
    IInterpolationRatio* ratio_;
    std::vector<IRandomAccessParameter<double>*> inputs_;
    std::vector<double> ratios_;
    GeneratedParameters<double> frame_;
};

} // namespace hvsinger2
