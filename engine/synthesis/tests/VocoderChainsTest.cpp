// The vocoder chains at the end of the graph, driven from hand-made feature stages: what they
// refuse, what they filter, and the output treatment they share.

#include "engine/signal/Equalizer.h"
#include "engine/signal/MlsaFilter.h"
#include "engine/signal/ParameterTimeShifter.h"
#include "engine/signal/Vocoder.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SeekPosition.h"
#include "engine/synthesis/DnnSynthesizer.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/testing/StageTestSupport.h"
#include "engine/testing/SyntheticVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::FixedTiming;
using test::FrameSource;
using test::TestLabels;
using Frames = std::vector<std::vector<double>>;
using Samples = std::vector<double>;

// A timing generator over fixed state lengths; the chains only ask it for timing records.
class FixedTimingGenerator : public IAdvancedTimingGenerator
{
public:
    // Takes one inner list per phoneme, holding the lengths of its states in frames. Opening,
    // closing and the timing queries go to the FixedTiming built from it; the remaining overrides
    // are fixed answers.
    explicit FixedTimingGenerator(const std::vector<std::vector<uint32_t>>& states) : timing_(states) {}
    bool Open(const ILabel& labels) override { return timing_.Open(labels); }
    void Close() override { timing_.Close(); }
    const TimingInfo* GetTimingInfo(uint64_t frame) override { return timing_.GetTimingInfo(frame); }
    uint64_t GetPdfDuration(uint64_t phoneme, uint64_t state) override
    {
        return timing_.GetPdfDuration(phoneme, state);
    }
    void ReleaseCache() override {}
    StatusCode Construct(const SynthesisConfiguration&) override { return StatusCode(); }
    void SetSpeed(double) override {}
    // Stays 1.0 whatever SetSpeed was given, since the setter drops its value, so the frame count
    // of a test depends on the state lengths alone.
    double GetSpeed() override { return 1.0; }
    bool SetTimingTune(double) override { return true; }
    double GetTimingTune() override { return 0.0; }
    // Returns false and leaves the vector as it came: this generator has no timing parameters to
    // hand out, change or compare.
    bool GetTimingParameters(std::vector<uint64_t>&) override { return false; }
    bool IsTimingParametersChanged(const std::vector<uint64_t>&) override { return false; }
    bool SetTimingParameters(const std::vector<uint64_t>&) override { return false; }
    void UnsetTimingParameters() override {}

private:
    FixedTiming timing_;
};

// Ten frames: "a" over frames 0-3, "sil" over frames 4-9.
const std::vector<std::vector<uint32_t>> kStates{{2, 2}, {3, 3}};
// Must equal the sum of the lengths in kStates: 2 + 2 for "a" and 3 + 3 for "sil". The feature
// sources and the expected outputs are sized by it, so change both together.
constexpr uint64_t kFrames = 10;

// A synthesizer whose graph holds only hand-made stages, ready for a vocoder chain to be built on.
struct ChainFixture
{
    // The voice decides the synthesizer; the stages are registered after `prepare`.
    explicit ChainFixture(const DnnVoice& voice, const NeuralVocoder& neuralVocoder, const LabelAnalyzer& analyzer)
        : synthesizer(std::make_unique<DnnSynthesizer>(voice, nullptr, neuralVocoder, analyzer))
    {
        Prepare();
    }
    // Empties the synthesizer and gives it the timing and the per-frame style ratio again.
    void Prepare()
    {
        // The reset comes first because it also drops stages and the head. The timing generator
        // then has to be set before the ratio is made, as the ratio is handed whatever
        // GetTimingGenerator() returns at that moment.
        synthesizer->Reset();
        synthesizer->SetTimingGenerator(std::make_unique<FixedTimingGenerator>(kStates));
        synthesizer->SetFrameRatio(
            std::make_unique<InterpolationRatio>(&synthesizer->GetStyleRatio(), synthesizer->GetTimingGenerator()));
    }

