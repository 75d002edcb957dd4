/*
 * Checks how settings become a SynthesisConfiguration: the values for absent keys, the engine's
 * default table, and the combinations that Read refuses. The helper Settings builds the input, and
 * the fixture's Read passes it on with the singing label format. Read resets the record first, so
 * one `config` can serve several reads within a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/foundation/Configuration.h"
#include "engine/score/LabelAnalyzer.h"
#include "engine/score/ScoreLabelData.h"
#include "engine/voicebase/SynthesisConfiguration.h"

namespace hvsinger2
{
namespace
{

// The default table replaces what is in the settings, so it has to be written before `pairs`; each
// pair then overrides its default.
Configuration Settings(std::initializer_list<std::pair<const char*, const char*>> pairs, bool withDefaults = false)
{
    Configuration settings;
    if (withDefaults)
        SetDefaultSynthesizerSettings(settings);
    for (const auto& [key, value] : pairs)
        settings.Set(key, value);
    return settings;
}

class SynthesisConfigurationRead : public ::testing::Test
{
protected:
    bool Read(const Configuration& settings) { return config.Read(settings, singer); }

    LabelAnalyzer singer{kSingingLabelFormat};
    SynthesisConfiguration config;
};

TEST_F(SynthesisConfigurationRead, EmptySettingsGiveTheAbsentValues)
{
    // Values unlike the initial ones show that Read resets the record even when the settings hold
    // no key.
    config.numThreads = 9;
    config.parameterModification = false;
    ASSERT_TRUE(Read(Configuration()));
    EXPECT_EQ(config.numThreads, 0u);
    EXPECT_EQ(config.parameterPrefetchingTime, 0.0);
    EXPECT_EQ(config.excitationPrefetchingTime, 0.0);
    EXPECT_EQ(config.vocoderPrefetchingTime, 0.0);
    EXPECT_EQ(config.excitationType, SynthesisConfiguration::kExcitationMixed);
    EXPECT_EQ(config.mlpgType, SynthesisConfiguration::kMlpgFixed);
    EXPECT_EQ(config.randomAlgorithm, SynthesisConfiguration::kRandomGaussian);
    EXPECT_TRUE(config.parameterModification);
    EXPECT_TRUE(config.spectrumChangerLogScaleStepFlag);
    EXPECT_EQ(config.maxDurationVariance, -1e10);
    EXPECT_EQ(config.mlpgMinPackageLength, std::numeric_limits<double>::max());
    EXPECT_EQ(config.mlpgBlockSizeForMsdStream, 1200u);
    EXPECT_EQ(config.mlpgBlockSizeForNotMsdStream, 600u);
    EXPECT_EQ(config.mlpgCrossfadeLengthForMsdStream, 400u);
    EXPECT_EQ(config.mlpgCrossfadeLengthForNotMsdStream, 100u);
    EXPECT_EQ(config.mlpgSideBufferSize, 3u);
    EXPECT_EQ(config.longPhonemeSmoothingFrames, 20u);
    EXPECT_FALSE(config.toneField.IsValid());
    EXPECT_FALSE(config.currentPhonemeField.IsValid());
}

TEST_F(SynthesisConfigurationRead, EngineDefaultsReadWithTheSingingLabelFormat)
{
    ASSERT_TRUE(Read(Settings({}, true)));
    // The default table differs from the values for absent keys: 3 threads and one second of
    // prefetching here, against 0 and 0.0 in the test above.
    EXPECT_EQ(config.numThreads, 3u);
    EXPECT_EQ(config.parameterPrefetchingTime, 1.0);
    EXPECT_EQ(config.excitationPrefetchingTime, 1.0);
    EXPECT_EQ(config.vocoderPrefetchingTime, 1.0);
    EXPECT_TRUE(config.longPhonemeSmoothing);
    EXPECT_EQ(config.longPhonemeSmoothingFrames, 20u);
    EXPECT_EQ(config.longPhonemeSmoothingPatterns, "v@*");
    EXPECT_EQ(config.vibratoPatternsToDivide, "*^pau-*,*^sil-*,*^br-*,*^cl-*");
    EXPECT_EQ(config.generationSkippingPatterns, "*-sil+*");
    EXPECT_TRUE(config.realignTiming && config.pitchAdaptation && config.parameterLimitation &&
                config.medianFilterForPdfVuv && config.slurSmoothing && config.forcedPhonemeParameters &&
                config.forcedFrameParameters);
    EXPECT_FALSE(config.useGivenExcitation);
    ASSERT_TRUE(config.toneField.IsValid());
    // The field after "/E:" is the first one ending in "]".
    AnalyzedContext context;
    // Each field holds its own number as text, so the value an extractor returns tells which field
    // it picked.
    for (uint64_t i = 0; i < kSingingLabelFieldCount; ++i)
        context.SetField(i, "f" + std::to_string(i));
    const std::vector<std::string>& separators = singer.GetSeparators();
    // Separators i and i + 1 enclose field i, so the position of "/E:" in the list is also the
    // number of the field behind it.
    const auto tone = std::find(separators.begin(), separators.end(), "/E:") - separators.begin();
    EXPECT_EQ(separators.at(tone + 1), "]");
    EXPECT_EQ(config.toneField.GetValue(context), "f" + std::to_string(tone));

    // A label format without a field between "/E:" and "]" refuses the default tone pair.
    LabelAnalyzer plain("*-*+*");
    // Read depends on the label format as well: the same settings that passed above are refused
    // here.
    EXPECT_FALSE(config.Read(Settings({}, true), plain));
    EXPECT_TRUE(config.Read(Settings({{"SYNTHESIZER_LABEL_DELIMITERS_FOR_TONE", ""}}, true), plain));
}

TEST_F(SynthesisConfigurationRead, SwitchAndWordValues)
{
    struct Case
    {
        const char* key;
        const char* value;
        bool ok;
    };
    // Switches accept forms such as on, true, t, 1 and off without regard to case, but not "yes"
    // or "2". Words are trimmed and compared without case, while their punctuation counts:
    // "fast-mixed" is not "fast_mixed".
    const Case cases[] = {
        {"SYNTHESIZER_EQUALIZATION", "ON", true},
        {"SYNTHESIZER_EQUALIZATION", "True", true},
        {"SYNTHESIZER_EQUALIZATION", "t", true},
        {"SYNTHESIZER_EQUALIZATION", "1", true},
        {"SYNTHESIZER_EQUALIZATION", "off", true},
        {"SYNTHESIZER_EQUALIZATION", "yes", false},
        {"SYNTHESIZER_USE_GIVEN_EXCITATION", "2", false},
        {"SYNTHESIZER_EXCITATION_TYPE", " Fast_Mixed ", true},
        {"SYNTHESIZER_EXCITATION_TYPE", "fast-mixed", false},
        {"SYNTHESIZER_RANDOM_ALGORITHM", "M-Sequence", true},
        {"SYNTHESIZER_RANDOM_ALGORITHM", "uniform", false},
        {"SYNTHESIZER_MLPG_TYPE", "SUCCESSIVE", true},
        {"SYNTHESIZER_MLPG_TYPE", "block", false},
    };
    // Each row is read without the default table, so the one key decides the result.
    for (const Case& c : cases)
        EXPECT_EQ(Read(Settings({{c.key, c.value}})), c.ok) << c.key << " = " << c.value;

    // The loop above checks acceptance; this read checks which constants the words are turned
    // into.
    ASSERT_TRUE(Read(Settings({{"SYNTHESIZER_EXCITATION_TYPE", " Fast_Mixed "},
                               {"SYNTHESIZER_RANDOM_ALGORITHM", "m-sequence"},
                               {"SYNTHESIZER_MLPG_TYPE", "phrase"},
                               {"SYNTHESIZER_EQUALIZATION", "True"},
                               {"SYNTHESIZER_SPECTRUM_CHANGER_LOG_SCALE_STEP_FLAG", "F"}})));
    EXPECT_EQ(config.excitationType, SynthesisConfiguration::kExcitationFastMixed);
    EXPECT_EQ(config.randomAlgorithm, SynthesisConfiguration::kRandomMSequence);
    EXPECT_EQ(config.mlpgType, SynthesisConfiguration::kMlpgPhrase);
    EXPECT_TRUE(config.equalization);
    // This flag is true when its key is absent, so false proves that "F" was read.
    EXPECT_FALSE(config.spectrumChangerLogScaleStepFlag);
}

TEST_F(SynthesisConfigurationRead, PrefetchingNeedsThreadsAndNoRealtimeControl)
{
    // Prefetching runs on the task pool, so a positive time with no threads is refused. With a
    // time of 0 the same thread count is accepted.
    EXPECT_FALSE(Read(Settings({{"SYNTHESIZER_NUM_THREADS", "0"}, {"SYNTHESIZER_VOCODER_PREFETCHING_TIME", "0.5"}})));
    EXPECT_TRUE(Read(Settings({{"SYNTHESIZER_NUM_THREADS", "0"}, {"SYNTHESIZER_VOCODER_PREFETCHING_TIME", "0"}})));
    // A negative time is refused even though threads are available.
    EXPECT_FALSE(Read(Settings({{"SYNTHESIZER_NUM_THREADS", "2"}, {"SYNTHESIZER_PARAMETER_PREFETCHING_TIME", "-1"}})));
    // The default table sets one second of excitation and vocoder prefetching, which conflicts
    // with realtime control. Setting these two to 0 is enough; parameter prefetching may stay at
    // 1.0.
    EXPECT_FALSE(Read(Settings({{"SYNTHESIZER_REALTIME_SPEED_CONTROL", "on"}}, true)));
    EXPECT_TRUE(Read(Settings({{"SYNTHESIZER_REALTIME_SPEED_CONTROL", "on"},
                               {"SYNTHESIZER_EXCITATION_PREFETCHING_TIME", "0"},
                               {"SYNTHESIZER_VOCODER_PREFETCHING_TIME", "0"}},
                              true)));
    EXPECT_TRUE(config.realtimeSpeedControl);
    EXPECT_EQ(config.parameterPrefetchingTime, 1.0);
}

TEST_F(SynthesisConfigurationRead, DelimiterPairs)
{
    const char* key = "SYNTHESIZER_LABEL_DELIMITERS_FOR_CURRENT_PHONEME";
    // In turn: a single delimiter, three of them, a first one the label format does not contain,
    // and an empty second one.
    for (const char* broken : {"/E:", "a,b,c", "/Z:,]", "/E:,"})
        EXPECT_FALSE(Read(Settings({{key, broken}}))) << broken;
    // Spaces around each delimiter are dropped, so this is the pair "-" and "+", which encloses
    // field 3.
    ASSERT_TRUE(Read(Settings({{key, " - , + "}})));
    EXPECT_EQ(config.currentPhonemeField.GetIndex(), 3);
}

TEST_F(SynthesisConfigurationRead, LongPhonemeKeysAreReadOnlyWhenSmoothingIsOn)
{
    // Without the switch the two other keys are ignored and not refused, and the record keeps its
    // initial values, 20 frames and no patterns.
    ASSERT_TRUE(Read(Settings({{"SYNTHESIZER_LONG_PHONEME_SMOOTHING_NUM_FRAMES", "7"},
                               {"SYNTHESIZER_LONG_PHONEME_SMOOTHING_PATTERNS_FOR_NOT_MSD_STREAM", "x"}})));
    EXPECT_EQ(config.longPhonemeSmoothingFrames, 20u);
    EXPECT_EQ(config.longPhonemeSmoothingPatterns, "");
    // The same two keys take effect once the switch is on.
    ASSERT_TRUE(Read(Settings({{"SYNTHESIZER_LONG_PHONEME_SMOOTHING", "1"},
                               {"SYNTHESIZER_LONG_PHONEME_SMOOTHING_NUM_FRAMES", "7"},
                               {"SYNTHESIZER_LONG_PHONEME_SMOOTHING_PATTERNS_FOR_NOT_MSD_STREAM", "x"}})));
    EXPECT_EQ(config.longPhonemeSmoothingFrames, 7u);
    EXPECT_EQ(config.longPhonemeSmoothingPatterns, "x");
}

} // namespace
} // namespace hvsinger2
