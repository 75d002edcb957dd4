#include "engine/dsp/ExcitationFilters.h"
#include "engine/dsp/tests/reference/SptkReference.h"
#include "engine/signal/FastMixedExcitation.h"
#include "engine/signal/GaussianRandomGenerator.h"
#include "engine/signal/MixedExcitation.h"
#include "engine/signal/MlsaFilterBasedMixedExcitation.h"
#include "engine/signal/SequenceRandomGenerator.h"
#include "engine/signal/SimpleExcitation.h"
#include "engine/testing/ExceptionMessage.h"

#include "ReferenceMixedExcitation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::MessageOf;

constexpr uint64_t kFrame = 240;

// Runs `frames` frames of period T (0: unvoiced) with the same band values through an excitation.
std::vector<double> Drive(IExcitation& excitation, const std::vector<double>& periods, const std::vector<double>& bands)
{
    std::vector<double> out;
    for (double period : periods)
    {
        excitation.StartFrame(period, bands.data(), bands.size(), kFrame);
        for (uint64_t i = 0; i < kFrame; ++i)
        {
            out.push_back(excitation.GetExcitation());
        }
        excitation.FinishFrame(period);
    }
    return out;
}

// The pulse train alone (0 in unvoiced frames).
std::vector<double> Pulses(const std::vector<double>& periods)
{
    SimpleExcitation simple;
    std::vector<double> out = Drive(simple, periods, {});
    for (size_t t = 0; t < out.size(); ++t)
    {
        if (periods[t / kFrame] == 0.0)
        {
            out[t] = 0.0;
        }
    }
    return out;
}

std::vector<double> Noise(size_t count, IRandomGenerator&& generator)
{
    std::vector<double> noise(count);
    for (double& n : noise)
    {
        n = generator.Next();
    }
    return noise;
}

// sum over the parts of (signal convolved with taps), delayed: what the ring should deliver.
struct Part
{
    std::vector<double> signal;
    std::vector<double> taps;
    uint64_t delay = 0;
};

std::vector<double> Mix(size_t length, const std::vector<Part>& parts)
{
    std::vector<double> out(length, 0.0);
    for (const Part& part : parts)
    {
        for (size_t t = 0; t < part.signal.size(); ++t)
        {
            for (size_t j = 0; j < part.taps.size(); ++j)
            {
                if (t + j + part.delay < length)
                {
                    out[t + j + part.delay] += part.signal[t] * part.taps[j];
                }
            }
        }
    }
    return out;
}

std::vector<double> BandTaps(size_t band)
{
    const auto& h = GetMixedExcitationBandFilters()[band];
    return {h.begin(), h.end()};
}

std::vector<double> SumOfBands(size_t first, size_t last)
{
    std::vector<double> sum(kMixedExcitationTaps, 0.0);
    for (size_t band = first; band <= last; ++band)
    {
        for (size_t j = 0; j < kMixedExcitationTaps; ++j)
        {
            sum[j] += GetMixedExcitationBandFilters()[band][j];
        }
    }
    return sum;
}

void ExpectClose(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance = 1e-12)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        ASSERT_NEAR(actual[i], expected[i], tolerance) << "sample " << i;
    }
}

// 11 band values, then 11 pulse delays.
std::vector<double> Bands(double value, double delay = 0.0)
{
    std::vector<double> v(22, delay);
    std::fill(v.begin(), v.begin() + 11, value);
    return v;
}

TEST(RandomGenerators, RepeatTheirSequencesAfterReset)
{
    SequenceRandomGenerator sequence;
    const std::vector<double> first = Noise(10000, SequenceRandomGenerator());
    EXPECT_EQ(first.front(), -1.0);
    EXPECT_EQ(first, sptk_reference::Mseq(10000));
    for (int i = 0; i < 123; ++i)
    {
        sequence.Next();
    }
    sequence.Reset();
    EXPECT_EQ(Noise(10000, std::move(sequence)), first);

    GaussianRandomGenerator gaussian;
    std::vector<double> values(100000);
    double sum = 0.0, power = 0.0;
    for (double& v : values)
    {
        v = gaussian.Next();
        sum += v;
        power += v * v;
    }
    EXPECT_NEAR(sum / values.size(), 0.0, 0.01);
    EXPECT_NEAR(power / values.size(), 1.0, 0.02);
    gaussian.Reset();
    EXPECT_EQ(gaussian.Next(), values[0]);
    EXPECT_EQ(gaussian.Next(), values[1]);
    EXPECT_NE(values[0], values[1]);
}

