#include "engine/analysis/AnalyzedLabel.h"
#include "engine/foundation/Configuration.h"
#include "engine/stages/ExclusivePartialParameterCache.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/synthesis/DnnSynthesizer.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/FixedAdvancedTiming.h"
#include "engine/testing/SingingLabels.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::FrameSource;

constexpr uint64_t kFrames = 60;
// Frames from here on are unvoiced in the CNN1 output.
constexpr uint64_t kVoicedFrames = 30;
const double kLogF0 = std::log(220.0);

// The usual layout: CNN1 gives LF0 (value, voicing), VIB (depth, rate, voicing) and c0; CNN2 gives
// c1 .. c3 and the 22 bands.
struct Layout
{
    std::vector<std::string> features{"LF0", "VIB", "MGC", "BAP"};
    std::vector<uint64_t> widths{2, 3, 4, 22};
    // Columns of the CNN1 output; the rest of the features are CNN2's.
    uint64_t cnn1Width = 6;
};

// The value of feature column `column` of frame f in the model outputs.
double FeatureValue(const Layout& layout, uint64_t frame, uint64_t column)
{
    uint64_t first = 0;
    for (size_t i = 0; i < layout.features.size(); ++i)
    {
        const std::string& name = layout.features[i];
        const uint64_t k = column - first;
        if (column < first + layout.widths[i])
        {
            const bool voiced = frame < kVoicedFrames;
            if (name == "LF0")
                return k == 0 ? kLogF0 : (voiced ? 1.0 : 0.0);
            if (name == "VIB")
                return k == 0 ? 30.0 : (k == 1 ? 6.0 : (voiced ? 1.0 : 0.0));
            if (name == "MGC" || name == "MGC0")
                return name == "MGC" && k > 0 ? 0.1 * static_cast<double>(k) : 4.0;
            if (name == "BAP0")
                return -2.0;
            return 0.5 + 0.001 * static_cast<double>(k) + 0.0001 * static_cast<double>(frame);
        }
        first += layout.widths[i];
    }
    return 0.0;
}

std::vector<std::vector<double>> ModelOutput(const Layout& layout, uint64_t begin, uint64_t end)
{
    std::vector<std::vector<double>> frames(kFrames);
    for (uint64_t f = 0; f < kFrames; ++f)
    {
        for (uint64_t c = begin; c < end; ++c)
            frames[f].push_back(FeatureValue(layout, f, c));
    }
    return frames;
}

uint64_t TotalWidth(const Layout& layout)
{
    uint64_t total = 0;
    for (uint64_t w : layout.widths)
        total += w;
    return total;
}

// A synthesizer with hand-made model outputs behind its CNN caches, one style, two phonemes of three
// states of ten frames each.
struct ChainFixture
{
    explicit ChainFixture(Layout given = {})
        : layout(std::move(given)), cnn1Output(ModelOutput(layout, 0, layout.cnn1Width)),
          cnn2Output(ModelOutput(layout, layout.cnn1Width, TotalWidth(layout))), voice(&analyzer)
    {
        voice.numStates = 3;
        voice.styleCodes = {{1.0}};
        voice.alpha = {0.55};
        voice.minAlpha = {0.5};
        voice.maxAlpha = {0.6};
        voice.acousticFeatures = layout.features;
        voice.acousticFeatureDimensions = layout.widths;
        labels.Add(AnalyzedContext(), 1, LabelTime{});
        labels.Add(AnalyzedContext(), 1, LabelTime{});
    }

    DnnSynthesizer& Build()
    {
        synthesizer = std::make_unique<DnnSynthesizer>(voice, nullptr, vocoder, analyzer);
        synthesizer->SetTimingGenerator(std::make_unique<test::FixedAdvancedTiming>(
            std::vector<std::vector<uint32_t>>{{10, 10, 10}, {10, 10, 10}}));
        synthesizer->GetStyleRatio().SetRatios(
            std::vector<double>(voice.styleCodes.size(), 1.0 / voice.styleCodes.size()));
        synthesizer->SetLabelRatio(
            std::make_unique<InterpolationRatio>(&synthesizer->GetStyleRatio(), &synthesizer->GetPdfSequenceInfo()));
        synthesizer->SetFrameRatio(
            std::make_unique<InterpolationRatio>(synthesizer->GetLabelRatio(), synthesizer->GetTimingGenerator()));
        synthesizer->cnn1Cache = synthesizer->CreatePartialCache(&cnn1Output, cnn1Output.GetWidth(), 3, "");
        synthesizer->cnn2Cache = synthesizer->CreatePartialCache(&cnn2Output, cnn2Output.GetWidth(), 3, "");
        synthesizer->GetPdfSequenceInfo().Open(labels);
        return *synthesizer;
    }