    // All frames of the head, flattened.
    Samples ReadAll(uint64_t period)
    {
        DnnSynthesizer::Stage* head = synthesizer->GetHead();
        EXPECT_NE(head, nullptr);
        // EXPECT_NE records a failure but does not stop the function, so the null head is caught
        // again here. The caller then gets an empty vector, which fails its size check.
        if (head == nullptr)
            return {};
        EXPECT_TRUE(head->Open(labels));
        head->Seek(0, FROM_BEGIN);
        // Asks for two frames more than the timing holds. A chain that ran past the end would
        // return more than 10 frames, and the extra samples would show up in the size comparison
        // of the caller.
        GeneratedParameters<double> out(kFrames + 2, period);
        const uint64_t got = head->Read(kFrames + 2, out);
        Samples samples;
        for (uint64_t f = 0; f < got; ++f)
            samples.insert(samples.end(), out.GetVector(f), out.GetVector(f) + period);
        return samples;
    }

    // Two phonemes, matching the two entries of kStates. The labels are declared before the
    // synthesizer, so they are destroyed after it.
    TestLabels labels{{"a", "sil"}};
    // Handed over when a chain is built, so a test has to change it before calling Build.
    SynthesisConfiguration configuration;
    std::unique_ptr<DnnSynthesizer> synthesizer;
};

// A classic voice of 4-sample frames at 800 Hz (one frame is 5 ms) with three mel-cepstral
// coefficients, split over MGC0 and MGC as a voice may split them.
struct ClassicFixture
{
    static constexpr uint64_t kPeriod = 4;

    // The stages and the voice are already constructed when this body runs, so their addresses can
    // be passed on. Tests go on changing `voice` after this point and expect Build to follow,
    // which works because the synthesizer was given this very object.
    ClassicFixture()
    {
        voice.samplingFrequency = 800;
        voice.framePeriod = kPeriod;
        voice.numStates = 2;
        voice.acousticFeatures = {"MGC0", "MGC"};
        // One coefficient for MGC0 and two for MGC give the three values that a frame of `mgc`
        // holds; keep the sum and the frame width equal.
        voice.acousticFeatureDimensions = {1, 2};
        chain = std::make_unique<ChainFixture>(voice, neuralVocoder, analyzer);
        Register(&mgc, &alpha);
    }
    // A new graph of the excitation and these stages (null ones are left out).
    void Register(FrameSource* mgcStage, FrameSource* alphaStage)
    {
        // The constructor has already registered both stages, so a test that registers again must
        // start from an empty synthesizer. Without this, leaving out a null stage would still find
        // the earlier one under its name.
        chain->Prepare();
        // Has to follow Prepare, whose reset clears the head. The excitation is the signal that
        // the built chain filters.
        chain->synthesizer->SetHead(&excitation);
        if (mgcStage != nullptr)
            chain->synthesizer->RegisterStage("MGC", mgcStage);
        if (alphaStage != nullptr)
            chain->synthesizer->RegisterStage("SHIFTED_ALPHA", alphaStage);
    }

    StatusCode Build() { return chain->synthesizer->BuildClassicVocoderChain(chain->configuration); }
    Samples ReadAll() { return chain->ReadAll(kPeriod); }
    // Sample c of frame f of the excitation, times the gain of a flat spectrum of c0 = ln 2.
    static Samples FlatOutput()
    {
        // Builds 10 frames of 4 samples, 40 in all, in the same frame-by-frame order in which
        // ReadAll flattens its output. The factor 2.0 is exp(ln 2).
        Samples samples;
        for (uint64_t f = 0; f < kFrames; ++f)
            for (uint64_t c = 0; c < kPeriod; ++c)
                samples.push_back(2.0 * FrameSource::ValueAt(f, c));
        return samples;
    }

    // Declaration order matters in these members: the voice takes the analyzer's address, and the
    // chain refers to the voice and to the stages by pointer. With the chain last, it is destroyed
    // before anything it refers to.
    LabelAnalyzer analyzer{"*"};
    DnnVoice voice{&analyzer};
    NeuralVocoder neuralVocoder;
    FrameSource excitation{kFrames, kPeriod};
    FrameSource mgc{Frames(kFrames, {std::log(2.0), 0.0, 0.0})};
    FrameSource alpha{Frames(kFrames, {0.42})};
    std::unique_ptr<ChainFixture> chain;
};

