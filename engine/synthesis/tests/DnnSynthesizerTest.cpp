/*
 * Checks the state that DnnSynthesizer keeps while it runs: open labels, user parameters, caches
 * and position. Objects that write to one shared log take the places of cache releasers, an
 * asynchronous generator and the timing generator, so a test can compare exactly what a setter
 * cancelled and released, and in which order. The pattern is the same for the setters: a changed
 * value first cancels generation and then releases its own level and the later ones, while an
 * unchanged or refused value logs nothing. CurveFixture adds a real full cache over a source whose
 * gate can hold generation back.
 */
#include "engine/synthesis/DnnSynthesizer.h"
#include "engine/analysis/AnalyzedLabel.h"
#include "engine/score/LabelAnalyzer.h"
#include "engine/stages/ExclusiveFullParameterCache.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/ParameterOverwriter.h"
#include "engine/stages/ParameterShifter.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/FixedAdvancedTiming.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::FixedTiming;
using test::FrameSource;
using test::MessageOf;
using Log = std::vector<std::string>;

// Writes what happens to it into a shared log.
class RecordingReleaser : public IParameterCacheReleaser
{
public:
    RecordingReleaser(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    // The level in the name makes the order of releases readable in the log, as in "release 4",
    // "release 5".
    void ReleaseCache() override { log_.push_back("release " + name_); }

private:
    Log& log_;
    std::string name_;
};

class RecordingGenerator : public IAsyncGenerator
{
public:
    explicit RecordingGenerator(Log& log) : log_(log) {}
    // Logged beside the releases so that a test can see that cancelling comes before them.
    // Generation still running could otherwise fill a cache that was just released.
    void CancelTask() override { log_.push_back("cancel"); }

private:
    Log& log_;
};

// A timing generator over fixed state lengths that keeps what the synthesizer sets.
class FakeTiming : public test::FixedAdvancedTiming
{
public:
    FakeTiming(Log& log, std::vector<std::vector<uint32_t>> states) : FixedAdvancedTiming(states), log_(log) {}
    // The logs that the tests expect contain no "release timing", so a call to this method between
    // two Take calls makes the comparison fail.
    void ReleaseCache() override { log_.push_back("release timing"); }

private:
    Log& log_;
};

class Labels
{
public:
    // Times in seconds.
    explicit Labels(const std::vector<std::pair<double, double>>& times)
    {
        for (const auto& [begin, end] : times)
        {
            AnalyzedContext context;
            context.SetField(0, "a");
            labels_.Add(context, 1, LabelTime{begin, end});
        }
    }
    const AnalyzedLabel& Get() const { return labels_; }

private:
    AnalyzedLabel labels_;
};

// A synthesizer at 48000 Hz and 240 samples per frame (200 frames per second), 3 styles, 2 timbres,
// two labels of 3 + 2 and 2 + 2 frames, with a releaser at every level and a recording generator.
struct SynthesizerFixture
{
    explicit SynthesizerFixture(std::vector<std::string> features = {"LF0", "VIB", "MGC"},
                                std::vector<uint64_t> widths = {2, 3, 4})
        : voice(&analyzer)
    {
        voice.numStates = 2;
        voice.styleCodes = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        voice.timbreCodes = {{1, 0}, {0, 1}};
        voice.acousticFeatures = std::move(features);
        voice.acousticFeatureDimensions = std::move(widths);
        synthesizer = std::make_unique<DnnSynthesizer>(voice, nullptr, vocoder, analyzer);
        // One releaser for each level, level 0 included, so a release that starts too early or
        // stops too soon shows in the log.
        for (int level = 0; level < DnnSynthesizer::kReleaseLevels; ++level)
        {
            releasers.push_back(std::make_unique<RecordingReleaser>(log, std::to_string(level)));
            synthesizer->RegisterReleaser(level, releasers.back().get());
        }
        synthesizer->RegisterAsyncGenerator(&generator);
        synthesizer->SetHead(&head);
        synthesizer->SetTimingGenerator(
            std::make_unique<FakeTiming>(log, std::vector<std::vector<uint32_t>>{{3, 2}, {2, 2}}));
        synthesizer->SetLabelRatio(
            std::make_unique<InterpolationRatio>(&synthesizer->GetStyleRatio(), &synthesizer->GetPdfSequenceInfo()));
        // Takes the label ratio and the timing generator from the synthesizer, so both have to be
        // set before this call.
        synthesizer->SetFrameRatio(
            std::make_unique<InterpolationRatio>(synthesizer->GetLabelRatio(), synthesizer->GetTimingGenerator()));
        synthesizer->GetStyleRatio().SetRatios({1, 0, 0});
    }

