#pragma once
// The engine calls a song track's wrapper makes, behind one narrow interface: the voice, the analyser
// and the singer of one track. CreateSingerEngine() gives the real engine; tests use a recording fake
// (document/testing). Results are the engine's result codes (0 success); nothing here throws.
//
// Threads: the message thread calls everything except Synthesize and SynthesizeIfReady, which the
// audio thread calls; the singer serialises the calls among themselves. Synthesize and SynthesizeIfReady
// share one condition, so their callers never run them at the same time (the wrapper's lock). An engine
// of its own (a track's audition) may run all of its calls on another thread while singing a voice it
// shares with the track.

#include "engine/voicebase/HVScore.h"
#include "engine/voicebase/IHVNotifier.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SingerEngine
{
public:
    // The labels of an analysed score as the wrapper reads them back, and the engine's own score
    // that SetScore installs (null in a fake).
    struct Analysis
    {
        std::vector<std::string> phonemes;
        std::vector<std::uint64_t> flags;
        std::shared_ptr<void> engineScore;
    };

    // One synchronous run: a span in seconds into `out` (doubles on a 16-bit scale).
    struct Window
    {
        double begin = 0.0;
        double end = 0.0;
        bool noPrefetch = false;
        const std::vector<double>* excitation = nullptr;
    };

    // A loaded voice that several engines sing at once. Each engine holds it while its singer is
    // initialised on it, so a load or clear in one engine never frees it under another; a loaded voice
    // is never loaded again in place. Only engines of one kind share (the real engine with the real one).
    class SharedVoice
    {
    public:
        virtual ~SharedVoice() = default;
    };

    virtual ~SingerEngine() = default;

    // Each load reads into a voice of its own; the previous one lives on while a singer still uses it.
    virtual std::int64_t LoadVoice(const std::string& path, const std::vector<std::string>& folders) = 0;
    virtual void ClearVoice() = 0;
    // The loaded voice for another engine to sing, null without one. Message thread (the track's engine).
    virtual std::shared_ptr<SharedVoice> GetSharedVoice() = 0;
    // Takes another engine's loaded voice as this engine's voice instead of loading one; 5 for null or a
    // voice of another kind of engine. Called by the engine's own thread.
    virtual std::int64_t UseSharedVoice(std::shared_ptr<SharedVoice> voice) = 0;
    virtual std::int64_t LoadAnalyzer(const std::string& mode, const std::string& dictionaryFolder) = 0;
    virtual void ClearAnalyzer() = 0;
    virtual std::int64_t Analyze(hvsinger2::HVScore& score, Analysis& out) = 0;

    // Over the loaded voice.
    virtual std::int64_t Initialize(bool useGivenExcitation) = 0;
    virtual std::int64_t Finalize() = 0;
    virtual std::int64_t SetSamplingFrequency(std::uint64_t rate) = 0;
    virtual std::int64_t SetScore(const Analysis& analysis) = 0;
    virtual std::int64_t GetParameter(std::uint64_t kind, std::vector<double>& out, double begin, double end,
                                      bool flag) = 0;
    virtual std::int64_t SetParameter(std::uint64_t kind, const std::vector<double>& values) = 0;
    virtual std::int64_t UnsetParameter(std::uint64_t kind) = 0;
    // j: 0 tune, 1 vibrato amplitude, 2 vibrato frequency, 3 alpha, 4 huskiness.
    virtual std::int64_t SetGlobalParameter(int j, double value) = 0;
    // 0.0 without a synthesizer.
    virtual double GetGlobalParameter(int j) = 0;
    virtual std::int64_t SetVocoderLogF0Shift(double value) = 0;
    virtual std::int64_t SetGlobalInterpolationRatio(const std::vector<double>& ratios) = 0;
    virtual std::int64_t GetGlobalInterpolationRatio(std::vector<double>& ratios) = 0;
    virtual std::int64_t Synthesize(const Window& window, std::vector<double>& out) = 0;
    // Never waits: `ready` false (and `out` empty) when the span is not made yet or the singer is busy.
    virtual std::int64_t SynthesizeIfReady(const Window& window, std::vector<double>& out, bool& ready) = 0;
    // The whole song into a 16-bit WAV file on the singer's worker, reporting through `notifier`.
    virtual std::int64_t RenderToFile(const std::string& path, hvsinger2::IHVNotifier& notifier) = 0;
    virtual std::int64_t Stop() = 0;
};

std::unique_ptr<SingerEngine> CreateSingerEngine();
