#pragma once
// Applies rule sets (a voice's duration corrections, an HMM voice's modifiers) to the vectors of an
// inner stage, per phoneme and state: every frame read is handed to every rule set, in the order
// added, with its phoneme's label and its state index. Frames outside the read are not touched, also
// when the read starts inside a phoneme.

#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ITimingInfoGetter.h"
#include "engine/voicebase/IParameterVectorModifier.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class ParameterModifier : public IRandomAccessParameter<double>
{
public:
    // Nothing is owned; std::invalid_argument for a null inner stage or timing.
    ParameterModifier(IRandomAccessParameter<double>* inner, ITimingInfoGetter* timing);

    // std::invalid_argument for a null modifier. Not owned.
    void PUshModifier(const IParameterVectorModifier* modifier);
    uint64_t GetModifierCount() const { return modifiers_.size(); }

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override { return inner_->Seek(offset, origin); }
    int64_t GetPosition() override { return inner_->GetPosition(); }
    // SynthesizerException "Failed to modify parameters." when a rule set refuses.
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

private:
    IRandomAccessParameter<double>* inner_;
    ITimingInfoGetter* timing_;
    std::vector<const IParameterVectorModifier*> modifiers_;
    const ILabel* labels_ = nullptr;
};

} // namespace hvsinger2
