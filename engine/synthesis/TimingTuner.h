#pragma once
// Adjusts the predicted timing gap of each phoneme before the aligner uses it: the gap moves
// toward a basic gap of the phoneme ("pattern:gap" entries) by the voice's timing reproducibility
// and by the user's timing tune, g + (x - g) r (1 - t).

#include "engine/score/LabelAnalyzer.h"
#include "engine/score/LabelPatternPool.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ITimingInfoGetter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hvsinger2
{

class TimingTuner : public IRandomAccessParameter<double>
{
public:
    // Neither the input nor the timing is owned; `element` is the column that holds the gap.
    TimingTuner(IRandomAccessParameter<double>* input, ITimingInfoGetter* timing, uint64_t element);

    // Each text is a label pattern, ":" and a gap in frames; false at a text that does not split in
    // two or has no pattern (the entries before it stay).
    bool SetGapTable(const std::vector<std::string>& texts);
    // r in [0, 1]; others are refused.
    bool SetReproducibility(double reproducibility);
    // t in [-1, 1]; others are refused.
    bool SetTimingTune(double tune);
    double GetTimingTune() const { return tune_; }
    double GetReproducibility() const { return reproducibility_; }

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override { return input_->Seek(offset, origin); }
    int64_t GetPosition() override { return input_->GetPosition(); }
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

private:
    double BasicGap(const AnalyzedContext& context) const;

    IRandomAccessParameter<double>* input_;
    ITimingInfoGetter* timing_;
    uint64_t element_;
    LabelAnalyzer analyzer_;
    LabelPatternPool pool_{&analyzer_};
    double reproducibility_ = 1.0;
    double tune_ = 0.0;
    std::vector<std::pair<uint32_t, double>> gaps_;
    const ILabel* labels_ = nullptr;
};

} // namespace hvsinger2
