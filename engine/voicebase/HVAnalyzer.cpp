#include "engine/voicebase/HVAnalyzer.h"

#include "engine/voicebase/ResultCode.h"

namespace hvsinger2
{
namespace
{

template <typename Call>
int64_t BoolToResult(Call&& call) noexcept
{
    try
    {
        return call() ? kResultSuccess : kResultInvalidArgument;
    }
    catch (...)
    {
        return kResultFailure;
    }
}

} // namespace

HVAnalyzer::HVAnalyzer() : analyzer_(std::make_unique<SingerAnalyzer>()) {}

HVAnalyzer::~HVAnalyzer() = default;

int64_t HVAnalyzer::Load(const std::string& languages, const std::string& dictionaryFolder, const std::string& settings)
{
    return BoolToResult([&] { return analyzer_->Load(languages, dictionaryFolder, settings); });
}

int64_t HVAnalyzer::Analyze(HVScore& score, HVAnalyzedScore& result)
{
    return BoolToResult(
        [&]
        {
            const ScoreLabelMaker::LabelOutputOptions options(false, 1, 2);
            return analyzer_->Analyze(score.GetSingerScore(), result.GetAnalyzedScore(), options);
        });
}

void HVAnalyzer::Clear()
{
    analyzer_->Clear();
}

} // namespace hvsinger2
