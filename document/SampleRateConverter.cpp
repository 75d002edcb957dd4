/*
 * Forwards to one engine resampler that lives as long as the object; without a state, GetLatency
 * and Process answer by themselves.
 */
#include "document/SampleRateConverter.h"

#include "engine/voice/Resampler.h"

SampleRateConverter::SampleRateConverter() : resampler(std::make_unique<hvsinger2::Resampler>()) {}

// Defined here, where Resampler is a complete type, because unique_ptr cannot delete the class the
// header only declares.
SampleRateConverter::~SampleRateConverter() = default;

bool SampleRateConverter::Initialize(std::uint64_t inputRate, std::uint64_t outputRate)
{
    return resampler->Initialize(inputRate, outputRate, hvsinger2::Resampler::kQuality);
}

void SampleRateConverter::Clear()
{
    resampler->Clear();
}

void SampleRateConverter::Reset()
{
    resampler->Reset();
}

std::uint64_t SampleRateConverter::GetLatency() const
{
    return resampler->IsInitialized() ? resampler->GetLatency() : 0;
}

bool SampleRateConverter::Process(const float* input, std::uint64_t inputCount, float* output,
                                  std::uint64_t outputCapacity, std::uint64_t& consumed, std::uint64_t& produced)
{
    // This path leaves consumed and produced unwritten, so they hold the caller's old values.
    if (!resampler->IsInitialized())
        return false;
    return resampler->Process(input, inputCount, output, outputCapacity, consumed, produced);
}
