/*
 * Loads a voice from a stream: a settings block first, then the networks those settings describe.
 * ReadSettings turns text into bounded numbers, codes and per-style lists, and LoadDnnManager
 * picks the runtime and reads the models with the languages just found. ModelSizesAgree then
 * checks that the layer widths fit together, so that the stages can index one another's outputs.
 * The settings, the pattern pool and the manager share one lifetime: the manager and the duration
 * modifiers both use the pool, so Clear releases them before it. The small parsers at the top
 * carry the rules for missing and malformed values.
 */
#include "engine/voicemodel/DnnVoice.h"

#include <algorithm>
#include <thread>

#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"
#include "engine/score/LabelNumbers.h"
#include "engine/score/ScoreElements.h"
#include "engine/voicemodel/DnnModel.h"
#include "engine/voicemodel/DnnOnnxRuntimeManager.h"
#include "engine/voicemodel/ModelName.h"
#include "engine/voicemodel/XlaManager.h"

namespace hvsinger2
{
namespace
{

const StatusCode kRefused(StatusCode::kStreamError);

// Codes are built with this many values (the timbre identity with its square), so a count read from
// the file is bounded before anything is sized by it.
constexpr uint64_t kMaxContextDimensions = 4096;
// Timing records carry a state index and the state count in 8 bits.
constexpr uint64_t kMaxStates = 255;

std::vector<std::string> List(const Configuration& settings, const std::string& key, char separator)
{
    std::vector<std::string> items;
    Configuration::ListGetter getter(items, separator);
    settings.GetList(key, getter);
    return items;
}

// The parts of one ";" entry: every "," separates, an empty part reads as 0.
std::vector<double> EntryParts(const std::string& entry)
{
    const StringTokenizer parts(entry, ",", false);
    std::vector<double> values;
    values.reserve(parts.GetSize());
    for (const std::string& part : parts.GetTokens())
        values.push_back(StringToDouble(part));
    return values;
}

std::vector<double> Doubles(const Configuration& settings, const std::string& key)
{
    std::vector<double> values;
    for (const std::string& item : List(settings, key, ','))
        values.push_back(StringToDouble(item));
    return values;
}

// One code per ";" entry; with `sameLength` every entry must have as many parts as the first.
bool Codes(const Configuration& settings, const std::string& key, bool sameLength,
           std::vector<std::vector<double>>& codes)
{
    // Starts from an empty list, but a false return leaves the entries read so far in it. With
    // sameLength, "1,0;0,1" gives two codes of two values, while "1,0;1" is refused at the second
    // entry.
    codes.clear();
    for (const std::string& entry : List(settings, key, ';'))
    {
        codes.push_back(EntryParts(entry));
        if (sameLength && codes.back().size() != codes.front().size())
            return false;
    }
    return true;
}

// Codes of exactly `width` values: the entry's parts, then zeros; false for an entry with more.
bool PaddedCodes(const Configuration& settings, const std::string& key, uint64_t width,
                 std::vector<std::vector<double>>& codes)
{
    if (!Codes(settings, key, false, codes))
        return false;
    for (std::vector<double>& code : codes)
    {
        // Tested before the resize, which would otherwise silently cut a long code. With width 4,
        // "1,0.5" becomes 1, 0.5, 0, 0.
        if (code.size() > width)
            return false;
        code.resize(width, 0.0);
    }
    return true;
}

// One-hot codes of `width` values from a "," list of indices; false for an index of `width` or more.
bool OneHotCodes(const Configuration& settings, const std::string& key, uint64_t width,
                 std::vector<std::vector<double>>& codes)
{
    // Appends to codes without clearing it, so the caller must pass an empty list. With width 3,
    // "0,2" gives the two codes 1, 0, 0 and 0, 0, 1, one per index.
    for (const std::string& item : List(settings, key, ','))
    {
        const uint64_t index = StringToUInt64(item);
        if (index >= width)
            return false;
        codes.emplace_back(width, 0.0);
        codes.back()[index] = 1.0;
    }
    return true;
}

void UnsignedAlways(const Configuration& settings, const char* key, uint64_t& result)
{
    // Writes the result even when the key is missing, so a default held there is lost. Use
    // UnsignedWhenPresent for settings whose default must survive.
    result = StringToUInt64(settings.GetValue(key));
}

void UnsignedWhenPresent(const Configuration& settings, const char* key, uint64_t& result)
{
    const std::string value = settings.GetValue(key);
    if (!value.empty())
        result = StringToUInt64(value);
}

std::string Keyword(const Configuration& settings, const char* key)
{
    // Lower-cased so that values match in any case; the words compared with the result must
    // therefore be written in lower case.
    std::string value = settings.GetValue(key);
    ToLower(value);
    return value;
}

// A per-style list: N items in order, or one item for every style; false for any other count.
bool PerStyle(const Configuration& settings, const char* key, size_t styles, std::vector<double>& values)
{
    // A missing list counts as success and leaves values as the caller preset them, which is how
    // the alpha defaults survive. With three styles, "0.5" becomes three times 0.5, three items
    // are taken as they are, and two are refused.
    const std::vector<double> items = Doubles(settings, key);
    if (items.empty())
        return true;
    if (items.size() == 1)
        values.assign(styles, items.front());
    else if (items.size() == styles)
        values = items;
    else
        return false;
    return true;
}

} // namespace

double GetClampedDouble(const Configuration& settings, const std::string& key, double defaultValue, double lower,
                        double upper)
{
    // The default is returned as given, without being clamped, so callers must pass one inside
    // their own bounds.
    const std::string value = settings.GetValue(key);
    if (value.empty())
        return defaultValue;
    const double parsed = StringToDouble(value);
    // kNoBound switches off the bound on its side. With bounds -1 and 1, "-3" gives -1 and "1.7"
    // gives 1. The lower bound is tested first, so if the bounds were crossed a value under the
    // lower one would still return the lower one.
    if (lower != kNoBound && lower > parsed)
        return lower;
    if (upper != kNoBound)
        return std::min(parsed, upper);
    return parsed;
}

void DnnVoiceSettings::FirstHarmonicSuppression::Load(const Configuration& settings)
{
    // The factor is held within 0 to 1; the two values after it have a floor of 0 and no ceiling.
    factor_ = GetClampedDouble(settings, "FIRST_HARMONIC_SUPPRESSION_FACTOR", 1.0, 0.0, 1.0);
    threshold_ = GetClampedDouble(settings, "FIRST_HARMONIC_SUPPRESSION_THRESHOLD", 25.0, 0.0, kNoBound);
    margin_ = GetClampedDouble(settings, "FIRST_HARMONIC_SUPPRESSION_MARGIN", 15.0, 0.0, kNoBound);
}

void DnnVoiceSettings::Compressor::Load(const Configuration& settings)
{
    // None of the three is bounded, so whatever number the voice gives reaches the compressor
    // settings.
    threshold_ = GetClampedDouble(settings, "COMPRESSOR_THRESHOLD", 0.0, kNoBound, kNoBound);
    shift_ = GetClampedDouble(settings, "COMPRESSOR_SHIFT", 0.0, kNoBound, kNoBound);
    rate_ = GetClampedDouble(settings, "COMPRESSOR_RATE", 1.0, kNoBound, kNoBound);
}

DnnVoice::DnnVoice(const LabelAnalyzer* analyzer) : analyzer_(analyzer), patternPool_(analyzer) {}

DnnVoice::~DnnVoice()
{
    // Runs the ordered release explicitly instead of relying on the order in which the members are
    // declared.
    Clear();
}

void DnnVoice::ResetSettings()
{
    // Assigns the settings base alone; the analyzer, the pool and the manager belong to the
    // derived part and keep their state.
    static_cast<DnnVoiceSettings&>(*this) = DnnVoiceSettings();
}

void DnnVoice::Clear()
{
    // The manager was given the address of the pool and its compilers were built with it, so it
    // has to go before the pool is cleared.
    if (dnnManager_)
        dnnManager_->Clear();
    dnnManager_.reset();
    // The modifiers refer to patterns of the pool: they go first.
    durationModifiers.clear();
    phonemeDurationModifiers.clear();
    patternPool_.Clear();
    ResetSettings();
}

StatusCode DnnVoice::Load(IInputStream& input, const std::vector<std::string>& libraryFolders)
{
    // Needed for a second load too: ReadSettings appends to the languages, duration codes, feature
    // widths and modifiers, and old entries would otherwise stay in front of the new ones.
    Clear();
    Configuration settings;
    input >> settings;
    // Unlike the defaults before any load, a voice that does not name its duration extension was
    // trained against the first one.
    durationExtensionType = kDurationExtensionAllStateDistWithBug;
    const StatusCode status = ReadSettings(settings);
    if (!status.IsSuccess())
        return status;
    // Has to follow ReadSettings. The models come next in the same stream, and the list of
    // languages decides how many sets the ONNX Runtime manager reads.
    const StatusCode manager = LoadDnnManager(settings, input, libraryFolders);
    if (!manager.IsSuccess())
    {
        Clear();
        return manager;
    }
    if (!ModelSizesAgree())
    {
        Clear();
        return kRefused;
    }
    return StatusCode();
}

StatusCode DnnVoice::ReadSettings(const Configuration& settings)
{
    UnsignedAlways(settings, "MAJOR_VERSION", majorVersion);
    UnsignedAlways(settings, "MINOR_VERSION", minorVersion);
    UnsignedWhenPresent(settings, "SAMPLING_FREQUENCY", samplingFrequency);
    UnsignedWhenPresent(settings, "FRAME_PERIOD", framePeriod);
    UnsignedWhenPresent(settings, "GAMMA", gamma);
    UnsignedWhenPresent(settings, "PADE_ORDER", padeOrder);
    UnsignedWhenPresent(settings, "CNN_MIN_FRAMES", cnnMinFrames);
    // The CNN stages run in blocks of this many frames and segment lengths are divided by it.
    if (cnnMinFrames == 0)
        return kRefused;
    UnsignedWhenPresent(settings, "BAP_SHIFT_BEGIN_INDEX", bapShiftBeginIndex);
    UnsignedWhenPresent(settings, "BAP_SHIFT_END_INDEX", bapShiftEndIndex);

    // An unknown word changes nothing, here and for the excitation type below. The editable
    // parameter type and the duration extension type further down refuse the voice instead.
    if (!settings.GetValue("NOISE_GATE_TYPE").empty())
    {
        const std::string type = Keyword(settings, "NOISE_GATE_TYPE");
        if (type == "none")
        {
            noiseGateOnC0 = false;
        }
        else if (type == "c0_threshold")
        {
            noiseGateOnC0 = true;
            noiseGateC0Threshold =
                GetClampedDouble(settings, "NOISE_GATE_C0_THRESHOLD", noiseGateC0Threshold, kNoBound, kNoBound);
        }
    }
    if (!settings.GetValue("EXCITATION_TYPE").empty())
    {
        const std::string type = Keyword(settings, "EXCITATION_TYPE");
        if (type == "mixed")
            excitationType = kExcitationMixed;
        else if (type == "mlsa_filter_based")
            excitationType = kExcitationMlsaFilterBased;
    }
    UnsignedWhenPresent(settings, "LF0_VUV_MAJORITY_FILTER_SIZE", lf0VuvMajorityFilterSize);
    UnsignedWhenPresent(settings, "VIB_VUV_MAJORITY_FILTER_SIZE", vibVuvMajorityFilterSize);

    // The limits are read before the value they bound. With MAX_TUNE 0.5, a TUNE of 0.8 becomes
    // 0.5.
    minTune = GetClampedDouble(settings, "MIN_TUNE", -1.0, -1.0, 1.0);
    maxTune = GetClampedDouble(settings, "MAX_TUNE", 1.0, -1.0, 1.0);
    tune = GetClampedDouble(settings, "TUNE", 0.0, minTune, maxTune);
    maxPitchReproducibility = GetClampedDouble(settings, "MAX_PITCH_REPRODUCIBILITY", 1.0, 0.0, 1.0);
    // The maximum serves as the default as well as the bound: a voice that gives just a maximum of
    // 0.7 gets 0.7, not 1.
    pitchReproducibility =
        GetClampedDouble(settings, "PITCH_REPRODUCIBILITY", maxPitchReproducibility, 0.0, maxPitchReproducibility);
    timingReproducibility = GetClampedDouble(settings, "TIMING_REPRODUCIBILITY", 1.0, 0.0, 1.0);
    voicedExcitationPitchWeight = GetClampedDouble(settings, "VOICED_EXCITATION_PITCH_WEIGHT", 1.0, 0.0, 10.0);
    voicedExcitationNoiseWeight = GetClampedDouble(settings, "VOICED_EXCITATION_NOISE_WEIGHT", 1.0, 0.0, 10.0);
    unvoicedExcitationNoiseWeight = GetClampedDouble(settings, "UNVOICED_EXCITATION_NOISE_WEIGHT", 1.0, 0.0, 10.0);

    UnsignedAlways(settings, "LF0_CONTEXT_DIMENSIONS", lf0ContextDimensions);
    UnsignedAlways(settings, "SPEAKER_CONTEXT_DIMENSIONS", speakerContextDimensions);
    // ID_CONTEXT_DIMENSIONS is an alternative key, read when EMOTION_CONTEXT_DIMENSIONS is missing
    // or empty; if both are present the emotion key wins.
    UnsignedAlways(settings,
                   settings.GetValue("EMOTION_CONTEXT_DIMENSIONS").empty() ? "ID_CONTEXT_DIMENSIONS"
                                                                           : "EMOTION_CONTEXT_DIMENSIONS",
                   emotionContextDimensions);
    UnsignedAlways(settings, "TIMBRE_CONTEXT_DIMENSIONS", timbreContextDimensions);
    // Must stay ahead of the code lists below, which allocate by these widths, the timbre identity
    // by the square of one.
    if (std::max({lf0ContextDimensions, speakerContextDimensions, emotionContextDimensions, timbreContextDimensions}) >
        kMaxContextDimensions)
        return kRefused;

    if (speakerContextDimensions > 0)
    {
        // An explicit code wins over the indices and is filled up with zeros: with 4 dimensions
        // "0.2,0.8" becomes 0.2, 0.8, 0, 0. The length is checked first because the resize would
        // cut a longer one.
        const std::vector<double> code = Doubles(settings, "SPEAKER_CODE");
        if (code.size() > speakerContextDimensions)
            return kRefused;
        if (!code.empty())
        {
            speakerCode = code;
            speakerCode.resize(speakerContextDimensions, 0.0);
        }
        else
        {
            // Unlike OneHotCodes, all indices go into one code: with 4 dimensions "1,3" gives 0,
            // 1, 0, 1. Without any index the code stays all zeros.
            speakerCode.assign(speakerContextDimensions, 0.0);
            for (const std::string& item : List(settings, "SPEAKER_INDEX", ','))
            {
                const uint64_t index = StringToUInt64(item);
                if (index >= speakerContextDimensions)
                    return kRefused;
                speakerCode[index] = 1.0;
            }
        }
    }

    // A code given without a width enters this branch too, so that PaddedCodes refuses its values
    // against width 0 instead of the key being ignored.
    if (emotionContextDimensions > 0 || !settings.GetValue("EMOTION_CODE").empty())
    {
        if (!PaddedCodes(settings, "EMOTION_CODE", emotionContextDimensions, styleCodes))
            return kRefused;
        if (styleCodes.empty() &&
            !OneHotCodes(settings, "AVAILABLE_EMOTION_INDICES", emotionContextDimensions, styleCodes))
            return kRefused;
        // Every per-style list and the interpolation ratio are sized by the styles: a voice without
        // one could not be sung.
        if (styleCodes.empty())
            return kRefused;
    }
    else
    {
        // One style with an empty code, so that the style count is 1 and the per-style lists below
        // still get an item.
        styleCodes.assign(1, {});
    }

    if (timbreContextDimensions > 0)
    {
        if (settings.GetValue("TIMBRE_CODE").empty())
        {
            // Without codes of its own, the voice gets one timbre per dimension, each a unit
            // vector. Width 3 gives three codes of three values.
            timbreCodes.assign(timbreContextDimensions, std::vector<double>(timbreContextDimensions, 0.0));
            for (uint64_t i = 0; i < timbreContextDimensions; ++i)
                timbreCodes[i][i] = 1.0;
        }
        else if (!PaddedCodes(settings, "TIMBRE_CODE", timbreContextDimensions, timbreCodes))
        {
            return kRefused;
        }
    }

    durationSpeakerCode = Doubles(settings, "DUR_SPEAKER_CODE");
    if (!Codes(settings, "DUR_EMOTION_CODE", true, durationStyleCodes))
        return kRefused;
    // Keeps at least one entry, an empty one, so that there is a first code even when the voice
    // names none.
    if (durationStyleCodes.empty())
        durationStyleCodes.assign(1, {});

    UnsignedAlways(settings, "FRAME_CONTEXT_DIMENSIONS", frameContextDimensions);
    UnsignedAlways(settings, "STATE_CONTEXT_DIMENSIONS", stateContextDimensions);
    UnsignedAlways(settings, "PHONEME_CONTEXT_DIMENSIONS", phonemeContextDimensions);
    if (std::max({frameContextDimensions, stateContextDimensions, phonemeContextDimensions}) > kMaxContextDimensions)
        return kRefused;
    UnsignedWhenPresent(settings, "NUM_STATES", numStates);
    // Buffers are sized by states times phonemes, and frames are shared out among the states.
    if (numStates == 0 || numStates > kMaxStates)
        return kRefused;

    for (std::string item : List(settings, "LANGUAGE", ','))
    {
        Trim(item);
        languages.push_back(LanguageCodeFromString(item));
    }
    for (const uint32_t language : languages)
    {
        std::vector<std::vector<double>> codes;
        // The result can be ignored: Codes fails just for entries of unequal length, and that test
        // is off here.
        Codes(settings, LanguageCodeToString(language) + "_HMM_DUR_CODE", false, codes);
        if (codes.empty())
            codes.assign(1, {1.0});
        // One element is pushed per language, in the order of the language list.
        // GetHmmDurationCodes relies on both lists having the same positions.
        hmmDurationCodes.push_back(std::move(codes));
    }

    acousticFeatures = List(settings, "ACOUSTIC_FEATURES", ',');
    const std::vector<std::string> dimensions = List(settings, "ACOUSTIC_FEATURE_DIMENSIONS", ',');
    // Names and widths are paired by position, here and in GetFeatureRange, so differing counts
    // leave no usable layout.
    if (dimensions.size() != acousticFeatures.size())
        return kRefused;
    for (size_t i = 0; i < acousticFeatures.size(); ++i)
    {
        Trim(acousticFeatures[i]);
        acousticFeatureDimensions.push_back(StringToUInt64(dimensions[i]));
    }

    // At least 1 at this point, since both style branches above either fill the list or refuse the
    // voice.
    const size_t styles = styleCodes.size();
    std::vector<double> ratios = Doubles(settings, "SPEED_RATIO");
    for (double& ratio : ratios)
        ratio = std::clamp(ratio, 0.01, 100.0);
    // An empty list is accepted and stays empty. With three styles, one ratio is spread over all
    // of them, three are kept and two are refused.
    if (ratios.size() > styles || (ratios.size() > 1 && ratios.size() != styles))
        return kRefused;
    if (ratios.size() == 1)
        ratios.assign(styles, ratios.front());
    speedRatio = ratios;

    // The maximum is what 0.55 + 0.05 gives in doubles, one step above 0.6: voices and vocoders
    // are checked against that value.
    alpha.assign(styles, 0.55);
    minAlpha.assign(styles, 0.5);
    maxAlpha.assign(styles, 0.55 + 0.05);
    if (!PerStyle(settings, "ALPHA", styles, alpha))
        return kRefused;
    // A voice that sets ALPHA moves the range along with it: 0.42 gives about 0.37 to 0.47.
    // Otherwise the fixed range from above stays.
    if (!Doubles(settings, "ALPHA").empty())
    {
        for (size_t i = 0; i < styles; ++i)
        {
            minAlpha[i] = alpha[i] - 0.05;
            maxAlpha[i] = alpha[i] + 0.05;
        }
    }
    // Read last so that explicit limits override both the fixed range and the one derived from
    // ALPHA. Either may be given alone.
    if (!PerStyle(settings, "MIN_ALPHA", styles, minAlpha) || !PerStyle(settings, "MAX_ALPHA", styles, maxAlpha))
        return kRefused;

    // These three lists are taken at whatever length the voice gives, with no check against the
    // styles, so code that reads them must not assume one item per style.
    volume = Doubles(settings, "VOLUME");
    lf0Shift = Doubles(settings, "LF0_SHIFT");
    vuvShift = Doubles(settings, "VUV_SHIFT");
    for (const double shift : Doubles(settings, "HUSKY_SHIFT"))
        huskyShift.push_back({shift});
    if (!Codes(settings, "MGC_MULTIPLY", true, mgcMultiply) || !Codes(settings, "MGC_SHIFT", true, mgcShift))
        return kRefused;
    bapThreshold = Doubles(settings, "BAP_THRESHOLD");
    bapSigmoidGain = Doubles(settings, "BAP_SIGMOID_GAIN");

    firstHarmonicSuppression.Load(settings);
    compressor.Load(settings);
    UnsignedAlways(settings, "MLSA_TIME_INTERPOLATION_TYPE", mlsaTimeInterpolationType);

    // Reads one modifier per entry and stops at the first that does not parse. The two keys differ
    // in the offset handed to Parse: the number of states for state durations, so 5 with
    // NUM_STATES 5, and 1 for whole phonemes. The earlier limit on the states keeps the cast from
    // losing anything.
    const auto readModifiers =
        [&](const char* key, uint32_t varianceOffset, std::vector<std::unique_ptr<DnnDurationModifier>>& modifiers)
    {
        for (std::string entry : List(settings, key, ';'))
        {
            Trim(entry);
            auto modifier = std::make_unique<DnnDurationModifier>(&patternPool_);
            if (!modifier->Parse(entry, 0, varianceOffset))
                return false;
            modifiers.push_back(std::move(modifier));
        }
        return true;
    };
    if (!readModifiers("DUR_MODIFICATION", static_cast<uint32_t>(numStates), durationModifiers) ||
        !readModifiers("PDUR_MODIFICATION", 1, phonemeDurationModifiers))
        return kRefused;

    for (std::string item : List(settings, "RAL_CORE_PHONEMES", ','))
    {
        Trim(item);
        realignmentCorePhonemes.push_back(std::move(item));
    }
    basicTimingGaps = List(settings, "BASIC_TIMING_GAPS", ',');

    // Without a list the first style alone is active: three styles give 1, 0, 0.
    defaultInterpolationRatio = Doubles(settings, "DEFAULT_INTERPOLATION_RATIO");
    if (defaultInterpolationRatio.empty())
    {
        defaultInterpolationRatio.assign(styles, 0.0);
        if (styles > 0)
            defaultInterpolationRatio.front() = 1.0;
    }
    else
    {
        if (defaultInterpolationRatio.size() != styles)
            return kRefused;
        // Each ratio is clamped by itself and the sum is not brought to 1: "1.5,0.2" becomes 1,
        // 0.2.
        for (double& ratio : defaultInterpolationRatio)
            ratio = std::clamp(ratio, 0.0, 1.0);
    }

    const std::string editable = Keyword(settings, "INPUT_EDITABLE_PARAMETER_TYPE");
    if (editable.empty() || editable == "original")
        inputParametersAreEdited = false;
    else if (editable == "edited")
        inputParametersAreEdited = true;
    else
        return kRefused;

    // Kept as raw text; nothing here checks its form.
    skippingPatterns = settings.GetValue("SKIPPING_PATTERNS");

    // A missing key gives the same type that Load sets beforehand, so a change of that default has
    // to be made in both places.
    const std::string extension = Keyword(settings, "DUR_EXTENSION_TYPE");
    if (extension.empty() || extension == "all_state_dist_with_bug")
        durationExtensionType = kDurationExtensionAllStateDistWithBug;
    else if (extension == "all_state_dist")
        durationExtensionType = kDurationExtensionAllStateDist;
    else if (extension == "one_state_dist")
        durationExtensionType = kDurationExtensionOneStateDist;
    else
        return kRefused;
    return StatusCode();
}

StatusCode DnnVoice::LoadDnnManager(const Configuration& settings, IInputStream& input,
                                    const std::vector<std::string>& libraryFolders)
{
    // Compared exactly as written, without the lower-casing that Keyword applies, so "OnnxRuntime"
    // would be refused.
    const std::string runtime = settings.GetValue("RUNTIME_TYPE");
    if (runtime == "onnxruntime")
    {
        // Held in a local until it has loaded, so dnnManager_ never points to a manager whose load
        // failed; an early return destroys it.
        auto manager = std::make_unique<DnnOnnxRuntimeManager>(analyzer_, &patternPool_);
        const StatusCode status = manager->Load(settings, input, languages);
        if (!status.IsSuccess())
            return status;
        dnnManager_ = std::move(manager);
        return StatusCode();
    }
    // A voice without a runtime type is treated as one that uses a dynamic library, and then it
    // has to name that library.
    if (!runtime.empty() && runtime != "dynamic_library")
        return kRefused;
    const std::string library = settings.GetValue("LIBRARY_NAME");
    if (library.empty())
        return kRefused;
    auto manager = std::make_unique<XlaManager>(analyzer_, &patternPool_);
    // hardware_concurrency may return 0 when the number is unknown, so at least one thread is
    // passed on.
    const int32_t threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    const StatusCode status = manager->Load(settings, input, library, threads, libraryFolders);
    if (!status.IsSuccess())
        return status;
    dnnManager_ = std::move(manager);
    return StatusCode();
}

bool DnnVoice::ModelSizesAgree() const
{
    const DnnModel* ffnn = dnnManager_->GetModel(kDnnModelFfnn, 0);
    const DnnModel* cnn1 = dnnManager_->GetModel(kDnnModelCnn1, 0);
    const DnnModel* cnn2 = dnnManager_->GetModel(kDnnModelCnn2, 0);
    // The widths are compared just when all three networks exist; a voice lacking one passes
    // without any of the checks below.
    if (ffnn == nullptr || cnn1 == nullptr || cnn2 == nullptr)
        return true;

    // The first network's input is the phoneme and state context, followed by the outputs of the
    // context networks. Contexts of 300 and 5 with a common output of 64 and a unique output of 32
    // need an input width of 401.
    uint64_t base = phonemeContextDimensions + stateContextDimensions;
    if (const DnnModel* common = dnnManager_->GetModel(kDnnModelCommonContext, 0))
        base += common->GetNumOutputDimensions();
    const DnnModel* firstUnique = nullptr;
    for (const uint32_t language : languages)
    {
        // The graph needs a context network for every language it sings.
        const DnnModel* unique = dnnManager_->GetModel(kDnnModelUniqueContext, static_cast<int32_t>(language));
        if (unique == nullptr)
            return false;
        // The networks of the languages stand in for one another at the same inputs, so their
        // output widths must be equal and the width is added once, not once per language.
        if (firstUnique == nullptr)
            firstUnique = unique;
        else if (unique->GetNumOutputDimensions() != firstUnique->GetNumOutputDimensions())
            return false;
    }
    if (firstUnique != nullptr)
        base += firstUnique->GetNumOutputDimensions();
    if (ffnn->GetNumInputDimensions() != base)
        return false;

    // Both CNNs take this context and the FFNN outputs, and the second also takes the outputs of
    // the first. With context 40, FFNN output 256 and CNN1 output 60, the inputs must be 296 and
    // 356.
    const uint64_t context = emotionContextDimensions + timbreContextDimensions + speakerContextDimensions +
                             lf0ContextDimensions + frameContextDimensions;
    if (cnn1->GetNumInputDimensions() != context + ffnn->GetNumOutputDimensions() ||
        cnn2->GetNumInputDimensions() != context + ffnn->GetNumOutputDimensions() + cnn1->GetNumOutputDimensions())
        return false;

    // Summed without wrapping: widths that wrap to the right total would give feature ranges past
    // the models' outputs.
    const uint64_t outputs = cnn1->GetNumOutputDimensions() + cnn2->GetNumOutputDimensions();
    uint64_t features = 0;
    for (const uint64_t width : acousticFeatureDimensions)
    {
        // features never exceeds outputs, so the subtraction cannot wrap. With 60 outputs and 50
        // already used, a width of 10 is accepted and one of 11 is refused.
        if (width > outputs - features)
            return false;
        features += width;
    }
    if (features != outputs)
        return false;
    // Each segment must be a whole number of CNN blocks and longer than the crossfade, so that
    // frames remain beyond the overlap.
    return cnn1->GetSegmentLength() % cnnMinFrames == 0 && cnn2->GetSegmentLength() % cnnMinFrames == 0 &&
           cnn1->GetSegmentLength() > kCnnCrossfadeFrames && cnn2->GetSegmentLength() > kCnnCrossfadeFrames;
}

std::pair<uint64_t, uint64_t> DnnVoice::GetFeatureRange(const std::string& name) const
{
    // Sums the widths ahead of the match and returns a range whose end is exclusive. With widths
    // 50, 1 and 5, the third feature gives 51 to 56. If a name is listed twice, the first one is
    // found.
    uint64_t first = 0;
    for (size_t i = 0; i < acousticFeatures.size() && i < acousticFeatureDimensions.size(); ++i)
    {
        if (acousticFeatures[i] == name)
            return {first, first + acousticFeatureDimensions[i]};
        first += acousticFeatureDimensions[i];
    }
    // An unknown name gives an empty range, so callers can recognise it by equal ends.
    return {0, 0};
}

const std::vector<std::vector<double>>& DnnVoice::GetHmmDurationCodes(uint32_t language) const
{
    // The position of the language selects its codes: with languages 2 and 7, asking for 7 returns
    // the second element. A language that is not listed gets the style codes. The reference points
    // into the voice and does not outlive the next Load or Clear.
    if (!languages.empty() && !hmmDurationCodes.empty())
    {
        const auto it = std::find(languages.begin(), languages.end(), language);
        if (it != languages.end() && static_cast<size_t>(it - languages.begin()) < hmmDurationCodes.size())
            return hmmDurationCodes[static_cast<size_t>(it - languages.begin())];
    }
    return styleCodes;
}

bool DnnVoice::EnclosesAlphaRange(double minimum, double maximum) const
{
    if (minAlpha.empty() || maxAlpha.empty())
        return false;
    // Absorbs the rounding of limits computed as sums, such as alpha plus or minus 0.05.
    constexpr double kTolerance = 1e-9;
    const double smallest = *std::min_element(minAlpha.begin(), minAlpha.end());
    const double largest = *std::max_element(maxAlpha.begin(), maxAlpha.end());
    // Compares the outermost limits over all styles, not each style by itself. Styles with 0.4 to
    // 0.5 and 0.5 to 0.6 together enclose 0.45 to 0.58, although neither does alone.
    return smallest <= minimum + kTolerance && maximum <= largest + kTolerance;
}

} // namespace hvsinger2
