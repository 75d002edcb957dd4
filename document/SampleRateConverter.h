#pragma once
// One channel of sampling-rate conversion for the program's exports: the document's door to the
// engine's converter, so that nothing above this layer includes the engine. The first `GetLatency`
// inputs produce nothing, and input sample 0 comes out as output sample 0.
//
// One thread at a time (the export's render thread).

#include <cstdint>
#include <memory>

namespace hvsinger2
{
class Resampler;
}

class SampleRateConverter
{
public:
    SampleRateConverter();
    ~SampleRateConverter();
    SampleRateConverter(const SampleRateConverter&) = delete;
    SampleRateConverter& operator=(const SampleRateConverter&) = delete;

    // At the engine's best quality; false, leaving no state, when the rates are refused.
    bool Initialize(std::uint64_t inputRate, std::uint64_t outputRate);
    void Clear();
    // Back to the state right after Initialize; nothing without a state.
    void Reset();
    // Input samples held back by the filter; 0 without a state.
    std::uint64_t GetLatency() const;
    // False without a state, for a null buffer, a zero count or a converter error; otherwise
    // `consumed` and `produced` tell how far it got.
    bool Process(const float* input, std::uint64_t inputCount, float* output, std::uint64_t outputCapacity,
                 std::uint64_t& consumed, std::uint64_t& produced);

private:
    std::unique_ptr<hvsinger2::Resampler> resampler;
};