    // Swapping leaves the log empty, so each check sees only what happened since the previous one.
    // Tests call it once after their setup to drop what the setup logged.
    Log Take()
    {
        Log taken;
        taken.swap(log);
        return taken;
    }

    LabelAnalyzer analyzer{"*"};
    DnnVoice voice;
    NeuralVocoder vocoder;
    Log log;
    RecordingGenerator generator{log};
    std::vector<std::unique_ptr<RecordingReleaser>> releasers;
    FrameSource head{100, 240};
    // Declared after the voice, log, releasers, generator and head that it was given, and
    // therefore destroyed before them.
    std::unique_ptr<DnnSynthesizer> synthesizer;
    // At 200 frames per second the first label runs from frame 2 to frame 7. The begin of -1.0 in
    // the second label is a marker and not a time.
    Labels labels{{{0.01, 0.035}, {-1.0, 0.05}}};
};

// Covers the conversion of label times and the ways in which Open can fail: false for an empty
// label sequence, an exception for a voice or chain that cannot run.
TEST(DnnSynthesizer, OpenConvertsLabelTimesToFramesAndRefusesWhatCannotOpen)
{
    SynthesizerFixture f;
    ASSERT_TRUE(f.synthesizer->Open(f.labels.Get()));
    const AnalyzedLabel& kept = f.synthesizer->GetLabel();
    ASSERT_EQ(kept.GetSize(), 2u);
    // 0.01 s and 0.035 s times 200 are 2 and 7. The negative begin is kept at -1 and not scaled to
    // -200.
    EXPECT_DOUBLE_EQ(kept.GetBeginTime(0), 2.0);
    EXPECT_DOUBLE_EQ(kept.GetEndTime(0), 7.0);
    EXPECT_EQ(kept.GetBeginTime(1), -1.0);

    // Nothing to open and a voice whose frame period is 0 leave the open labels as they are.
    AnalyzedLabel none;
    EXPECT_FALSE(f.synthesizer->Open(none));
    f.voice.framePeriod = 0;
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { f.synthesizer->Open(f.labels.Get()); }),
              "DnnSynthesizer::Synthesize() Frame period is zero.");
    EXPECT_EQ(f.synthesizer->GetLabel().GetSize(), 2u);
    // The frame period is put back first, so that the next message can come only from the sampling
    // frequency.
    f.voice.framePeriod = 240;
    f.voice.samplingFrequency = 0;
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { f.synthesizer->Open(f.labels.Get()); }),
              "DnnSynthesizer::Open() No voice is loaded.");

    SynthesizerFixture unbuilt;
    // Without a head the chain counts as not constructed. Seek reports something else, that
    // nothing was opened, because no Open has succeeded on this synthesizer.
    unbuilt.synthesizer->SetHead(nullptr);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { unbuilt.synthesizer->Open(unbuilt.labels.Get()); }),
              "DnnSynthesizer::Open() Not constructed.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { unbuilt.synthesizer->GetFramePeriod(); }),
              "DnnSynthesizer::GetFramePeriod() Not constructed.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { unbuilt.synthesizer->Seek(0, FROM_BEGIN); }),
              "DnnSynthesizer::Seek() Not opened.");
}

