#pragma once
// One synthesis run: a copy of the run's description taken when it is created, then, when run, the
// start reported to every receiver, the samples pulled from the singer's entity and the end reported
// with the run's code. A run cut short by Stop ends with 1; one whose first sample cannot be reached
// ends with 4.

#include "engine/voice/ExclusiveController.h"
#include "engine/voice/ExclusiveSynthesizer.h"
#include "engine/voice/SynthesisCondition.h"
#include "engine/voice/SynthesizerEntity.h"
#include "engine/voicebase/IHVProcess.h"

#include <memory>

namespace hvsinger2
{

class SynthesisProcess : public IHVProcess
{
public:
    // `entity` and `beginEnd` (may be null) are not owned and must outlive the run; `condition`
    // may change or go once the process exists.
    SynthesisProcess(SynthesizerEntity& entity, const ExclusiveSynthesizer::ICondition& condition,
                     ISynthesisBeginEndNotifier* beginEnd);
    // A run that describes itself in `reused` (not owned, used by this run alone until it goes)
    // instead of a copy of its own, so that its buffers outlive it.
    SynthesisProcess(SynthesizerEntity& entity, const ExclusiveSynthesizer::ICondition& condition,
                     ISynthesisBeginEndNotifier* beginEnd, SynthesisCondition& reused);
    ~SynthesisProcess() override;

    // Never throws.
    void Run() override;
    // Any thread: the run ends after the block it is delivering.
    void Stop() override { stopNotifier_.Stop(); }

private:
    SynthesizerEntity* entity_;
    std::unique_ptr<SynthesisCondition> own_;
    SynthesisCondition& condition_;
    std::unique_ptr<ISynthesisNotifier> userNotifier_;
    ISynthesisBeginEndNotifier* beginEnd_;
    ExclusiveController::StopNotifier stopNotifier_;
};

} // namespace hvsinger2
