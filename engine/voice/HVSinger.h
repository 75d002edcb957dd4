#pragma once
// One synthesizer over a voice, with its own worker thread. Any thread may call any operation: the
// calls are serialised, and each first ends a running asynchronous synthesis (stopping it). Results
// are the engine's result codes; 6 for every operation that needs a synthesizer before Initialize.
// Every setter refuses a NaN or an infinity with 5 (alpha is clamped instead). Only the constructor
// and the global-parameter getters raise; every other call returns a code.

#include "engine/voice/HVNeuralVoice.h"
#include "engine/voice/HVSynthCondition.h"
#include "engine/voicebase/HVAnalyzedScore.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hvsinger2
{

class ExclusiveSynthesizer;

class HVSinger
{
public:
    // Begin and end of GetParameter for timing and duration series, which are read whole.
    static constexpr double kWholeRange = -1e10;

    // Starts the worker thread; raises std::system_error when it cannot start.
    HVSinger();
    // Stops a running synthesis (its notifier still hears NotifyEnd), then joins the worker.
    virtual ~HVSinger();
    HVSinger(const HVSinger&) = delete;
    HVSinger& operator=(const HVSinger&) = delete;

    // A synthesizer from `voice`, which must stay loaded until Finalize or destruction; 1 when the
    // voice gives none. `useGivenExcitation`: the voice sings over an excitation each run supplies.
    int64_t Initialize(HVNeuralVoice& voice, bool useGivenExcitation);
    int64_t Finalize();
    // Output sampling frequency, 1 to 192000 Hz and not below the voice's frame period; 5 otherwise
    // and for a synthesizer whose output cannot be resampled.
    int64_t SetSamplingFrequency(uint64_t rate);
    // Nothing refers to `score` after the call.
    int64_t SetScore(const HVAnalyzedScore& score);
    // Kinds as ConvertParameterKind numbers them; timing and duration series need begin = end =
    // kWholeRange (else 5); frame series read from begin to end seconds (<= 0: first / last frame).
    int64_t GetParameter(uint64_t kind, std::vector<double>& values, double begin, double end, bool flag);
    int64_t SetParameter(uint64_t kind, const std::vector<double>& values);
    int64_t UnsetParameter(uint64_t kind);
    // Alpha is clamped to [-1, 1] (infinities too; NaN is 5); 5 when the synthesizer refuses.
    int64_t SetGlobalAlpha(double value);
    int64_t SetGlobalHusky(double value);
    int64_t SetGlobalPitchTune(double value);
    int64_t SetGlobalVibratoAmplitude(double value);
    int64_t SetGlobalVibratoFrequency(double value);
    // Raise std::logic_error "Synthesizer is not initialized." before Initialize.
    double GetGlobalAlpha();
    double GetGlobalHusky();
    double GetGlobalPitchTune();
    double GetGlobalVibratoAmplitude();
    double GetGlobalVibratoFrequency();
    int64_t SetVocoderLogF0Shift(double shift);
    // The style mix, or with `second` the timbre mix.
    int64_t SetGlobalInterpolationRatio(const std::vector<double>& ratios, bool second);
    int64_t GetGlobalInterpolationRatio(std::vector<double>& ratios, bool second);
    // Synchronous: on the calling thread, returning the run's code. Asynchronous: on the worker,
    // returning 0; the run's code arrives with the condition's notifier (NotifyEnd). A run stopped by
    // another call ends with 1, so a cut-short export never looks finished.
    int64_t Synthesize(HVSynthCondition& condition, bool asynchronous);
    // The synchronous Synthesize for an audio callback, which never waits: while another call holds
    // the singer, an asynchronous run goes on, or the span's samples are still being made in the
    // background, it returns 0 with `ready` false and the waveform buffer emptied (the background
    // work goes on toward them). Otherwise `ready` is true and the result is Synthesize's.
    int64_t SynthesizeIfReady(HVSynthCondition& condition, bool& ready);
    // Stops a running asynchronous synthesis and waits until it has ended; 0, also when idle.
    int64_t Stop();

private:
    std::unique_ptr<ExclusiveSynthesizer> impl_;
};

} // namespace hvsinger2
