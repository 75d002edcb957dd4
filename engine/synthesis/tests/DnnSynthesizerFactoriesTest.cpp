/*
 * Checks what the factory methods of DnnSynthesizer hand back: a new stage, the input stage itself
 * when the voice needs none, or a null pointer when the request cannot be met. FactoryFixture
 * keeps a voice, timing, labels and a synthesizer together, and tests change the voice after
 * construction, so a factory has to go by the settings at the time of its call. A FrameSource
 * given only its size answers frame * 100 + column, which lets a row read from a finished stage
 * show which columns were changed and which frame they came from. Reading follows a fixed order:
 * open on labels, seek, then read.
 */
#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/score/DnnLabelCompiler.h"
#include "engine/signal/DnnLabelConverter.h"
#include "engine/signal/FirstHarmonicSuppressor.h"
#include "engine/signal/NoiseGate.h"
#include "engine/stages/ConstantParameterGenerator.h"
#include "engine/stages/ExclusivePartialParameterCache.h"
#include "engine/stages/ParameterCacheReader.h"
#include "engine/stages/ParameterConcatenator.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/ParameterOverwriter.h"
#include "engine/stages/ParameterSlicer.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/synthesis/DnnSynthesizer.h"
#include "engine/synthesis/GenerationSkipper.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/ImageBytes.h"
#include "engine/testing/SingingLabels.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::FixedTiming;
using test::FrameSource;
using test::MessageOf;
using test::Rows;
using test::TestLabels;
using Frames = std::vector<std::vector<double>>;
using Stage = DnnSynthesizer::Stage;

// A synthesizer over a voice whose settings the tests set directly; 5 states, 3 styles.
struct FactoryFixture
{
    FactoryFixture()
    {
        voice.numStates = 5;
        voice.styleCodes = {{1, 0}, {0, 1}, {0.5, 0.5}};
        voice.timbreCodes = {{1}, {0}};
        // The synthesizer works on this voice object and not on a snapshot of it: tests change the
        // voice after this line and expect the next factory call to follow.
        synthesizer = std::make_unique<DnnSynthesizer>(voice, nullptr, vocoder, analyzer);
        // The frame ratio is given the address of the synthesizer's own style ratio, so it can be
        // made only once the synthesizer exists.
        synthesizer->SetFrameRatio(std::make_unique<InterpolationRatio>(&synthesizer->GetStyleRatio(), &timing));
        // One weight for each entry of styleCodes, and on the next line one for each of
        // timbreCodes. The whole mix lies on the first style and the first timbre.
        synthesizer->GetStyleRatio().SetRatios({1, 0, 0});
        synthesizer->GetTimbreRatio().SetRatios({1, 0});
    }

    // Opens the stage first unless told.
    Frames Read(Stage* stage, uint64_t count, uint64_t width, uint64_t first = 0, bool open = true)
    {
        // Callers pass false when the stage is open already and must keep what it holds, such as
        // cached frames or curves set after Open. The stage is used without a check, so it must
        // not be null.
        if (open)
        {
            EXPECT_TRUE(stage->Open(labels));
        }
        stage->Seek(static_cast<int32_t>(first), FROM_BEGIN);
        GeneratedParameters<double> out(count, width);
        // Rows is given the count that Read returns, so a short read shows up as fewer rows than
        // were asked for.
        return Rows(out, stage->Read(count, out));
    }

    // The order of the members matters. The voice takes the analyzer's address, and the
    // synthesizer stands last so that it is destroyed before the voice, vocoder, analyzer and
    // timing it was given.
    LabelAnalyzer analyzer{"*-*+*"};
    DnnVoice voice{&analyzer};
    NeuralVocoder vocoder;
    SynthesisConfiguration configuration;
    // Frames per state, one inner list per label: 2 + 2 for "a" and 3 + 3 for "sil", which makes
    // the 10 frames that the sources of 10 frames cover.
    FixedTiming timing{{{2, 2}, {3, 3}}};
    TestLabels labels{{"a", "sil"}};
    std::unique_ptr<DnnSynthesizer> synthesizer;
};

// What a factory answers for a given setting. Keeping Pass and Null apart matters: one means that
// no stage is needed, the other that the setting was refused.
enum class Outcome
{
    // The very pointer that went in comes back, so the chain gets no extra stage.
    Pass,
    Built,
    Null,
};

