#include "engine/voice/SynthesisProcess.h"

#include "engine/voicebase/ResultCode.h"

namespace hvsinger2
{

SynthesisProcess::SynthesisProcess(SynthesizerEntity& entity, const ExclusiveSynthesizer::ICondition& condition,
                                   ISynthesisBeginEndNotifier* beginEnd)
    : entity_(&entity), own_(std::make_unique<SynthesisCondition>()), condition_(*own_),
      userNotifier_(condition.ApplyTo(condition_)), beginEnd_(beginEnd), stopNotifier_(&condition_.notifierManager)
{
}

SynthesisProcess::SynthesisProcess(SynthesizerEntity& entity, const ExclusiveSynthesizer::ICondition& condition,
                                   ISynthesisBeginEndNotifier* beginEnd, SynthesisCondition& reused)
    : entity_(&entity), condition_(reused), userNotifier_(condition.ApplyTo(condition_)), beginEnd_(beginEnd),
      stopNotifier_(&condition_.notifierManager)
{
}

SynthesisProcess::~SynthesisProcess()
{
    // A reused description must not point at this run's receivers once it is gone.
    SynthesisCondition::NotifierManager& manager = condition_.notifierManager;
    manager.ResetUserNotifier();
    manager.ResetWaveformBuffer();
    manager.ResetSavingFile();
    userNotifier_.reset();
}

void SynthesisProcess::Run()
{
    StatusCode status;
    try
    {
        if (beginEnd_)
            beginEnd_->NotifyBegin(entity_->GetSamplingFrequency());
        condition_.notifierManager.NotifyBegin(entity_->GetSamplingFrequency());
        const SynthesizerEntity::Outcome outcome = entity_->Synthesize(condition_.timeSpan, stopNotifier_);
        // An export cut short by another call must not look like a finished one.
        if (outcome == SynthesizerEntity::Outcome::SeekFailed)
            status = StatusCode(StatusCode::kRangeError);
        else if (outcome == SynthesizerEntity::Outcome::Stopped && stopNotifier_.StoppedTheRun())
            status = StatusCode(StatusCode::kFailure);
    }
    catch (...)
    {
        status = StatusCode(static_cast<uint8_t>(ConvertCurrentException()));
    }
    const StatusCode final = condition_.notifierManager.Finish(status);
    if (beginEnd_)
    {
        try
        {
            beginEnd_->NotifyEnd(final);
        }
        catch (...)
        {
        }
    }
}

} // namespace hvsinger2
