#pragma once
// What the two timing generators share: the chain from the duration statistics to per-frame timing
// (duration decider, aligner, user-timing overwriter, timing decider, manager, and the core finder
// when timing is realigned), built over the generator's own phoneme time line (one state per
// phoneme, so frame i of every duration stage is phoneme i), and the user's timing controls on it.
//
// Threads: built, opened and configured on the synthesizer's thread; once open, the timing answers
// come from the manager, which the cache tasks may ask at the same time.

#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/PdfSequenceInfoGenerator.h"
#include "engine/synthesis/DurationDecider.h"
#include "engine/synthesis/IAdvancedTimingGenerator.h"
#include "engine/synthesis/TimingDecider.h"
#include "engine/synthesis/TimingOverwriter.h"
#include "engine/synthesis/TimingTuner.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class TimingGenerator : public IAdvancedTimingGenerator
{
public:
    ~TimingGenerator() override;
    TimingGenerator(const TimingGenerator&) = delete;
    TimingGenerator& operator=(const TimingGenerator&) = delete;

    // SynthesizerException before a successful construction. Opens the phoneme time line, then the
    // chain; false when either refuses.
    bool Open(const ILabel& labels) override;
    // Nothing before a construction.
    void Close() override;

    // Both raise SynthesizerException before a construction.
    const TimingInfo* GetTimingInfo(uint64_t frame) override;
    uint64_t GetPdfDuration(uint64_t phoneme, uint64_t state) override;

    // Speed is limited to [0.01, 100]; none of these release a cache (the owner does, first).
    void SetSpeed(double speed) override;
    double GetSpeed() override;
    // Only with realigned timing; a tune outside [-1, 1] is refused.
    bool SetTimingTune(double tune) override;
    double GetTimingTune() override;

    // The decided end frame of every state (L x N entries, by state position) of the open labels,
    // user timings and anchors included; the timing decider is left where it was.
    bool GetTimingParameters(std::vector<uint64_t>& out) override;
    bool IsTimingParametersChanged(const std::vector<uint64_t>& timings) override;
    // Releases the timing caches first; an empty list unsets.
    bool SetTimingParameters(const std::vector<uint64_t>& timings) override;
    void UnsetTimingParameters() override;

    // Back to nothing constructed.
    virtual void Clear() = 0;

    uint64_t GetStatesPerPhoneme() const { return states_; }
    DurationDecider* GetDurationDecider() const { return durationDecider_; }
    TimingDecider* GetTimingDecider() const { return timingDecider_; }
    TimingTuner* GetTimingTuner() const { return tuner_; }
    ITimingGenerator* GetTopGenerator() const { return top_; }

protected:
    // `name` prefixes the messages.
    explicit TimingGenerator(const char* name) : name_(name) {}

    virtual void ReleaseTimingCaches() = 0;
    // After the chain and the time line are closed.
    virtual void AfterClose() {}

    template <typename Stage>
    Stage* Own(std::unique_ptr<Stage> stage)
    {
        Stage* raw = stage.get();
        ownedStages_.push_back(std::move(stage));
        return raw;
    }
    // Last-added first.
    void DestroyStages();
    // Forgets the labels and every chain reference.
    void ForgetChain();

    // The duration decider over the sources with the configuration's silence and variance
    // settings; false when the variance is refused.
    bool BuildDurationDecider(const SynthesisConfiguration& configuration, IInterpolationRatio* ratio,
                              IRandomAccessParameter<double>* stateSource,
                              IRandomAccessParameter<double>* phonemeSource);
    // Aligner (moved by `shift` when given), overwriter, timing decider and the manager, which
    // becomes the top generator; their releasers are appended to `releasers`. False when the
    // maximum duration rate is refused.
    bool BuildTimingDecision(const SynthesisConfiguration& configuration, IRandomAccessParameter<double>* shift,
                             std::vector<IParameterCacheReleaser*>& releasers);
    [[noreturn]] void NotConstructed(const char* operation) const;

    std::string name_;
    PdfSequenceInfoGenerator timeline_{1};
    uint64_t states_ = 0;
    DurationDecider* durationDecider_ = nullptr;
    TimingDecider* timingDecider_ = nullptr;
    TimingTuner* tuner_ = nullptr;
    TimingOverwriter* overwriter_ = nullptr;
    ITimingGenerator* top_ = nullptr;
    const ILabel* labels_ = nullptr;

private:
    std::vector<std::unique_ptr<IParameterOpener>> ownedStages_;
    GeneratedParameters<uint64_t> decided_;
};

} // namespace hvsinger2