// Runs every factory of the table twice, once on a null input and once on a real source, and
// compares the second answer with the outcome named in the row. Most of the setups touch one
// setting only, which ties the outcome to that setting.
TEST(DnnSynthesizerFactories, StagesThatTheVoiceDoesNotNeedPassTheirInput)
{
    using Setup = std::function<void(FactoryFixture&)>;
    using Factory = std::function<Stage*(FactoryFixture&, Stage*)>;
    struct Case
    {
        const char* name;
        Setup setup;
        Factory factory;
        Outcome outcome;
    };
    const Setup none = [](FactoryFixture&) {};
    // The third argument is the number of frames to prefetch. With 0 there is nothing to do and
    // the input passes; the same call with 9 builds a stage.
    const Factory prefetch0 = [](FactoryFixture& f, Stage* s)
    { return f.synthesizer->CreatePrefetcher(s, 2, 0, 6, "p"); };
    const Factory prefetch9 = [](FactoryFixture& f, Stage* s)
    { return f.synthesizer->CreatePrefetcher(s, 2, 9, 6, "p"); };
    // Multiplying columns [0, 2) by 1 would change no value, so no converter is made. The factor
    // -1 below does need one.
    const Factory scale = [](FactoryFixture& f, Stage* s) { return f.synthesizer->CreateScaleConverter(s, 1.0, 0, 2); };
    const Factory negate = [](FactoryFixture& f, Stage* s) { return f.synthesizer->CreateScaleConverter(s, -1, 0, 1); };
    const Factory shift = [](FactoryFixture& f, Stage* s)
    { return f.synthesizer->CreateStyleShifter(s, f.synthesizer->GetFrameRatio(), {}, 0); };
    // One row of shifts for each of the three styles. The empty table of the factory above asks
    // for no shift at all.
    const Factory shiftBy = [](FactoryFixture& f, Stage* s) {
        return f.synthesizer->CreateStyleShifter(s, f.synthesizer->GetFrameRatio(), {{1}, {2}, {3}}, 0);
    };
    // A mode of 0, or a column range whose first equals its end, is enough on its own for the
    // input to pass. Only mode 1 over [0, 1) leaves something to change.
    auto change = [](int mode, uint64_t first, uint64_t end)
    {
        // The captures are copies because the returned factory runs in the loop further down, when
        // the parameters of this lambda are long gone.
        return Factory(
            [=](FactoryFixture& f, Stage* s) {
                return f.synthesizer->CreateStyleChanger(s, f.synthesizer->GetFrameRatio(), mode, {1, 2, 3}, first,
                                                         end);
            });
    };
    const Factory gate = [](FactoryFixture& f, Stage* s) { return f.synthesizer->CreateNoiseGate(s, &f.timing, 4); };
    const Factory skip = [](FactoryFixture& f, Stage* s)
    { return f.synthesizer->CreateGenerationSkipper(s, &f.timing, f.analyzer, f.configuration, 0.0); };
    const Factory pitch = [](FactoryFixture& f, Stage* s)
    { return f.synthesizer->CreateLabelLogF0Generator(s, &f.timing, test::SingingToneExtractor()); };
    const Factory speaker = [](FactoryFixture& f, Stage* s) { return f.synthesizer->CreateSpeakerCodeGenerator(s); };
    const Factory emotion = [](FactoryFixture& f, Stage* s)
    { return f.synthesizer->CreateEmotionCodeGenerator(s, &f.timing); };
    const Factory timbre = [](FactoryFixture& f, Stage* s)
    { return f.synthesizer->CreateTimbreCodeGenerator(s, &f.timing); };
    const Factory timeShift = [](FactoryFixture& f, Stage* s) { return f.synthesizer->CreateTimeShifter(s); };

    // The widths of the fixture's codes decide the context rows. Style codes have 2 values, so an
    // emotion context of 2 is built and one of 1 is refused; timbre codes have 1 value and fit a
    // timbre context of 1.
    const Case cases[] = {
        {"prefetch 0 frames", none, prefetch0, Outcome::Pass},
        {"prefetch 9 frames", none, prefetch9, Outcome::Built},
        {"scale by 1", none, scale, Outcome::Pass},
        {"scale by -1", none, negate, Outcome::Built},
        {"style shift without table", none, shift, Outcome::Pass},
        {"style shift", none, shiftBy, Outcome::Built},
        {"style change mode 0", none, change(0, 0, 1), Outcome::Pass},
        {"style change of no columns", none, change(1, 1, 1), Outcome::Pass},
        {"style change", none, change(1, 0, 1), Outcome::Built},
        {"no noise gate", none, gate, Outcome::Pass},
        {"noise gate", [](FactoryFixture& f) { f.voice.noiseGateOnC0 = true; }, gate, Outcome::Built},
        {"no skipping patterns", none, skip, Outcome::Pass},
        {"configured skipping", [](FactoryFixture& f) { f.configuration.generationSkippingPatterns = "*-sil+*[1-3]"; },
         skip, Outcome::Built},
        {"voice skipping replaces configured",
         [](FactoryFixture& f)
         {
             // The configured pattern is left without its closing bracket while the voice's
             // pattern is complete. A built stage therefore shows that the voice's pattern was the
             // one used.
             f.configuration.generationSkippingPatterns = "*-sil+*[1";
             f.voice.skippingPatterns = "*-sil+*";
         },
         skip, Outcome::Built},
        {"skipping that does not parse", [](FactoryFixture& f) { f.voice.skippingPatterns = "*-a+*, *-sil+*[1-2-3]"; },
         skip, Outcome::Null},
        {"no LF0 context", none, pitch, Outcome::Pass},
        {"LF0 context", [](FactoryFixture& f) { f.voice.lf0ContextDimensions = 1; }, pitch, Outcome::Built},
        {"LF0 context of 2", [](FactoryFixture& f) { f.voice.lf0ContextDimensions = 2; }, pitch, Outcome::Null},
        {"no speaker context", none, speaker, Outcome::Pass},
        {"speaker code",
         [](FactoryFixture& f)
         {
             // A code of 2 values in a context of 3 is accepted: a short code is no error.
             f.voice.speakerContextDimensions = 3;
             f.voice.speakerCode = {1, 2};
         },
         speaker, Outcome::Built},
        {"speaker code too long",
         [](FactoryFixture& f)
         {
             // Two values do not fit into one dimension. The factory refuses the code and does not
             // cut it to length.
             f.voice.speakerContextDimensions = 1;
             f.voice.speakerCode = {1, 2};
         },
         speaker, Outcome::Null},
        {"no emotion context", none, emotion, Outcome::Pass},
        {"emotion codes", [](FactoryFixture& f) { f.voice.emotionContextDimensions = 2; }, emotion, Outcome::Built},
        {"emotion code too long", [](FactoryFixture& f) { f.voice.emotionContextDimensions = 1; }, emotion,
         Outcome::Null},
        {"no timbre context", none, timbre, Outcome::Pass},
        {"timbre codes", [](FactoryFixture& f) { f.voice.timbreContextDimensions = 1; }, timbre, Outcome::Built},
        {"no time shift", none, timeShift, Outcome::Pass},
        {"time shift", [](FactoryFixture& f) { f.voice.mlsaTimeInterpolationType = 1; }, timeShift, Outcome::Built},
        {"time shift type 2", [](FactoryFixture& f) { f.voice.mlsaTimeInterpolationType = 2; }, timeShift,
         Outcome::Null},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each row keeps the settings of one case from reaching the next.
        FactoryFixture f;
        FrameSource source(10, 2);
        c.setup(f);
        // Runs after the setup, so a null input has to give null even under settings that would
        // build a stage.
        EXPECT_EQ(c.factory(f, nullptr), nullptr);
        Stage* made = c.factory(f, &source);
        switch (c.outcome)
        {
        case Outcome::Pass:
            EXPECT_EQ(made, &source);
            break;
        case Outcome::Built:
            ASSERT_NE(made, nullptr);
            EXPECT_NE(made, &source);
            break;
        case Outcome::Null:
            EXPECT_EQ(made, nullptr);
            break;
        }
    }
}

