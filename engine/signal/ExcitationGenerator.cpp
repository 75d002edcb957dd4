#include "engine/signal/ExcitationGenerator.h"

#include "engine/signal/FastMixedExcitation.h"
#include "engine/signal/MixedExcitation.h"
#include "engine/signal/MlsaFilterBasedMixedExcitation.h"
#include "engine/signal/NoteTone.h"
#include "engine/signal/SimpleExcitation.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/stages/VectorParameterWrapper.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace hvsinger2
{
namespace
{

std::unique_ptr<IExcitation> CreateExcitation(int type, bool flag, int randomAlgorithm, uint64_t bandCount,
                                              double longestPeriod)
{
    switch (type)
    {
    case 0:
        return std::make_unique<SimpleExcitation>();
    case 1:
        return std::make_unique<MixedExcitation>(randomAlgorithm, flag, longestPeriod);
    case 2:
        return std::make_unique<FastMixedExcitation>(randomAlgorithm);
    case 3:
        return std::make_unique<MlsaFilterBasedMixedExcitation>(bandCount);
    default:
        throw std::logic_error("ExcitationGenerator() Unknown excitation type.");
    }
}

} // namespace

ExcitationGenerator::ExcitationGenerator(IRandomAccessParameter<double>* logF0,
                                         IRandomAccessParameter<double>* aperiodicity, uint64_t samplingFrequency,
                                         int excitationType, bool flag, int randomAlgorithm, uint64_t bandCount)
    : logF0_(logF0), aperiodicity_(aperiodicity), samplingFrequency_(samplingFrequency), bandCount_(bandCount),
      longestPeriod_(static_cast<double>(samplingFrequency) / 20.0),
      shortestPeriod_(static_cast<double>(samplingFrequency) / 20000.0)
{
    if (logF0 == nullptr || aperiodicity == nullptr)
        throw std::invalid_argument("ExcitationGenerator::ExcitationGenerator() Given generator pointer is nullptr.");
    excitation_ = CreateExcitation(excitationType, flag, randomAlgorithm, bandCount, longestPeriod_);
}

bool ExcitationGenerator::Open(const ILabel& labels)
{
    if (labels_ != nullptr)
        Close();
    labels_ = &labels;
    return logF0_->Open(labels) && aperiodicity_->Open(labels);
}

void ExcitationGenerator::Close()
{
    aperiodicity_->Close();
    logF0_->Close();
    excitation_->Reset();
    position_ = 0;
    labels_ = nullptr;
}

int64_t ExcitationGenerator::Seek(int32_t offset, int32_t origin)
{
    if (labels_ == nullptr)
        throw SynthesizerException("ExcitationGenerator::Seek() Not opened.");
    const uint64_t target = ComputeSeekPosition(position_, offset, origin);
    if (target != position_)
    {
        if (static_cast<uint64_t>(logF0_->Seek(offset, origin)) != target)
            throw SynthesizerException("ExcitationGenerator::Seek() Failed to seek log F0 generator.");
        if (static_cast<uint64_t>(aperiodicity_->Seek(offset, origin)) != target)
            throw SynthesizerException("ExcitationGenerator::Seek() Failed to seek bap generator.");
        excitation_->Reset();
    }
    position_ = target;
    return static_cast<int64_t>(position_);
}

std::unique_ptr<StageState> ExcitationGenerator::SaveState() const
{
    std::unique_ptr<IExcitation> copy = excitation_->Clone();
    if (copy == nullptr)
        return nullptr;
    const uint64_t bytes = excitation_->GetStateBytes();
    return std::make_unique<StageStateOf<std::unique_ptr<IExcitation>>>(std::move(copy), bytes);
}

void ExcitationGenerator::RestoreState(const StageState& state)
{
    std::unique_ptr<IExcitation> copy = StageStateOf<std::unique_ptr<IExcitation>>::From(state)->Clone();
    if (copy == nullptr)
        throw std::invalid_argument("ExcitationGenerator::RestoreState() The excitation cannot be copied.");
    excitation_ = std::move(copy);
}

int64_t ExcitationGenerator::GetPosition()
{
    if (labels_ == nullptr)
        throw SynthesizerException("ExcitationGenerator::GetPosition() Not opened.");
    return static_cast<int64_t>(position_);
}

double ExcitationGenerator::PitchPeriodOf(double logF0) const
{
    if (logF0 == kUnsetValue)
        return 0.0;
    if (logF0 <= kLowestLogF0)
        return longestPeriod_;
    if (logF0 >= kHighestLogF0)
        return shortestPeriod_;
    return static_cast<double>(samplingFrequency_) / std::exp(logF0);
}

uint64_t ExcitationGenerator::Read(uint64_t count, IParameters<double>& out)
{
    if (labels_ == nullptr)
        throw SynthesizerException("ExcitationGenerator::Read() Not opened.");
    if (count == 0)
        return 0;
    const uint64_t samples = out.GetVectorLength();
    if (samples == 0)
        throw SynthesizerException("ExcitationGenerator::Read() Dimension of parameters is wrong.");

    // At least one element, so that rows of zero bands still have an address.
    aperiodicityBuffer_.resize(count * bandCount_ + 1);
    VectorParameterWrapper<double> aperiodicity(aperiodicityBuffer_.data(), bandCount_);
    const uint64_t available = aperiodicity_->Read(count, aperiodicity);
    if (available == 0)
        return 0;

    logF0Buffer_.resize(available);
    VectorParameterWrapper<double> logF0(logF0Buffer_.data(), 1);
    const uint64_t got = logF0_->Read(available, logF0);
    if (got != available)
        SeekToFrame(*aperiodicity_, position_ + got);
    if (got == 0)
        return 0;

    periods_.resize(got);
    for (uint64_t i = 0; i < got; ++i)
        periods_[i] = PitchPeriodOf(logF0Buffer_[i]);
    for (uint64_t i = 0; i < got; ++i)
    {
        excitation_->StartFrame(periods_[i], aperiodicityBuffer_.data() + i * bandCount_, bandCount_, samples);
        excitation_->GetExcitations(out.GetVector(i), samples);
        excitation_->FinishFrame(periods_[i]);
    }
    position_ += got;
    return got;
}

} // namespace hvsinger2
