#pragma once
// The core score of each phoneme for neural voices: 1 for phonemes whose label matches one of the
// voice's core-phoneme patterns, 0 otherwise; two values per phoneme, the second always 0.

#include "engine/score/LabelAnalyzer.h"
#include "engine/score/LabelPatternPool.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ITimingInfoGetter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

class DnnRealignmentScore : public IRandomAccessParameter<double>
{
public:
    // The timing and the analyzer must outlive this object.
    DnnRealignmentScore(ITimingInfoGetter* timing, const LabelAnalyzer* analyzer) : timing_(timing), pool_(analyzer) {}

    // False, leaving no core pattern, when a pattern is empty or does not fit the label format.
    bool SetCorePhonemes(const std::vector<std::string>& patterns);

    bool Open(const ILabel& labels) override;
    void Close() override;
    // Seek, GetPosition and Read raise SynthesizerException before Open.
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    // Stops at the first frame without timing. Vectors must hold 2 values.
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

private:
    ITimingInfoGetter* timing_;
    LabelPatternPool pool_;
    std::vector<uint32_t> cores_;
    const ILabel* labels_ = nullptr;
    uint64_t position_ = 0;
};

} // namespace hvsinger2