// Ties parameter numbers to names, columns and release levels: 7 is column 1 of VIB and releases
// from level 4 on.
TEST(DnnSynthesizer, AChangedGlobalParameterCancelsThenReleasesItsLevelAndEveryLaterOne)
{
    SynthesizerFixture f;
    FrameSource source(10, 2);
    ParameterShifter<double> vibrato(&source);
    RegisterParameterChanger(f.synthesizer->GetGlobalParameters(), "VIB", &vibrato);
    f.Take();
    EXPECT_TRUE(f.synthesizer->SetGlobalParameter(7, 1.5));
    EXPECT_EQ(f.Take(), (Log{"cancel", "release 4", "release 5", "release 6"}));
    EXPECT_EQ(vibrato.GetChange(1), 1.5);
    EXPECT_EQ(vibrato.GetChange(0), 0.0);
    EXPECT_EQ(f.synthesizer->GetGlobalParameter(7), 1.5);
    // Setting the same value again succeeds but must not cost any cached frames, so the log stays
    // empty.
    EXPECT_TRUE(f.synthesizer->SetGlobalParameter(7, 1.5));
    EXPECT_TRUE(f.Take().empty());
    EXPECT_FALSE(f.synthesizer->SetGlobalParameter(4, 1.0)) << "no C0 entry";
    EXPECT_FALSE(f.synthesizer->SetGlobalParameter(2, 1.0));
    EXPECT_TRUE(f.Take().empty());
    // A parameter without an entry reads as 0.0, and the setter above refused it without releasing
    // anything.
    EXPECT_EQ(f.synthesizer->GetGlobalParameter(4), 0.0);

    // The vocoder's pitch shift releases only the vocoder side.
    RegisterParameterChanger(f.synthesizer->GetVocoderParameters(), "LF0", &vibrato);
    // Parameter 5 goes to LF0 in the vocoder's own set of changers, where only level 6 depends on
    // it.
    EXPECT_TRUE(f.synthesizer->SetVocoderParameter(5, 0.25));
    EXPECT_EQ(f.Take(), (Log{"cancel", "release 6"}));
    EXPECT_FALSE(f.synthesizer->SetVocoderParameter(4, 0.25));
}

// Covers how a style mix of the wrong length or of zeros is treated. Changing the mix releases
// from level 1 on.
TEST(DnnSynthesizer, StyleRatiosArePaddedAndReleaseFromTheDurationModel)
{
    SynthesizerFixture f;
    f.Take();
    struct Case
    {
        std::vector<double> given;
        bool accepted;
        std::vector<double> stored;
    };
    // The order of the cases matters. All zeros become an even mix, one value is filled up with
    // zeros, and four values for three styles are refused, which leaves the {1, 1, 0} of the case
    // before.
    for (const Case& c : {Case{{0, 0, 0}, true, {1.0 / 3, 1.0 / 3, 1.0 / 3}}, Case{{0.5}, true, {0.5, 0, 0}},
                          Case{{1, 1, 0}, true, {1, 1, 0}}, Case{{1, 1, 1, 1}, false, {1, 1, 0}}})
    {
        EXPECT_EQ(f.synthesizer->SetGlobalInterpolationRatio(c.given), c.accepted);
        EXPECT_EQ(f.synthesizer->GetGlobalInterpolationRatio(), c.stored);
    }
    // The mix in use is normalised; the getter answers the vector as given.
    EXPECT_EQ(f.synthesizer->GetStyleRatio().GetRatioList(), (std::vector<double>{0.5, 0.5, 0}));
    // Three of the four cases were accepted, so the whole sequence appears three times and the
    // refused one adds nothing.
    Log expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(),
                        {"cancel", "release 1", "release 2", "release 3", "release 4", "release 5", "release 6"});
    EXPECT_EQ(f.Take(), expected);
    EXPECT_TRUE(f.synthesizer->SetTimbreInterpolationRatio({0, 2}));
    EXPECT_FALSE(f.synthesizer->SetTimbreInterpolationRatio({1, 1, 1}));
    EXPECT_EQ(f.synthesizer->GetTimbreInterpolationRatio(), (std::vector<double>{0, 2}));
}

