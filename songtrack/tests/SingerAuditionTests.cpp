// The sung audition over the real engine and the default voice: a key sung through the audio source
// pulled on its own thread, with every analysis off that thread, through the track's voice changes.
#include "songtrack/AuditionVoiceSwitch.h"
#include "songtrack/PianoKeysAudioSource.h"

#include "Pump.h"
#include "document/LyricRules.h"
#include "document/testing/MonoWav.h"
#include "document/testing/WrapperTestSupport.h"
#include "engine/testing/Aubiopitch.h"
#include "engine/testing/DataFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <mutex>
#include <thread>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// The threads every analysis ran on, shared by all engines of a test, with the voice loads and the
// voices taken from another engine (by address only, so that nothing here keeps a voice alive).
struct AnalysisThreads
{
    void Add()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ids.push_back(std::this_thread::get_id());
    }
    std::vector<std::thread::id> Ids()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ids;
    }
    void AddLoad()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++loads;
    }
    void AddTaken(const void* voice)
    {
        std::lock_guard<std::mutex> lock(mutex);
        taken.push_back(voice);
    }
    std::mutex mutex;
    std::vector<std::thread::id> ids;
    int loads = 0;
    std::vector<const void*> taken;
};

// The real engine, noting the thread of each Analyze call.
class ThreadNotingEngine : public SingerEngine
{
public:
    explicit ThreadNotingEngine(AnalysisThreads& threads) : threads(threads), inner(CreateSingerEngine()) {}
    std::int64_t LoadVoice(const std::string& p, const std::vector<std::string>& f) override
    {
        threads.AddLoad();
        return inner->LoadVoice(p, f);
    }
    void ClearVoice() override { inner->ClearVoice(); }
    std::shared_ptr<SharedVoice> GetSharedVoice() override { return inner->GetSharedVoice(); }
    std::int64_t UseSharedVoice(std::shared_ptr<SharedVoice> voice) override
    {
        threads.AddTaken(voice.get());
        return inner->UseSharedVoice(std::move(voice));
    }
    std::int64_t LoadAnalyzer(const std::string& m, const std::string& d) override { return inner->LoadAnalyzer(m, d); }
    void ClearAnalyzer() override { inner->ClearAnalyzer(); }
    std::int64_t Analyze(hvsinger2::HVScore& score, Analysis& out) override
    {
        threads.Add();
        return inner->Analyze(score, out);
    }
    std::int64_t Initialize(bool e) override { return inner->Initialize(e); }
    std::int64_t Finalize() override { return inner->Finalize(); }
    std::int64_t SetSamplingFrequency(std::uint64_t r) override { return inner->SetSamplingFrequency(r); }
    std::int64_t SetScore(const Analysis& a) override { return inner->SetScore(a); }
    std::int64_t GetParameter(std::uint64_t k, std::vector<double>& o, double b, double e, bool f) override
    {
        return inner->GetParameter(k, o, b, e, f);
    }
    std::int64_t SetParameter(std::uint64_t k, const std::vector<double>& v) override
    {
        return inner->SetParameter(k, v);
    }
    std::int64_t UnsetParameter(std::uint64_t k) override { return inner->UnsetParameter(k); }
    std::int64_t SetGlobalParameter(int j, double v) override { return inner->SetGlobalParameter(j, v); }
    double GetGlobalParameter(int j) override { return inner->GetGlobalParameter(j); }
    std::int64_t SetVocoderLogF0Shift(double v) override { return inner->SetVocoderLogF0Shift(v); }
    std::int64_t SetGlobalInterpolationRatio(const std::vector<double>& r) override
    {
        return inner->SetGlobalInterpolationRatio(r);
    }
    std::int64_t GetGlobalInterpolationRatio(std::vector<double>& r) override
    {
        return inner->GetGlobalInterpolationRatio(r);
    }
    std::int64_t Synthesize(const Window& w, std::vector<double>& o) override { return inner->Synthesize(w, o); }
    std::int64_t SynthesizeIfReady(const Window& w, std::vector<double>& o, bool& r) override
    {
        return inner->SynthesizeIfReady(w, o, r);
    }
    std::int64_t RenderToFile(const std::string& p, hvsinger2::IHVNotifier& n) override
    {
        return inner->RenderToFile(p, n);
    }
    std::int64_t Stop() override { return inner->Stop(); }

private:
    AnalysisThreads& threads;
    std::unique_ptr<SingerEngine> inner;
};