// Goes past the question of whether a stage was built: it reads through the stages or asks them
// for their values, to show that the arguments and the voice's settings arrived in them.
TEST(DnnSynthesizerFactories, BuiltStagesCarryTheirSettings)
{
    FactoryFixture f;
    FrameSource source(10, 2);
    // Scaling by -1 over [0, 1) negates column 0 only.
    EXPECT_EQ(f.Read(f.synthesizer->CreateScaleConverter(&source, -1.0, 0, 1), 2, 2, 3),
              (Frames{{-300, 301}, {-400, 401}}));
    // The speaker code, padded with zeros, after the LF0, timbre and emotion contexts.
    f.voice.lf0ContextDimensions = 1;
    // The code starts behind the LF0 context of 1, the other two contexts being left as they were,
    // so it covers columns 1 to 3. {7} becomes {7, 0, 0}, and columns 0 and 4 keep the source's 0
    // and 4.
    f.voice.speakerContextDimensions = 3;
    f.voice.speakerCode = {7};
    FrameSource wide(2, 5);
    EXPECT_EQ(f.Read(f.synthesizer->CreateSpeakerCodeGenerator(&wide), 1, 5), (Frames{{0, 7, 0, 0, 4}}));
    // The time shifter reads one frame ahead.
    f.voice.mlsaTimeInterpolationType = 1;
    // Frame 0 of the shifter is frame 1 of the source, hence 100 and 101.
    EXPECT_EQ(f.Read(f.synthesizer->CreateTimeShifter(&source), 1, 2), (Frames{{100, 101}}));
    Stage* prefetcher = f.synthesizer->CreatePrefetcher(&source, 2, 9, 6, "samples");
    EXPECT_EQ(prefetcher, f.synthesizer->GetPrefetcher());

    // The first-harmonic suppressor takes the whole MGC width and the voice's settings in decibels.
    f.voice.acousticFeatures = {"LF0", "MGC0", "MGC1"};
    f.voice.acousticFeatureDimensions = {2, 1, 59};
    FrameSource logF0(10, 1);
    FrameSource alpha(10, 1);
    // Both side inputs are needed: without the alpha stage the factory returns null.
    EXPECT_EQ(f.synthesizer->CreateFirstHarmonicSuppressor(&source, &logF0, nullptr), nullptr);
    FirstHarmonicSuppressor* suppressor = f.synthesizer->CreateFirstHarmonicSuppressor(&source, &logF0, &alpha);
    ASSERT_NE(suppressor, nullptr);
    EXPECT_EQ(suppressor->GetFactor(), 1.0);
    // Decibels become natural-log amplitude through ln(10) / 20: 25 dB is about 2.878 and the
    // margin of 15 dB about 1.727.
    EXPECT_DOUBLE_EQ(suppressor->GetThreshold(), 25.0 * std::log(10.0) / 20.0);
    EXPECT_DOUBLE_EQ(suppressor->GetMargin(), 15.0 * std::log(10.0) / 20.0);

    // The skipper counts the voice's states.
    f.voice.skippingPatterns = "*-sil+*";
    // The factory's result is cast to reach ParseStateRange. Had the factory passed its input
    // through, the cast would give null and the next line would end the test.
    auto* skipper = dynamic_cast<GenerationSkipper<double>*>(
        f.synthesizer->CreateGenerationSkipper(&source, &f.timing, f.analyzer, f.configuration, 0.0));
    ASSERT_NE(skipper, nullptr);
    std::vector<uint64_t> states;
    // With 5 states the last one is 4, so "0-5" is cut to 0 to 4. A reversed range parses but
    // selects nothing, and three numbers are not a range.
    EXPECT_TRUE(skipper->ParseStateRange("0-5", states));
    EXPECT_EQ(states, (std::vector<uint64_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(skipper->ParseStateRange("3-1", states));
    EXPECT_TRUE(states.empty());
    EXPECT_FALSE(skipper->ParseStateRange("2-3-4", states));

    f.voice.noiseGateOnC0 = true;
    EXPECT_NE(dynamic_cast<NoiseGate*>(f.synthesizer->CreateNoiseGate(&source, &f.timing, 4)), nullptr);
}

// Follows caches from their name to their frames. Full and partial caches share one set of names,
// so "F" cannot be taken again by either kind, and FindFullCache finds the partial "P" as well.
TEST(DnnSynthesizerFactories, CachesAreNamedOnceAndReleasedAtTheirLevel)
{
    FactoryFixture f;
    FrameSource source(10, 2);
    EXPECT_EQ(f.synthesizer->CreateFullCache(nullptr, 2, 2, "F"), nullptr);
    ExclusiveFullParameterCache<double>* full = f.synthesizer->CreateFullCache(&source, 2, 2, "F");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(f.synthesizer->FindFullCache("F"), full);
    // The refused calls must leave the first holder of the name in place, which the lookup after
    // them confirms.
    EXPECT_EQ(f.synthesizer->CreateFullCache(&source, 2, 2, "F"), nullptr);
    EXPECT_EQ(f.synthesizer->CreatePartialCache(&source, 2, 2, "F"), nullptr);
    EXPECT_EQ(f.synthesizer->FindFullCache("F"), full);
    auto* partial = f.synthesizer->CreatePartialCache(&source, 2, 3, "P");
    EXPECT_EQ(f.synthesizer->FindFullCache("P"), partial);
    EXPECT_NE(f.synthesizer->CreateFullCache(&source, 2, 2, ""), nullptr);

    EXPECT_EQ(f.synthesizer->CreateCacheReader(nullptr), nullptr);
    ParameterCacheReader<double>* reader = f.synthesizer->CreateCacheReader(full, &source);
    EXPECT_EQ(f.Read(reader, 3, 2), test::SourceRows(0, 3, 2));
    // Empties the source's record of reads. From here on, an entry in it means that the cache had
    // to go back to the source.
    source.TakeNonEmptyReads();
    // Releasing a later level keeps the frames; releasing the cache's own level drops them.
    f.synthesizer->ReleaseLevel(3);
    // Read without opening again, so that only the release just before can be the cause of a new
    // source read.
    EXPECT_EQ(f.Read(reader, 3, 2, 0, false), test::SourceRows(0, 3, 2));
    EXPECT_TRUE(source.TakeNonEmptyReads().empty());
    f.synthesizer->ReleaseLevel(2);
    // The rows are the same as before the release; the difference shows only in the source's
    // record, which is no longer empty.
    EXPECT_EQ(f.Read(reader, 3, 2, 0, false), test::SourceRows(0, 3, 2));
    EXPECT_FALSE(source.TakeNonEmptyReads().empty());

    f.synthesizer->Reset();
    EXPECT_EQ(f.synthesizer->FindFullCache("F"), nullptr);
}

// Pushes each parameter by 1e6 up and down, far beyond its range, so that the value read back is
// the limit itself. Names without limits and null inputs are checked afterwards.
TEST(DnnSynthesizerFactories, GlobalParametersAreHeldWithinTheirLimits)
{
    struct Case
    {
        const char* name;
        std::function<Stage*(DnnSynthesizer&, Stage*)> make;
        // Number of columns to read. It can be larger than the number of limits: C0 and LF0 read 2
        // columns, but only column 0 is compared.
        uint64_t width;
        std::vector<double> lower;
        std::vector<double> upper;
    };
    // LF0 is a natural logarithm of a frequency, so its limits are about 3.0 and 9.9.
    const double ln20 = std::log(20.0);
    const double ln20000 = std::log(20000.0);
    // The sources give one value; the attached stages run over frames {3, 5}.
    const Case cases[] = {
        {"ALPHA", [](DnnSynthesizer& s, Stage*) { return s.CreateGlobalAlphaSource(); }, 1, {-1}, {1}},
        {"HUSKY", [](DnnSynthesizer& s, Stage*) { return s.CreateGlobalHuskySource(); }, 1, {-10}, {10}},
        {"PITCH_TUNE", [](DnnSynthesizer& s, Stage*) { return s.CreateGlobalPitchTuneSource(); }, 1, {-1}, {1}},
        {"C0", [](DnnSynthesizer& s, Stage* in) { return s.AttachGlobalParameter(in, "C0"); }, 2, {-5}, {10}},
        {"LF0", [](DnnSynthesizer& s, Stage* in) { return s.AttachGlobalParameter(in, "LF0"); }, 2, {ln20}, {ln20000}},
        {"HUSKY", [](DnnSynthesizer& s, Stage* in) { return s.AttachGlobalParameter(in, "HUSKY"); }, 2, {-20}, {20}},
        {"VIB", [](DnnSynthesizer& s, Stage* in) { return s.AttachGlobalParameter(in, "VIB"); }, 2, {0, 2}, {400, 10}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FactoryFixture f;
        FrameSource source(Frames{{3, 5}});
        Stage* stage = c.make(*f.synthesizer, &source);
        ASSERT_NE(stage, nullptr);
        // The stage has to be made before this lookup, because making it is what enters a changer
        // under the name.
        ParameterChangerSet<double>& changer = f.synthesizer->GetGlobalParameters()[c.name];
        for (double change : {1e6, -1e6})
        {
            for (uint64_t column = 0; column < c.lower.size(); ++column)
                changer.SetChange(column, change);
            // For VIB the input row is {3, 5}: a change of +1e6 gives {400, 10} and one of -1e6
            // gives {0, 2}. Source rows have no input and are read as one column.
            const Frames out = f.Read(stage, 1, c.width);
            ASSERT_EQ(out.size(), 1u);
            for (uint64_t column = 0; column < c.lower.size(); ++column)
                EXPECT_EQ(out[0][column], change > 0 ? c.upper[column] : c.lower[column]) << column;
        }
    }

    FactoryFixture f;
    FrameSource source(1, 1);
    EXPECT_EQ(f.synthesizer->AttachGlobalParameter(&source, "MGC"), &source);
    EXPECT_EQ(f.synthesizer->AttachGlobalParameter(nullptr, "C0"), nullptr);
    // Neither the unknown name nor the null input may leave an entry behind. This has to be
    // checked before the calls below, which do add one.
    EXPECT_TRUE(f.synthesizer->GetGlobalParameters().empty());
    // A second stage of one name joins its entry.
    FrameSource other(1, 1);
    f.synthesizer->AttachGlobalParameter(&source, "C0");
    f.synthesizer->AttachGlobalParameter(&other, "C0");
    EXPECT_EQ(f.synthesizer->GetGlobalParameters()["C0"].GetSize(), 2u);
}

// Feeds curves through overwriters, first with the limits that go with a name and then with limits
// given by the caller. A name can be used for one overwriter only.
TEST(DnnSynthesizerFactories, UserCurvesAreLimitedByNameAndEnteredOnce)
{
    struct Case
    {
        const char* name;
        std::vector<double> lower;
        std::vector<double> upper;
    };
    const double ln20 = std::log(20.0);
    const double ln20000 = std::log(20000.0);
    // HUSKY is limited column by column, with the range of LF0 in column 0 and that of C0 in
    // column 1. C0 and LF0 limit column 0 alone, so their column 1 lets 1e6 through.
    const Case cases[] = {{"C0", {-5}, {10}},
                          {"LF0", {ln20}, {ln20000}},
                          {"VIB", {0, 2}, {400, 10}},
                          {"HUSKY", {ln20, -5}, {ln20000, 10}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FactoryFixture f;
        FrameSource source(3, 2);
        ParameterOverwriter<double>* overwriter = f.synthesizer->CreateOverwriter(&source, c.name);
        ASSERT_NE(overwriter, nullptr);
        EXPECT_EQ(f.synthesizer->FindOverwriter(c.name), overwriter);
        EXPECT_EQ(f.synthesizer->CreateOverwriter(&source, c.name), nullptr);
        EXPECT_EQ(f.synthesizer->FindOverwriter(c.name), overwriter);
        ASSERT_TRUE(overwriter->Open(f.labels));
        for (uint64_t column = 0; column < 2; ++column)
        {
            // One frame below the range, one above it and one with the marker for no override. In
            // the last frame the source's own 200 and 201 must appear.
            const std::vector<double> curve = {-1e6, 1e6, kNoOverrideValue};
            overwriter->SetParameter(column, &curve);
        }
        const Frames out = f.Read(overwriter, 3, 2, 0, false);
        ASSERT_EQ(out.size(), 3u);
        for (uint64_t column = 0; column < 2; ++column)
        {
            const bool limited = column < c.lower.size();
            EXPECT_EQ(out[0][column], limited ? c.lower[column] : -1e6) << column;
            EXPECT_EQ(out[1][column], limited ? c.upper[column] : 1e6) << column;
            EXPECT_EQ(out[2][column], FrameSource::ValueAt(2, column)) << column;
        }
    }

    FactoryFixture f;
    FrameSource source(1, 2);
    EXPECT_EQ(f.synthesizer->CreateOverwriter(nullptr, "C0"), nullptr);
    // Lower limits {unset, 2.0} and upper limits {5.0} leave column 0 without a lower limit and
    // column 1 without an upper one: an unset entry and a missing entry both mean no limit.
    ParameterOverwriter<double>* limited =
        f.synthesizer->CreateOverwriterWithLimits(&source, "ALPHA", {kUnsetValue, 2.0}, {5.0});
    ASSERT_NE(limited, nullptr);
    ASSERT_TRUE(limited->Open(f.labels));
    const std::vector<double> low = {-1e6};
    const std::vector<double> high = {1e6};
    limited->SetParameter(0, &high);
    limited->SetParameter(1, &low);
    EXPECT_EQ(f.Read(limited, 1, 2, 0, false), (Frames{{5.0, 2.0}}));
    // The same stage with the curves swapped now meets only the open sides, so -1e6 and 1e6 come
    // out unchanged.
    limited->SetParameter(0, &low);
    limited->SetParameter(1, &high);
    EXPECT_EQ(f.Read(limited, 1, 2, 0, false), (Frames{{-1e6, 1e6}}));
    EXPECT_EQ(f.synthesizer->CreateOverwriterWithLimits(&source, "ALPHA", {}, {}), nullptr);
}

// Separates two kinds of refusal. Empty lists, lists of different lengths and repeated languages
// give a null pointer, while a null entry in a list or a slice wider than its input throws.
TEST(DnnSynthesizerFactories, ListFactoriesRefuseEmptyOrMismatchedLists)
{
    FactoryFixture f;
    FrameSource a(4, 1);
    FrameSource b(4, 2);
    DnnSynthesizer& s = *f.synthesizer;
    EXPECT_EQ(s.CreateConcatenator({}, {}), nullptr);
    EXPECT_EQ(s.CreateConcatenator({&a, &b}, {1}), nullptr);
    EXPECT_EQ(MessageOf<std::invalid_argument>(
                  [&] {
                      s.CreateConcatenator({&a, nullptr}, {1, 2});
                  }),
              "ParameterConcatenator::PushBackGenerator() Null pointer.");
    // Frame 1 of both sources side by side: 100 from the first, then 100 and 101 from the second.
    EXPECT_EQ(f.Read(s.CreateConcatenator({&a, &b}, {1, 2}), 1, 3, 1), (Frames{{100, 100, 101}}));

    // Three styles: three stages.
    FrameSource c(4, 1);
    EXPECT_EQ(s.CreateInterpolator(s.GetFrameRatio(), {}), nullptr);
    EXPECT_EQ(s.CreateInterpolator(s.GetFrameRatio(), {&a, &c}), nullptr);
    // The count is what matters, one stage per style; the same stage may appear twice.
    EXPECT_NE(s.CreateInterpolator(s.GetFrameRatio(), {&a, &c, &a}), nullptr);

    EXPECT_EQ(s.CreateLanguageSelector(&f.timing, {}, {}), nullptr);
    EXPECT_EQ(s.CreateLanguageSelector(&f.timing, {1, 2}, {&a}), nullptr);
    // Two stages for the same language leave no way to choose between them, so the numbers must
    // differ.
    EXPECT_EQ(s.CreateLanguageSelector(&f.timing, {1, 1}, {&a, &c}), nullptr);
    EXPECT_NE(s.CreateLanguageSelector(&f.timing, {1, 2}, {&a, &c}), nullptr);

    // Begin 1 plus length 2 is 3, one more than the 2 columns of the input. Length 1 below just
    // fits and gives column 1 of frame 2, which is 201.
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { s.CreateSlicer(&b, 2, 1, 2); }),
              "ParameterSlicer::Set() Vector length is smaller than begin index + length.");
    EXPECT_EQ(f.Read(s.CreateSlicer(&b, 2, 1, 1), 1, 1, 2), (Frames{{201}}));
}

// Compiles three questions and checks which context columns each converter fills and which it
// leaves to its input.
TEST(DnnSynthesizerFactories, LabelConvertersCompileTheirContextColumns)
{
    // Question 0: vowel a; 1: the frame's place in its phoneme / 10; 2: nasal n.
    LabelPatternPool pool(&test::SingingAnalyzer());
    DnnLabelCompiler compiler(&test::SingingAnalyzer(), &pool);
    const std::string text = "C-Vowel {*-a+*}\nPos_C-Frame_in_Phone(Fw) MIN=0 MAX=10\nC-Nasal {*-n+*}\n";
    // The compiler's stream begins with the length of the text as a 64-bit number, followed by the
    // text itself.
    ConverterFromStringToInputStream input(test::Le64(text.size()) + text);
    ASSERT_TRUE(compiler.FromStream(input).IsSuccess());
    const AnalyzedLabel labels = test::SingingLabels({{"a"}, {"n"}});
    FixedTiming timing({{2}, {3}});

    FactoryFixture f;
    // Each context is one column wide, so column 0 belongs to the frame, column 1 to the state and
    // column 2 to the phoneme.
    f.voice.frameContextDimensions = 1;
    f.voice.stateContextDimensions = 1;
    f.voice.phonemeContextDimensions = 1;
    FrameSource inner(5, 3);
    EXPECT_EQ(f.synthesizer->CreateFrameLabelConverter(&inner, &timing, nullptr), nullptr);
    struct Case
    {
        DnnLabelConverter* converter;
        Frames rows;
    };
    // The frame converter writes question 0 into column 0, which is 1 on "a", and passes columns 1
    // and 2 on. The state converter passes column 0 on and writes columns 1 and 2: the place,
    // counted from 1, gives 1 / 10 and 2 / 10, and the nasal question gives 0 on "a".
    const Case cases[] = {
        {f.synthesizer->CreateFrameLabelConverter(&inner, &timing, &compiler), {{1, 1, 2}, {1, 101, 102}}},
        {f.synthesizer->CreateStateLabelConverter(&inner, &timing, &compiler), {{0, 0.1, 0}, {100, 0.2, 0}}},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.converter, nullptr);
        // Opened here and not through the fixture's Read, which would open the stage on the
        // fixture's own labels.
        ASSERT_TRUE(c.converter->Open(labels));
        GeneratedParameters<double> out(2, 3);
        ASSERT_EQ(c.converter->Read(2, out), 2u);
        EXPECT_EQ(Rows(out, 2), c.rows);
    }
}

// Covers two lookups: an engine by its two numbers, and the width of a feature that a voice may
// split into numbered parts.
TEST(DnnSynthesizerFactories, EnginesFallBackToIndexZeroAndFeatureWidthsAddUp)
{
    FactoryFixture f;
    DnnSynthesizer::EngineManager& engines = f.synthesizer->GetEngineManager();
    DnnEngine* common = engines.Add(5, 0, std::make_unique<DnnEngine>());
    // Nothing is stored under (5, 3) yet, so the engine at index 0 answers. The fallback stays
    // within the first number: 4 finds nothing. Once (5, 3) has its own engine, that one comes
    // first.
    EXPECT_EQ(engines.Find(5, 3), common);
    EXPECT_EQ(engines.Find(4, 0), nullptr);
    DnnEngine* own = engines.Add(5, 3, std::make_unique<DnnEngine>());
    EXPECT_EQ(engines.Find(5, 3), own);

    // MGC0 and MGC1 count together as MGC, 1 + 59 = 60, the same width as the undivided feature
    // below. The 2 columns of LF0 are not counted.
    f.voice.acousticFeatures = {"LF0", "MGC0", "MGC1"};
    f.voice.acousticFeatureDimensions = {2, 1, 59};
    EXPECT_EQ(f.synthesizer->GetTotalFeatureDimension("MGC"), 60u);
    f.voice.acousticFeatures = {"LF0", "MGC"};
    f.voice.acousticFeatureDimensions = {2, 60};
    EXPECT_EQ(f.synthesizer->GetTotalFeatureDimension("MGC"), 60u);
}

} // namespace
} // namespace hvsinger2
