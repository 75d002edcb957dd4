// Voice settings texts as a voice file carries them: the neural voice's settings (bounds, styles,
// codes, duration rules, runtime choice) and the synthesizer settings read from the same text over
// the singing label format. The model section is left empty, so no model runtime is started. Every
// duration rule line that parses is applied to sample labels and its image read back; the skipping
// patterns of both mark states of sample labels as the synthesizer's skipper does, and the timing
// gaps and core phonemes are taken by the timing stages (which answer false, never raise).
#include "engine/foundation/Configuration.h"
#include "engine/foundation/MemoryStream.h"
#include "engine/foundation/StringUtil.h"
#include "engine/score/ScoreLabelData.h"
#include "engine/synthesis/DnnRealignmentScore.h"
#include "engine/synthesis/GenerationSkipper.h"
#include "engine/synthesis/TimingTuner.h"
#include "engine/testing/StageTestSupport.h"
#include "engine/voicebase/SynthesisConfiguration.h"
#include "engine/voicemodel/DnnVoice.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/SingingLabels.h"

#include <cstdlib>
#include <stdexcept>
#include <typeinfo>
#include <vector>

// The failures its readers document besides StreamException.
const std::vector<hvsinger2::fuzz::DocumentedFailure> hvsinger2::fuzz::kDocumentedFailures = {
    {typeid(std::invalid_argument), "LabelPattern::AddPattern() Pattern string is empty."},
};

namespace
{

using namespace hvsinger2;

const LabelAnalyzer& Analyzer()
{
    static const LabelAnalyzer analyzer(kSingingLabelFormat);
    return analyzer;
}

// Every rule line of the key parsed over a pattern pool and applied to sample labels: nothing is
// written past the vector, and the rule's image reads back the same.
void ApplyRules(const Configuration& settings, const char* key, uint32_t states)
{
    LabelPatternPool pool(&Analyzer());
    std::vector<std::string> lines;
    Configuration::ListGetter getter(lines, ';');
    settings.GetList(key, getter);
    const size_t length = 2 * size_t{states};
    for (const std::string& line : lines)
    {
        DnnDurationModifier modifier(&pool);
        if (!modifier.Parse(line, 0, states))
            continue;
        std::vector<double> vector(length + 1, 1.0);
        for (const AnalyzedContext& label : fuzz::SampleLabels())
            (void)modifier.Modify(label, 0, 0, vector.data(), length);
        if (vector[length] != 1.0)
            std::abort();
        MemoryStream image;
        modifier.ToStream(image);
        image.Rewind();
        DnnDurationModifier copy(&pool);
        copy.FromStream(image);
        if (copy.GetRules() != modifier.GetRules() || copy.GetLastIndex() != modifier.GetLastIndex())
            std::abort();
    }
}

class SampleLabelList : public ILabel
{
public:
    uint64_t GetSize() const override { return fuzz::SampleLabels().size(); }
    const AnalyzedContext& GetContext(uint64_t index) const override { return fuzz::SampleLabels().at(index); }
    int32_t GetLanguage(uint64_t) const override { return 0; }
};

void MarkSkipped(const std::string& patterns)
{
    constexpr uint64_t kStates = 5;
    test::FrameSource upper(kStates, 1);
    test::FixedTiming timing({{1, 1, 1, 1, 1}});
    GenerationSkipper<double> skipper(&upper, &timing, &Analyzer(), 0.0, kStates);
    if (!skipper.SetSkippingPatterns(patterns))
        return;
    const SampleLabelList labels;
    if (!skipper.Open(labels))
        std::abort();
    // Nothing is skipped outside the labels and their states.
    if (skipper.IsSkipped(labels.GetSize(), 0) || skipper.IsSkipped(0, kStates))
        std::abort();
    skipper.Close();
}

std::vector<std::string> Items(const Configuration& settings, const char* key)
{
    std::vector<std::string> items;
    Configuration::ListGetter getter(items, ',');
    settings.GetList(key, getter);
    return items;
}

// The voice's timing gaps and core phonemes as the timing stages of the synthesizer take them.
void SetTimingPatterns(const Configuration& settings)
{
    test::FrameSource gaps(fuzz::SampleLabels().size(), 1);
    test::FixedTiming timing({{1}, {1}, {1}});
    TimingTuner tuner(&gaps, &timing, 0);
    (void)tuner.SetGapTable(Items(settings, "BASIC_TIMING_GAPS"));
    std::vector<std::string> cores = Items(settings, "RAL_CORE_PHONEMES");
    for (std::string& core : cores)
        Trim(core);
    DnnRealignmentScore score(&timing, &Analyzer());
    if (!score.SetCorePhonemes(cores))
        return;
    const SampleLabelList labels;
    GeneratedParameters<double> out(labels.GetSize(), 2);
    if (!score.Open(labels) || score.Read(labels.GetSize(), out) != labels.GetSize())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Configuration settings;
    ConverterFromStringToInputStream text(fuzz::AsString(data, size));
    if (!settings.ParseText(text))
        return 0;
    fuzz::ExpectOnlyCleanFailures(
        [&]
        {
            SynthesisConfiguration configuration;
            (void)configuration.Read(settings, Analyzer());
        });
    fuzz::ExpectOnlyCleanFailures(
        [&]
        {
            MemoryStream stream;
            stream << settings;
            stream.Rewind();
            DnnVoice voice(&Analyzer());
            if (voice.Load(stream, {}).IsSuccess())
                std::abort(); // no model section: no manager can load
            (void)voice.GetFeatureRange("MGC");
            for (const uint32_t language : voice.languages)
                (void)voice.GetHmmDurationCodes(language);
        });
    fuzz::ExpectOnlyCleanFailures([&] { ApplyRules(settings, "DUR_MODIFICATION", 5); });
    fuzz::ExpectOnlyCleanFailures([&] { ApplyRules(settings, "PDUR_MODIFICATION", 1); });
    fuzz::ExpectOnlyCleanFailures([&] { MarkSkipped(settings.GetValue("SKIPPING_PATTERNS")); });
    fuzz::ExpectOnlyCleanFailures([&] { MarkSkipped(settings.GetValue("SYNTHESIZER_GENERATION_SKIPPING_PATTERNS")); });
    // Outside the clean-failure check: these stages document no failure at all.
    SetTimingPatterns(settings);
    return 0;
}
