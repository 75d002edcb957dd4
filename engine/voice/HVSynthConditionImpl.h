#pragma once
// The implementation behind HVSynthCondition: a run's description over the caller's IHVNotifier.

#include "engine/voice/ExclusiveSynthesizer.h"
#include "engine/voicebase/IHVNotifier.h"
#include "engine/voicebase/NotifierAdapter.h"

namespace hvsinger2
{

class HVSynthConditionImpl
{
public:
    virtual ~HVSynthConditionImpl() = default;

    ExclusiveSynthesizer::Condition<IHVNotifier, NotifierAdapter> condition;
};

} // namespace hvsinger2