// A timing override gives each label a row of style weights. A row must be given whole or left out
// whole, and the rows go away with the labels they were made for.
TEST(DnnSynthesizer, TimingOverridesAreWholeRowsAndLastOnlyForTheirLabels)
{
    SynthesizerFixture f;
    ASSERT_TRUE(f.synthesizer->Open(f.labels.Get()));
    f.Take();
    const double x = kNoOverrideValue;
    const std::vector<double> mixed{x, 1.0, x};
    EXPECT_FALSE(f.synthesizer->SetTimingParameter(1, &mixed)) << "a mixed row";
    // Row 0 is left out and row 1 is {0, 1, 0}. The seventh value starts a third row that is not
    // complete; holding only the marker, it does no harm.
    const std::vector<double> rows{x, x, x, 0.0, 1.0, 0.0, x};
    EXPECT_TRUE(f.synthesizer->SetTimingParameter(1, &rows));
    EXPECT_EQ(f.Take(), (Log{"cancel", "release 1", "release 2", "release 3", "release 4", "release 5", "release 6"}));
    EXPECT_TRUE(f.synthesizer->SetTimingParameter(1, &rows));
    EXPECT_TRUE(f.Take().empty());
    EXPECT_FALSE(f.synthesizer->SetTimingParameter(2, &rows));

    std::vector<double> out;
    ASSERT_TRUE(f.synthesizer->GetTimingParameter(1, out));
    // Label 0 has no row of its own and answers the global mix {1, 0, 0}.
    EXPECT_EQ(out, (std::vector<double>{1, 0, 0, 0, 1, 0}));
    // Per frame, frames 5 to 8 belong to label 1.
    ASSERT_TRUE(f.synthesizer->GetFrameParameter(1, out, 0.0, 0.0, true));
    ASSERT_EQ(out.size(), 9u * 3);
    EXPECT_EQ(std::vector<double>(out.begin() + 15, out.begin() + 18), (std::vector<double>{0, 1, 0}));

    // A new label sequence starts without them.
    f.synthesizer->Close();
    ASSERT_TRUE(f.synthesizer->Open(f.labels.Get()));
    ASSERT_TRUE(f.synthesizer->GetTimingParameter(1, out));
    EXPECT_EQ(out, (std::vector<double>{1, 0, 0, 1, 0, 0}));
}

// Shows that a refused duration vector leaves no trace: the log is still empty after an unset
// value and after a NaN, even when the value beside it is valid.
TEST(DnnSynthesizer, PhonemeDurationsAreCheckedBeforeAnythingIsReleased)
{
    SynthesizerFixture f;
    ASSERT_TRUE(f.synthesizer->Open(f.labels.Get()));
    f.Take();
    const std::vector<double> unset{0.01, kUnsetValue};
    EXPECT_FALSE(f.synthesizer->SetDurationParameter(2, &unset));
    const std::vector<double> nan{std::nan("")};
    EXPECT_FALSE(f.synthesizer->SetDurationParameter(2, &nan));
    EXPECT_TRUE(f.Take().empty());

    // The values are rounded to whole frames when stored, at 200 frames per second. A duration
    // change leaves level 1 alone and releases from level 2.
    const std::vector<double> seconds{0.0123, kNoOverrideValue, -1.0};
    EXPECT_TRUE(f.synthesizer->SetDurationParameter(2, &seconds));
    EXPECT_EQ(f.Take(), (Log{"cancel", "release 2", "release 3", "release 4", "release 5", "release 6"}));
    EXPECT_TRUE(f.synthesizer->SetDurationParameter(2, &seconds));
    EXPECT_EQ(f.Take(), Log{}) << "unchanged";
    std::vector<double> out;
    ASSERT_TRUE(f.synthesizer->GetDurationParameter(2, out));
    // 2.46 frames round to 2 (0.01 s); no duration stays the marker; negative is 0.
    EXPECT_EQ(out, (std::vector<double>{0.01, kNoOverrideValue, 0.0}));
    EXPECT_TRUE(f.synthesizer->UnsetDurationParameter(2));
    ASSERT_TRUE(f.synthesizer->GetDurationParameter(2, out));
    EXPECT_TRUE(out.empty());
}

