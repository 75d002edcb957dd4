// Voice files as a singer opens them: the header, the voice settings, the acoustic-model section
// (label compilers and model sets), one HMM voice set per language and the neural-vocoder section.
// A failed load leaves the voice empty. A loaded singing voice compiles sample labels with every
// label compiler, runs every model and the vocoder over one segment of the sizes they declare, asks
// its HMM voices and applies its duration rules; nothing is written past the arrays it is given.
// Every loaded voice then builds a synthesizer's graph (without worker threads) or refuses to.
#include "engine/score/DnnLabelCompiler.h"
#include "engine/voice/NeuralVoice.h"
#include "engine/voicebase/SynthesisConfiguration.h"
#include "engine/voicemodel/DnnModel.h"
#include "engine/voicemodel/ModelName.h"
#include "engine/voicemodel/OnnxRuntimeWrapper.h"
#include "fuzz/HmmVoiceUse.h"

#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

const std::vector<hvsinger2::fuzz::DocumentedFailure> hvsinger2::fuzz::kDocumentedFailures = HmmVoiceFailures();

namespace
{

using namespace hvsinger2;

// Arrays larger than this are not allocated for a run: a voice may declare them, the fuzzer's
// memory limit is not the voice's fault.
constexpr uint64_t kMaxRunElements = uint64_t{1} << 20;

constexpr double kUntouched = 7.0;

void CheckTail(const std::vector<double>& vector, size_t used)
{
    for (size_t i = used; i < vector.size(); ++i)
        if (vector[i] != kUntouched)
            std::abort();
}

void UseLabelCompiler(const DnnLabelCompiler& compiler)
{
    const uint64_t count = compiler.GetElementCount();
    if (count > kMaxRunElements)
        return;
    std::vector<double> vector(count + 1, kUntouched);
    TimingInfo timing;
    timing.phonemeIndex = 1;
    timing.stateIndex = 2;
    timing.frameInPhoneme = 7;
    timing.frameInState = 3;
    timing.phonemeLength = 20;
    timing.stateLength = 4;
    timing.statesPerPhoneme = 5;
    for (const AnalyzedContext& label : fuzz::SampleLabels())
        fuzz::ExpectOnlyCleanFailures([&] { (void)compiler.Compile(label, timing, vector.data(), 0, count); });
    CheckTail(vector, count);
}

void UseModel(const DnnModel& model)
{
    if (model.GetInputSegmentSize() > kMaxRunElements || model.GetOutputSegmentSize() > kMaxRunElements)
        return;
    const std::vector<float> input(model.GetInputSegmentSize(), 0.5f);
    std::vector<float> output(model.GetOutputSegmentSize());
    fuzz::ExpectOnlyCleanFailures([&] { (void)model.Run(input.data(), output.data()); });
}

void UseDnnVoice(const DnnVoice& voice)
{
    const IDnnManager* manager = voice.GetDnnManager();
    std::vector<uint32_t> languages = voice.languages;
    languages.push_back(0);
    for (const uint32_t kind :
         {kDnnModelFfnn, kDnnModelCnn1, kDnnModelCnn2, kDnnModelDurnn, kDnnModelUniqueContext, kDnnModelCommonContext})
        for (const uint32_t language : languages)
        {
            if (const DnnLabelCompiler* compiler = manager->GetLabelCompiler(kind, language))
                UseLabelCompiler(*compiler);
            if (const DnnModel* model = manager->GetModel(kind, language))
                UseModel(*model);
        }

    // Duration rules write only into the means and variances of the record they are given.
    if (voice.numStates <= 64)
    {
        const size_t length = 2 * voice.numStates;
        std::vector<double> record(length + 1, kUntouched);
        for (const auto& rule : voice.durationModifiers)
            for (const AnalyzedContext& label : fuzz::SampleLabels())
                fuzz::ExpectOnlyCleanFailures([&] { (void)rule->Modify(label, 0, 0, record.data(), length); });
        CheckTail(record, length);
    }
    std::vector<double> phoneme(3, kUntouched);
    for (const auto& rule : voice.phonemeDurationModifiers)
        for (const AnalyzedContext& label : fuzz::SampleLabels())
            fuzz::ExpectOnlyCleanFailures([&] { (void)rule->Modify(label, 0, 0, phoneme.data(), 2); });
    CheckTail(phoneme, 2);
}

void UseVocoder(const NeuralVocoder& vocoder)
{
    const NeuralVocoderModel& model = vocoder.GetModel();
    if (vocoder.GetType() == 0 || model.GetModule() == nullptr)
        return;
    const uint64_t frames = model.GetFrameFeatureCount();
    const uint64_t samples = model.GetSampleFeatureCount();
    const uint64_t recurrent = model.GetRecurrentFeatureDimension();
    const uint64_t outputs = model.GetOutputCount();
    if (frames > kMaxRunElements || samples > kMaxRunElements || recurrent > kMaxRunElements ||
        outputs > kMaxRunElements)
        return;
    const std::vector<float> frameFeatures(frames, 0.25f);
    const std::vector<float> sampleFeatures(samples, 0.5f);
    std::vector<float> recurrentFeatures(recurrent, 0.0f);
    std::vector<float> output(outputs);
    fuzz::ExpectOnlyCleanFailures([&]
                                  { (void)model.Run(0, frameFeatures, sampleFeatures, recurrentFeatures, output); });
}

} // namespace

// The runtime's environment is shared by every session and torn down with the last one; held here,
// it is set up once instead of for every input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const OnnxRuntimeWrapper runtime;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static NeuralVoice voice;
    const std::string path = fuzz::WriteScratchFile("voice.bin", fuzz::AsString(data, size));
    if (!voice.Load(path, {}).IsSuccess())
    {
        // Nothing of a refused voice stays.
        if (voice.IsLoaded() || voice.GetDnnVoice().GetDnnManager() != nullptr ||
            voice.GetHmmVoiceSets().GetModuleCount() != 0 || voice.GetNeuralVocoder().GetType() != 0)
            std::abort();
        return 0;
    }
    if (!voice.IsVocoderCompatible())
        std::abort();
    // The sample labels are singing labels; other kinds analyse another label format.
    if (std::strcmp(voice.GetKindName(), "SINGER") == 0)
    {
        UseDnnVoice(voice.GetDnnVoice());
        for (uint64_t i = 0; i < voice.GetHmmVoiceSets().GetModuleCount(); ++i)
        {
            const HmmVoiceSet& set = voice.GetHmmVoiceSets().GetModule(i)->GetVoiceSet();
            for (uint64_t j = 0; j < set.GetVoiceCount(); ++j)
                fuzz::UseHmmVoice(set.GetVoice(j));
        }
    }
    UseVocoder(voice.GetNeuralVocoder());
    {
        static const Configuration settings = []
        {
            Configuration defaults;
            SetDefaultSynthesizerSettings(defaults);
            defaults.Set("SYNTHESIZER_NUM_THREADS", "0");
            return defaults;
        }();
        fuzz::ExpectOnlyCleanFailures([&] { (void)voice.CreateSynthesizer(settings); });
    }
    voice.Clear();
    return 0;
}