// Pulls the source block by block on its own thread, as the song-track processor's audio thread does,
// keeping what it rendered.
class Puller
{
public:
    explicit Puller(PianoKeysAudioSource& source) : source(source)
    {
        thread = std::thread(
            [this]
            {
                juce::AudioBuffer<float> buffer(2, kBlock);
                while (running.load())
                {
                    this->source.getNextAudioBlock(juce::AudioSourceChannelInfo(&buffer, 0, kBlock));
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        for (int i = 0; i < kBlock; ++i)
                            samples.push_back(buffer.getSample(0, i));
                    }
                    // Roughly the pace of a device, so that the worker gets its turn (a pace, not a wait).
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            });
        threadId = thread.get_id();
    }
    ~Puller() { Halt(); }
    void Halt()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }
    std::size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return samples.size();
    }
    // The largest magnitude rendered from sample `from` on.
    float PeakFrom(std::size_t from)
    {
        std::lock_guard<std::mutex> lock(mutex);
        float peak = 0.0f;
        for (std::size_t i = from; i < samples.size(); ++i)
            peak = std::max(peak, std::abs(samples[i]));
        return peak;
    }
    std::vector<float> Samples()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return samples;
    }

    std::thread::id threadId;

private:
    PianoKeysAudioSource& source;
    std::atomic<bool> running{true};
    std::mutex mutex;
    std::vector<float> samples;
    std::thread thread;
};

// A song track with the default voice and its audition, both engines noting their analyses.
struct SungAudition : ::testing::Test
{
    SungAudition()
    {
        wrapper = std::make_unique<HVSingerWrapper>(log.pointer, juce::Identifier("SignerConfig"), nullptr, nullptr,
                                                    nullptr, nullptr, std::make_unique<ThreadNotingEngine>(threads));
        wrapper->AddVoiceListener(&events);
        wrapper->SetRealtime(false);
        source.prepareToPlay(kBlock, kRate);
        audition = std::make_unique<AuditionVoiceSwitch>(
            *wrapper, source, [this] { return std::make_unique<ThreadNotingEngine>(threads); });
        loaded = LoadVoice();
    }
    ~SungAudition() override
    {
        audition.reset();
        wrapper->RemoveVoiceListener(&events);
    }

    bool LoadVoice()
    {
        events.finished = false;
        return wrapper->SetVoice(DefaultVoiceRecord()) &&
               songtrack_testing::pumpUntil([this] { return events.finished; }, "voice load",
                                            juce::RelativeTime::seconds(120)) &&
               wrapper->IsReady();
    }

    // Presses `key` on channel 2 and waits until the audition sounds (the worker first sets up its
    // singer on the track's voice); false when it stays silent.
    bool PressUntilSung(Puller& puller, int key, float velocity)
    {
        const std::size_t from = puller.Count();
        state.noteOn(2, key, velocity);
        // A hang guard only: the voice loads in a few seconds.
        return songtrack_testing::pumpUntil([&] { return puller.PeakFrom(from) > 0.01f; }, "sung audition",
                                            juce::RelativeTime::seconds(120));
    }

    // The audition sang the voice the track loaded last and loaded none of its own: `loads` loads in all.
    void ExpectTheTracksVoiceSung(int loads)
    {
        std::lock_guard<std::mutex> lock(threads.mutex);
        EXPECT_EQ(threads.loads, loads);
        ASSERT_FALSE(threads.taken.empty());
        EXPECT_EQ(threads.taken.back(), wrapper->GetSharedVoice().get());
    }

    void ExpectNoAnalysisOn(std::thread::id pulling)
    {
        const auto ids = threads.Ids();
        EXPECT_FALSE(ids.empty());
        EXPECT_EQ(std::count(ids.begin(), ids.end(), pulling), 0) << "an analysis ran on the pulling thread";
    }

    DefaultVoiceFolders folders;
    BreadcrumbLog log;
    VoiceEvents events;
    AnalysisThreads threads;
    std::unique_ptr<HVSingerWrapper> wrapper;
    juce::MidiKeyboardState state;
    PianoKeysAudioSource source{state};
    std::unique_ptr<AuditionVoiceSwitch> audition;
    bool loaded = false;
};

