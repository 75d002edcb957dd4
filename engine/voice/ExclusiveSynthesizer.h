#pragma once
// The machinery behind a public singer: the exclusive controller with its worker thread, the
// synthesizer entity, and the singer's operations. Every operation takes the controller's lock,
// ends a running asynchronous run first (stopping it), calls the entity and turns the outcome into a
// result code; the global getters wait the same way but hand the synthesizer's exceptions on.

#include "engine/analysis/ILabel.h"
#include "engine/voice/ExclusiveController.h"
#include "engine/voice/ISynthesizerCreator.h"
#include "engine/voice/SynthesisCondition.h"
#include "engine/voice/SynthesizerEntity.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class ExclusiveSynthesizer : public ExclusiveController
{
public:
    // Synthesizer indexes of the global parameters.
    static constexpr int32_t kAlpha = 3;
    static constexpr int32_t kVibratoAmplitude = 6;
    static constexpr int32_t kVibratoFrequency = 7;
    static constexpr int32_t kHusky = 13;
    static constexpr int32_t kPitchTune = 14;
    static constexpr int32_t kVocoderLogF0Shift = 5;
    // Timing and duration series are read whole: begin and end are both this.
    static constexpr double kWholeRange = -1e10;

    // The view of a run's description that a synthesis process copies when it is created.
    class ICondition
    {
    public:
        virtual ~ICondition() = default;
        virtual const SynthesizerEntity::Condition& GetCondition() const = 0;
        virtual bool GetNoPrefetch() const = 0;
        virtual std::vector<double>* GetWaveformBuffer() const = 0;
        virtual const std::vector<double>* GetGivenExcitation() const = 0;
        virtual const std::string& GetSavingFilePath() const = 0;
        virtual uint64_t GetSavingFormat() const = 0;
        // A new notifier that forwards to the caller's, or null without one.
        virtual std::unique_ptr<ISynthesisNotifier> CreateNotifier() const = 0;
        // Decibels.
        virtual double GetVolume() const = 0;

        // Configures `target` from this description; returns the created notifier, which the
        // target's manager points to and the caller keeps alive for the run.
        std::unique_ptr<ISynthesisNotifier> ApplyTo(SynthesisCondition& target) const;
    };

    // A run's description over the caller's notifier type and the adapter that forwards to it.
    template <typename Notifier, typename Adapter>
    class Condition : public ICondition
    {
    public:
        SynthesizerEntity::Condition& GetTimeSpan() { return timeSpan_; }
        void SetNoPrefetch() { noPrefetch_ = true; }
        void SetWaveformBuffer(std::vector<double>* buffer) { waveformBuffer_ = buffer; }
        void SetGivenExcitation(const std::vector<double>* excitation) { givenExcitation_ = excitation; }
        void SetSavingFile(const std::string& path, uint64_t format)
        {
            savingFilePath_ = path;
            savingFormat_ = format;
        }
        void SetNotifier(Notifier* notifier) { notifier_ = notifier; }
        // Back to a new condition's description, keeping the path's storage (a per-block reader
        // reuses one condition without allocating).
        void Reset()
        {
            timeSpan_ = SynthesizerEntity::Condition();
            noPrefetch_ = false;
            waveformBuffer_ = nullptr;
            givenExcitation_ = nullptr;
            savingFilePath_.clear();
            savingFormat_ = SynthesisCondition::kFormat16Bit;
            notifier_ = nullptr;
        }

        const SynthesizerEntity::Condition& GetCondition() const override { return timeSpan_; }
        bool GetNoPrefetch() const override { return noPrefetch_; }
        std::vector<double>* GetWaveformBuffer() const override { return waveformBuffer_; }
        const std::vector<double>* GetGivenExcitation() const override { return givenExcitation_; }
        const std::string& GetSavingFilePath() const override { return savingFilePath_; }
        uint64_t GetSavingFormat() const override { return savingFormat_; }
        std::unique_ptr<ISynthesisNotifier> CreateNotifier() const override
        {
            return notifier_ ? std::make_unique<Adapter>(notifier_) : nullptr;
        }
        double GetVolume() const override { return volume_; }

    private:
        SynthesizerEntity::Condition timeSpan_;
        bool noPrefetch_ = false;
        std::vector<double>* waveformBuffer_ = nullptr;
        const std::vector<double>* givenExcitation_ = nullptr;
        std::string savingFilePath_;
        uint64_t savingFormat_ = SynthesisCondition::kFormat16Bit;
        Notifier* notifier_ = nullptr;
        // Every run is one decibel up; voices are levelled against it.
        double volume_ = 1.0;
    };

    ExclusiveSynthesizer() = default;
    // Stops a run first; then the entity goes, then the worker.
    ~ExclusiveSynthesizer() override;

    // The synthesizer settings (the engine's defaults, with the given-excitation switch), then a
    // synthesizer from `creator`: 0, or the entity's status. `creator` must outlive the synthesizer.
    int64_t Initialize(ISynthesizerCreator& creator, bool useGivenExcitation);
    int64_t Finalize();
    // The creator of the current synthesizer, null when uninitialised.
    ISynthesizerCreator* GetCreator();
    int64_t SetSamplingFrequency(uint64_t rate);
    // Nothing refers to `labels` after the call.
    int64_t SetScore(const ILabelWithTime& labels);
    int64_t GetParameter(uint64_t kind, std::vector<double>& values, double begin, double end, bool flag);
    int64_t SetParameter(uint64_t kind, const std::vector<double>& values);
    int64_t UnsetParameter(uint64_t kind);
    // Alpha is clamped to [-1, 1].
    int64_t SetGlobalParameter(int32_t index, double value);
    // Raises std::logic_error "Synthesizer is not initialized." without a synthesizer.
    double GetGlobalParameter(int32_t index);
    int64_t SetVocoderLogF0Shift(double shift);
    int64_t SetGlobalInterpolationRatio(const std::vector<double>& ratios, bool second);
    int64_t GetGlobalInterpolationRatio(std::vector<double>& ratios, bool second);
    // Synchronous: runs on the calling thread and returns the run's code. Asynchronous: hands the run
    // to the worker and returns 0; its code reaches the caller through the condition's notifier.
    int64_t Synthesize(const ICondition& condition, bool asynchronous);
    // The synchronous run that never waits (audio thread): when another call holds the singer, a run
    // is going on the worker, or the range's frames are not all made yet, it returns 0 with `ready`
    // false, the buffer emptied and no run; otherwise it is Synthesize(condition, false).
    int64_t SynthesizeIfReady(const ICondition& condition, bool& ready);

private:
    template <typename Operation>
    int64_t Exclusively(Operation&& operation) noexcept;

    SynthesizerEntity entity_;
    ISynthesizerCreator* creator_ = nullptr;
    // The synchronous runs' copy of their description, used under the lock one run at a time, so
    // that a reader pulling block after block reuses its notifiers and buffers.
    SynthesisCondition synchronousCondition_;
};

} // namespace hvsinger2
