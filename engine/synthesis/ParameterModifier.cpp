/*
 * Reads rows from the inner stage, then edits them in place by walking the timing from phoneme to
 * phoneme and state to state over the frames just read. The timing supplies each frame's phoneme
 * and state length, the opened labels supply the phoneme's context, and the modifiers receive both
 * with the row. Seeking and position belong to the inner stage, so the walk depends on where that
 * stage stood before the read.
 */
#include "engine/synthesis/ParameterModifier.h"

#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <stdexcept>

namespace hvsinger2
{

ParameterModifier::ParameterModifier(IRandomAccessParameter<double>* inner, ITimingInfoGetter* timing)
    : inner_(inner), timing_(timing)
{
    if (inner == nullptr || timing == nullptr)
        throw std::invalid_argument("ParameterModifier::ParameterModifier() Null pointer.");
}

void ParameterModifier::PUshModifier(const IParameterVectorModifier* modifier)
{
    if (modifier == nullptr)
        throw std::invalid_argument("ParameterModifier::PUshModifier() Modifier is nullptr.");
    modifiers_.push_back(modifier);
}

bool ParameterModifier::Open(const ILabel& labels)
{
    if (labels_ != nullptr)
        Close();
    if (!inner_->Open(labels))
        return false;
    // Stored only once the inner stage has opened, so a failed open leaves this stage closed and
    // Read raises. The labels are kept by address and must outlive the open state.
    labels_ = &labels;
    return true;
}

void ParameterModifier::Close()
{
    inner_->Close();
    labels_ = nullptr;
}

uint64_t ParameterModifier::Read(uint64_t count, IParameters<double>& out)
{
    if (count == 0)
        return 0;
    RequireOpen(labels_ != nullptr, "ParameterModifier::Read() Not opened.");
    // Taken before the inner read, which moves the position on; row i of the output is frame s +
    // i.
    const uint64_t s = PositionOf(*inner_);
    const uint64_t n = inner_->Read(count, out);
    if (n == 0 || modifiers_.empty())
        return n;
    const uint64_t end = s + n;
    const uint64_t width = out.GetVectorLength();

    uint64_t frame = s;
    while (frame < end)
    {
        const TimingInfo* timing = timing_->GetTimingInfo(frame);
        // Frames the timing does not describe, or that lie past the last label, stay as read. The
        // last test keeps the subtraction below from wrapping under zero.
        if (!timing->IsDescribed() || timing->phonemeIndex >= labels_->GetSize() || timing->frameInPhoneme > frame)
            break;
        const AnalyzedContext& context = labels_->GetContext(timing->phonemeIndex);
        const uint64_t states = timing->statesPerPhoneme;
        // From the phoneme's first frame, state by state, so that each frame gets its own state.
        uint64_t f = frame - timing->frameInPhoneme;
        for (uint64_t k = 0; k < states && f < end; ++k)
        {
            const TimingInfo* state = timing_->GetTimingInfo(f);
            if (!state->IsDescribed())
                break;
            const uint64_t stateEnd = f + state->stateLength;
            for (; f < stateEnd && f < end; ++f)
            {
                // For a read from frame 10 in a phoneme that began at 7 with states of 2 and 4
                // frames, frames 7 to 9 are only stepped over, and 10 to 12 become rows 0 to 2
                // with state 1.
                if (f < s)
                    continue;
                for (const IParameterVectorModifier* modifier : modifiers_)
                {
                    if (!modifier->Modify(context, static_cast<uint32_t>(k), 0, out.GetVector(f - s), width))
                        throw SynthesizerException("Failed to modify parameters.");
                }
            }
        }
        // A record that moves nothing on ends the walk rather than looping.
        if (f <= frame)
            break;
        frame = f;
    }
    return n;
}

} // namespace hvsinger2
