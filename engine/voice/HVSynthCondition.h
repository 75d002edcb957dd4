#pragma once
// What one synthesis run covers and where its samples go: a time span of the score, whether
// parameters may be prefetched, and any of a caller's vector, a WAV file and the caller's notifier.
// Each Synthesize copies it, so later changes affect only later runs.

#include "engine/voicebase/IHVNotifier.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class HVSynthConditionImpl;

class HVSynthCondition
{
public:
    HVSynthCondition();
    virtual ~HVSynthCondition();
    HVSynthCondition(const HVSynthCondition&) = delete;
    HVSynthCondition& operator=(const HVSynthCondition&) = delete;

    // Seconds; a negative time or NaN raises std::invalid_argument and keeps the earlier one (these
    // two calls have no result code). A begin time the synthesizer cannot reach gives a run of no
    // samples that ends with 4. Only a new condition runs from the start or to the end again.
    void SetBeginTime(double seconds);
    void SetEndTime(double seconds);
    void SetNoPrefetch();
    // Emptied at the start of each run, then every output sample is appended; must outlive the run.
    void SetWaveformBuffer(std::vector<double>* buffer);
    // The excitation to sing over, at the output sampling frequency; must outlive the run.
    void SetGivenExcitation(const std::vector<double>* excitation);
    // Format 0 16-bit, 1 24-bit, 2 32-bit float (anything else fails the run with 2); an empty path
    // saves nothing.
    void SetSavingFile(const std::string& path, uint64_t format);
    // Must outlive the run.
    void SetNotifier(IHVNotifier* notifier);
    // As newly made, without allocating: a caller that runs block after block keeps one condition.
    void Reset();

    HVSynthConditionImpl& GetImplementation() { return *impl_; }

private:
    std::unique_ptr<HVSynthConditionImpl> impl_;
};

} // namespace hvsinger2