TEST(RandomGenerators, FillGivesTheValuesOfNextAndContinuesTheSequence)
{
    // Blocks of odd and even lengths, mixed with single draws: a block that ends on the first of
    // a Gaussian pair leaves its spare for the next draw; a long one draws every 15-bit value and
    // rejects many pairs.
    const auto check = [](IRandomGenerator& byNext, IRandomGenerator& byFill)
    {
        for (const uint64_t count : {1u, 3u, 256u, 7u, 0u, 1000u, 1000001u, 2u})
        {
            std::vector<double> expected(count), actual(count);
            for (double& v : expected)
                v = byNext.Next();
            byFill.Fill(actual.data(), count);
            ASSERT_EQ(actual, expected) << count;
            ASSERT_EQ(byFill.Next(), byNext.Next()) << count;
        }
    };
    GaussianRandomGenerator gaussianNext, gaussianFill;
    check(gaussianNext, gaussianFill);
    SequenceRandomGenerator sequenceNext, sequenceFill;
    check(sequenceNext, sequenceFill);
}

TEST(SimpleExcitation, PulsesStartOnTheFirstVoicedSampleAndKeepTheirSpacing)
{
    // After silence the counter starts full: pulses at 0, 99, then every 100, of height sqrt(100).
    const std::vector<double> out = Pulses({0.0, 100.0, 100.0});
    std::vector<size_t> pulses;
    for (size_t t = kFrame; t < out.size(); ++t)
    {
        if (out[t] != 0.0)
        {
            EXPECT_EQ(out[t], 10.0);
            pulses.push_back(t - kFrame);
        }
    }
    EXPECT_EQ(pulses, (std::vector<size_t>{0, 99, 199, 299, 399}));

    // A voiced frame after a voiced one glides: 100 to 110 over 240 samples widens the spacing.
    const std::vector<double> glide = Pulses({100.0, 110.0, 110.0});
    std::vector<size_t> at;
    for (size_t t = 0; t < glide.size(); ++t)
    {
        if (glide[t] != 0.0)
        {
            at.push_back(t);
        }
    }
    ASSERT_GE(at.size(), 6u);
    EXPECT_EQ(at[1] - at[0], 99u);
    EXPECT_EQ(at[2] - at[1], 100u);
    for (size_t i = 3; i < at.size(); ++i)
    {
        EXPECT_GE(at[i] - at[i - 1], at[i - 1] - at[i - 2]);
        EXPECT_LE(at[i] - at[i - 1], 110u);
    }
    EXPECT_GT(at[3] - at[2], 100u);
    EXPECT_EQ(at.back() - at[at.size() - 2], 110u);

    // Unvoiced frames are the Gaussian noise itself.
    SimpleExcitation simple;
    const std::vector<double> noise = Drive(simple, {0.0}, {});
    EXPECT_EQ(noise, Noise(kFrame, GaussianRandomGenerator()));
    simple.Reset();
    EXPECT_EQ(Drive(simple, {0.0}, {}), noise);
}

TEST(MixedExcitation, HardMixingFiltersPulsesAndNoiseThroughTheirBands)
{
    const std::vector<double> periods = {0.0, 120.0, 120.0, 0.0};
    const size_t length = periods.size() * kFrame;
    const std::vector<double> pulses = Pulses(periods);
    const std::vector<double> noise = Noise(length, GaussianRandomGenerator());
    std::vector<double> voicedNoise(length, 0.0), unvoicedNoise(length, 0.0);
    for (size_t t = 0; t < length; ++t)
    {
        (periods[t / kFrame] != 0.0 ? voicedNoise : unvoicedNoise)[t] = noise[t];
    }

    // All bands above their thresholds: in voiced frames the pulses through all eleven filters.
    MixedExcitation voiced(0, false);
    ExpectClose(Drive(voiced, periods, Bands(0.95)),
                Mix(length, {{pulses, SumOfBands(0, 10)}, {unvoicedNoise, {1.0}, 80}}));

    // All below: band-filtered noise throughout, which sums to nearly white noise.
    MixedExcitation unvoiced(0, false);
    ExpectClose(Drive(unvoiced, periods, Bands(0.1)),
                Mix(length, {{voicedNoise, SumOfBands(0, 10)}, {unvoicedNoise, {1.0}, 80}}));

    // Thresholds replaced for the first three bands only.
    MixedExcitation lowered(0, false);
    lowered.SetBandThresholds({0.1, 0.1, 0.1});
    ExpectClose(
        Drive(lowered, periods, Bands(0.2)),
        Mix(length, {{pulses, SumOfBands(0, 2)}, {voicedNoise, SumOfBands(3, 10)}, {unvoicedNoise, {1.0}, 80}}));
}