// The tolerance is absolute near zero and relative for large values: 1e-9 for an expected 0, about
// 1e-6 for an expected 1000. It thus suits silenced samples as well as loud ones.
void ExpectSamplesNear(const Samples& actual, const Samples& expected, const std::string& name)
{
    // Stops this helper before the loop could index past the shorter vector. The calling test
    // itself continues after such a failure.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9 * (1.0 + std::abs(expected[i]))) << name << ", sample " << i;
}

// Each case spoils one thing in a working fixture and checks which status code Build returns. A
// missing MGC stage is a logic error and a missing timing generator an argument error; the other
// cases give a stream error.
TEST(ClassicVocoderChain, RefusesWhatItCannotFilter)
{
    struct Case
    {
        const char* name;
        // Runs between the fixture's construction and Build, so it may change the voice or the
        // configuration, or register the stages anew.
        std::function<void(ClassicFixture&)> setup;
        uint8_t status;
    };
    const Case cases[] = {
        {"no MGC stage", [](ClassicFixture& f) { f.Register(nullptr, &f.alpha); }, StatusCode::kLogicError},
        {"MLSA time interpolation 2", [](ClassicFixture& f) { f.voice.mlsaTimeInterpolationType = 2; },
         StatusCode::kStreamError},
        {"no frame period", [](ClassicFixture& f) { f.voice.framePeriod = 0; }, StatusCode::kStreamError},
        {"generalized cepstrum", [](ClassicFixture& f) { f.voice.gamma = 1; }, StatusCode::kStreamError},
        {"no all-pass constant", [](ClassicFixture& f) { f.Register(&f.mgc, nullptr); }, StatusCode::kStreamError},
        {"no excitation", [](ClassicFixture& f) { f.chain->synthesizer->SetHead(nullptr); }, StatusCode::kStreamError},
        {"no timing", [](ClassicFixture& f) { f.chain->synthesizer->SetTimingGenerator(nullptr); },
         StatusCode::kArgumentError},
        {"skipping patterns that do not parse", [](ClassicFixture& f) { f.voice.skippingPatterns = "sil[1-2-3]"; },
         StatusCode::kStreamError},
    };
    for (const Case& c : cases)
    {
        // A new fixture per case, so that one spoiled setting cannot cause the refusal expected of
        // the next case.
        ClassicFixture f;
        c.setup(f);
        EXPECT_EQ(f.Build().GetCode(), c.status) << c.name;
    }

    // A generalized cepstrum resets the synthesizer: nothing of the half-built graph is left.
    ClassicFixture f;
    f.voice.gamma = 1;
    // The status is not looked at here because the table above already covers it; this part is
    // about the state left behind.
    f.Build();
    EXPECT_EQ(f.chain->synthesizer->FindStage("MGC"), nullptr);
    EXPECT_EQ(f.chain->synthesizer->GetHead(), nullptr);
}

