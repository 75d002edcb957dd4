#pragma once
// A recording stand-in for the engine behind a song track's wrapper: every call is logged as one
// line ("LoadVoice /path", "Initialize 0", "SetParameter 1 40", ...), any call can be made to fail,
// and it analyses a score into fixed phonemes (a lyric's bracketed phonemes, else `lyricPhonemes`,
// else the lyric itself) with `states` timing entries per phoneme, `secondsPerPhoneme` (0.1 s) per phoneme. Like the
// real singer, each call first stops a running render, which then ends with 1.
//
// Threads: any; calls are serialised by one mutex. RenderToFile runs on a worker thread of its own.

#include "document/SingerEngine.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RecordingSingerEngine : public SingerEngine
{
public:
    RecordingSingerEngine();
    ~RecordingSingerEngine() override;

    // The shared state a test keeps after handing the engine to a wrapper.
    struct Record
    {
        std::mutex mutex;
        std::vector<std::string> calls;
        // Keyed by a call's name ("LoadVoice") or its name and first argument ("UnsetParameter 7").
        std::map<std::string, std::int64_t> failures;
        std::map<std::string, std::vector<std::string>> lyricPhonemes{{"ら", {"r", "a"}}, {"do", {"d", "o"}}};
        int states = 5;
        // The length of every analysed phoneme.
        double secondsPerPhoneme = 0.1;
        std::vector<double> ratios{1.0};
        // The engine's own curves (kinds 8301 to 8306), one value per 5 ms frame from frame 0; a read
        // answers the frames of its window. A kind without one reads as zeros over the song.
        std::map<std::uint64_t, std::vector<double>> generated;
        std::atomic<bool> ready{true};
        // The value Synthesize sings (kSample unless a test sets another), and how many samples it
        // delivers beyond the window's end.
        double sample = 1000.0;
        std::int64_t extraSamples = 0;
        // Whether Synthesize and SynthesizeIfReady are logged (an audio thread may call them often).
        bool logSynthesis = true;
        // A render writes a 16-bit mono WAV file of kSample values instead of a short text.
        bool writeWav = false;

        std::vector<std::string> Calls();
        void Clear();
    };

    std::shared_ptr<Record> GetRecord() { return record_; }

    std::int64_t LoadVoice(const std::string& path, const std::vector<std::string>& folders) override;
    void ClearVoice() override;
    // Not logged. The voice of the last successful LoadVoice, by its path.
    std::shared_ptr<SharedVoice> GetSharedVoice() override;
    // Logged with the voice's path ("UseSharedVoice /voices/Test.voice", "UseSharedVoice null").
    std::int64_t UseSharedVoice(std::shared_ptr<SharedVoice> voice) override;
    std::int64_t LoadAnalyzer(const std::string& mode, const std::string& dictionaryFolder) override;
    void ClearAnalyzer() override;
    std::int64_t Analyze(hvsinger2::HVScore& score, Analysis& out) override;
    std::int64_t Initialize(bool useGivenExcitation) override;
    std::int64_t Finalize() override;
    std::int64_t SetSamplingFrequency(std::uint64_t rate) override;
    std::int64_t SetScore(const Analysis& analysis) override;
    std::int64_t GetParameter(std::uint64_t kind, std::vector<double>& out, double begin, double end,
                              bool flag) override;
    std::int64_t SetParameter(std::uint64_t kind, const std::vector<double>& values) override;
    std::int64_t UnsetParameter(std::uint64_t kind) override;
    std::int64_t SetGlobalParameter(int j, double value) override;
    double GetGlobalParameter(int j) override;
    std::int64_t SetVocoderLogF0Shift(double value) override;
    std::int64_t SetGlobalInterpolationRatio(const std::vector<double>& ratios) override;
    std::int64_t GetGlobalInterpolationRatio(std::vector<double>& ratios) override;
    std::int64_t Synthesize(const Window& window, std::vector<double>& out) override;
    std::int64_t SynthesizeIfReady(const Window& window, std::vector<double>& out, bool& ready) override;
    std::int64_t RenderToFile(const std::string& path, hvsinger2::IHVNotifier& notifier) override;
    std::int64_t Stop() override;

    // Every sample the fake sings.
    static constexpr double kSample = 1000.0;
    static constexpr std::uint64_t kRenderBlock = 480;

private:
    // Logs the call, stops a running render, and gives the configured failure or 0.
    std::int64_t Call(const std::string& name, const std::string& argument = {});
    void StopRender();
    double LengthLocked() const;

    struct RecordedVoice : SharedVoice
    {
        explicit RecordedVoice(std::string path) : path(std::move(path)) {}
        std::string path;
    };

    std::shared_ptr<Record> record_;
    std::shared_ptr<RecordedVoice> voice_; // guarded by the record's mutex
    std::vector<double> timing_;
    std::map<std::uint64_t, std::vector<double>> userSeries_;
    double globals_[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    std::uint64_t rate_ = 48000;
    std::size_t labels_ = 0;
    std::thread render_;
    std::atomic<bool> stopRender_{false};
};