TEST(MixedExcitation, SoftMixingAtTheThresholdTakesHalfOfEach)
{
    const std::vector<double> periods = {150.0, 150.0};
    const size_t length = periods.size() * kFrame;
    MixedExcitation soft(0, true);
    soft.SetWeights(2.0, 3.0, 1.0);
    soft.SetBandThresholds(std::vector<double>(11, 0.5));
    std::vector<double> half = Pulses(periods);
    std::vector<double> noise = Noise(length, GaussianRandomGenerator());
    for (size_t t = 0; t < length; ++t)
    {
        half[t] *= 0.5 * 2.0;
        noise[t] *= 0.5 * 3.0;
    }
    ExpectClose(Drive(soft, periods, Bands(0.5)), Mix(length, {{half, SumOfBands(0, 10)}, {noise, SumOfBands(0, 10)}}));
}

TEST(MixedExcitation, BandDelaysShiftThePulsesEvenAtTheLowestPitch)
{
    // Only band 3 sounds (no voiced noise); its pulse is delayed by half the period.
    for (const double period : {200.0, 2400.0})
    {
        const std::vector<double> periods(period > 1000 ? 22 : 3, period);
        const size_t length = periods.size() * kFrame;
        MixedExcitation excitation(1, false);
        excitation.SetWeights(1.0, 0.0, 1.0);
        std::vector<double> bands = Bands(0.0, 0.0);
        bands[3] = 1.0;
        bands[11 + 3] = 0.5;
        ExpectClose(Drive(excitation, periods, bands),
                    Mix(length, {{Pulses(periods), BandTaps(3), static_cast<uint64_t>(period / 2)}}));
        EXPECT_GE(excitation.GetRingSize(), period + kMixedExcitationTaps);
    }
    // A delay beyond the ring's reach is held at its edge instead of wrapping onto delivered samples.
    MixedExcitation excitation(0, false);
    excitation.SetWeights(1.0, 0.0, 1.0);
    std::vector<double> bands = Bands(0.0, 0.0);
    bands[5] = 1.0;
    bands[11 + 5] = 40.0;
    const std::vector<double> out = Drive(excitation, std::vector<double>(20, 100.0), bands);
    const uint64_t edge = excitation.GetRingSize() - kMixedExcitationTaps;
    ExpectClose(out, Mix(out.size(), {{Pulses(std::vector<double>(20, 100.0)), BandTaps(5), edge}}));
}

TEST(MixedExcitation, RefusesBadFramesAndLeavesItsState)
{
    EXPECT_EQ(MessageOf<std::invalid_argument>([] { MixedExcitation(2, true); }), "Unknown random algorithm.");
    EXPECT_EQ(MessageOf<std::invalid_argument>([] { FastMixedExcitation(-1); }), "Unknown random algorithm.");

    MixedExcitation excitation(0, true);
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { excitation.GetExcitation(); }),
              "MixedExcitation::GetExcitation() Not started.");
    const std::vector<double> v21(21, 0.5), v22(22, 0.5), v23(23, 0.5);
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { excitation.StartFrame(100.0, v21.data(), 21, kFrame); }),
              "MixedExcitation::GetExcitation() Number of bands of given voice is wrong.");
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { excitation.StartFrame(100.0, v23.data(), 23, kFrame); }),
              "MixedExcitation::GetExcitation() Number of bands of given voice is wrong.");
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { excitation.StartFrame(100.0, v22.data(), 22, 0); }),
              "MixedExcitation::GetExcitation() Frame period iz zero.");
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { excitation.GetExcitation(); }),
              "MixedExcitation::GetExcitation() Not started.");

    // Reset returns to the state after construction, noise included.
    const std::vector<double> first = Drive(excitation, {0.0, 90.0}, v22);
    excitation.Reset();
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { excitation.GetExcitation(); }),
              "MixedExcitation::GetExcitation() Not started.");
    EXPECT_EQ(Drive(excitation, {0.0, 90.0}, v22), first);

    FastMixedExcitation fast(0);
    const std::vector<double> v6(6, 0.5), v7(7, 0.5);
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { fast.StartFrame(100.0, v6.data(), 6, kFrame); }),
              "MixedExcitation::GetExcitation() Number of bands of given voice is wrong.");
    EXPECT_NO_THROW(fast.StartFrame(100.0, v7.data(), 7, kFrame));
    EXPECT_EQ(fast.GetRingSize(), 31u);
}

