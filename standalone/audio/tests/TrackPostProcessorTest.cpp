/*
 * Tests the per-track volume and pan stage by sending known buffers through processBlock and
 * comparing samples. Volume is a gain in decibels; pan leaves both channels at 1 in the centre and
 * takes the favoured side up to the square root of 2. The cases separate settled gains, reached by
 * preparing again after the parameters are set, from a change during playback, where pan ramps and
 * volume jumps.
 */
#include "standalone/audio/TrackPostProcessor.h"

#include "document/testing/TestMessageThread.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

void SetParameter(juce::AudioParameterFloat& parameter, float value)
{
    parameter.setValueNotifyingHost(parameter.convertTo0to1(value));
}

// The channels differ in slope, offset and period, so swapped channels or a shifted sample would
// change the result.
juce::AudioBuffer<float> Signal(int samples)
{
    juce::AudioBuffer<float> buffer(2, samples);
    for (int i = 0; i < samples; ++i)
    {
        buffer.setSample(0, i, 0.001f * static_cast<float>(i % 997) - 0.3f);
        buffer.setSample(1, i, 0.25f - 0.0007f * static_cast<float>(i % 613));
    }
    return buffer;
}

// The message thread helper is declared first, so it exists before the processor and outlives it.
// Process takes its buffer by value, which leaves the caller's input intact for comparison.
struct PostStage
{
    PostStage() { post.prepareToPlay(kRate, kBlock); }
    juce::AudioBuffer<float> Process(juce::AudioBuffer<float> buffer)
    {
        juce::MidiBuffer midi;
        post.processBlock(buffer, midi);
        return buffer;
    }
    TestMessageThread messages;
    TrackPostProcessor post;
};

} // namespace

TEST(TrackPostProcessor, VolumeAndPanScaleEachChannelAsTheRuleSays)
{
    struct Case
    {
        float volume;
        float pan;
        double left;
        double right;
    };
    // Decibels become gain as 10^(dB / 20): 10 dB gives 10^0.5 = 3.1623 and -6 dB gives 10^-0.3 =
    // 0.5012. At -100 dB the expected gain is exactly 0.
    const double root2 = std::sqrt(2.0);
    const Case cases[] = {
        {-100.0f, 0.0f, 0.0, 0.0},
        {10.0f, 0.0f, 3.16227766, 3.16227766},
        {0.0f, -1.0f, root2, 0.0},
        {0.0f, 1.0f, 0.0, root2},
        {-6.0f, 0.0f, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
    };
    for (const auto& c : cases)
    {
        PostStage stage;
        SetParameter(stage.post.GetVolumeParameter(), c.volume);
        SetParameter(stage.post.GetPanParameter(), c.pan);
        // Preparing sets the pan gains straight to their targets.
        stage.post.prepareToPlay(kRate, kBlock);
        const auto in = Signal(kBlock);
        const auto out = stage.Process(in);
        for (int i = 0; i < kBlock; ++i)
        {
            EXPECT_NEAR(out.getSample(0, i), in.getSample(0, i) * c.left, 1e-6 * std::abs(in.getSample(0, i)) + 1e-9)
                << "volume " << c.volume << " pan " << c.pan << " sample " << i;
            EXPECT_NEAR(out.getSample(1, i), in.getSample(1, i) * c.right, 1e-6 * std::abs(in.getSample(1, i)) + 1e-9)
                << "volume " << c.volume << " pan " << c.pan << " sample " << i;
        }
    }
}

TEST(TrackPostProcessor, ACentredTrackAtZeroDecibelsPassesBitForBit)
{
    PostStage stage;
    // Four times the prepared block size in a single call, so the stage also has to cope with
    // longer buffers.
    const auto in = Signal(4 * kBlock);
    const auto out = stage.Process(in);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ(0, std::memcmp(in.getReadPointer(channel), out.getReadPointer(channel),
                                 sizeof(float) * static_cast<size_t>(in.getNumSamples())));
}

TEST(TrackPostProcessor, PanRampsLinearlyOverFiftyMillisecondsWhileVolumeJumps)
{
    PostStage stage;
    stage.Process(Signal(kBlock));
    SetParameter(stage.post.GetPanParameter(), 1.0f);
    SetParameter(stage.post.GetVolumeParameter(), -20.0f);

    // Ones in, so the output is the gain itself.
    constexpr int kRamp = 2400; // 0.05 s at 48 kHz
    juce::AudioBuffer<float> ones(2, kRamp + kBlock);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(ones.getWritePointer(c), 1.0f, ones.getNumSamples());
    const auto out = stage.Process(ones);

    const double volume = 0.1; // -20 dB, applied in full from the first sample
    const double root2 = std::sqrt(2.0);
    for (int i = 0; i < kRamp + kBlock; ++i)
    {
        // The first sample already has one step of the ramp (1 / 2400), and sample 2399 reaches
        // the target. Halfway, at sample 1199, left is 0.1 * 0.5 = 0.05 and right about 0.1207.
        // The last 512 samples check that the gains then hold.
        const double progress = std::min(1.0, (i + 1) / static_cast<double>(kRamp));
        EXPECT_NEAR(out.getSample(0, i), volume * (1.0 + (0.0 - 1.0) * progress), 2e-5) << i;
        EXPECT_NEAR(out.getSample(1, i), volume * (1.0 + (root2 - 1.0) * progress), 2e-5) << i;
    }
}
