#include "engine/voice/HVSinger.h"

#include "engine/voice/ExclusiveSynthesizer.h"
#include "engine/voice/HVSynthConditionImpl.h"
#include "engine/voicebase/ResultCode.h"

namespace hvsinger2
{

HVSinger::HVSinger() : impl_(std::make_unique<ExclusiveSynthesizer>()) {}

HVSinger::~HVSinger() = default;

int64_t HVSinger::Initialize(HVNeuralVoice& voice, bool useGivenExcitation)
{
    return impl_->Initialize(voice.GetCreator(), useGivenExcitation);
}

int64_t HVSinger::Finalize()
{
    return impl_->Finalize();
}

int64_t HVSinger::SetSamplingFrequency(uint64_t rate)
{
    return impl_->SetSamplingFrequency(rate);
}

int64_t HVSinger::SetScore(const HVAnalyzedScore& score)
{
    return impl_->SetScore(score.GetAnalyzedScore().GetLabels());
}

int64_t HVSinger::GetParameter(uint64_t kind, std::vector<double>& values, double begin, double end, bool flag)
{
    return impl_->GetParameter(kind, values, begin, end, flag);
}

int64_t HVSinger::SetParameter(uint64_t kind, const std::vector<double>& values)
{
    return impl_->SetParameter(kind, values);
}

int64_t HVSinger::UnsetParameter(uint64_t kind)
{
    return impl_->UnsetParameter(kind);
}

int64_t HVSinger::SetGlobalAlpha(double value)
{
    return impl_->SetGlobalParameter(ExclusiveSynthesizer::kAlpha, value);
}

int64_t HVSinger::SetGlobalHusky(double value)
{
    return impl_->SetGlobalParameter(ExclusiveSynthesizer::kHusky, value);
}

int64_t HVSinger::SetGlobalPitchTune(double value)
{
    return impl_->SetGlobalParameter(ExclusiveSynthesizer::kPitchTune, value);
}

int64_t HVSinger::SetGlobalVibratoAmplitude(double value)
{
    return impl_->SetGlobalParameter(ExclusiveSynthesizer::kVibratoAmplitude, value);
}

int64_t HVSinger::SetGlobalVibratoFrequency(double value)
{
    return impl_->SetGlobalParameter(ExclusiveSynthesizer::kVibratoFrequency, value);
}

double HVSinger::GetGlobalAlpha()
{
    return impl_->GetGlobalParameter(ExclusiveSynthesizer::kAlpha);
}

double HVSinger::GetGlobalHusky()
{
    return impl_->GetGlobalParameter(ExclusiveSynthesizer::kHusky);
}

double HVSinger::GetGlobalPitchTune()
{
    return impl_->GetGlobalParameter(ExclusiveSynthesizer::kPitchTune);
}

double HVSinger::GetGlobalVibratoAmplitude()
{
    return impl_->GetGlobalParameter(ExclusiveSynthesizer::kVibratoAmplitude);
}

double HVSinger::GetGlobalVibratoFrequency()
{
    return impl_->GetGlobalParameter(ExclusiveSynthesizer::kVibratoFrequency);
}

int64_t HVSinger::SetVocoderLogF0Shift(double shift)
{
    return impl_->SetVocoderLogF0Shift(shift);
}

int64_t HVSinger::SetGlobalInterpolationRatio(const std::vector<double>& ratios, bool second)
{
    return impl_->SetGlobalInterpolationRatio(ratios, second);
}

int64_t HVSinger::GetGlobalInterpolationRatio(std::vector<double>& ratios, bool second)
{
    return impl_->GetGlobalInterpolationRatio(ratios, second);
}

int64_t HVSinger::Synthesize(HVSynthCondition& condition, bool asynchronous)
{
    return impl_->Synthesize(condition.GetImplementation().condition, asynchronous);
}

int64_t HVSinger::SynthesizeIfReady(HVSynthCondition& condition, bool& ready)
{
    return impl_->SynthesizeIfReady(condition.GetImplementation().condition, ready);
}

int64_t HVSinger::Stop()
{
    return ConvertStatusCode(impl_->Stop());
}

} // namespace hvsinger2
