#include "engine/testing/SyntheticVoice.h"

#include "engine/foundation/MemoryStream.h"
#include "engine/score/ScoreElements.h"
#include "engine/score/ScoreLabelData.h"
#include "engine/testing/ImageBytes.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/testing/SingingLabels.h"
#include "engine/voicemodel/DnnModel.h"
#include "engine/voicemodel/ModelName.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace hvsinger2::test
{
namespace
{

// Elements of the question set: frame context (rest flag, percent of the phoneme), state context
// (state in phoneme), phoneme context (vowel flag, rest flag).
constexpr char kQuestions[] = "C-Rest {*-sil+*,*-pau+*}\n"
                              "Pos_Percent_C-Frame_in_Phone(Fw) MIN=0 MAX=100\n"
                              "Pos_C-State_in_Phone(Fw) MIN=0 MAX=2\n"
                              "C-Vowel {*-a+*,*-i+*,*-u+*,*-e+*,*-o+*}\n"
                              "C-Phoneme_Rest {*-sil+*,*-pau+*}\n";

// The networks. Their names are the ONNX test models listed in VOXTREL_SYNTHETIC_VOICE_MODELS and
// VOXTREL_LARGE_SYNTHETIC_VOICE_MODELS (cmake/VoxtrelOnnxTestModels.cmake).
struct Networks
{
    uint64_t mgc;
    // FFNN: the name is the two parts around its input count (3 with no context networks, 5 with
    // the unique ones, 6 with the common one too); it copies the state and phoneme columns.
    const char* ffnnBefore;
    const char* ffnnAfter;
    // CNN1 input: score log F0, rest flag, percent, FFNN (state, vowel, rest). Output: log F0 (the
    // score's), voicing (not a rest), vibrato depth 0, rate 6, voicing, c0 4.
    const char* cnn1;
    // CNN2 output: MGC c1 ... (0), 22 bands (11 aperiodicities 1, 11 delays 0), LAT (0, 0).
    const char* cnn2;
    // Frames of a CNN run (the first number of both CNN names).
    uint64_t cnnFrames;
};

constexpr Networks kSmall = {
    8,
    "linear_1_",
    "_3_0i0_1i1_2i2",
    "linear_256_6_6_0i0_1n1_1b1_3b6_4n1_4b1_5b4",
    "linear_256_12_31_7b1_8b1_9b1_10b1_11b1_12b1_13b1_14b1_15b1_16b1_17b1",
    256,
};

constexpr Networks kLarge = {
    60,
    "linearmlp_1_",
    "_1024_1_3_0i0_1i1_2i2",
    "linearmlp_512_6_1024_3_6_0i0_1n1_1b1_3b6_4n1_4b1_5b4",
    "linearmlp_512_12_1024_3_83_59b1_60b1_61b1_62b1_63b1_64b1_65b1_66b1_67b1_68b1_69b1",
    // As long as a real voice's CNN windows (the default voice's are 512 frames): the cross-fade
    // takes 200 frames of every window, so a window of 256 frames would run each frame 4.6 times
    // where a real voice runs it 1.6 times, and the benchmarks would time the wrong balance.
    512,
};

// Context networks: input the frame, state and phoneme columns; the unique one gives the phoneme
// columns, the common one the state column.
constexpr char kUniqueContext[] = "linear_1_5_2_0i3_1i4";
constexpr char kCommonContext[] = "linear_1_5_1_0i2";
// Input the phoneme context (vowel, rest). Per state a mean of 4 frames (14 for vowels) and a
// variance of 1; per phoneme a mean of 12 frames (42 for vowels) and a variance of 4.
constexpr char kDurationModel[] = "linear_1_2_8_0b4_1b4_2b4_0i0w10_1i0w10_2i0w10_3b1_4b1_5b1_6b12_6i0w30_7b4";
// Segments of 8 frames of 240 samples, margins 2 and 1.
constexpr char kNeuralVocoder[] = "vocoder_8_240_35_3_2_1";
constexpr char kExcitationPrenet[] = "vocoder_8_240_2_1_2_1";

void SetSizes(Configuration& settings, uint32_t kind, uint32_t language, uint64_t inputs, uint64_t outputs,
              uint64_t segment)
{
    const std::string name = BuildModelName(kind, language);
    settings.Set(name + "_NUM_INPUT_DIMENSIONS", std::to_string(inputs));
    settings.Set(name + "_NUM_OUTPUT_DIMENSIONS", std::to_string(outputs));
    settings.Set(name + "_SEGMENT_LENGTH", std::to_string(segment));
}

} // namespace

// Counts the runs of one model and hands them to the network it replaces.
class SyntheticVoice::CountingProcessor : public IDnnManager::IProcessor
{
public:
    explicit CountingProcessor(IDnnManager::IProcessor* inner) : inner_(inner) {}
    bool Run(const float* input, float* output) override
    {
        runs.fetch_add(1, std::memory_order_relaxed);
        return inner_->Run(input, output);
    }

    std::atomic<uint64_t> runs{0};

private:
    IDnnManager::IProcessor* inner_;
};

VoiceFileImage SyntheticVoiceImage(const std::string& modelFolder, const SyntheticVoiceOptions& options)
{
    const Networks& networks = options.large ? kLarge : kSmall;
    const uint64_t bands = 22;
    const uint64_t latents = 2;
    VoiceFileImage image;
    Configuration& settings = image.settings;
    const std::pair<const char*, std::string> defaults[] = {
        {"RUNTIME_TYPE", "onnxruntime"},
        {"MAJOR_VERSION", "1"},
        {"MINOR_VERSION", "1"},
        {"SAMPLING_FREQUENCY", std::to_string(SyntheticVoice::kSamplingFrequency)},
        {"FRAME_PERIOD", std::to_string(SyntheticVoice::kFramePeriod)},
        {"NUM_STATES", std::to_string(SyntheticVoice::kStates)},
        {"ACOUSTIC_FEATURES", "LF0,VIB,MGC,BAP,LAT"},
        {"ACOUSTIC_FEATURE_DIMENSIONS", "2,3," + std::to_string(networks.mgc) + ",22,2"},
        {"LF0_CONTEXT_DIMENSIONS", "1"},
        {"FRAME_CONTEXT_DIMENSIONS", "2"},
        {"STATE_CONTEXT_DIMENSIONS", "1"},
        {"PHONEME_CONTEXT_DIMENSIONS", "2"},
    };
    for (const auto& [key, value] : defaults)
        settings.Set(key, value);

    std::string languageList;
    for (const std::string& code : options.languages)
        languageList += (languageList.empty() ? "" : ",") + code;
    settings.Set("LANGUAGE", languageList);

    const uint64_t cnn1Outputs = 6;
    const uint64_t cnn1Inputs = 1 + 2 + 3;
    const uint64_t ffnnInputs = 3 + (options.languages.empty() ? 0 : 2 + (options.commonContext ? 1 : 0));
    SetSizes(settings, kDnnModelFfnn, 0, ffnnInputs, 3, 1);
    SetSizes(settings, kDnnModelCnn1, 0, cnn1Inputs, cnn1Outputs, networks.cnnFrames);
    SetSizes(settings, kDnnModelCnn2, 0, cnn1Inputs + cnn1Outputs, networks.mgc - 1 + bands + latents,
             networks.cnnFrames);
    SetSizes(settings, kDnnModelDurnn, 0, 2, 2 * SyntheticVoice::kStates + 2, 1);
    for (const std::string& code : options.languages)
        SetSizes(settings, kDnnModelUniqueContext, LanguageCodeFromString(code), 5, 2, 1);
    SetSizes(settings, kDnnModelCommonContext, 0, 5, 1, 1);
    for (const auto& [key, value] : options.settings)
        settings.Set(key, value);

    const auto models = [&modelFolder](const std::string& name)
    {
        OnnxModelSetImage set;
        if (!name.empty())
            set.models.push_back(ReadOnnxTestModel(modelFolder, name));
        return set;
    };
    image.commonQuestions = kQuestions;
    if (!options.languages.empty())
    {
        for (size_t i = 0; i < options.languages.size(); ++i)
            image.uniqueContext.push_back({kQuestions, models(kUniqueContext)});
        image.commonContext = {kQuestions, models(options.commonContext ? kCommonContext : "")};
    }
    image.ffnn = models(networks.ffnnBefore + std::to_string(ffnnInputs) + networks.ffnnAfter);
    image.cnn1 = models(networks.cnn1);
    image.cnn2 = models(networks.cnn2);
    image.durnn = models(options.durationModel ? kDurationModel : "");
    // No HMM voices: one empty set per language.
    image.hmmVoiceSets.assign(std::max<size_t>(1, options.languages.size()), {});

    if (options.neuralVocoderType != 0)
    {
        Configuration vocoder;
        const bool prenet = options.neuralVocoderType == 2;
        const std::pair<const char*, std::string> vocoderSettings[] = {
            {"NEURAL_VOCODER_TYPE", std::to_string(options.neuralVocoderType)},
            {"RUNTIME_TYPE", "onnxruntime"},
            {"ACOUSTIC_FEATURES", "MGC,BAP,LAT"},
            {"ACOUSTIC_FEATURE_DIMENSIONS", std::to_string(networks.mgc) + ",22,2"},
            // Voicing, log F0, MGC, BAP, LAT, alpha; the pre-network takes the latents only.
            {"FRAME_FEATURE_DIMENSION", prenet ? "2" : std::to_string(3 + networks.mgc + bands + latents)},
            {"SAMPLE_FEATURE_DIMENSION", prenet ? "1" : "3"},
            {"SAMPLING_FREQUENCY", std::to_string(SyntheticVoice::kSamplingFrequency)},
            {"FRAME_PERIOD", std::to_string(SyntheticVoice::kFramePeriod)},
            {"SEGMENT_LENGTH", "8"},
            {"LEFT_MARGIN_LENGTH", "2"},
            {"RIGHT_MARGIN_LENGTH", "1"},
        };
        for (const auto& [key, value] : vocoderSettings)
            vocoder.Set(key, value);
        image.vocoderSettings = vocoder;
        image.vocoderModels = models(prenet ? kExcitationPrenet : kNeuralVocoder);
    }
    return image;
}

std::string WriteSyntheticVoiceFile(const std::string& path, const std::string& modelFolder,
                                    const SyntheticVoiceOptions& options)
{
    return WriteVoiceFile(path, SyntheticVoiceImage(modelFolder, options));
}

SyntheticVoice::SyntheticVoice(const std::string& modelFolder, const SyntheticVoiceOptions& options)
    : analyzer_(kSingingLabelFormat), voice_(&analyzer_)
{
    const VoiceFileImage image = SyntheticVoiceImage(modelFolder, options);
    const std::string acoustic = ImageOf(image.settings) + AcousticModelSection(image);
    MemoryStream stream;
    WriteExactly(stream, acoustic.data(), acoustic.size());
    stream.Rewind();
    const StatusCode loaded = voice_.Load(stream, {});
    if (!loaded.IsSuccess())
        throw std::runtime_error("SyntheticVoice: the voice does not load (" + std::to_string(loaded.GetCode()) + ")");
    CountRuns(image.settings);

    if (image.vocoderSettings)
    {
        const std::string vocoder = ImageOf(*image.vocoderSettings) + ModelSetImage(*image.vocoderModels);
        MemoryStream section;
        WriteExactly(section, vocoder.data(), vocoder.size());
        section.Rewind();
        if (!neuralVocoder_.Load(section, {}).IsSuccess())
            throw std::runtime_error("SyntheticVoice: the neural vocoder does not load");
    }
}

SyntheticVoice::~SyntheticVoice() = default;

void SyntheticVoice::CountRuns(const Configuration& settings)
{
    IDnnManager* manager = voice_.GetDnnManager();
    std::vector<std::pair<uint32_t, uint32_t>> models = {
        {kDnnModelFfnn, 0}, {kDnnModelCnn1, 0}, {kDnnModelCnn2, 0}, {kDnnModelDurnn, 0}, {kDnnModelCommonContext, 0}};
    for (const uint32_t language : voice_.languages)
        models.emplace_back(kDnnModelUniqueContext, language);
    std::set<const DnnModel*> counted;
    for (const auto& [kind, language] : models)
    {
        DnnModel* model = manager->GetModel(static_cast<int32_t>(kind), static_cast<int32_t>(language));
        // A kind the voice lacks, or a model that stands in for another language's.
        if (model == nullptr || !counted.insert(model).second)
            continue;
        auto counter = std::make_unique<CountingProcessor>(model->GetProcessor());
        if (!model->Set(BuildModelName(kind, language), counter.get(), settings, IsSegmentedDnnModelKind(kind))
                 .IsSuccess())
            throw std::runtime_error("SyntheticVoice: model sizes refused for " + BuildModelName(kind, language));
        counters_[{kind, language}] = std::move(counter);
    }
}

uint64_t SyntheticVoice::GetRunCount(uint32_t kind, uint32_t language) const
{
    auto found = counters_.find({kind, language});
    return found == counters_.end() ? 0 : found->second->runs.load(std::memory_order_relaxed);
}

void SyntheticVoice::ResetRunCounts()
{
    for (auto& [key, counter] : counters_)
        counter->runs.store(0, std::memory_order_relaxed);
}

SynthesisConfiguration
SyntheticVoice::MakeConfiguration(const std::vector<std::pair<std::string, std::string>>& settings) const
{
    Configuration text;
    text.Set("SYNTHESIZER_LABEL_DELIMITERS_FOR_TONE", "/E:,]");
    text.Set("SYNTHESIZER_LABEL_DELIMITERS_FOR_CURRENT_PHONEME", "-,+");
    for (const auto& [key, value] : settings)
        text.Set(key, value);
    SynthesisConfiguration configuration;
    if (!configuration.Read(text, analyzer_))
        throw std::runtime_error("SyntheticVoice: synthesis settings refused");
    return configuration;
}

AnalyzedLabel SyntheticPhrase()
{
    return SingingLabels({{"sil", nullptr, 0, 0.0, 0.2},
                          {"k", "C4", 0, 0.2, 0.25},
                          {"a", "C4", 0, 0.25, 0.6},
                          {"i", "E4", 0, 0.6, 0.9},
                          {"o", "G4", 0, 0.9, 1.2},
                          {"sil", nullptr, 0, 1.2, 1.4}});
}

std::vector<SyntheticNote> SyntheticPhraseNotes()
{
    return {{0.2, 0.6, 48}, {0.6, 0.9, 52}, {0.9, 1.2, 55}};
}

} // namespace hvsinger2::test