// Sends user curves by parameter number to the overwriter registered under a name. Parameter 7 is
// column 1 of VIB and parameter 14 belongs to PITCH_TUNE.
TEST(DnnSynthesizer, FrameCurvesGoToTheirOverwriterColumnAtTheirLevel)
{
    SynthesizerFixture f;
    FrameSource source(10, 2);
    ParameterOverwriter<double> vibrato(&source);
    ParameterOverwriter<double> pitchTune(&source);
    ASSERT_TRUE(f.synthesizer->RegisterOverwriter("VIB", &vibrato));
    ASSERT_TRUE(f.synthesizer->RegisterOverwriter("PITCH_TUNE", &pitchTune));
    EXPECT_FALSE(f.synthesizer->RegisterOverwriter("VIB", &pitchTune));
    f.Take();
    const std::vector<double> curve{1.0, kNoOverrideValue, 2.0};
    EXPECT_TRUE(f.synthesizer->SetFrameParameter(7, &curve));
    // A curve for VIB releases from level 5, one level later than the global change of the same
    // parameter.
    EXPECT_EQ(f.Take(), (Log{"cancel", "release 5", "release 6"}));
    ASSERT_NE(vibrato.GetParameter(1), nullptr);
    EXPECT_EQ(*vibrato.GetParameter(1), curve);
    EXPECT_TRUE(f.synthesizer->SetFrameParameter(7, &curve));
    EXPECT_TRUE(f.Take().empty());
    EXPECT_TRUE(f.synthesizer->SetFrameParameter(14, &curve));
    EXPECT_EQ(f.Take(), (Log{"cancel", "release 4", "release 5", "release 6"}));
    EXPECT_FALSE(f.synthesizer->SetFrameParameter(4, &curve)) << "no C0 overwriter";
    EXPECT_TRUE(f.synthesizer->UnsetFrameParameter(7));
    // Unsetting leaves an empty curve in the column and not a null pointer.
    EXPECT_TRUE(vibrato.GetParameter(1)->empty());
}

// Reads a named full cache behind a gate: nothing is generated while the gate is closed.
struct CurveFixture : SynthesizerFixture
{
    explicit CurveFixture(std::vector<std::string> features, std::vector<uint64_t> widths, uint64_t cacheWidth)
        : SynthesizerFixture(std::move(features), std::move(widths)), source(1000, cacheWidth)
    {
        // The task manager has to be running before the cache is made with it, since the cache
        // generates its frames in the background.
        synthesizer->GetTaskManager().Initialize(2);
        cache =
            std::make_unique<ExclusiveFullParameterCache<double>>(&source, cacheWidth, &synthesizer->GetTaskManager());
        synthesizer->RegisterAsyncGenerator(cache.get());
    }
    // The members of this struct are destroyed before the synthesizer in the base. Reset runs
    // while the cache and its source still exist, so the synthesizer does not outlive a cache it
    // knows of.
    ~CurveFixture() { synthesizer->Reset(); }

    FrameSource source;
    std::unique_ptr<ExclusiveFullParameterCache<double>> cache;
};

// The position of a column depends on how wide the voice says the feature is, and the cache has to
// agree with it.
TEST(DnnSynthesizer, FrameCurvesAreReadWithTheVoicesOwnFeatureWidths)
{
    // VIB of 2 columns (no voicing column): the rows of "VIB" hold amplitude and frequency.
    CurveFixture f({"LF0", "VIB"}, {1, 2}, 2);
    ASSERT_TRUE(f.synthesizer->RegisterFullCache("VIB", f.cache.get()));
    ASSERT_TRUE(f.synthesizer->Open(f.labels.Get()));
    std::vector<double> out;
    // 0.02 s is 4 frames, so column 1 gives 1, 101, 201 and 301. Parameter 6 reads column 0 of the
    // same cache.
    ASSERT_TRUE(f.synthesizer->GetFrameParameter(7, out, 0.0, 0.02, true));
    EXPECT_EQ(out, (std::vector<double>{1.0, 101.0, 201.0, 301.0}));
    ASSERT_TRUE(f.synthesizer->GetFrameParameter(6, out, 0.0, 0.01, true));
    EXPECT_EQ(out, (std::vector<double>{0.0, 100.0}));
    // Empty windows: begin at or after end, or outside every label.
    EXPECT_TRUE(f.synthesizer->GetFrameParameter(7, out, 0.02, 0.01, true));
    EXPECT_TRUE(out.empty());
    // One second is frame 200, far behind the 9 frames of the labels. An empty window is a success
    // with no values, unlike parameter 2, which has no curve here and is refused.
    EXPECT_TRUE(f.synthesizer->GetFrameParameter(7, out, 1.0, 2.0, true));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(f.synthesizer->GetFrameParameter(2, out, 0.0, 0.02, true));

    // A cache of another width than the voice's feature is refused, not read across rows.
    CurveFixture wide({"LF0", "VIB"}, {1, 2}, 3);
    ASSERT_TRUE(wide.synthesizer->RegisterFullCache("VIB", wide.cache.get()));
    ASSERT_TRUE(wide.synthesizer->Open(wide.labels.Get()));
    EXPECT_FALSE(wide.synthesizer->GetFrameParameter(7, out, 0.0, 0.02, true));
}