TEST_F(SungAudition, KeySixtySevenInCMajorSingsSoAt392Hz)
{
    ASSERT_TRUE(loaded);
    Puller puller(source);
    const std::size_t from = puller.Count();
    ASSERT_TRUE(PressUntilSung(puller, 67, EncodeKeyParameter(false, 0)));
    // The note lasts 0.8 s; keep the key down past its end.
    const std::size_t until = puller.Count() + static_cast<std::size_t>(1.2 * kRate);
    ASSERT_TRUE(songtrack_testing::pumpUntil([&] { return puller.Count() > until; }, "excerpt",
                                             juce::RelativeTime::seconds(120)));
    state.allNotesOff(0);
    puller.Halt();
    ExpectNoAnalysisOn(puller.threadId);
    ExpectTheTracksVoiceSung(1);

    std::vector<float> all = puller.Samples();
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(from));
    const auto first = std::find_if(all.begin(), all.end(), [](float s) { return s != 0.0f; });
    const auto last = std::find_if(all.rbegin(), all.rend(), [](float s) { return s != 0.0f; }).base();
    ASSERT_LT(first, last);
    const std::vector<float> sung(first, last);
    const double seconds = static_cast<double>(sung.size()) / kRate;
    EXPECT_GT(seconds, 0.5);
    EXPECT_LT(seconds, 1.2);
    const juce::File wav = folders.root.getChildFile("so.wav");
    document_testing::WriteMonoWav16(wav.getFullPathName().toStdString(), document_testing::ToPcm16(sung),
                                     static_cast<std::uint32_t>(kRate));
    const auto pitch =
        hvsinger2::test::TrackPitch(wav.getFullPathName().toStdString(), {"-p", "yinfft", "-u", "hertz"});
    std::vector<double> middle;
    for (const auto& estimate : pitch)
        if (estimate.seconds > 0.3 * seconds && estimate.seconds < 0.7 * seconds && estimate.pitch > 0.0)
            middle.push_back(estimate.pitch);
    ASSERT_FALSE(middle.empty());
    std::sort(middle.begin(), middle.end());
    const double median = middle[middle.size() / 2];
    EXPECT_NEAR(1200.0 * std::log2(median / 392.0), 0.0, 50.0) << median << " Hz";
}

// C flat major (seven flats): the offset wraps to 1 and the note still sings; a release before the
// excerpt is ready plays nothing.
TEST_F(SungAudition, CFlatMajorSingsAndAnEarlyReleaseStaysSilent)
{
    ASSERT_TRUE(loaded);
    Puller puller(source);
    ASSERT_TRUE(PressUntilSung(puller, 67, EncodeKeyParameter(false, -7)));
    state.allNotesOff(0);
    // The release is played out: 50 ms of audio rendered after it.
    const auto released = puller.Count();
    ASSERT_TRUE(songtrack_testing::pumpUntil(
        [&] { return puller.Count() >= released + static_cast<std::size_t>(0.05 * kRate); }, "the release"));

    // Pressed and released inside one block: the worker's excerpt arrives for a note already gone.
    juce::AudioBuffer<float> buffer(2, kBlock);
    puller.Halt();
    state.noteOn(2, 60, EncodeKeyParameter(false, 0));
    state.noteOff(2, 60, 0.0f);
    float peak = 0.0f;
    for (int block = 0; block < 400; ++block)
    {
        source.getNextAudioBlock(juce::AudioSourceChannelInfo(&buffer, 0, kBlock));
        peak = std::max(peak, buffer.getMagnitude(0, kBlock));
        // A device's pace over 400 blocks, long enough for the worker's excerpt to arrive (a pace, not a wait).
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(peak, 0.0f);
}

// A voice change while a sung audition plays goes back to the sine voice before the wrapper touches its
// voice; under AddressSanitizer nothing is used after it is freed, and the new voice then sings. Three
// rounds in four change the voice while the excerpt sounds (0, 30 or 60 ms after it became audible),
// the fourth while the audition is still setting up or preparing it.
TEST_F(SungAudition, VoiceChangesWhileSingingFreeNothingInUse)
{
    ASSERT_TRUE(loaded);
    Puller puller(source);
    for (int round = 0; round < 20; ++round)
    {
        const int key = 60 + round % 12;
        if (round % 4 == 3)
        {
            state.noteOn(2, key, EncodeKeyParameter(false, 0));
        }
        else
        {
            ASSERT_TRUE(PressUntilSung(puller, key, EncodeKeyParameter(false, 0))) << "round " << round;
            // 0, 30 or 60 ms of the excerpt rendered before the change.
            const auto sounding = puller.Count();
            const auto rendered = static_cast<std::size_t>(0.03 * (round % 4) * kRate);
            ASSERT_TRUE(songtrack_testing::pumpUntil([&] { return puller.Count() >= sounding + rendered; },
                                                     "the excerpt sounding"))
                << "round " << round;
        }
        ASSERT_TRUE(LoadVoice()) << "round " << round;
        state.allNotesOff(0);
    }
    ASSERT_TRUE(PressUntilSung(puller, 64, EncodeKeyParameter(false, 0)));
    state.allNotesOff(0);
    puller.Halt();
    ExpectNoAnalysisOn(puller.threadId);
    ExpectTheTracksVoiceSung(21);
}

} // namespace