TEST(MixedExcitation, GivesTheSamplesOfTheReferenceGenerator)
{
    // Frames of every kind in a row: unvoiced, voiced with gliding pitch, band values that move,
    // hold still, leave [0, 1] or sit on a threshold, delays up to beyond the ring; soft and hard
    // mixing, both noise generators, custom thresholds, gains and weights. Voiced frames whose band
    // values hold still (the first frame's do) sum their bands' noise in another order, so from the
    // first of them on each sample may differ from the reference by rounding: at most 1e-9 of the
    // larger of the sample and 1 (the excitation's unit power). Before it, bit for bit with the
    // reference arithmetic; the shorter ways for gliding bands (sigmoids stepped along the frame,
    // half the taps, a band's samples filtered together) are held to the same 1e-9 throughout.
    double worst = 0.0;
    for (int run = 0; run < 16; ++run)
    {
        const bool referenceArithmetic = run >= 8;
        MixedExcitation::UseReferenceArithmetic(referenceArithmetic);
        std::mt19937 random(81 + run % 8);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const int variant = run % 8;
        const bool soft = variant % 4 != 3;
        const int algorithm = variant % 2;
        const double longest = variant == 5 ? 300.0 : 2400.0;
        MixedExcitation ours(algorithm, soft, longest);
        test::ReferenceMixedExcitation reference(algorithm, soft, longest);
        if (variant >= 4)
        {
            const std::vector<double> thresholds = {0.5, 0.3, 0.6, 0.5, 0.5, 0.5, 0.7, 0.8, 0.5, 0.5, 0.5};
            const std::vector<double> gains = {5, 5, 14, 3, 5, 5, 5, 20, 5, 5, 5};
            ours.SetBandThresholds(thresholds);
            reference.SetBandThresholds(thresholds);
            ours.SetBandSigmoidGains(gains);
            reference.SetBandSigmoidGains(gains);
            ours.SetWeights(0.8, 0.6, 0.4);
            reference.SetWeights(0.8, 0.6, 0.4);
        }
        std::vector<double> bands(22, 0.5);
        // Variants 2 and 3 start with every band on delay 0, so their bands glide in one group.
        if (variant == 2 || variant == 3)
            std::fill(bands.begin() + 11, bands.end(), 0.0);
        std::vector<double> before;
        bool held = false;
        for (int frame = 0; frame < 120; ++frame)
        {
            // Runs 0 to 3 glide their bands in every frame for the first half.
            const int kind = variant < 4 && frame < 60 ? 0 : static_cast<int>(unit(random) * 6.0);
            if (kind == 0)
            {
                for (size_t i = 0; i < 11; ++i)
                    bands[i] = unit(random) * 1.4 - 0.2;
            }
            else if (kind == 1)
            {
                for (size_t i = 0; i < 22; ++i)
                    bands[i] = i < 11 ? (i < 6 ? 0.4 : 0.9) : unit(random) * (frame % 9 == 0 ? 30.0 : 0.5);
            }
            else if (kind == 2)
            {
                bands[static_cast<size_t>(unit(random) * 11.0)] += 0.05;
            }
            // Kinds 3 to 5 keep the band values of the frame before.
            const double period = frame % 17 < 3 ? 0.0 : 60.0 + unit(random) * 400.0;
            const uint64_t length = frame % 11 == 0 ? 1 + static_cast<uint64_t>(unit(random) * 20.0) : 240;
            ours.StartFrame(period, bands.data(), bands.size(), length);
            reference.StartFrame(period, bands.data(), bands.size(), length);
            const std::vector<double> aperiodicities(bands.begin(), bands.begin() + 11);
            held = held || (period != 0.0 && (before.empty() || aperiodicities == before));
            before = aperiodicities;
            // Every other frame is read in up to three pieces at once (gliding voiced samples are
            // then worked out together), the others sample by sample.
            std::vector<double> samples(length);
            if (frame % 2 == 1)
            {
                const uint64_t first = static_cast<uint64_t>(unit(random) * static_cast<double>(length));
                const uint64_t second =
                    first + static_cast<uint64_t>(unit(random) * static_cast<double>(length - first));
                ours.GetExcitations(samples.data(), first);
                ours.GetExcitations(samples.data() + first, second - first);
                ours.GetExcitations(samples.data() + second, length - second);
            }
            else
            {
                for (double& sample : samples)
                    sample = ours.GetExcitation();
            }
            for (uint64_t n = 0; n < length; ++n)
            {
                const double expected = reference.GetExcitation();
                const double actual = samples[n];
                if (referenceArithmetic && !held)
                {
                    ASSERT_EQ(actual, expected) << "run " << run << " frame " << frame;
                }
                const double error = std::fabs(actual - expected) / std::max(1.0, std::fabs(expected));
                worst = std::max(worst, error);
                ASSERT_LE(error, 1e-9) << "run " << run << " frame " << frame;
            }
            ours.FinishFrame(period);
            reference.FinishFrame(period);
        }
    }
    MixedExcitation::UseReferenceArithmetic(false);
    RecordProperty("worst_relative_error", std::to_string(worst));
}