TEST(ClassicVocoderChain, FiltersTheExcitationThroughTheNamedSpectrum)
{
    // A flat spectrum is the gain exp(c0), whatever the all-pass constant.
    {
        ClassicFixture f;
        ASSERT_TRUE(f.Build().IsSuccess());
        ExpectSamplesNear(f.ReadAll(), ClassicFixture::FlatOutput(), "flat");
    }

    // A shaped spectrum read one frame ahead, with a Pade order of the voice: the chain's output is
    // the vocoder's over the same stages.
    const Frames shaped{{0.1, 0.5, -0.2}, {0.3, -0.4, 0.1}, {0.2, 0.2, 0.3},  {0.5, 0.0, -0.1}, {0.0, 0.3, 0.2},
                        {0.4, -0.1, 0.0}, {0.1, 0.1, 0.1},  {0.2, -0.3, 0.2}, {0.3, 0.2, -0.2}, {0.6, 0.0, 0.4}};
    // Declared before the fixture on purpose: locals are destroyed in reverse order, so this
    // source outlives the synthesizer that holds a pointer to it.
    FrameSource mgc(shaped);
    ClassicFixture f;
    // Type 1 is the setting that the reference below mirrors with SetShift(1), and the Pade order
    // is mirrored in the same way. Change them in pairs, or the two outputs no longer describe the
    // same filter.
    f.voice.mlsaTimeInterpolationType = 1;
    f.voice.padeOrder = 7;
    f.Register(&mgc, &f.alpha);
    ASSERT_TRUE(f.Build().IsSuccess());
    const Samples actual = f.ReadAll();

    // The reference gets sources of its own with the same content, so it starts at frame 0 and
    // does not depend on the read positions that the chain left in its stages.
    FrameSource excitation(kFrames, ClassicFixture::kPeriod);
    FrameSource referenceMgc(shaped);
    FrameSource alpha(Frames(kFrames, {0.42}));
    ParameterTimeShifter ahead(&referenceMgc);
    ahead.SetShift(1);
    // Three coefficients, the sum of the voice's dimensions 1 and 2. The filter and the vocoder
    // are both given this count.
    MlsaFilter filter(3);
    filter.SetPadeOrder(7);
    Vocoder reference(&filter, &excitation, &ahead, &alpha, 3);
    ASSERT_TRUE(reference.Open(f.chain->labels));
    GeneratedParameters<double> out(kFrames, ClassicFixture::kPeriod);
    // Demands all ten frames, because the loop below copies ten rows whatever the read returned.
    ASSERT_EQ(reference.Read(kFrames, out), kFrames);
    Samples expected;
    for (uint64_t i = 0; i < kFrames; ++i)
        expected.insert(expected.end(), out.GetVector(i), out.GetVector(i) + ClassicFixture::kPeriod);
    ExpectSamplesNear(actual, expected, "shaped");
}

