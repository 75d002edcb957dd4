/*
 * Loads DnnVoice objects from streams built in memory and checks the fields, codes and status
 * codes that result. The fixtures turn key and value pairs into a settings image, append what the
 * chosen runtime reads next, rewind the stream and call Load. One voice serves a whole test, so a
 * second load in the same test also shows that nothing of the first one stays behind. Sizes of
 * networks are checked against the settings in a fixture derived from the first, and a separate
 * fixture takes its networks from a dynamic library.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/foundation/MemoryStream.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/voicemodel/DnnModel.h"
#include "engine/voicemodel/DnnVoice.h"
#include "engine/voicemodel/tests/TestLibraries.h"

namespace hvsinger2
{
namespace
{

using Pairs = std::vector<std::pair<std::string, std::string>>;
using Codes = std::vector<std::vector<double>>;

// A voice stream: the settings image, then an ONNX model section with the given model set per
// kind ("" for none), context networks for `languages` languages included.
class DnnVoiceLoad : public ::testing::Test
{
protected:
    // Names of the networks to write, where an empty name writes an empty set. With an empty
    // `unique` list the section holds no context networks, and `common` is not written either.
    struct Models
    {
        std::vector<std::string> unique;
        std::string common;
        std::string ffnn, cnn1, cnn2, durnn;
    };

    // Returns the full status of one load into the shared voice. The runtime is set before the
    // pairs are applied, so a test can replace it with a RUNTIME_TYPE pair of its own.
    StatusCode Load(const Pairs& pairs, const Models& models = {})
    {
        Configuration settings;
        settings.Set("RUNTIME_TYPE", "onnxruntime");
        for (const auto& [key, value] : pairs)
            settings.Set(key, value);
        MemoryStream stream;
        stream << settings;
        // A 64-bit zero goes before the first set and again before each context network. Two
        // languages thus give: zero, zero, set, zero, set, zero, common set, then the four sets
        // below without zeros between them.
        const auto compiler = [&] { stream << uint64_t{0}; };
        const auto set = [&](const std::string& name)
        {
            test::WriteOnnxModelSet(stream, test::OneThreadSettings(),
                                    name.empty() ? std::vector<std::string>{} : std::vector<std::string>{name});
        };
        compiler();
        if (!models.unique.empty())
        {
            for (const std::string& unique : models.unique)
            {
                compiler();
                set(unique);
            }
            compiler();
            set(models.common);
        }
        // The four sets are told apart by position alone, so an unnamed network must still write
        // its empty set, or the sets after it would be read as another kind.
        for (const std::string* name : {&models.ffnn, &models.cnn1, &models.cnn2, &models.durnn})
            set(*name);
        stream.Rewind();
        return voice.Load(stream, {});
    }

    uint8_t Code(const Pairs& pairs, const Models& models = {}) { return Load(pairs, models).GetCode(); }

    // The voice gets the address of the analyzer, so the analyzer is declared first: it is then
    // built before the voice and destroyed after it.
    LabelAnalyzer format{"*^*-*+*"};
    DnnVoice voice{&format};
};

// Compares representations and not values: unlike ==, it tells 0.0 from -0.0 and lets a NaN match
// itself.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The duration extension type has two different defaults: a new or cleared voice holds the
// all-state value, while a load without the key selects the value ending in WithBug. Checking
// before the load, after it and after Clear() keeps the two apart.
TEST_F(DnnVoiceLoad, DefaultsBeforeAndAfterALoadWithoutKeys)
{
    EXPECT_EQ(voice.durationExtensionType, DnnVoice::kDurationExtensionAllStateDist);
    EXPECT_EQ(voice.GetDnnManager(), nullptr);
    ASSERT_EQ(Code({}), 0);
    EXPECT_EQ(voice.samplingFrequency, 48000u);
    EXPECT_EQ(voice.framePeriod, 240u);
    EXPECT_EQ(voice.numStates, 5u);
    EXPECT_EQ(voice.cnnMinFrames, 1u);
    EXPECT_EQ(voice.bapShiftBeginIndex, 2u);
    EXPECT_EQ(voice.bapShiftEndIndex, 11u);
    EXPECT_EQ(voice.durationExtensionType, DnnVoice::kDurationExtensionAllStateDistWithBug);
    // Without style dimensions there is still one style, whose code is empty. That is why there is
    // one interpolation target, with ratio 1, and why each per-style list has one entry.
    EXPECT_EQ(voice.GetStyleCodes(), Codes{{}});
    EXPECT_EQ(voice.GetInterpolationTargetCount(), 1u);
    EXPECT_EQ(voice.defaultInterpolationRatio, std::vector<double>{1.0});
    EXPECT_EQ(voice.durationStyleCodes, Codes{{}});
    ASSERT_EQ(voice.alpha.size(), 1u);
    EXPECT_TRUE(SameBits(voice.alpha[0], 0.55));
    EXPECT_TRUE(SameBits(voice.minAlpha[0], 0.5));
    // The default range is alpha plus and minus 0.05. In doubles 0.55 + 0.05 rounds to
    // 0.6000000000000001, not to 0.6, and the test holds the load to that exact value.
    EXPECT_TRUE(SameBits(voice.maxAlpha[0], 0.6000000000000001));
    EXPECT_FALSE(voice.compressor.IsEnabled());
    EXPECT_FALSE(voice.firstHarmonicSuppression.IsEnabled());
    EXPECT_EQ(voice.firstHarmonicSuppression.GetThreshold(), 25.0);
    EXPECT_EQ(voice.firstHarmonicSuppression.GetMargin(), 15.0);
    EXPECT_EQ(voice.excitationType, DnnVoice::kExcitationMixed);
    EXPECT_FALSE(voice.inputParametersAreEdited);
    // The manager exists after a successful load even though all four model sets were empty. A
    // null manager therefore means that no load has succeeded since the last Clear() or failure.
    EXPECT_NE(voice.GetDnnManager(), nullptr);

    voice.Clear();
    EXPECT_EQ(voice.GetDnnManager(), nullptr);
    EXPECT_TRUE(voice.alpha.empty());
    EXPECT_EQ(voice.durationExtensionType, DnnVoice::kDurationExtensionAllStateDist);
}

TEST_F(DnnVoiceLoad, BoundedNumbers)
{
    ASSERT_EQ(Code({{"MAX_TUNE", "0.5"},
                    {"TUNE", "0.9"},
                    {"MAX_PITCH_REPRODUCIBILITY", "0.8"},
                    {"VOICED_EXCITATION_PITCH_WEIGHT", "12"},
                    {"UNVOICED_EXCITATION_NOISE_WEIGHT", "-3"},
                    {"TIMING_REPRODUCIBILITY", "x"},
                    {"FIRST_HARMONIC_SUPPRESSION_FACTOR", "1.5"},
                    {"FIRST_HARMONIC_SUPPRESSION_MARGIN", "-2"},
                    {"COMPRESSOR_RATE", "0.5"}}),
              0);
    // TUNE 0.9 is cut to the MAX_TUNE given in the same settings, so the bounds must be read
    // before the value they limit.
    EXPECT_EQ(voice.tune, 0.5);
    EXPECT_EQ(voice.pitchReproducibility, 0.8);
    // Numbers out of range are moved to the nearest bound instead of failing the load: 12 becomes
    // 10, -3 becomes 0, the factor 1.5 becomes 1 and the margin -2 becomes 0. Text that is no
    // number, as in TIMING_REPRODUCIBILITY, ends as 0.
    EXPECT_EQ(voice.voicedExcitationPitchWeight, 10.0);
    EXPECT_EQ(voice.unvoicedExcitationNoiseWeight, 0.0);
    EXPECT_EQ(voice.timingReproducibility, 0.0);
    EXPECT_EQ(voice.firstHarmonicSuppression.GetFactor(), 1.0);
    EXPECT_EQ(voice.firstHarmonicSuppression.GetMargin(), 0.0);
    EXPECT_TRUE(voice.compressor.IsEnabled());

    // An absent key keeps its default even outside the bounds read before it.
    ASSERT_EQ(Code({{"MIN_TUNE", "0.2"}, {"PITCH_REPRODUCIBILITY", "0.9"}, {"MAX_PITCH_REPRODUCIBILITY", "0.7"}}), 0);
    EXPECT_EQ(voice.tune, 0.0);
    // This key is present, so here the bound does apply and 0.9 comes down to 0.7.
    EXPECT_EQ(voice.pitchReproducibility, 0.7);

    Configuration settings;
    settings.Set("K", "5");
    EXPECT_EQ(GetClampedDouble(settings, "K", 1, kNoBound, kNoBound), 5.0);
    // The numbers after the key are the default, the lower bound and the upper bound. When the
    // bounds cross, the lower one wins: 5 is above the upper bound 2, yet the result is 6.
    EXPECT_EQ(GetClampedDouble(settings, "K", 1, 6, 2), 6.0);
    EXPECT_EQ(GetClampedDouble(settings, "K", 1, kNoBound, 2), 2.0);
    EXPECT_EQ(GetClampedDouble(settings, "ABSENT", 9, 0, 1), 9.0);
}

// Semicolons separate codes and commas separate the values in a code. A code shorter than its
// dimension count is filled up with zeros, so "1,0" in three dimensions becomes 1, 0, 0.
TEST_F(DnnVoiceLoad, StylesSpeakerAndTimbreCodes)
{
    ASSERT_EQ(Code({{"EMOTION_CONTEXT_DIMENSIONS", "3"},
                    {"EMOTION_CODE", "1,0;0,1"},
                    {"SPEAKER_CONTEXT_DIMENSIONS", "4"},
                    {"SPEAKER_CODE", "0.5,1"},
                    {"TIMBRE_CONTEXT_DIMENSIONS", "2"}}),
              0);
    EXPECT_EQ(voice.GetStyleCodes(), (Codes{{1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(voice.GetInterpolationTargetCount(), 2u);
    // Without a ratio list the first style gets the whole weight and the others get 0.
    EXPECT_EQ(voice.defaultInterpolationRatio, (std::vector<double>{1, 0}));
    EXPECT_EQ(voice.alpha.size(), 2u);
    EXPECT_EQ(voice.speakerCode, (std::vector<double>{0.5, 1, 0, 0}));
    // Timbre dimensions without a TIMBRE_CODE give one code per dimension, each with a single 1.
    EXPECT_EQ(voice.timbreCodes, (Codes{{1, 0}, {0, 1}}));

    ASSERT_EQ(Code({{"ID_CONTEXT_DIMENSIONS", "3"},
                    {"AVAILABLE_EMOTION_INDICES", "0,2"},
                    {"SPEAKER_CONTEXT_DIMENSIONS", "4"},
                    {"SPEAKER_INDEX", "1,3"},
                    {"TIMBRE_CONTEXT_DIMENSIONS", "3"},
                    {"TIMBRE_CODE", "1;0,0.5"}}),
              0);
    // Index lists are read in two ways. The emotion indices "0,2" make two styles with a single 1
    // each, while the speaker indices "1,3" set two places of one code.
    EXPECT_EQ(voice.GetStyleCodes(), (Codes{{1, 0, 0}, {0, 0, 1}}));
    EXPECT_EQ(voice.speakerCode, (std::vector<double>{0, 1, 0, 1}));
    EXPECT_EQ(voice.timbreCodes, (Codes{{1, 0, 0}, {0, 0.5, 0}}));

    ASSERT_EQ(Code({{"DUR_SPEAKER_CODE", "1,2"},
                    {"DUR_EMOTION_CODE", "1,0;0,1"},
                    {"HUSKY_SHIFT", "0.1,0.2"},
                    {"MGC_SHIFT", "1,2;3,4"}}),
              0);
    // No dimension goes with the duration codes, so they keep the length they were written with.
    // Their number is not tied to the styles either: two duration style codes load here into a
    // voice with one style.
    EXPECT_EQ(voice.durationSpeakerCode, (std::vector<double>{1, 2}));
    EXPECT_EQ(voice.durationStyleCodes, (Codes{{1, 0}, {0, 1}}));
    // The comma has another role in this key: "0.1,0.2" makes two rows of one value, whereas
    // MGC_SHIFT needs a semicolon to start a new row.
    EXPECT_EQ(voice.huskyShift, (Codes{{0.1}, {0.2}}));
    EXPECT_EQ(voice.mgcShift, (Codes{{1, 2}, {3, 4}}));
}

// A per-style key takes either one value, which is repeated for every style, or exactly one value
// per style. Other lengths are among the refused settings below.
TEST_F(DnnVoiceLoad, PerStyleLists)
{
    const Pairs threeStyles = {{"EMOTION_CONTEXT_DIMENSIONS", "3"}, {"AVAILABLE_EMOTION_INDICES", "0,1,2"}};
    auto with = [&](Pairs more)
    {
        more.insert(more.end(), threeStyles.begin(), threeStyles.end());
        return more;
    };
    // Speed ratios are held between 0.01 and 100, whether the value is repeated or listed: 0 gives
    // 0.01 three times, and 0.001 in a list changes only its own entry.
    const struct
    {
        const char* value;
        std::vector<double> ratios;
    } speeds[] = {
        {"1.2", {1.2, 1.2, 1.2}}, {"0", {0.01, 0.01, 0.01}}, {"250", {100, 100, 100}}, {"1,2,0.001", {1, 2, 0.01}}};
    for (const auto& speed : speeds)
    {
        ASSERT_EQ(Code(with({{"SPEED_RATIO", speed.value}})), 0) << speed.value;
        EXPECT_EQ(voice.speedRatio, speed.ratios) << speed.value;
    }

    ASSERT_EQ(Code(with({{"ALPHA", "0.5"}, {"MAX_ALPHA", "0.7,0.8,0.9"}, {"DEFAULT_INTERPOLATION_RATIO", "-1,0.5,3"}})),
              0);
    EXPECT_EQ(voice.alpha, (std::vector<double>(3, 0.5)));
    // MIN_ALPHA is absent, so each style's minimum follows from its own alpha. The vectors compare
    // exactly, which is why the expected value is written as a subtraction.
    EXPECT_EQ(voice.minAlpha, (std::vector<double>(3, 0.5 - 0.05)));
    EXPECT_EQ(voice.maxAlpha, (std::vector<double>{0.7, 0.8, 0.9}));
    // Ratios are clamped one by one to the range 0 to 1, so -1 becomes 0 and 3 becomes 1. They are
    // not scaled to add up to 1.
    EXPECT_EQ(voice.defaultInterpolationRatio, (std::vector<double>{0, 0.5, 1}));
}

TEST_F(DnnVoiceLoad, RefusedSettings)
{
    // Codes may be shorter than their dimensions but not longer, and an index equal to the
    // dimension count is already out of range: 3 of three, 2 of two. Rows of DUR_EMOTION_CODE and
    // MGC_MULTIPLY must be equally long, since no dimension says how far to fill them. A list of
    // two values fails with one style as well as with three.
    const Pairs refused[] = {
        {{"EMOTION_CONTEXT_DIMENSIONS", "2"}, {"EMOTION_CODE", "1,0,0"}},
        {{"EMOTION_CONTEXT_DIMENSIONS", "3"}, {"AVAILABLE_EMOTION_INDICES", "3"}},
        // Dimensions without any style.
        {{"EMOTION_CONTEXT_DIMENSIONS", "3"}},
        {{"SPEAKER_CONTEXT_DIMENSIONS", "2"}, {"SPEAKER_CODE", "1,2,3"}},
        {{"SPEAKER_CONTEXT_DIMENSIONS", "2"}, {"SPEAKER_INDEX", "2"}},
        {{"TIMBRE_CONTEXT_DIMENSIONS", "1"}, {"TIMBRE_CODE", "1,1"}},
        {{"DUR_EMOTION_CODE", "1,0;1"}},
        {{"MGC_MULTIPLY", "1;1,2"}},
        {{"ACOUSTIC_FEATURES", "LF0,MGC"}, {"ACOUSTIC_FEATURE_DIMENSIONS", "1"}},
        {{"EMOTION_CONTEXT_DIMENSIONS", "3"}, {"AVAILABLE_EMOTION_INDICES", "0,1,2"}, {"SPEED_RATIO", "1,2"}},
        {{"SPEED_RATIO", "1,2"}},
        {{"ALPHA", "0.5,0.6"}},
        {{"MIN_ALPHA", "0.5,0.6"}},
        {{"DEFAULT_INTERPOLATION_RATIO", "0.5,0.5"}},
        {{"INPUT_EDITABLE_PARAMETER_TYPE", "modified"}},
        {{"DUR_EXTENSION_TYPE", "some_state_dist"}},
        {{"DUR_MODIFICATION", "[0-4][MEAN]:*,2"}},
        {{"PDUR_MODIFICATION", "[0][MEAN][ADD]:*^a-*^b,1"}},
        {{"CNN_MIN_FRAMES", "0"}},
        // Counts that would size codes beyond reason ("-1" reads as 2^64 - 1).
        {{"TIMBRE_CONTEXT_DIMENSIONS", "-1"}},
        {{"SPEAKER_CONTEXT_DIMENSIONS", "4097"}},
        {{"PHONEME_CONTEXT_DIMENSIONS", "5000"}},
        // State counts a timing record cannot hold.
        {{"NUM_STATES", "0"}},
        {{"NUM_STATES", "256"}},
        {{"NUM_STATES", "-1"}},
        {{"RUNTIME_TYPE", "ONNXRUNTIME"}},
        {{"RUNTIME_TYPE", "tensorflow"}},
        {{"RUNTIME_TYPE", ""}},
        {{"RUNTIME_TYPE", "dynamic_library"}},
    };
    for (const Pairs& pairs : refused)
    {
        // Every refusal gives the same status, so the message prints the first pair of the case to
        // tell which one failed.
        EXPECT_EQ(Code(pairs), StatusCode::kStreamError) << pairs.front().first << "=" << pairs.front().second;
        EXPECT_EQ(voice.GetDnnManager(), nullptr);
    }
}

// Keyword values are accepted in mixed case here, unlike RUNTIME_TYPE, where "ONNXRUNTIME" is
// refused.
TEST_F(DnnVoiceLoad, KeywordsAndRepeatedLoads)
{
    ASSERT_EQ(Code({{"NOISE_GATE_TYPE", "C0_Threshold"},
                    {"NOISE_GATE_C0_THRESHOLD", "-4.5"},
                    {"INPUT_EDITABLE_PARAMETER_TYPE", "Edited"},
                    {"EXCITATION_TYPE", "MLSA_Filter_Based"},
                    {"DUR_EXTENSION_TYPE", "One_State_Dist"}}),
              0);
    EXPECT_TRUE(voice.noiseGateOnC0);
    EXPECT_EQ(voice.noiseGateC0Threshold, -4.5);
    EXPECT_TRUE(voice.inputParametersAreEdited);
    EXPECT_EQ(voice.excitationType, DnnVoice::kExcitationMlsaFilterBased);
    EXPECT_EQ(voice.durationExtensionType, DnnVoice::kDurationExtensionOneStateDist);

    // Unknown words for these two keys fall back to the default and the load succeeds, while an
    // unknown DUR_EXTENSION_TYPE or INPUT_EDITABLE_PARAMETER_TYPE fails it. The keys left out
    // return to their defaults, which shows that values of the previous load do not carry over.
    ASSERT_EQ(Code({{"EXCITATION_TYPE", "pulse"}, {"NOISE_GATE_TYPE", "gate"}}), 0);
    EXPECT_FALSE(voice.noiseGateOnC0);
    EXPECT_EQ(voice.noiseGateC0Threshold, 3.0);
    EXPECT_EQ(voice.excitationType, DnnVoice::kExcitationMixed);
    EXPECT_FALSE(voice.inputParametersAreEdited);
    EXPECT_EQ(voice.durationExtensionType, DnnVoice::kDurationExtensionAllStateDistWithBug);
}

TEST_F(DnnVoiceLoad, FeaturesLanguagesAndRules)
{
    ASSERT_EQ(Code({{"ACOUSTIC_FEATURES", "LF0, MGC ,BAP"},
                    {"ACOUSTIC_FEATURE_DIMENSIONS", "1,60,5"},
                    {"DUR_MODIFICATION", " [0-4][MEAN][MULTIPLY]:*^a-*,1.2 ;[0-][VARIANCE][CEIL]:*,9"},
                    {"PDUR_MODIFICATION", "[0][MEAN][ADD]:*,0.5"},
                    {"RAL_CORE_PHONEMES", " a , i"},
                    {"BASIC_TIMING_GAPS", "*^a-*:2, *:1"},
                    {"NUM_STATES", "3"}}),
              0);
    EXPECT_EQ(voice.acousticFeatures, (std::vector<std::string>{"LF0", "MGC", "BAP"}));
    // Ranges are half-open column ranges in the order of the feature list: LF0 takes column 0, MGC
    // the 60 columns from 1 up to 61, BAP the 5 from 61 up to 66. An unlisted name gives the empty
    // range 0 to 0.
    EXPECT_EQ(voice.GetFeatureRange("MGC"), std::make_pair(uint64_t{1}, uint64_t{61}));
    EXPECT_EQ(voice.GetFeatureRange("BAP"), std::make_pair(uint64_t{61}, uint64_t{66}));
    EXPECT_EQ(voice.GetFeatureRange("LAT"), std::make_pair(uint64_t{0}, uint64_t{0}));
    ASSERT_EQ(voice.durationModifiers.size(), 2u);
    // Variances are indexed after the means. With 3 states the means are 0 to 2, so the open range
    // "[0-]" on the variance runs from 3 + 0 to 3 + 2.
    EXPECT_EQ(voice.durationModifiers[1]->GetFirstIndex(), 3u);
    EXPECT_EQ(voice.durationModifiers[1]->GetLastIndex(), 5u);
    ASSERT_EQ(voice.phonemeDurationModifiers.size(), 1u);
    EXPECT_EQ(voice.realignmentCorePhonemes, (std::vector<std::string>{"a", "i"}));
    // Feature names and core phonemes lose the spaces around them, but timing gaps are split on
    // the comma only: the second entry keeps its leading space.
    EXPECT_EQ(voice.basicTimingGaps, (std::vector<std::string>{"*^a-*:2", " *:1"}));

    // Models for two languages, context networks included, but no acoustic models: no size checks.
    Models models;
    models.unique = {"affine_2_7_4", "affine_2_8_4"};
    models.common = "affine_3_9_2";
    ASSERT_EQ(Code({{"LANGUAGE", "ja_JP, en-US"},
                    {"ja_JP_HMM_DUR_CODE", "1,2;3"},
                    {"ja_JP_UNIQUE_CTXNN_NUM_INPUT_DIMENSIONS", "7"},
                    {"ja_JP_UNIQUE_CTXNN_NUM_OUTPUT_DIMENSIONS", "4"}},
                   models),
              0);
    // The identifiers follow the order of the LANGUAGE list. A space after the comma and "en-US"
    // with a hyphen are both accepted.
    EXPECT_EQ(voice.languages, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(voice.GetHmmDurationCodes(1), (Codes{{1, 2}, {3}}));
    // A listed language without a duration code key gets the single code 1, while a language that
    // the voice does not list gets the style codes.
    EXPECT_EQ(voice.GetHmmDurationCodes(2), (Codes{{1}}));
    EXPECT_EQ(voice.GetHmmDurationCodes(5), voice.GetStyleCodes());
}

// The models a voice of 3 phoneme and 2 state context values, 1 LF0 context value and the
// features LF0 and MGC (1 + 4 columns) takes.
class DnnVoiceModelSizes : public DnnVoiceLoad
{
protected:
    // The widths add up as follows. FFNN takes 3 + 2 = 5 context values; CNN1 takes the 3 FFNN
    // outputs and 1 LF0 context value, 4 in all; CNN2 takes those 4 and the 3 outputs of CNN1, 7
    // in all. The outputs of both CNNs, 3 + 2, fill the 5 feature columns. Changes come last so
    // that they replace the base values.
    uint8_t CodeWith(const Pairs& changes, const Models& models)
    {
        Pairs pairs = {{"PHONEME_CONTEXT_DIMENSIONS", "3"},    {"STATE_CONTEXT_DIMENSIONS", "2"},
                       {"LF0_CONTEXT_DIMENSIONS", "1"},        {"ACOUSTIC_FEATURES", "LF0,MGC"},
                       {"ACOUSTIC_FEATURE_DIMENSIONS", "1,4"}, {"FFNN_NUM_INPUT_DIMENSIONS", "5"},
                       {"FFNN_NUM_OUTPUT_DIMENSIONS", "3"},    {"FFNN_SEGMENT_LENGTH", "4"},
                       {"CNN1_NUM_INPUT_DIMENSIONS", "4"},     {"CNN1_NUM_OUTPUT_DIMENSIONS", "3"},
                       {"CNN1_SEGMENT_LENGTH", "256"},         {"CNN2_NUM_INPUT_DIMENSIONS", "7"},
                       {"CNN2_NUM_OUTPUT_DIMENSIONS", "2"},    {"CNN2_SEGMENT_LENGTH", "256"}};
        pairs.insert(pairs.end(), changes.begin(), changes.end());
        return Code(pairs, models);
    }

    // The initialisers go by member order: unique, common, FFNN, CNN1, CNN2, DURNN. The numbers in
    // a model name are its segment length, inputs and outputs, and must match the settings above.
    Models Plain() const { return Models{{}, "", "affine_4_5_3", "conv_256_4_3", "conv_256_7_2", ""}; }
};

TEST_F(DnnVoiceModelSizes, ModelsMustFitTheSettings)
{
    EXPECT_EQ(CodeWith({}, Plain()), 0);
    // Kind 1 with language 0 is the FFNN.
    EXPECT_NE(voice.GetDnnManager()->GetModel(1, 0), nullptr);
    EXPECT_EQ(CodeWith({{"CNN_MIN_FRAMES", "128"}}, Plain()), 0);

    // Each case upsets one sum while the networks stay the same. Four phoneme values would need an
    // FFNN with 6 inputs, no LF0 context leaves CNN1 with 3 of its 4 inputs, and dimensions "1,5"
    // ask for 6 columns where the CNNs give 5.
    const Pairs broken[] = {
        {{"PHONEME_CONTEXT_DIMENSIONS", "4"}},
        {{"LF0_CONTEXT_DIMENSIONS", "0"}},
        {{"FRAME_CONTEXT_DIMENSIONS", "1"}},
        {{"ACOUSTIC_FEATURE_DIMENSIONS", "1,5"}},
        // 2^63 and 2^63 + 5 wrap to the 5 columns the models give.
        {{"ACOUSTIC_FEATURE_DIMENSIONS", "9223372036854775808,9223372036854775813"}},
        {{"CNN_MIN_FRAMES", "100"}},
    };
    for (const auto& changes : broken)
    {
        EXPECT_EQ(CodeWith(changes, Plain()), StatusCode::kStreamError) << changes.front().first;
        EXPECT_EQ(voice.GetDnnManager(), nullptr);
        // A failed load also drops the settings it had already read, so the voice is left as if
        // cleared and not half filled.
        EXPECT_TRUE(voice.acousticFeatures.empty());
    }

    // A CNN window no longer than the cross-fade overlap would leave blocks of no frames.
    Models shortWindow = Plain();
    shortWindow.cnn1 = "conv_200_4_3";
    EXPECT_EQ(CodeWith({{"CNN1_SEGMENT_LENGTH", "200"}}, shortWindow), StatusCode::kStreamError);
    EXPECT_EQ(voice.GetDnnManager(), nullptr);
}

TEST_F(DnnVoiceModelSizes, ContextNetworksOfEveryLanguageAgree)
{
    // FFNN input: 3 phoneme + 2 state + 2 common + 4 per-language context values.
    Models models = Plain();
    models.ffnn = "affine_4_11_3";
    models.unique = {"affine_2_7_4", "affine_2_8_4"};
    models.common = "affine_3_9_2";
    const Pairs sizes = {
        {"LANGUAGE", "ja_JP,en_US"},
        {"FFNN_NUM_INPUT_DIMENSIONS", "11"},
        {"ja_JP_UNIQUE_CTXNN_NUM_INPUT_DIMENSIONS", "7"},
        {"ja_JP_UNIQUE_CTXNN_NUM_OUTPUT_DIMENSIONS", "4"},
        {"ja_JP_UNIQUE_CTXNN_SEGMENT_LENGTH", "2"},
        {"en_US_UNIQUE_CTXNN_NUM_INPUT_DIMENSIONS", "8"},
        {"en_US_UNIQUE_CTXNN_NUM_OUTPUT_DIMENSIONS", "4"},
        {"en_US_UNIQUE_CTXNN_SEGMENT_LENGTH", "2"},
        {"COMMON_CTXNN_NUM_INPUT_DIMENSIONS", "9"},
        {"COMMON_CTXNN_NUM_OUTPUT_DIMENSIONS", "2"},
        {"COMMON_CTXNN_SEGMENT_LENGTH", "3"},
    };
    EXPECT_EQ(CodeWith(sizes, models), 0);

    // Context networks of different widths, or a language without one.
    Models differing = models;
    differing.unique = {"affine_2_7_4", "affine_2_8_1"};
    auto differingSizes = sizes;
    // Entry 6, counted from 0, is the output width of the en_US network, so the order of the list
    // above matters. The setting is changed together with the network to keep those two in
    // agreement; what remains wrong is 4 context values for one language against 1 for the other.
    differingSizes[6].second = "1";
    EXPECT_EQ(CodeWith(differingSizes, differing), StatusCode::kStreamError);
    Models missing = models;
    missing.unique = {"affine_2_7_4", ""};
    EXPECT_EQ(CodeWith(sizes, missing), StatusCode::kStreamError);
}

TEST_F(DnnVoiceLoad, AlphaRangeEnclosesTheVocoderWithinRounding)
{
    ASSERT_EQ(Code({{"MIN_ALPHA", "0.5"}, {"MAX_ALPHA", "0.6"}}), 0);
    // The upper end exceeds MAX_ALPHA by one rounding step and is still accepted. It is the value
    // that 0.55 + 0.05 gives, so an exact comparison would turn away a vocoder with the default
    // range. A real excess such as 0.61 is refused.
    EXPECT_TRUE(voice.EnclosesAlphaRange(0.5, 0.6000000000000001));
    EXPECT_TRUE(voice.EnclosesAlphaRange(0.55, 0.58));
    EXPECT_FALSE(voice.EnclosesAlphaRange(0.5, 0.61));
    EXPECT_FALSE(voice.EnclosesAlphaRange(0.49, 0.6));
    voice.Clear();
    EXPECT_FALSE(voice.EnclosesAlphaRange(0.5, 0.6));
}

// Loads voices whose networks come from a dynamic library, so the stream ends after the settings
// and one 64-bit zero, with no model sets.
class DnnVoiceLibrary : public test::TestLibraryFolders
{
protected:
    StatusCode Load(const Pairs& pairs)
    {
        Configuration settings;
        // A library brings no network description in the stream, so every size has to come from
        // the settings. All widths are 1 except the CNN2 input, which takes the 1 input and the 1
        // output of CNN1.
        for (const char* name : {"FFNN", "CNN1", "CNN2", "DURNN"})
        {
            settings.Set(std::string(name) + "_NUM_INPUT_DIMENSIONS", "1");
            settings.Set(std::string(name) + "_NUM_OUTPUT_DIMENSIONS", "1");
            settings.Set(std::string(name) + "_SEGMENT_LENGTH", "1");
        }
        settings.Set("CNN2_NUM_INPUT_DIMENSIONS", "2");
        // Convolutional windows must be longer than their cross-fade overlap.
        settings.Set("CNN1_SEGMENT_LENGTH", "256");
        settings.Set("CNN2_SEGMENT_LENGTH", "256");
        settings.Set("PHONEME_CONTEXT_DIMENSIONS", "1");
        settings.Set("ACOUSTIC_FEATURES", "LF0,MGC");
        settings.Set("ACOUSTIC_FEATURE_DIMENSIONS", "1,1");
        for (const auto& [key, value] : pairs)
            settings.Set(key, value);
        MemoryStream stream;
        stream << settings << uint64_t{0};
        stream.Rewind();
        return voice.Load(stream, folders_);
    }

    LabelAnalyzer format{"*^*-*+*"};
    DnnVoice voice{&format};
};

TEST_F(DnnVoiceLibrary, ModelsServedByTheVoicesLibrary)
{
    Install("testnet", "second");
    // A library name is enough to choose the library; RUNTIME_TYPE is not set here.
    ASSERT_EQ(Load({{"LIBRARY_NAME", "testnet"}}).GetCode(), 0);
    ASSERT_NE(voice.GetDnnManager(), nullptr);
    EXPECT_NE(voice.GetDnnManager()->GetModel(1, 0), nullptr);
    // hardware_concurrency() may return 0 when the number is unknown, and at least one thread is
    // expected then.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"load", "Initialize " + std::to_string(threads)}));
    voice.Clear();

    // One CNN2 input in place of 2 breaks the same sum as for ONNX models, so the size check
    // applies to library voices too.
    ASSERT_EQ(
        Load({{"RUNTIME_TYPE", "dynamic_library"}, {"LIBRARY_NAME", "testnet"}, {"CNN2_NUM_INPUT_DIMENSIONS", "1"}})
            .GetCode(),
        StatusCode::kStreamError);
    EXPECT_EQ(voice.GetDnnManager(), nullptr);
    // The library's own refusal comes through as it is.
    EXPECT_EQ(Load({{"LIBRARY_NAME", "nosuchlibrary"}}).GetCode(), StatusCode::kArgumentError);
}

} // namespace
} // namespace hvsinger2
