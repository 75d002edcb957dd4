#include "engine/synthesis/TimingTuner.h"

#include "engine/foundation/FormattedInput.h"
#include "engine/foundation/StringTokenizer.h"
#include "engine/score/ScoreLabelData.h"
#include "engine/stages/SynthesizerException.h"

namespace hvsinger2
{

TimingTuner::TimingTuner(IRandomAccessParameter<double>* input, ITimingInfoGetter* timing, uint64_t element)
    : input_(input), timing_(timing), element_(element), analyzer_(kSingingLabelFormat)
{
}

bool TimingTuner::SetGapTable(const std::vector<std::string>& texts)
{
    gaps_.clear();
    for (const std::string& text : texts)
    {
        const StringTokenizer parts(text, ":", false);
        // The pool raises on an empty pattern; settings text is refused instead.
        if (parts.GetSize() != 2 || parts.GetToken(0).empty())
            return false;
        // A pattern the pool refuses keeps its invalid id; reading such an entry fails.
        gaps_.emplace_back(pool_.AddPattern(parts.GetToken(0)), FormattedInputToDouble(parts.GetToken(1)));
    }
    return true;
}

bool TimingTuner::SetReproducibility(double reproducibility)
{
    if (!(reproducibility >= 0.0 && reproducibility <= 1.0))
        return false;
    reproducibility_ = reproducibility;
    return true;
}

bool TimingTuner::SetTimingTune(double tune)
{
    if (!(tune >= -1.0 && tune <= 1.0))
        return false;
    tune_ = tune;
    return true;
}

bool TimingTuner::Open(const ILabel& labels)
{
    if (labels_ != nullptr)
        Close();
    if (!input_->Open(labels))
        return false;
    labels_ = &labels;
    return true;
}

void TimingTuner::Close()
{
    input_->Close();
    labels_ = nullptr;
}

double TimingTuner::BasicGap(const AnalyzedContext& context) const
{
    for (const auto& [pattern, gap] : gaps_)
    {
        if (pattern >= pool_.GetPatternCount())
            throw SynthesizerException("TimingTuner::Read() Failed to get label pattern.");
        if (pool_.GetPattern(pattern).Match(context))
            return gap;
    }
    return 0.0;
}

uint64_t TimingTuner::Read(uint64_t count, IParameters<double>& out)
{
    if (element_ >= out.GetVectorLength())
        throw SynthesizerException("TimingTuner::Read() Dimension of parameters is wrong.");
    const auto position = static_cast<uint64_t>(input_->GetPosition());
    const uint64_t n = input_->Read(count, out);
    if (n == 0 || (tune_ == 0.0 && reproducibility_ == 1.0))
        return n;
    for (uint64_t i = 0; i < n; ++i)
    {
        const TimingInfo* info = timing_->GetTimingInfo(position + i);
        // A frame without a phoneme keeps its gap.
        if (!info->IsDescribed() || labels_ == nullptr || info->phonemeIndex >= labels_->GetSize())
            continue;
        const double g = BasicGap(labels_->GetContext(info->phonemeIndex));
        double& x = out.GetVector(i)[element_];
        x -= (x - g) * (1.0 - reproducibility_);
        x -= (x - g) * tune_;
    }
    return n;
}

} // namespace hvsinger2