    // Every builder in the graph's order, stopping at the first refusal: the statuses seen.
    std::vector<int> BuildChains()
    {
        DnnSynthesizer& s = Build();
        std::vector<int> statuses;
        const auto run = [&statuses](StatusCode status)
        {
            statuses.push_back(status.GetCode());
            return status.IsSuccess();
        };
        run(s.BuildVolumeChain()) && run(s.BuildVibratoChain()) && run(s.BuildPitchChain(configuration)) &&
            run(s.BuildHuskinessChain(configuration)) && run(s.BuildAlphaChain(configuration)) &&
            run(s.BuildSpectrumChain(configuration)) && run(s.BuildAperiodicityChain()) && run(s.BuildLatentChain());
        return statuses;
    }

    // The first `count` rows of a published stage, opened on the labels the first time (opening
    // again would empty the model caches).
    std::vector<std::vector<double>> Read(const std::string& name, uint64_t count, uint64_t width)
    {
        IRandomAccessParameter<double>* stage = synthesizer->FindStage(name);
        EXPECT_NE(stage, nullptr) << name;
        if (stage == nullptr)
            return {};
        if (opened.insert(stage).second)
            EXPECT_TRUE(stage->Open(labels));
        else
            stage->Seek(0, FROM_BEGIN);
        GeneratedParameters<double> rows(count, width);
        const uint64_t got = stage->Read(count, rows);
        return test::Rows(rows, got);
    }

    Layout layout;
    FrameSource cnn1Output;
    FrameSource cnn2Output;
    LabelAnalyzer analyzer{"*"};
    DnnVoice voice;
    NeuralVocoder vocoder;
    SynthesisConfiguration configuration;
    AnalyzedLabel labels;
    std::unique_ptr<DnnSynthesizer> synthesizer;
    std::set<IRandomAccessParameter<double>*> opened;
};

std::vector<double> Column(const std::vector<std::vector<double>>& rows, size_t column)
{
    std::vector<double> values;
    for (const auto& row : rows)
        values.push_back(row.at(column));
    return values;
}

