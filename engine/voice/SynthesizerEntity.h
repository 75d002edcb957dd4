#pragma once
// A singer's synthesizer with its output path (sample-wise converter and resampler), and the loop
// that pulls blocks of samples for a time range and hands them to a notifier. Used by one thread at
// a time, under the singer's lock.

#include "engine/foundation/Configuration.h"
#include "engine/score/StatusCode.h"
#include "engine/synthesis/ISynthesizer.h"
#include "engine/voice/ISynthesizerCreator.h"
#include "engine/voice/SampleFrameConverter.h"
#include "engine/voice/SynthesizerResampler.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hvsinger2
{

class SynthesizerEntity
{
public:
    // What one Synthesize call covers.
    class Condition
    {
    public:
        virtual ~Condition() = default;

        // Seconds, from 0 on; raise std::invalid_argument "SynthesizerEntity::SetBeginTime() Given
        // time has to be plus." (or SetEndTime) for a negative time or one that is not a number,
        // keeping the earlier value.
        void SetBeginTime(double seconds);
        void SetEndTime(double seconds);
        // Negative: from the start, to the end.
        double GetBeginTime() const { return beginTime_; }
        double GetEndTime() const { return endTime_; }

        bool prefetch = false;
        // Not owned: the excitation a synthesizer with a given excitation sings over, at the output
        // sampling frequency.
        const std::vector<double>* givenExcitation = nullptr;

    private:
        double beginTime_ = -1.0;
        double endTime_ = -1.0;
    };

    class INotifier
    {
    public:
        virtual ~INotifier() = default;
        // Returns the length wanted for the next block; 0 stops the run.
        virtual uint64_t NotifySamples(const std::vector<double>& samples) = 0;
    };

    enum class Outcome
    {
        // The range or the score has ended.
        Finished,
        // The notifier asked to stop.
        Stopped,
        // The first sample of the range cannot be reached; nothing was delivered.
        SeekFailed,
    };

    SynthesizerEntity() = default;
    virtual ~SynthesizerEntity() { Reset(); }
    SynthesizerEntity(const SynthesizerEntity&) = delete;
    SynthesizerEntity& operator=(const SynthesizerEntity&) = delete;

    // Replaces the synthesizer with one from `creator`, reading at its own sampling frequency:
    // 0, or 1 when the creator gives none or its output cannot be set up; the entity is then
    // uninitialised. The creator's exceptions pass through, leaving it uninitialised too.
    StatusCode Initialize(ISynthesizerCreator& creator, const Configuration& settings);
    // Deletes the resampler, the converter and the synthesizer, in that order.
    void Reset();
    bool IsInitialized() const { return synthesizer_ != nullptr; }

    // The operations below raise std::logic_error "Synthesizer is not initialized." without one.
    // The output sampling frequency.
    uint64_t GetSamplingFrequency();
    Outcome Synthesize(const Condition& condition, INotifier& notifier);
    // Whether Synthesize of `condition` would find every frame it reads already made, so that it
    // runs without generating (the audio thread asks first). It never waits: frames still being made
    // in the background give false, and the reads start the background work toward them. The end of
    // the score counts as ready. Synthesizers that always make their frames on the reading thread
    // (block-aligned ones, those over a given excitation) are always ready. Keeps every position; a
    // window that goes on from the last read keeps the frames it found ready for the read.
    bool IsRangeReady(const Condition& condition);

    bool Open(const ILabelWithTime& labels);
    // False when the synthesizer reads in aligned blocks (its output cannot be resampled).
    bool SetSamplingFrequency(uint64_t rate);
    bool GetTimingParameter(int32_t index, std::vector<double>& values);
    bool SetTimingParameter(int32_t index, const std::vector<double>& values);
    bool UnsetTimingParameter(int32_t index);
    bool GetDurationParameter(int32_t index, std::vector<double>& values);
    bool SetDurationParameter(int32_t index, const std::vector<double>& values);
    bool UnsetDurationParameter(int32_t index);
    bool GetFrameParameter(int32_t index, std::vector<double>& values, double begin, double end, bool complete);
    bool SetFrameParameter(int32_t index, const std::vector<double>& values);
    bool UnsetFrameParameter(int32_t index);
    bool SetGlobalParameter(int32_t index, double value);
    double GetGlobalParameter(int32_t index);
    bool SetVocoderParameter(int32_t index, double value);
    // The style mix, or the timbre mix when `second` is set.
    bool SetGlobalInterpolationRatio(const std::vector<double>& ratios, bool second);
    const std::vector<double>& GetGlobalInterpolationRatio(bool second);

private:
    ISynthesizer& Synthesizer();
    // Every change to what the synthesizer sings forgets the frames held for the next read.
    void DropHeldFrames();

    std::unique_ptr<ISynthesizer> synthesizer_;
    std::unique_ptr<SampleFrameConverter> converter_;
    std::unique_ptr<SynthesizerResampler> resampler_;
    std::vector<double> block_;
    std::vector<double> probe_;
};

} // namespace hvsinger2