// Runs one table of settings through the whole chain. Each row names the change, the samples it
// should give and whether a prefetcher should exist, so a row can show both that a setting works
// and that another setting switches it off.
TEST(ClassicVocoderChain, OutputTreatmentFollowsTheSettings)
{
    using Setup = std::function<void(ClassicFixture&)>;
    using Expect = std::function<Samples()>;
    struct Case
    {
        const char* name;
        Setup setup;
        // A function instead of a vector, so the samples are computed when the row is checked.
        Expect expected;
        bool prefetcher;
    };
    const Expect flat = [] { return ClassicFixture::FlatOutput(); };
    const Expect half = []
    {
        Samples samples = ClassicFixture::FlatOutput();
        for (double& s : samples)
            s *= 0.5;
        return samples;
    };
    // The "sil" phoneme (frames 4-9) is skipped.
    const Expect silenced = []
    {
        Samples samples = ClassicFixture::FlatOutput();
        // Four frames of 4 samples put the start at sample 16; samples 16 to 39 become 0 and the
        // "a" before them keeps its gain.
        std::fill(samples.begin() + 4 * ClassicFixture::kPeriod, samples.end(), 0.0);
        return samples;
    };
    // A straight fade over the last two frames, reaching 0 at the end of the timing.
    const Expect faded = []
    {
        Samples samples = ClassicFixture::FlatOutput();
        // Eight samples are two frames of 4, matching the fadeOutFrames of 2 in the table. The
        // factors run 1, 7/8, 6/8 down to 1/8 on the last sample; 0 would fall on the sample after
        // it.
        const size_t first = samples.size() - 8;
        for (size_t i = first; i < samples.size(); ++i)
            samples[i] *= 1.0 - static_cast<double>(i - first) / 8.0;
        return samples;
    };
    // Takes the expected samples from a separate Equalizer with its default settings, fed with the
    // flat output. The row therefore checks that the chain applies the equalizer after the vocoder
    // gain, not what its frequency response is.
    const Expect equalized = []
    {
        Frames rows;
        const Samples samples = ClassicFixture::FlatOutput();
        // Cuts the 40 samples back into rows of 4, since a FrameSource is built from frames.
        for (uint64_t f = 0; f < kFrames; ++f)
            rows.emplace_back(samples.begin() + f * ClassicFixture::kPeriod,
                              samples.begin() + (f + 1) * ClassicFixture::kPeriod);
        FrameSource source(rows);
        Equalizer equalizer(&source);
        TestLabels labels;
        equalizer.Open(labels);
        GeneratedParameters<double> out(kFrames, ClassicFixture::kPeriod);
        equalizer.Read(kFrames, out);
        Samples expected;
        for (uint64_t f = 0; f < kFrames; ++f)
            expected.insert(expected.end(), out.GetVector(f), out.GetVector(f) + ClassicFixture::kPeriod);
        return expected;
    };
    auto prefetch = [](double seconds)
    {
        // Returns a setup that can serve as a table entry or be called at once inside a larger
        // one. `seconds` is captured by value because the returned lambda is used after the
        // parameter is gone.
        return [seconds](ClassicFixture& f)
        {
            ASSERT_TRUE(f.chain->synthesizer->GetTaskManager().Initialize(1));
            f.chain->configuration.numThreads = 1;
            f.chain->configuration.vocoderPrefetchingTime = seconds;
        };
    };
    // At 800 Hz, 0.005 s is 4 samples, exactly one frame, and gets a prefetcher; 0.004 s is 3.2
    // samples, less than a frame, and gets none. 0.1 s is 20 frames, more than the 10 there are,
    // so prefetching must also cope with input shorter than its span. Skipping patterns are tried
    // from the configuration and from the voice.
    const Case cases[] = {
        {"nothing", [](ClassicFixture&) {}, flat, false},
        {"volume of the style", [](ClassicFixture& f) { f.voice.volume = {0.5}; }, half, false},
        {"skipped rests", [](ClassicFixture& f) { f.chain->configuration.generationSkippingPatterns = "sil"; },
         silenced, false},
        {"prefetching one frame, skipping",
         [&](ClassicFixture& f)
         {
             prefetch(0.005)(f);
             f.voice.skippingPatterns = "sil";
         },
         silenced, true},
        {"prefetching less than a frame", prefetch(0.004), flat, false},
        {"prefetching 0.1 s, volume",
         [&](ClassicFixture& f)
         {
             prefetch(0.1)(f);
             f.voice.volume = {0.5};
         },
         half, true},
        {"fade-out", [](ClassicFixture& f) { f.chain->configuration.fadeOutFrames = 2; }, faded, false},
        {"equalizer", [](ClassicFixture& f) { f.chain->configuration.equalization = true; }, equalized, false},
        {"given excitation: no volume, prefetcher or skipping",
         [&](ClassicFixture& f)
         {
             // Sets three treatments that take effect in the rows above, so the flat output and
             // the absent prefetcher show that useGivenExcitation overrides them.
             prefetch(0.1)(f);
             f.voice.volume = {0.5};
             f.voice.skippingPatterns = "sil";
             f.chain->configuration.useGivenExcitation = true;
         },
         flat, false},
    };
    for (const Case& c : cases)
    {
        ClassicFixture f;
        c.setup(f);
        ASSERT_TRUE(f.Build().IsSuccess()) << c.name;
        EXPECT_EQ(f.chain->synthesizer->GetPrefetcher() != nullptr, c.prefetcher) << c.name;
        // The return value tells whether there was a prefetcher to switch, so it has to agree with
        // the check before it.
        EXPECT_EQ(f.chain->synthesizer->SetPrefetchEnabled(false), c.prefetcher) << c.name;
        // Switched on again before the read, so the samples compared below are produced with
        // prefetching enabled where the row has it.
        f.chain->synthesizer->SetPrefetchEnabled(true);
        ExpectSamplesNear(f.ReadAll(), c.expected(), c.name);
        // Closes the chain while the labels and stages it was opened over still exist; the fixture
        // goes out of scope right after.
        f.chain->synthesizer->GetHead()->Close();
    }
}