// Holds generation back with the gate to compare the two ways of reading: without waiting the call
// answers with what is there, with waiting it answers the whole window.
TEST(DnnSynthesizer, ANonWaitingCurveReadReturnsWhatIsCachedWhileGenerationWaits)
{
    CurveFixture f({"LF0", "VIB"}, {2, 3}, 1);
    ASSERT_TRUE(f.synthesizer->RegisterFullCache("LF0", f.cache.get()));
    // Closed before Open, which already starts filling the caches in the background.
    f.source.CloseGate();
    ASSERT_TRUE(f.synthesizer->Open(f.labels.Get()));
    std::vector<double> out;
    const auto started = std::chrono::steady_clock::now();
    // Only this thread opens the gate, and only after this call, so the call has to return without
    // the frames.
    EXPECT_TRUE(f.synthesizer->GetFrameParameter(5, out, 0.0, 0.04, false));
    EXPECT_TRUE(out.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    f.source.OpenGate();
    ASSERT_TRUE(f.synthesizer->GetFrameParameter(5, out, 0.0, 0.04, true));
    // 0.04 s is 8 frames with one value each. The gate must be open before this call, which waits
    // for all of them.
    EXPECT_EQ(out.size(), 8u);
}

TEST(DnnSynthesizer, SeekingToTheStartRestartsTheVocoderSide)
{
    SynthesizerFixture f;
    ASSERT_TRUE(f.synthesizer->Open(f.labels.Get()));
    struct Excitation
    {
        void ResetExcitation() { log.push_back("reset excitation"); }
        Log& log;
    } excitation{f.log};
    f.synthesizer->SetExcitationGenerator(&excitation);
    f.Take();
    // Moving to frame 5 touches nothing. Going back by 5 from there lands on 0, and reaching the
    // start is what cancels, releases the vocoder's level and resets the excitation.
    EXPECT_EQ(f.synthesizer->Seek(5, FROM_BEGIN), 5);
    EXPECT_TRUE(f.Take().empty());
    EXPECT_EQ(f.synthesizer->Seek(-5, FROM_CURRENT), 0);
    EXPECT_EQ(f.Take(), (Log{"cancel", "release 6", "reset excitation"}));
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { f.synthesizer->Seek(0, 2); }),
              "Cannot seek from end. (Only FROM_BEGIN and FROM_CURRENT are allowed)");
    EXPECT_FALSE(f.synthesizer->SetPrefetchEnabled(false));
    EXPECT_TRUE(f.synthesizer->SetPrefetchEnabled(true));
}

TEST(DnnSynthesizer, ResetDestroysOwnedStagesLastRegisteredFirst)
{
    // Declared before the fixture, because the stages write into it from their destructors.
    Log order;
    struct Stage : FrameSource
    {
        Stage(Log& log, std::string name) : FrameSource(1, 1), log_(log), name_(std::move(name)) {}
        ~Stage() override { log_.push_back(name_); }
        Log& log_;
        std::string name_;
    };
    SynthesizerFixture f;
    f.synthesizer->OwnStage(std::make_unique<Stage>(order, "first"));
    f.synthesizer->OwnStage(std::make_unique<Stage>(order, "second"));
    // Later stages may point to earlier ones as their input, so the last one registered goes
    // first. Reset also leaves no head and no timing generator, and the style ratio falls back to
    // a single style of weight 1.
    f.synthesizer->Reset();
    EXPECT_EQ(order, (Log{"second", "first"}));
    EXPECT_EQ(f.synthesizer->GetHead(), nullptr);
    EXPECT_EQ(f.synthesizer->GetTimingGenerator(), nullptr);
    EXPECT_EQ(f.synthesizer->GetStyleRatio().GetRatioList(), std::vector<double>{1.0});
}

} // namespace
} // namespace hvsinger2
