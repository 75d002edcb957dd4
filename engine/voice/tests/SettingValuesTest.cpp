// Values a caller can pass that no voice can sing: every setter refuses NaN and infinities (alpha is
// clamped instead), so that one bad value cannot make every later run NaN; a begin time past what the
// synthesizer can reach gives a run with no samples.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/testing/OnnxTestModels.h"
#include "engine/testing/SyntheticSong.h"

namespace hvsinger2
{
namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Renders 1.5 s to 2 s of the song.
std::vector<double> RenderAWhile(HVSinger& singer)
{
    HVSynthCondition condition;
    condition.SetBeginTime(1.5);
    condition.SetEndTime(2.0);
    std::vector<double> samples;
    condition.SetWaveformBuffer(&samples);
    EXPECT_EQ(singer.Synthesize(condition, false), 0);
    return samples;
}

void ExpectFiniteSound(const std::vector<double>& samples)
{
    ASSERT_EQ(samples.size(), 24000u);
    double energy = 0.0;
    for (const double sample : samples)
    {
        ASSERT_TRUE(std::isfinite(sample));
        energy += sample * sample;
    }
    EXPECT_GT(energy, 0.0);
}

TEST(SettingValues, EverySetterRefusesNaNAndInfinitiesAndTheNextRenderStaysFinite)
{
    test::SyntheticSong song(test::OnnxTestModelFolder());
    HVSinger& singer = song.GetSinger();
    struct Setter
    {
        std::string name;
        std::function<int64_t(double)> set;
    };
    std::vector<Setter> setters = {
        {"SetGlobalHusky", [&](double v) { return singer.SetGlobalHusky(v); }},
        {"SetGlobalPitchTune", [&](double v) { return singer.SetGlobalPitchTune(v); }},
        {"SetGlobalVibratoAmplitude", [&](double v) { return singer.SetGlobalVibratoAmplitude(v); }},
        {"SetGlobalVibratoFrequency", [&](double v) { return singer.SetGlobalVibratoFrequency(v); }},
        {"SetVocoderLogF0Shift", [&](double v) { return singer.SetVocoderLogF0Shift(v); }},
        {"SetGlobalInterpolationRatio", [&](double v) { return singer.SetGlobalInterpolationRatio({v}, false); }},
        {"SetGlobalInterpolationRatio second", [&](double v) { return singer.SetGlobalInterpolationRatio({v}, true); }},
        // Timing ratios of the whole song, then each duration and frame series with one bad value.
        {"SetParameter 0",
         [&](double v) {
             return singer.SetParameter(0, {v, v, v});
         }},
    };
    for (const uint64_t kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 101, 102, 103, 104, 8301, 8307})
    {
        setters.push_back({"SetParameter " + std::to_string(kind), [&singer, kind](double v)
                           {
                               std::vector<double> values(400, 0.5);
                               values[200] = v;
                               return singer.SetParameter(kind, values);
                           }});
    }
    for (const Setter& setter : setters)
    {
        SCOPED_TRACE(setter.name);
        for (const double value : {kNaN, kInfinity, -kInfinity})
            EXPECT_EQ(setter.set(value), 5) << value;
        ExpectFiniteSound(RenderAWhile(singer));
    }

    // Alpha is limited to [-1, 1]: an infinity is limited too, NaN has no place in it.
    EXPECT_EQ(singer.SetGlobalAlpha(kNaN), 5);
    EXPECT_EQ(singer.SetGlobalAlpha(kInfinity), 0);
    EXPECT_EQ(singer.GetGlobalAlpha(), 1.0);
    EXPECT_EQ(singer.SetGlobalAlpha(-kInfinity), 0);
    EXPECT_EQ(singer.GetGlobalAlpha(), -1.0);
    ExpectFiniteSound(RenderAWhile(singer));

    // The condition's times have no result code: they raise and keep the earlier time.
    HVSynthCondition condition;
    EXPECT_THROW(condition.SetBeginTime(kNaN), std::invalid_argument);
    EXPECT_THROW(condition.SetEndTime(kNaN), std::invalid_argument);
    EXPECT_THROW(condition.SetBeginTime(-kInfinity), std::invalid_argument);
}

TEST(SettingValues, ABeginTimeBeyondReachGivesARunWithoutSamplesAtEverySize)
{
    test::SyntheticSong song(test::OnnxTestModelFolder());
    for (const double seconds : {1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e20, kInfinity})
    {
        SCOPED_TRACE(seconds);
        HVSynthCondition condition;
        condition.SetBeginTime(seconds);
        std::vector<double> samples{1.0};
        condition.SetWaveformBuffer(&samples);
        EXPECT_EQ(song.GetSinger().Synthesize(condition, false), 4);
        EXPECT_TRUE(samples.empty());
    }
    // The singer still sings afterwards.
    ExpectFiniteSound(RenderAWhile(song.GetSinger()));
}

} // namespace
} // namespace hvsinger2
