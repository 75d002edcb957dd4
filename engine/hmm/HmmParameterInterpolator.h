#pragma once
// Mixes the frames of several generators, one per HMM voice, weighting each voice with the
// interpolation ratios of the frame's phoneme (or all alike).

#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/IInterpolationRatio.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ITimingInfoGetter.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class HmmParameterInterpolator : public IRandomAccessParameter<double>
{
public:
    // Ratio source and timing must outlive the interpolator; with `equalWeights` every generator
    // weighs 1 / (number of generators) and the ratio source is not asked.
    HmmParameterInterpolator(IInterpolationRatio* ratios, ITimingInfoGetter* timing, bool equalWeights);
    ~HmmParameterInterpolator() override;

    // Generators are not owned and must outlive the interpolator. Raises std::invalid_argument for
    // a null generator.
    void PushBackGenerator(IRandomAccessParameter<double>* generator);

    // Opens every generator in order; false at the first that refuses.
    bool Open(const ILabel& labels) override;
    void Close() override;
    // The first generator decides the position; every other one must land on it.
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    // Frames of out are the weighted sums of the generators' frames. A generator that delivers
    // fewer frames shortens the read for those after it; afterwards every generator stands after
    // the frames delivered. Generators whose weights are all 0 over the read are not read.
    uint64_t Read(uint64_t count, IParameters<double>& out) override;
    void Clear();

private:
    IInterpolationRatio* ratios_;
    ITimingInfoGetter* timing_;
    bool equalWeights_;
    std::vector<IRandomAccessParameter<double>*> generators_;
    const ILabel* labels_ = nullptr;
    GeneratedParameters<double> work_;
    std::vector<double> weights_;
    std::vector<double> phonemeRatios_;
    std::vector<bool> used_;
};

} // namespace hvsinger2
