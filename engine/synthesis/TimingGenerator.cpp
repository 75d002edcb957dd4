#include "engine/synthesis/TimingGenerator.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/synthesis/TimingAligner.h"
#include "engine/synthesis/TimingManager.h"

namespace hvsinger2
{

namespace
{

// The configuration's "not given" maximum variance.
constexpr double kNoMaxVariance = -10000000000.0;

} // namespace

TimingGenerator::~TimingGenerator() = default;

void TimingGenerator::NotConstructed(const char* operation) const
{
    throw SynthesizerException(name_ + "::" + operation + "() Not constructed.");
}

bool TimingGenerator::Open(const ILabel& labels)
{
    if (labels_ != nullptr)
        Close();
    if (top_ == nullptr)
        NotConstructed("Open");
    if (!timeline_.Open(labels))
        return false;
    if (!top_->Open(labels))
    {
        timeline_.Close();
        return false;
    }
    labels_ = &labels;
    return true;
}

void TimingGenerator::Close()
{
    if (top_ == nullptr)
        return;
    top_->Close();
    timeline_.Close();
    AfterClose();
    labels_ = nullptr;
}

const TimingInfo* TimingGenerator::GetTimingInfo(uint64_t frame)
{
    if (top_ == nullptr)
        NotConstructed("GetTimingInfo");
    return top_->GetTimingInfo(frame);
}

uint64_t TimingGenerator::GetPdfDuration(uint64_t phoneme, uint64_t state)
{
    if (top_ == nullptr)
        NotConstructed("GetPdfDuration");
    return top_->GetPdfDuration(phoneme, state);
}

void TimingGenerator::SetSpeed(double speed)
{
    if (durationDecider_ == nullptr)
        NotConstructed("SetSpeed");
    durationDecider_->SetSpeed(speed);
}

double TimingGenerator::GetSpeed()
{
    if (durationDecider_ == nullptr)
        NotConstructed("GetSpeed");
    return durationDecider_->GetSpeed();
}

bool TimingGenerator::SetTimingTune(double tune)
{
    if (tuner_ == nullptr)
        NotConstructed("SetTimingTune");
    return tuner_->SetTimingTune(tune);
}

double TimingGenerator::GetTimingTune()
{
    if (tuner_ == nullptr)
        NotConstructed("GetTimingTune");
    return tuner_->GetTimingTune();
}

bool TimingGenerator::GetTimingParameters(std::vector<uint64_t>& out)
{
    if (timingDecider_ == nullptr)
        NotConstructed("GetTimingParameters");
    if (labels_ == nullptr)
        throw SynthesizerException(name_ + "::GetTimingParameters() Not opened.");
    if (states_ == 0)
        throw SynthesizerException(name_ + "::GetTimingParameters() Number of PDFs in phoneme is zero.");
    const uint64_t labels = labels_->GetSize();
    if (labels == 0)
        return true;

    const int64_t position = timingDecider_->GetPosition();
    timingDecider_->Seek(0, FROM_BEGIN);
    decided_.Resize(labels, states_ + 1);
    if (timingDecider_->Read(labels, decided_) < labels)
        throw SynthesizerException(name_ + "::GetPhonemeParameters() Failed to read parameters.");
    if (timingDecider_->Seek(static_cast<int32_t>(position), FROM_BEGIN) != position)
        throw SynthesizerException(name_ + "::GetPhonemeParameters() Failed to seek.");

    // Each vector starts with its phoneme's first frame, which the list leaves out.
    out.resize(labels * states_);
    for (uint64_t p = 0; p < labels; ++p)
    {
        const uint64_t* vector = decided_.GetVector(p);
        std::copy(vector + 1, vector + 1 + states_, out.begin() + static_cast<std::ptrdiff_t>(p * states_));
    }
    return true;
}

bool TimingGenerator::IsTimingParametersChanged(const std::vector<uint64_t>& timings)
{
    return overwriter_ != nullptr && overwriter_->IsChanged(timings);
}

bool TimingGenerator::SetTimingParameters(const std::vector<uint64_t>& timings)
{
    if (overwriter_ == nullptr)
        return false;
    if (timings.empty())
    {
        UnsetTimingParameters();
        return true;
    }
    ReleaseTimingCaches();
    overwriter_->SetTimings(timings);
    return true;
}

void TimingGenerator::UnsetTimingParameters()
{
    if (overwriter_ == nullptr)
        return;
    ReleaseTimingCaches();
    overwriter_->ClearTimings();
}

void TimingGenerator::DestroyStages()
{
    while (!ownedStages_.empty())
        ownedStages_.pop_back();
}

void TimingGenerator::ForgetChain()
{
    labels_ = nullptr;
    top_ = nullptr;
    durationDecider_ = nullptr;
    timingDecider_ = nullptr;
    tuner_ = nullptr;
    overwriter_ = nullptr;
}

bool TimingGenerator::BuildDurationDecider(const SynthesisConfiguration& configuration, IInterpolationRatio* ratio,
                                           IRandomAccessParameter<double>* stateSource,
                                           IRandomAccessParameter<double>* phonemeSource)
{
    durationDecider_ = Own(std::make_unique<DurationDecider>(stateSource, ratio, states_,
                                                             configuration.allowSkippingState, phonemeSource));
    if (configuration.shortenedSilence)
        durationDecider_->EnableShortenedSilence(configuration.currentPhonemeField);
    return configuration.maxDurationVariance == kNoMaxVariance ||
           durationDecider_->SetMaxVariance(configuration.maxDurationVariance);
}

bool TimingGenerator::BuildTimingDecision(const SynthesisConfiguration& configuration,
                                          IRandomAccessParameter<double>* shift,
                                          std::vector<IParameterCacheReleaser*>& releasers)
{
    auto* aligner =
        Own(std::make_unique<TimingAligner>(states_, configuration.allowSkippingState ? 1 : states_, shift));
    if (!aligner->SetMaxDurationRate(configuration.maxDurationRate))
        return false;
    releasers.push_back(aligner);
    overwriter_ = Own(std::make_unique<TimingOverwriter>(aligner));
    timingDecider_ =
        Own(std::make_unique<TimingDecider>(durationDecider_, states_, configuration.allowSkippingState, overwriter_));
    if (configuration.shortenedSilence)
        timingDecider_->EnableShortenedSilence(configuration.currentPhonemeField);
    releasers.push_back(timingDecider_);
    if (configuration.numThreads != 0)
    {
        auto* manager = Own(std::make_unique<ExclusiveTimingManager>(timingDecider_, states_));
        releasers.push_back(manager);
        top_ = manager;
    }
    else
    {
        auto* manager = Own(std::make_unique<TimingManager>(timingDecider_, states_));
        releasers.push_back(manager);
        top_ = manager;
    }
    return true;
}

} // namespace hvsinger2