TEST(MixedExcitation, HeldBandsGiveTheReferenceSamplesWhileThePitchGlidesAcrossDelayEdges)
{
    // Band values that hold for the whole phrase, as a voice whose aperiodicities sit clamped
    // gives them, with delays of a few samples: a slow glide moves each delay across its rounding
    // edges one sample at a time, and a pulse lands on some of those samples.
    for (const bool soft : {true, false})
    {
        MixedExcitation ours(0, soft);
        test::ReferenceMixedExcitation reference(0, soft);
        std::vector<double> bands(22);
        for (size_t i = 0; i < 11; ++i)
        {
            bands[i] = i < 4 ? 1.2 : 0.1 * static_cast<double>(i) - 0.1;
            bands[11 + i] = 0.0137 * static_cast<double>(i);
        }
        for (int frame = 0; frame < 200; ++frame)
        {
            const double period = frame < 5 ? 0.0 : 180.0 + 0.4 * static_cast<double>(frame % 100);
            ours.StartFrame(period, bands.data(), bands.size(), kFrame);
            reference.StartFrame(period, bands.data(), bands.size(), kFrame);
            for (uint64_t n = 0; n < kFrame; ++n)
            {
                const double expected = reference.GetExcitation();
                ASSERT_LE(std::fabs(ours.GetExcitation() - expected), 1e-9 * std::max(1.0, std::fabs(expected)))
                    << "frame " << frame << " sample " << n;
            }
            ours.FinishFrame(period);
            reference.FinishFrame(period);
        }
    }
}

TEST(MixedExcitation, SteepSigmoidsGiveTheReferenceSamples)
{
    // Gains so steep that exp(-2 argument) of a gliding band leaves the range of doubles within a
    // frame, and band values that glide out of [0, 1] and back in over the frames.
    MixedExcitation ours(0, true);
    test::ReferenceMixedExcitation reference(0, true);
    const std::vector<double> gains = {4000, 14, 900, 14, 14, 14, 14, 14, 14, 14, 2000};
    ours.SetBandSigmoidGains(gains);
    reference.SetBandSigmoidGains(gains);
    std::vector<double> bands(22, 0.0);
    for (int frame = 0; frame < 40; ++frame)
    {
        for (size_t i = 0; i < 11; ++i)
            bands[i] = 0.5 + 0.7 * std::sin(0.3 * frame + static_cast<double>(i));
        ours.StartFrame(200.0, bands.data(), bands.size(), kFrame);
        reference.StartFrame(200.0, bands.data(), bands.size(), kFrame);
        std::vector<double> samples(kFrame);
        ours.GetExcitations(samples.data(), kFrame);
        for (uint64_t n = 0; n < kFrame; ++n)
        {
            const double expected = reference.GetExcitation();
            ASSERT_LE(std::fabs(samples[n] - expected), 1e-9 * std::max(1.0, std::fabs(expected)))
                << "frame " << frame << " sample " << n;
        }
        ours.FinishFrame(200.0);
        reference.FinishFrame(200.0);
    }
}

