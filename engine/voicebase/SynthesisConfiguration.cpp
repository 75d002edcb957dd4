/*
 * Turns textual key and value settings into the typed options of a synthesis run.
 * SetDefaultSynthesizerSettings supplies starting texts, and SynthesisConfiguration::Read parses
 * them together with whatever else the settings hold. Read calls Reset first and then fills its
 * members key by key, returning false at the first value it cannot accept. After a false return
 * the members are a mixture of newly read and reset values, so the object should not be used until
 * a later Read succeeds.
 */
#include "engine/voicebase/SynthesisConfiguration.h"

#include <initializer_list>
#include <utility>

#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"

namespace hvsinger2
{

void SetDefaultSynthesizerSettings(Configuration& settings)
{
    // The values are texts because Read parses them like any other setting. Some depend on each
    // other: the three prefetching times of 1.0 are accepted only because the thread count is not
    // 0, so lowering the threads to 0 means setting the times to 0 as well.
    static const std::pair<const char*, const char*> kDefaults[] = {
        {"SYNTHESIZER_LABEL_DELIMITERS_FOR_TONE", "/E:,]"},
        {"SYNTHESIZER_REALIGN_TIMING", "on"},
        {"SYNTHESIZER_PITCH_ADAPTATION", "on"},
        {"SYNTHESIZER_PARAMETER_LIMITATION", "on"},
        {"SYNTHESIZER_MEDIAN_FILTER_FOR_PDF_VUV", "on"},
        {"SYNTHESIZER_LONG_PHONEME_SMOOTHING", "on"},
        {"SYNTHESIZER_LONG_PHONEME_SMOOTHING_PATTERNS_FOR_NOT_MSD_STREAM", "v@*"},
        {"SYNTHESIZER_SLUR_SMOOTHING", "on"},
        {"SYNTHESIZER_VIBRATO_PATTERNS_TO_DIVIDE", "*^pau-*,*^sil-*,*^br-*,*^cl-*"},
        {"SYNTHESIZER_VIBRATO_PATTERNS_NOT_TO_DIVIDE", ""},
        {"SYNTHESIZER_NUM_THREADS", "3"},
        {"SYNTHESIZER_PARAMETER_PREFETCHING_TIME", "1.0"},
        {"SYNTHESIZER_EXCITATION_PREFETCHING_TIME", "1.0"},
        {"SYNTHESIZER_VOCODER_PREFETCHING_TIME", "1.0"},
        {"SYNTHESIZER_GENERATION_SKIPPING_PATTERNS", "*-sil+*"},
        {"SYNTHESIZER_FORCED_PHONEME_PARAMETERS", "on"},
        {"SYNTHESIZER_FORCED_FRAME_PARAMETERS", "on"},
    };
    for (const auto& [key, value] : kDefaults)
        settings.Set(key, value);
}

namespace
{

std::string TrimmedValue(const Configuration& settings, const char* key)
{
    // Works on a copy, so the stored setting keeps its blanks. A value made of blanks alone comes
    // back empty and counts as absent in ReadSwitch and ReadWord.
    std::string value = settings.GetValue(key);
    Trim(value);
    return value;
}

// Truth words; an empty value keeps the absent value, any other word fails.
bool ReadSwitch(const Configuration& settings, const char* key, bool& result)
{
    const std::string value = TrimmedValue(settings, key);
    if (value.empty())
        return true;
    // The result is written only for a recognised word, so after a failure the member still has
    // its earlier value.
    if (IsTrueWord(value))
        result = true;
    else if (IsFalseWord(value))
        result = false;
    else
        return false;
    return true;
}

// Stores the position of the matching word in the list, so the order of each list is part of its
// meaning. With {"simple", "mixed", "fast_mixed"}, " Mixed " is trimmed and lowered to "mixed" and
// gives 1. The listed words must be in lower case, and an absent value leaves the result alone.
bool ReadWord(const Configuration& settings, const char* key, std::initializer_list<const char*> words, int32_t& result)
{
    std::string value = TrimmedValue(settings, key);
    if (value.empty())
        return true;
    ToLower(value);
    int32_t code = 0;
    for (const char* word : words)
    {
        if (value == word)
        {
            result = code;
            return true;
        }
        ++code;
    }
    return false;
}

bool ReadPrefetchingTime(const Configuration& settings, const char* key, uint64_t threads, double& result)
{
    // The value is stored before it is judged, so a refused time remains in the member. With 0
    // threads a time of 0 passes and 1.0 fails; a negative time fails with any thread count, and
    // so does NaN, since its comparison with 0 is false.
    settings.GetDouble(key, 0.0, result);
    // Prefetching runs on the task pool, so it needs a worker thread.
    return result >= 0.0 && (result == 0.0 || threads != 0);
}

bool ReadDelimiterPair(const Configuration& settings, const char* key, const LabelAnalyzer& analyzer,
                       LabelContextExtractor& result)
{
    const std::string value = settings.GetValue(key);
    // An absent pair is accepted and leaves the extractor as it was.
    if (value.empty())
        return true;
    // Exactly one comma is expected between the two parts: "/E:,]" gives the prefix "/E:" and the
    // suffix "]". The delimiters themselves can therefore not contain a comma.
    const StringTokenizer tokens(value, ",", false);
    if (tokens.GetSize() != 2)
        return false;
    std::string prefix = tokens.GetToken(0);
    std::string suffix = tokens.GetToken(1);
    Trim(prefix);
    Trim(suffix);
    // The extractor is replaced even when the new one turns out not to be valid; the false result
    // then makes Read fail as a whole.
    result = LabelContextExtractor(analyzer, prefix, suffix);
    return result.IsValid();
}

} // namespace

bool SynthesisConfiguration::Read(const Configuration& settings, const LabelAnalyzer& analyzer)
{
    // Must come first: the switch, word and delimiter readers leave a member untouched when its
    // key is empty, and without the reset it would keep the value of an earlier Read.
    Reset();
    // Read ahead of the prefetching times, whose check needs the thread count.
    settings.GetUInt64("SYNTHESIZER_NUM_THREADS", 0, numThreads);
    // The chain stops at the first failure, so the keys after it are not read. Within it, switches
    // accept truth words only, and the prefetching times are tied to the thread count.
    if (!ReadSwitch(settings, "SYNTHESIZER_FORCED_PHONEME_PARAMETERS", forcedPhonemeParameters) ||
        !ReadSwitch(settings, "SYNTHESIZER_FORCED_FRAME_PARAMETERS", forcedFrameParameters) ||
        !ReadPrefetchingTime(settings, "SYNTHESIZER_PARAMETER_PREFETCHING_TIME", numThreads,
                             parameterPrefetchingTime) ||
        !ReadPrefetchingTime(settings, "SYNTHESIZER_EXCITATION_PREFETCHING_TIME", numThreads,
                             excitationPrefetchingTime) ||
        !ReadPrefetchingTime(settings, "SYNTHESIZER_VOCODER_PREFETCHING_TIME", numThreads, vocoderPrefetchingTime) ||
        !ReadSwitch(settings, "SYNTHESIZER_PITCH_ADAPTATION", pitchAdaptation) ||
        !ReadSwitch(settings, "SYNTHESIZER_ALLOW_SKIPPING_STATE", allowSkippingState) ||
        !ReadSwitch(settings, "SYNTHESIZER_SHORTENED_SILENCE", shortenedSilence) ||
        !ReadSwitch(settings, "SYNTHESIZER_REALIGN_TIMING", realignTiming))
        return false;
    // Unlike the prefetching times, the plain numbers here and below are not range-checked in this
    // function.
    settings.GetDouble("SYNTHESIZER_MAX_DURATION_RATE", 0.0, maxDurationRate);
    settings.GetDouble("SYNTHESIZER_MAX_DURATION_VARIANCE", -1e10, maxDurationVariance);
    // The random algorithm becomes 0 for "gaussian" and 1 for "m-sequence"; the excitation type
    // runs from 0 for "simple" to 2 for "fast_mixed".
    if (!ReadSwitch(settings, "SYNTHESIZER_PARAMETER_MODIFICATION", parameterModification) ||
        !ReadWord(settings, "SYNTHESIZER_RANDOM_ALGORITHM", {"gaussian", "m-sequence"}, randomAlgorithm) ||
        !ReadWord(settings, "SYNTHESIZER_EXCITATION_TYPE", {"simple", "mixed", "fast_mixed"}, excitationType) ||
        !ReadSwitch(settings, "SYNTHESIZER_PARAMETER_LIMITATION", parameterLimitation) ||
        !ReadSwitch(settings, "SYNTHESIZER_MEDIAN_FILTER_FOR_PDF_VUV", medianFilterForPdfVuv) ||
        !ReadSwitch(settings, "SYNTHESIZER_SLUR_SMOOTHING", slurSmoothing) ||
        !ReadSwitch(settings, "SYNTHESIZER_EQUALIZATION", equalization))
        return false;
    settings.GetUInt64("SYNTHESIZER_FADE_OUT_FRAMES", 0, fadeOutFrames);
    // Turning this on conflicts with the default settings: the check at the end refuses it unless
    // the vocoder and excitation prefetching times are both 0.
    if (!ReadSwitch(settings, "SYNTHESIZER_REALTIME_SPEED_CONTROL", realtimeSpeedControl) ||
        !ReadSwitch(settings, "SYNTHESIZER_UNBIASED_INTERPOLATION_RATIO_FOR_TIMING",
                    unbiasedInterpolationRatioForTiming) ||
        !ReadSwitch(settings, "SYNTHESIZER_USE_MAX_MSD_WEIGHT_AMONG_VOICES", useMaxMsdWeightAmongVoices) ||
        !ReadSwitch(settings, "SYNTHESIZER_LONG_PHONEME_SMOOTHING", longPhonemeSmoothing))
        return false;
    // The frame count and patterns are read only when smoothing is on; otherwise both keep what
    // Reset gave them, even if the settings contain them.
    if (longPhonemeSmoothing)
    {
        settings.GetUInt64("SYNTHESIZER_LONG_PHONEME_SMOOTHING_NUM_FRAMES", 20, longPhonemeSmoothingFrames);
        longPhonemeSmoothingPatterns =
            settings.GetValue("SYNTHESIZER_LONG_PHONEME_SMOOTHING_PATTERNS_FOR_NOT_MSD_STREAM");
    }
    // Gives 0 for "fixed", 1 for "phrase" and 2 for "successive". The block, crossfade and pattern
    // settings below are read whichever type is chosen.
    if (!ReadWord(settings, "SYNTHESIZER_MLPG_TYPE", {"fixed", "phrase", "successive"}, mlpgType))
        return false;
    settings.GetUInt64("SYNTHESIZER_MLPG_FIXED_BLOCK_SIZE_FOR_MSD_STREAM", 1200, mlpgBlockSizeForMsdStream);
    settings.GetUInt64("SYNTHESIZER_MLPG_FIXED_BLOCK_SIZE_FOR_NOT_MSD_STREAM", 600, mlpgBlockSizeForNotMsdStream);
    settings.GetUInt64("SYNTHESIZER_MLPG_CROSSFADE_LENGTH_FOR_MSD_STREAM", 400, mlpgCrossfadeLengthForMsdStream);
    settings.GetUInt64("SYNTHESIZER_MLPG_CROSSFADE_LENGTH_FOR_NOT_MSD_STREAM", 100, mlpgCrossfadeLengthForNotMsdStream);
    // Pattern lists, here and for vibrato and generation skipping, are kept as raw text without
    // trimming or checking, so a malformed pattern does not make Read fail.
    mlpgPatternsToDivide = settings.GetValue("SYNTHESIZER_MLPG_PATTERNS_TO_DIVIDE");
    mlpgPatternsNotToDivide = settings.GetValue("SYNTHESIZER_MLPG_PATTERNS_NOT_TO_DIVIDE");
    mlpgPatternsToDivideLongPhrase = settings.GetValue("SYNTHESIZER_MLPG_PATTERNS_TO_DIVIDE_LONG_PHRASE");
    settings.GetDouble("SYNTHESIZER_MLPG_MIN_PACKAGE_LENGTH", std::numeric_limits<double>::max(), mlpgMinPackageLength);
    settings.GetUInt64("SYNTHESIZER_MLPG_SIDE_BUFFER_SIZE", 3, mlpgSideBufferSize);
    vibratoPatternsToDivide = settings.GetValue("SYNTHESIZER_VIBRATO_PATTERNS_TO_DIVIDE");
    vibratoPatternsNotToDivide = settings.GetValue("SYNTHESIZER_VIBRATO_PATTERNS_NOT_TO_DIVIDE");
    generationSkippingPatterns = settings.GetValue("SYNTHESIZER_GENERATION_SKIPPING_PATTERNS");
    // Both extractors are built on the given analyzer; a pair that is present but cannot be used
    // fails the whole configuration.
    if (!ReadDelimiterPair(settings, "SYNTHESIZER_LABEL_DELIMITERS_FOR_CURRENT_PHONEME", analyzer,
                           currentPhonemeField) ||
        !ReadDelimiterPair(settings, "SYNTHESIZER_LABEL_DELIMITERS_FOR_TONE", analyzer, toneField))
        return false;
    settings.GetUInt64("SYNTHESIZER_SPECTRUM_CHANGER_NUM_STEPS", 0, spectrumChangerNumSteps);
    if (!ReadSwitch(settings, "SYNTHESIZER_SPECTRUM_CHANGER_LOG_SCALE_STEP_FLAG", spectrumChangerLogScaleStepFlag))
        return false;
    settings.GetDouble("SYNTHESIZER_SPECTRUM_CHANGER_AVERAGING_RATE", 1.0, spectrumChangerAveragingRate);
    if (!ReadSwitch(settings, "SYNTHESIZER_USE_GIVEN_EXCITATION", useGivenExcitation))
        return false;
    // Block-aligned output is read frame by frame on demand: nothing may run ahead of it.
    if (realtimeSpeedControl && (vocoderPrefetchingTime != 0.0 || excitationPrefetchingTime != 0.0))
        return false;
    return true;
}

} // namespace hvsinger2
