// Samples per second of the classic vocoder at 48 kHz on one core: voiced frames of 240 samples at
// about 200 Hz through a 60-coefficient MLSA filter (Padé order 5, alpha 0.55), its excitation from
// the 11-band mixed generator (soft mixing, 22 band values), the fast two-band generator or the
// MLSA-filter-based generator. The mixed generator runs each band's 161-tap filter per voiced
// sample (11 x 161 multiply-adds, about 85 million a second of audio) where band values glide, as a
// voice's network gives them (`GlidingBands`); where they hold, one combined noise filter and the
// bands' filters once per pulse. BM_MlsaFilterSample times one filter step.

#include "engine/analysis/ILabel.h"
#include "engine/dsp/MlsaDigitalFilter.h"
#include "engine/signal/FastMixedExcitation.h"
#include "engine/signal/MixedExcitation.h"
#include "engine/signal/MlsaFilter.h"
#include "engine/signal/MlsaFilterBasedMixedExcitation.h"
#include "engine/signal/Vocoder.h"
#include "engine/stages/ConstantParameterGenerator.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/SeekPosition.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{

using namespace hvsinger2;

constexpr uint64_t kFrame = 240;
constexpr uint64_t kMgc = 60;
constexpr uint64_t kBlock = 32;

class NoLabels : public ILabel
{
public:
    uint64_t GetSize() const override { return 0; }
    const AnalyzedContext& GetContext(uint64_t) const override { return context_; }
    int32_t GetLanguage(uint64_t) const override { return 0; }

private:
    AnalyzedContext context_;
};

// Drives an excitation generator frame by frame, as the excitation stage does, with a pitch that
// wanders around 200 Hz and fixed band values, or band values that move a little every frame.
class ExcitationStage : public IRandomAccessParameter<double>
{
public:
    ExcitationStage(std::unique_ptr<IExcitation> excitation, std::vector<double> bands, bool glide = false)
        : excitation_(std::move(excitation)), bands_(std::move(bands)), fixed_(bands_), glide_(glide)
    {
    }
    bool Open(const ILabel&) override { return true; }
    void Close() override {}
    int64_t Seek(int32_t offset, int32_t origin) override
    {
        position_ = ComputeSeekPosition(position_, offset, origin);
        return static_cast<int64_t>(position_);
    }
    int64_t GetPosition() override { return static_cast<int64_t>(position_); }
    uint64_t Read(uint64_t count, IParameters<double>& out) override
    {
        const uint64_t n = out.GetVectorLength();
        for (uint64_t i = 0; i < count; ++i)
        {
            const double period = 240.0 + 20.0 * std::sin(0.05 * static_cast<double>(position_ + i));
            if (glide_)
            {
                for (size_t k = 0; k < bands_.size(); ++k)
                {
                    bands_[k] = fixed_[k] * (1.0 + 0.1 * std::sin(0.07 * static_cast<double>(position_ + i + k)));
                }
            }
            excitation_->StartFrame(period, bands_.data(), bands_.size(), n);
            excitation_->GetExcitations(out.GetVector(i), n);
            excitation_->FinishFrame(period);
        }
        position_ += count;
        return count;
    }

private:
    std::unique_ptr<IExcitation> excitation_;
    std::vector<double> bands_;
    std::vector<double> fixed_;
    bool glide_;
    uint64_t position_ = 0;
};

std::vector<double> MixedBands()
{
    std::vector<double> bands(22);
    for (size_t i = 0; i < 11; ++i)
    {
        bands[i] = 0.1 + 0.08 * static_cast<double>(i); // voiced low bands, noisy high ones
        bands[11 + i] = 0.02 * static_cast<double>(i);
    }
    return bands;
}

std::vector<double> Cepstrum()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-0.3, 0.3);
    std::vector<double> c(kMgc);
    c[0] = 4.0;
    for (size_t m = 1; m < kMgc; ++m)
    {
        c[m] = value(random) / static_cast<double>(m);
    }
    return c;
}

void RunVocoder(benchmark::State& state, std::unique_ptr<IExcitation> excitation, std::vector<double> bands,
                bool glide = false)
{
    ExcitationStage excitationStage(std::move(excitation), std::move(bands), glide);
    ConstantParameterGenerator<double> mgc, alpha;
    mgc.SetConstant(Cepstrum());
    alpha.SetConstant({0.55});
    MlsaFilter filter(kMgc);
    Vocoder vocoder(&filter, &excitationStage, &mgc, &alpha, kMgc);
    NoLabels labels;
    vocoder.Open(labels);
    GeneratedParameters<double> out(kBlock, kFrame);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(vocoder.Read(kBlock, out));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBlock * kFrame));
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kBlock * kFrame) / 48000.0, benchmark::Counter::kIsRate);
}

void BM_ClassicVocoderMixedExcitation(benchmark::State& state)
{
    RunVocoder(state, std::make_unique<MixedExcitation>(0, true), MixedBands());
}
BENCHMARK(BM_ClassicVocoderMixedExcitation)->Unit(benchmark::kMillisecond);

void BM_ClassicVocoderMixedExcitationGlidingBands(benchmark::State& state)
{
    RunVocoder(state, std::make_unique<MixedExcitation>(0, true), MixedBands(), true);
}
BENCHMARK(BM_ClassicVocoderMixedExcitationGlidingBands)->Unit(benchmark::kMillisecond);

void BM_ClassicVocoderFastMixedExcitation(benchmark::State& state)
{
    RunVocoder(state, std::make_unique<FastMixedExcitation>(0), MixedBands());
}
BENCHMARK(BM_ClassicVocoderFastMixedExcitation)->Unit(benchmark::kMillisecond);

void BM_ClassicVocoderMlsaFilterBasedExcitation(benchmark::State& state)
{
    std::vector<double> bands(kMgc, 0.0);
    bands[0] = 0.5;
    bands[1] = 0.2;
    RunVocoder(state, std::make_unique<MlsaFilterBasedMixedExcitation>(kMgc), bands);
}
BENCHMARK(BM_ClassicVocoderMlsaFilterBasedExcitation)->Unit(benchmark::kMillisecond);

// One MLSA filter step per item: order 59, Padé order 5, coefficients gliding as within a frame.
void BM_MlsaFilterSample(benchmark::State& state)
{
    const size_t order = kMgc - 1;
    std::vector<double> b = Cepstrum();
    const std::vector<double> increments(kMgc, 1e-9);
    std::vector<double> delay(MlsaDigitalFilter::DelayLength(order, 5), 0.0);
    std::vector<double> samples(kFrame);
    std::mt19937 random(3);
    std::normal_distribution<double> noise;
    for (auto _ : state)
    {
        for (double& x : samples)
        {
            x = noise(random);
        }
        MlsaDigitalFilter::FilterInterpolated(samples.size(), samples.data(), b.data(), increments.data(), order, 0.55,
                                              1.0 - 0.55 * 0.55, 5, delay.data());
        benchmark::DoNotOptimize(samples.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrame));
}
BENCHMARK(BM_MlsaFilterSample);

void BM_MixedExcitationAlone(benchmark::State& state)
{
    ExcitationStage stage(std::make_unique<MixedExcitation>(0, true), MixedBands());
    GeneratedParameters<double> out(kBlock, kFrame);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(stage.Read(kBlock, out));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBlock * kFrame));
}
BENCHMARK(BM_MixedExcitationAlone)->Unit(benchmark::kMillisecond);

} // namespace