TEST(FastMixedExcitation, SplitsAtAnEighthOfTheRateByTwoBandValues)
{
    const std::vector<double> periods = {80.0, 80.0};
    const size_t length = periods.size() * kFrame;
    const std::vector<double> pulses = Pulses(periods);
    const std::vector<double> noise = Noise(length, SequenceRandomGenerator());
    const auto& a = GetFastMixedExcitationLowPass();
    const auto& b = GetFastMixedExcitationHighPass();
    const std::vector<double> lowPass(a.begin(), a.end()), highPass(b.begin(), b.end());

    struct Case
    {
        double low;
        double high;
        std::vector<Part> expected;
    };
    const Case cases[] = {
        {0.5, 0.95, {{pulses, {1.0}, 15}}},
        {0.4, 0.5, {{noise, {1.0}, 15}}}, // 0.4 is not above 0.4f
        {0.41, 0.5, {{pulses, lowPass}, {noise, highPass}}},
        {0.1, 0.9, {{noise, lowPass}, {pulses, highPass}}}, // but 0.9 is above 0.9f
    };
    for (const Case& c : cases)
    {
        FastMixedExcitation fast(1);
        fast.SetWeights(5.0, 5.0, 5.0); // not used
        std::vector<double> bands(7, 0.0);
        bands[0] = c.low;
        bands[6] = c.high;
        ExpectClose(Drive(fast, periods, bands), Mix(length, c.expected));
    }
}

TEST(MlsaFilterBasedMixedExcitation, ShapesNoiseAndPulsesByComplementarySpectra)
{
    // Band values 0: a flat log spectrum of 0, so each filter is a gain of one half.
    const std::vector<double> periods = {0.0, 100.0, 100.0};
    const size_t length = periods.size() * kFrame;
    MlsaFilterBasedMixedExcitation excitation(8);
    excitation.SetWeights(2.0, 0.5, 1.0);
    const std::vector<double> out = Drive(excitation, periods, std::vector<double>(8, 0.0));
    const std::vector<double> pulses = Pulses(periods);
    const std::vector<double> noise = Noise(length, GaussianRandomGenerator());
    for (size_t t = 0; t < length; ++t)
    {
        const double noiseWeight = t < kFrame ? 1.0 : 0.5;
        ASSERT_NEAR(out[t], 0.5 * noise[t] * noiseWeight + 0.5 * 2.0 * pulses[t], 1e-12) << t;
    }

    // A louder band spectrum (c(0) = 2) moves the share from the noise to the pulses.
    MlsaFilterBasedMixedExcitation voiced(8);
    std::vector<double> loud(8, 0.0);
    loud[0] = 2.0;
    const std::vector<double> shaped = Drive(voiced, {100.0, 100.0}, loud);
    const double pulseShare = 1.0 - 1.0 / (std::exp(2.0) + 1.0);
    EXPECT_NEAR(shaped[0], pulseShare * 10.0 + (1.0 - pulseShare) * noise[0], 1e-9);
    EXPECT_NEAR(shaped[1], (1.0 - pulseShare) * noise[1], 1e-9);

    voiced.Reset();
    EXPECT_EQ(Drive(voiced, {100.0, 100.0}, loud), shaped);
}

TEST(MlsaFilterBasedMixedExcitation, ReportsFailedConversionsAsErrors)
{
    MlsaFilterBasedMixedExcitation excitation(4);
    EXPECT_EQ(MessageOf<std::logic_error>([&] { excitation.GetExcitation(); }),
              "MlsaFilter::Filter() No frame started.");
    const double notANumber[4] = {std::nan(""), 0.0, 0.0, 0.0};
    EXPECT_EQ(MessageOf<std::logic_error>([&] { excitation.StartFrame(100.0, notANumber, 4, kFrame); }), "mcep2sp");
    // exp(800) overflows: the noise spectrum becomes all zero, which no analysis can model.
    const double huge[4] = {800.0, 0.0, 0.0, 0.0};
    EXPECT_EQ(MessageOf<std::logic_error>([&] { excitation.StartFrame(100.0, huge, 4, kFrame); }), "sp2mcep");
    // And the pulse spectrum, for a very quiet frame.
    const double quiet[4] = {-800.0, 0.0, 0.0, 0.0};
    EXPECT_EQ(MessageOf<std::logic_error>([&] { excitation.StartFrame(100.0, quiet, 4, kFrame); }), "sp2mcep");
    const double fine[4] = {0.3, 0.1, 0.0, -0.1};
    EXPECT_NO_THROW(Drive(excitation, {100.0}, {fine, fine + 4}));
}

} // namespace
} // namespace hvsinger2
