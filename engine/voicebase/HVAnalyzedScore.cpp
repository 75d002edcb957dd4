#include "engine/voicebase/HVAnalyzedScore.h"

namespace hvsinger2
{

HVAnalyzedScore::HVAnalyzedScore() : score_(std::make_unique<SingerAnalyzedScore>()) {}

HVAnalyzedScore::~HVAnalyzedScore() = default;

void HVAnalyzedScore::GetLabels(std::vector<std::string>& labels, bool withMarks) const
{
    score_->GetContexts(labels, withMarks);
}

void HVAnalyzedScore::GetLabelFlags(std::vector<uint64_t>& flags) const
{
    score_->GetFlags(flags);
}

void HVAnalyzedScore::GetLabelTimes(std::vector<double>& begins, std::vector<double>& ends) const
{
    const AnalyzedLabel& labels = score_->GetLabels();
    begins.resize(labels.GetSize());
    ends.resize(labels.GetSize());
    for (uint64_t i = 0; i < labels.GetSize(); ++i)
    {
        begins[i] = labels.GetBeginTime(i);
        ends[i] = labels.GetEndTime(i);
    }
}

} // namespace hvsinger2