// Here the caller supplies the excitation, so the samples go through the synthesizer's own Read
// instead of ReadAll. The head must be opened by hand first.
TEST(ClassicVocoderChain, GivenExcitationIsFilteredByTheVocoder)
{
    ClassicFixture f;
    f.chain->configuration.useGivenExcitation = true;
    ASSERT_TRUE(f.Build().IsSuccess());
    ASSERT_TRUE(f.chain->synthesizer->GetHead()->Open(f.chain->labels));
    Samples incoming{1.0, -2.0, 3.0};
    // The buffer is both input and output: three samples go in and come back in place, doubled by
    // the flat spectrum of c0 = ln 2.
    EXPECT_EQ(f.chain->synthesizer->Read(5, 1, 3, incoming.data()), 3u);
    ExpectSamplesNear(incoming, {2.0, -4.0, 6.0}, "given");
}

// A stage attached under a name with a known treatment comes back wrapped, while one under another
// name comes back as the same pointer. Stages attached under one name are collected in a single
// entry.
TEST(VocoderParameters, ShiftOrScaleByNameAndShareOneEntry)
{
    ClassicFixture f;
    DnnSynthesizer& synthesizer = *f.chain->synthesizer;
    FrameSource pitch(Frames(3, {5.0}));
    FrameSource continuous(Frames(3, {9.8}));
    FrameSource vibrato(Frames(3, {100.0, 5.0}));
    // A null stage passes through as null, and "MGC" has no shift or scale, so its stage is
    // returned unwrapped.
    EXPECT_EQ(synthesizer.AttachVocoderParameter(nullptr, "LF0"), nullptr);
    EXPECT_EQ(synthesizer.AttachVocoderParameter(&pitch, "MGC"), &pitch);
    DnnSynthesizer::Stage* shifted = synthesizer.AttachVocoderParameter(&pitch, "LF0");
    DnnSynthesizer::Stage* alsoShifted = synthesizer.AttachVocoderParameter(&continuous, "LF0");
    DnnSynthesizer::Stage* scaled = synthesizer.AttachVocoderParameter(&vibrato, "VIB");
    ASSERT_NE(shifted, &pitch);
    ASSERT_NE(alsoShifted, &continuous);
    // Both pitch stages sit in the one "LF0" entry, which is why a single change below moves both
    // of them.
    EXPECT_EQ(synthesizer.GetVocoderParameters().at("LF0").GetSize(), 2u);
    EXPECT_TRUE(synthesizer.GetGlobalParameters().empty());

    // One vocoder parameter moves both pitch inputs, each within ln 20 .. ln 20000.
    ASSERT_TRUE(synthesizer.SetVocoderParameter(5, 0.5));
    EXPECT_TRUE(shifted->Open(f.chain->labels));
    EXPECT_TRUE(alsoShifted->Open(f.chain->labels));
    EXPECT_EQ(test::ReadFirstColumn(*shifted, 1), (Samples{5.5}));
    // 9.8 + 0.5 would be 10.3, above ln 20000 (about 9.90), so the upper limit comes out. The
    // other input, 5.0 + 0.5 = 5.5, lies inside the range and is not limited.
    EXPECT_EQ(test::ReadFirstColumn(*alsoShifted, 1), (Samples{std::log(20000.0)}));

    synthesizer.GetVocoderParameters().at("VIB").SetChange(0, 10.0);
    synthesizer.GetVocoderParameters().at("VIB").SetChange(1, 10.0);
    EXPECT_TRUE(scaled->Open(f.chain->labels));
    GeneratedParameters<double> out(1, 2);
    ASSERT_EQ(scaled->Read(1, out), 1u);
    // A plain factor of 10 would turn 100 and 5 into 1000 and 50. The results 400 and 10 are four
    // times and twice the input, so large changes are held back, and differently for the two
    // columns.
    EXPECT_EQ(out.GetVector(0)[0], 400.0);
    EXPECT_EQ(out.GetVector(0)[1], 10.0);
}