TEST(FeatureChains, LayoutsPublishTheirFeaturesOrStopWithTheirStatus)
{
    struct Case
    {
        const char* what;
        Layout layout;
        std::vector<int> statuses;
        std::vector<const char*> published;
        std::vector<const char*> absent;
    };
    const std::vector<Case> cases = {
        {"full layout",
         {},
         {0, 0, 0, 0, 0, 0, 0, 0},
         {"C0", "ORIGINAL_VIB_WITH_VUV", "ORIGINAL_VIB", "VIB", "LF0", "LF0_WITH_VIBRATO", "HUSKY", "SHIFTED_ALPHA",
          "MGC", "BAP"},
         {"PITCH_TUNE", "ORIGINAL_PITCH_TUNE", "LAT"}},
        {"no vibrato, one LF0 column, latents",
         {{"LF0", "MGC", "BAP", "LAT"}, {1, 4, 22, 2}, 2},
         {0, 0, 0, 0, 0, 0, 0, 0},
         {"C0", "LF0", "LF0_WITH_VIBRATO", "MGC", "BAP", "LAT"},
         {"VIB", "ORIGINAL_VIB"}},
        {"split features",
         {{"LF0", "MGC0", "BAP0", "MGC1", "BAP1"}, {2, 1, 1, 3, 4}, 4},
         {0, 0, 0, 0, 0, 0, 0, 0},
         {"MGC", "BAP", "HUSKY"},
         {}},
        {"no LF0", {{"MGC", "BAP"}, {4, 22}, 1}, {0, 0, 2}, {"C0"}, {"LF0"}},
        {"23 bands without BAP0", {{"LF0", "MGC", "BAP"}, {2, 4, 23}, 3}, {0, 0, 0, 2}, {"LF0"}, {"HUSKY"}},
        {"BAP0 of two columns",
         {{"LF0", "MGC0", "BAP0", "MGC1", "BAP1"}, {2, 1, 2, 3, 4}, 5},
         {0, 0, 0, 5},
         {},
         {"HUSKY"}},
        {"no aperiodicity", {{"LF0", "MGC"}, {2, 4}, 3}, {0, 0, 0, 2}, {}, {}},
        {"mel-cepstrum of one column",
         {{"LF0", "MGC", "BAP"}, {2, 1, 22}, 3},
         {0, 0, 0, 0, 0, 2},
         {"SHIFTED_ALPHA"},
         {"MGC"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ChainFixture fixture(c.layout);
        EXPECT_EQ(fixture.BuildChains(), c.statuses);
        for (const char* name : c.published)
            EXPECT_NE(fixture.synthesizer->FindStage(name), nullptr) << name;
        for (const char* name : c.absent)
            EXPECT_EQ(fixture.synthesizer->FindStage(name), nullptr) << name;
    }
}

TEST(FeatureChains, PitchIsUnsetWhereUnvoicedAndAGlobalShiftRunsNoModelAgain)
{
    ChainFixture fixture;
    ASSERT_EQ(fixture.BuildChains().back(), 0);
    DnnSynthesizer& synthesizer = *fixture.synthesizer;
    const std::vector<double> lf0 = Column(fixture.Read("LF0", kFrames, 1), 0);
    ASSERT_EQ(lf0.size(), kFrames);
    EXPECT_DOUBLE_EQ(lf0[0], kLogF0);
    EXPECT_DOUBLE_EQ(lf0[kVoicedFrames - 1], kLogF0);
    EXPECT_EQ(lf0[kVoicedFrames], kUnsetValue);
    // Without vibrato depth the vibrato leaves the pitch alone.
    EXPECT_NEAR(Column(fixture.Read("LF0_WITH_VIBRATO", 1, 1), 0)[0], kLogF0, 1e-9);
    EXPECT_DOUBLE_EQ(Column(fixture.Read("C0", 1, 1), 0)[0], 4.0);

    const uint64_t modelReads = fixture.cnn1Output.TakeNonEmptyReads().size();
    EXPECT_GT(modelReads, 0u);
    ASSERT_TRUE(synthesizer.SetGlobalParameter(5, 0.5));
    ASSERT_TRUE(synthesizer.SetGlobalParameter(4, 100.0));
    EXPECT_DOUBLE_EQ(Column(fixture.Read("LF0", 1, 1), 0)[0], kLogF0 + 0.5);
    // C0 stays within its limits.
    EXPECT_DOUBLE_EQ(Column(fixture.Read("C0", 1, 1), 0)[0], 10.0);
    EXPECT_TRUE(fixture.cnn1Output.TakeNonEmptyReads().empty());
}

TEST(FeatureChains, PitchTuneAndUserCurvesOfHuskinessNeedTheirSettings)
{
    struct Case
    {
        bool tone;
        bool forced;
        bool pitchTune;
        bool huskyCurve;
    };
    for (const Case& c :
         {Case{false, false, false, false}, Case{true, false, true, false}, Case{true, true, true, true}})
    {
        SCOPED_TRACE(std::to_string(c.tone) + std::to_string(c.forced));
        ChainFixture fixture;
        fixture.voice.pitchReproducibility = 0.5;
        if (c.tone)
            fixture.configuration.toneField = test::SingingToneExtractor();
        fixture.configuration.forcedFrameParameters = c.forced;
        ASSERT_EQ(fixture.BuildChains().back(), 0);
        EXPECT_EQ(fixture.synthesizer->FindStage("PITCH_TUNE") != nullptr, c.pitchTune);
        EXPECT_EQ(fixture.synthesizer->FindOverwriter("HUSKY") != nullptr, c.huskyCurve);
        EXPECT_EQ(fixture.synthesizer->FindOverwriter("PITCH_TUNE") != nullptr, c.forced);
        EXPECT_NE(fixture.synthesizer->FindOverwriter("LF0"), nullptr);
        EXPECT_NE(fixture.synthesizer->FindOverwriter("VIB"), nullptr);
    }
}

TEST(FeatureChains, EditedSecondModelInputInterpolatesUnvoicedPitchAndRecomputesVoicing)
{
    ChainFixture fixture;
    fixture.voice.inputParametersAreEdited = true;
    ASSERT_EQ(fixture.BuildChains().back(), 0);
    DnnSynthesizer::Stage* input = fixture.synthesizer->BuildSecondModelInput(nullptr);
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(input->Open(fixture.labels));
    GeneratedParameters<double> rows(kFrames, fixture.layout.cnn1Width);
    ASSERT_EQ(input->Read(kFrames, rows), kFrames);
    // LF0 and its voicing, VIB and its voicing, then c0 from the volume chain.
    const std::vector<double> voiced = {kLogF0, 1.0, 30.0, 6.0, 1.0, 4.0};
    const std::vector<double> unvoiced = {kLogF0, 0.0, 30.0, 6.0, 0.0, 4.0};
    for (uint64_t f : {uint64_t{0}, kVoicedFrames - 1})
    {
        const std::vector<double> row(rows.GetVector(f), rows.GetVector(f) + fixture.layout.cnn1Width);
        EXPECT_EQ(row, voiced) << f;
    }
    const std::vector<double> row(rows.GetVector(kFrames - 1), rows.GetVector(kFrames - 1) + fixture.layout.cnn1Width);
    EXPECT_EQ(row, unvoiced);
    // The raw CNN1 output otherwise, and nothing without a cache behind it.
    fixture.voice.inputParametersAreEdited = false;
    EXPECT_NE(fixture.synthesizer->BuildSecondModelInput(nullptr), nullptr);
    fixture.synthesizer->cnn1Cache = nullptr;
    EXPECT_EQ(fixture.synthesizer->BuildSecondModelInput(nullptr), nullptr);
}

TEST(FeatureChains, AlphaMapsTheUsersValueOntoEachStylesRangeAndMixesTheStyles)
{
    ChainFixture fixture;
    fixture.voice.styleCodes = {{1.0, 0.0}, {0.0, 1.0}};
    fixture.voice.alpha = {0.40, 0.50};
    fixture.voice.minAlpha = {0.35, 0.45};
    fixture.voice.maxAlpha = {0.45, 0.55};
    ASSERT_EQ(fixture.BuildChains().back(), 0);
    EXPECT_NEAR(Column(fixture.Read("SHIFTED_ALPHA", 1, 1), 0)[0], 0.45, 1e-12);
    ASSERT_TRUE(fixture.synthesizer->SetGlobalParameter(3, 1.0));
    EXPECT_NEAR(Column(fixture.Read("SHIFTED_ALPHA", 1, 1), 0)[0], 0.5 * 0.45 + 0.5 * 0.55, 1e-12);
    ASSERT_TRUE(fixture.synthesizer->SetGlobalParameter(3, -1.0));
    EXPECT_NEAR(Column(fixture.Read("SHIFTED_ALPHA", 1, 1), 0)[0], 0.5 * 0.35 + 0.5 * 0.45, 1e-12);
}

TEST(FeatureChains, SpectrumJoinsTheVolumeToTheSecondModelsCoefficients)
{
    ChainFixture fixture;
    ASSERT_EQ(fixture.BuildChains().back(), 0);
    ASSERT_TRUE(fixture.synthesizer->SetGlobalParameter(4, -1.0));
    const std::vector<std::vector<double>> mgc = fixture.Read("MGC", 2, 4);
    const std::vector<double> expected = {3.0, 0.1, 0.2, 0.3};
    ASSERT_EQ(mgc.size(), 2u);
    for (size_t c = 0; c < expected.size(); ++c)
        EXPECT_NEAR(mgc[1][c], expected[c], 1e-12) << c;
}

TEST(FeatureChains, SpectrumCleanUpStagesJoinTheChainOnlyWhenAsked)
{
    ChainFixture plain;
    ASSERT_EQ(plain.BuildChains().back(), 0);
    const std::vector<std::vector<double>> base = plain.Read("MGC", kFrames, 4);
    ASSERT_EQ(base.size(), kFrames);
    struct Case
    {
        const char* what;
        double suppression;
        uint64_t changerSteps;
        bool changes;
    };
    for (const Case& c : {Case{"nothing asked", 1.0, 0, false}, Case{"first-harmonic suppression", 0.5, 0, true},
                          Case{"spectrum changer", 1.0, 4, true}})
    {
        SCOPED_TRACE(c.what);
        ChainFixture fixture;
        Configuration settings;
        settings.Set("FIRST_HARMONIC_SUPPRESSION_FACTOR", std::to_string(c.suppression));
        // Any first harmonic above the second is lowered.
        settings.Set("FIRST_HARMONIC_SUPPRESSION_THRESHOLD", "0");
        settings.Set("FIRST_HARMONIC_SUPPRESSION_MARGIN", "0");
        fixture.voice.firstHarmonicSuppression.Load(settings);
        fixture.configuration.spectrumChangerNumSteps = c.changerSteps;
        ASSERT_EQ(fixture.BuildChains().back(), 0);
        EXPECT_EQ(fixture.Read("MGC", kFrames, 4) != base, c.changes);
    }
}

TEST(FeatureChains, HuskinessShiftsOnlyTheVoicesBandRangeWithinZeroToOne)
{
    ChainFixture fixture;
    fixture.voice.bapShiftBeginIndex = 2;
    fixture.voice.bapShiftEndIndex = 4;
    ASSERT_EQ(fixture.BuildChains().back(), 0);
    ASSERT_TRUE(fixture.synthesizer->SetGlobalParameter(13, -10.0));
    const std::vector<double> bands = fixture.Read("BAP", 1, 22).at(0);
    EXPECT_DOUBLE_EQ(bands[1], 0.501);
    EXPECT_DOUBLE_EQ(bands[2], 1.0);
    EXPECT_DOUBLE_EQ(bands[3], 1.0);
    EXPECT_DOUBLE_EQ(bands[4], 0.504);

    // A range the shifter refuses leaves no aperiodicity, which the excitation then refuses.
    ChainFixture refused;
    refused.voice.bapShiftBeginIndex = 3;
    refused.voice.bapShiftEndIndex = 3;
    ASSERT_EQ(refused.BuildChains().back(), 0);
    EXPECT_EQ(refused.synthesizer->FindStage("BAP"), nullptr);
}

TEST(FeatureChains, APublishedNameThatIsTakenStopsTheChain)
{
    ChainFixture fixture;
    DnnSynthesizer& synthesizer = fixture.Build();
    FrameSource other(kFrames, 1);
    ASSERT_TRUE(synthesizer.RegisterStage("LF0", &other));
    ASSERT_EQ(synthesizer.BuildVolumeChain().GetCode(), 0);
    EXPECT_EQ(synthesizer.BuildPitchChain(fixture.configuration).GetCode(), 6);
    EXPECT_EQ(synthesizer.BuildVolumeChain().GetCode(), 6);
}

TEST(FeatureChains, ALatentSliceOutsideTheSecondModelsOutputIsRaised)
{
    Layout layout{{"LF0", "MGC", "BAP", "LAT"}, {2, 4, 22, 4}, 3};
    ChainFixture fixture(layout);
    DnnSynthesizer& synthesizer = fixture.Build();
    // The second model gives two latent columns fewer than the voice lists.
    FrameSource narrow(kFrames, fixture.cnn2Output.GetWidth() - 2);
    synthesizer.cnn2Cache = synthesizer.CreatePartialCache(&narrow, narrow.GetWidth(), 3, "");
    EXPECT_EQ(test::MessageOf<SynthesizerException>([&] { synthesizer.BuildLatentChain(); }),
              "ParameterSlicer::Set() Vector length is smaller than begin index + length.");
}

} // namespace
} // namespace hvsinger2
