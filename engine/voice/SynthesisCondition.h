#pragma once
// A synthesis run's own copy of what it covers and where it delivers: the time span, and the
// notifier manager, which applies the run's volume and fans its events out to the WAV writer, the
// caller's buffer and the caller's notifier, whose answer alone sets the length of the next block.

#include "engine/voice/SavingNotifiers.h"
#include "engine/voice/SynthesizerEntity.h"
#include "engine/voicebase/SynthesisNotifier.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hvsinger2
{

class SynthesisCondition
{
public:
    // Sample format codes of a saved file.
    static constexpr uint64_t kFormat16Bit = 0;
    static constexpr uint64_t kFormat24Bit = 1;
    static constexpr uint64_t kFormatFloat = 2;

    class NotifierManager : public ISynthesisNotifier
    {
    public:
        NotifierManager() = default;
        NotifierManager(const NotifierManager&) = delete;
        NotifierManager& operator=(const NotifierManager&) = delete;

        // Codes other than the three formats select a receiver that fails the run at its start.
        // No file is touched before NotifyBegin.
        void SetSavingFile(const std::string& path, uint64_t format);
        void ResetSavingFile() { saving_.reset(); }
        // `buffer` is not owned and must outlive the run.
        void SetWaveformBuffer(std::vector<double>* buffer);
        void ResetWaveformBuffer() { buffer_.reset(); }
        // `notifier` is not owned.
        void SetUserNotifier(ISynthesisNotifier* notifier) { user_ = notifier; }
        void ResetUserNotifier() { user_ = nullptr; }
        // Decibels, clamped to [-1000, 100].
        void SetVolume(double decibels);
        double GetGain() const { return gain_; }

        // User notifier, saving notifier, buffer notifier; the first exception ends the call.
        void NotifyBegin(uint64_t samplingFrequency) override;
        // Saving notifier, buffer notifier, user notifier see the block times the gain; the user
        // notifier's answer, or the block's length without one.
        uint64_t NotifySamples(const std::vector<double>& samples) override;
        void NotifyEnd(const StatusCode& status) override { Finish(status); }
        // Ends the run for every receiver, saving notifier first, and returns the run's final status:
        // 2 instead of 0 when the file could not be completed, so that the buffer and the user
        // notifier are not told of a success that did not happen. Never throws: a receiver that
        // fails here does not keep the others from being told.
        StatusCode Finish(const StatusCode& status) noexcept;

    private:
        std::unique_ptr<ISavingNotifier> saving_;
        // Held in place: a reader that sets a buffer for every block allocates nothing for it.
        std::optional<WaveformBufferNotifier> buffer_;
        ISynthesisNotifier* user_ = nullptr;
        double gain_ = 1.0;
        std::vector<double> scaled_;
    };

    SynthesisCondition() = default;
    virtual ~SynthesisCondition() = default;
    SynthesisCondition(const SynthesisCondition&) = delete;
    SynthesisCondition& operator=(const SynthesisCondition&) = delete;

    SynthesizerEntity::Condition timeSpan;
    NotifierManager notifierManager;
};

} // namespace hvsinger2