// The synthetic voice's vocoder network writes 10 times the voicing of each frame plus the noise
// sample feature, so the frames of voiced pitch stand out.
struct NeuralFixture
{
    static constexpr uint64_t kPeriod = test::SyntheticVoice::kFramePeriod;

    // The volume has to be known here because it goes into the options the voice is built from.
    // With registerAll false the synthesizer has no feature stages, and the test registers its own
    // selection.
    explicit NeuralFixture(bool registerAll = true, const std::string& volume = "")
        : voice(test::OnnxTestModelFolder(), NeuralOptions(volume)),
          chain(voice.GetVoice(), voice.GetNeuralVocoder(), voice.GetAnalyzer())
    {
        if (registerAll)
            RegisterAll();
    }
    // Static because it is called in the initializer list, while the members are still being
    // constructed.
    static test::SyntheticVoiceOptions NeuralOptions(const std::string& volume)
    {
        test::SyntheticVoiceOptions options;
        options.neuralVocoderType = 1;
        options.settings = {{"VOLUME", volume}};
        return options;
    }
    void RegisterAll()
    {
        // These names are how the chain finds its inputs, so they must match what
        // BuildNeuralVocoderChain looks up. No head is set, unlike in the classic fixture: the
        // features are the whole input.
        for (const auto& [name, stage] :
             std::vector<std::pair<std::string, FrameSource*>>{{"LF0_WITH_VIBRATO", &pitch},
                                                               {"CONTINUOUS_LF0", &continuousPitch},
                                                               {"MGC", &mgc},
                                                               {"BAP", &bap},
                                                               {"SHIFTED_ALPHA", &alpha},
                                                               {"LAT", &latent}})
            chain.synthesizer->RegisterStage(name, stage);
    }
    StatusCode Build() { return chain.synthesizer->BuildNeuralVocoderChain(chain.configuration); }
    // The mean of each frame's samples.
    std::vector<double> FrameMeans()
    {
        // Averaging over a frame evens out the noise that the network adds to each sample, leaving
        // a level that can be compared. ReadAll returns whole frames, so the inner loop stays
        // within the samples; an empty result gives no means.
        const Samples samples = chain.ReadAll(kPeriod);
        std::vector<double> means;
        for (size_t f = 0; f * kPeriod < samples.size(); ++f)
        {
            double sum = 0.0;
            for (size_t s = 0; s < kPeriod; ++s)
                sum += samples[f * kPeriod + s];
            means.push_back(sum / static_cast<double>(kPeriod));
        }
        return means;
    }

    // Comes first because the chain is built from its voice, vocoder and analyzer. The chain is
    // the last member, so it is destroyed before the voice and the feature sources.
    test::SyntheticVoice voice;
    // Voiced over "a" (frames 0-3), unvoiced over "sil".
    FrameSource pitch{Frames{{5.5},
                             {5.5},
                             {5.5},
                             {5.5},
                             {kUnsetValue},
                             {kUnsetValue},
                             {kUnsetValue},
                             {kUnsetValue},
                             {kUnsetValue},
                             {kUnsetValue}}};
    // Keeps a pitch value through the unvoiced "sil" frames too, where `pitch` is unset.
    FrameSource continuousPitch{Frames(kFrames, {5.5})};
    FrameSource mgc{Frames(kFrames, std::vector<double>(8, 0.0))};
    FrameSource bap{Frames(kFrames, std::vector<double>(22, 0.0))};
    FrameSource alpha{Frames(kFrames, {0.42})};
    FrameSource latent{Frames(kFrames, {0.0, 0.0})};
    ChainFixture chain;
};

