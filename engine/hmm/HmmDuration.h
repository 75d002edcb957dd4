#pragma once
// The duration-kind models of an HMM voice (state durations, phoneme durations, realignment core
// and shift) and the voice's rules for state and phoneme durations.

#include "engine/foundation/Stream.h"
#include "engine/hmm/HmmModel.h"
#include "engine/hmm/HmmVoiceData.h"
#include "engine/hmm/HmmVoiceModifier.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hvsinger2
{

class HmmDuration : public IStreamable
{
public:
    using Rules = HmmVoiceModifiers;

    // The pool must outlive the models.
    explicit HmmDuration(LabelPatternPool* pool);

    // Each model from its "_PDF" and "_TREE" keys: both absent leaves it empty, one without the
    // other or a key with other than one range fails. State durations have one mean and one
    // variance per state; the other models one of each.
    bool Load(IInputRandomAccessStream& stream, const PositionMap& positions, uint32_t statesPerPhoneme);
    void Clear();

    const HmmModel& GetStateDurationModel() const { return state_; }
    const HmmModel& GetPhonemeDurationModel() const { return phoneme_; }
    const HmmModel& GetRealignmentCoreModel() const { return core_; }
    const HmmModel& GetRealignmentShiftModel() const { return shift_; }
    Rules& GetStateDurationRules() { return stateRules_; }
    Rules& GetPhonemeDurationRules() { return phonemeRules_; }
    const Rules& GetStateDurationRules() const { return stateRules_; }
    const Rules& GetPhonemeDurationRules() const { return phonemeRules_; }

    // The four models, then the state rules and the phoneme rules, each list as a count and images.
    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

private:
    LabelPatternPool* pool_;
    HmmModel state_;
    HmmModel phoneme_;
    HmmModel core_;
    HmmModel shift_;
    Rules stateRules_;
    Rules phonemeRules_;
};

} // namespace hvsinger2