TEST(NeuralVocoderChain, RefusesMissingFeatures)
{
    struct Case
    {
        const char* name;
        // The stages that remain registered, not the ones taken away; the name of the case says
        // what is missing.
        std::vector<std::string> left;
        uint8_t status;
    };
    // The last row shows that "LF0" is accepted in place of "LF0_WITH_VIBRATO" and that "LAT" may
    // be absent. The failure of the row before it, which also uses "LF0", therefore comes from the
    // missing "BAP".
    const Case cases[] = {
        {"no MGC", {"LF0_WITH_VIBRATO", "CONTINUOUS_LF0", "BAP", "SHIFTED_ALPHA"}, StatusCode::kLogicError},
        {"no continuous pitch", {"LF0_WITH_VIBRATO", "MGC", "BAP", "SHIFTED_ALPHA"}, StatusCode::kStreamError},
        {"no pitch", {"CONTINUOUS_LF0", "MGC", "BAP", "SHIFTED_ALPHA"}, StatusCode::kStreamError},
        {"no aperiodicity", {"LF0", "CONTINUOUS_LF0", "MGC", "SHIFTED_ALPHA"}, StatusCode::kStreamError},
        {"pitch without vibrato, no latents",
         {"LF0", "CONTINUOUS_LF0", "MGC", "BAP", "SHIFTED_ALPHA"},
         StatusCode::kSuccess},
    };
    for (const Case& c : cases)
    {
        NeuralFixture f(false);
        // One source serves under every name, since the test looks at the outcome of Build and
        // reads no frames.
        FrameSource any(kFrames, 22);
        for (const std::string& name : c.left)
            f.chain.synthesizer->RegisterStage(name, &any);
        EXPECT_EQ(f.Build().GetCode(), c.status) << c.name;
        // The entries for vocoder parameters appear just when the build succeeds; a refused build
        // has to leave none behind.
        EXPECT_EQ(f.chain.synthesizer->GetVocoderParameters().empty(), c.status != StatusCode::kSuccess) << c.name;
    }
}

TEST(NeuralVocoderChain, RendersTheNamedFeaturesThroughTheVoiceNetwork)
{
    struct Case
    {
        const char* name;
        double prefetchSeconds;
        const char* volume;
        // Expected mean of a voiced frame: 10 from the network for full voicing, times the volume,
        // so 10 * 0.5 = 5 in the second row.
        double voicedLevel;
    };
    const Case cases[] = {
        {"plain", 0.0, "", 10.0},
        {"prefetched 0.05 s, volume", 0.05, "0.5", 5.0},
    };
    for (const Case& c : cases)
    {
        NeuralFixture f(true, c.volume);
        if (c.prefetchSeconds != 0.0)
        {
            // The task manager and the thread count are set up before Build, as in the classic
            // prefetching cases.
            ASSERT_TRUE(f.chain.synthesizer->GetTaskManager().Initialize(1));
            f.chain.configuration.numThreads = 1;
            f.chain.configuration.vocoderPrefetchingTime = c.prefetchSeconds;
        }
        ASSERT_TRUE(f.Build().IsSuccess()) << c.name;
        EXPECT_EQ(f.chain.synthesizer->GetPrefetcher() != nullptr, c.prefetchSeconds != 0.0) << c.name;
        // The pitch and the continuous pitch share this entry, so a pitch change reaches both.
        EXPECT_EQ(f.chain.synthesizer->GetVocoderParameters().at("LF0").GetSize(), 2u) << c.name;
        const std::vector<double> means = f.FrameMeans();
        ASSERT_EQ(means.size(), kFrames) << c.name;
        // Frames 0 to 3 are the voiced "a"; the rest should average to 0. The tolerance of 0.5
        // leaves room for the noise remaining in the mean, yet is a tenth of the smaller voiced
        // level, so the two kinds of frame cannot be confused.
        for (uint64_t i = 0; i < kFrames; ++i)
            EXPECT_NEAR(means[i], i < 4 ? c.voicedLevel : 0.0, 0.5) << c.name << ", frame " << i;
        // Closed before the fixture is destroyed, which matters most in the prefetched case, where
        // work may be running ahead of the reads.
        f.chain.synthesizer->GetHead()->Close();
    }
}

} // namespace
} // namespace hvsinger2
