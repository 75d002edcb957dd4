/*
 * Adds the frames of its inputs into the caller's container, one whole block per input. Read
 * clears the output, then reads each input into the shared work_ container and adds it on top, for
 * as many columns as the output has. No position is kept here: GetPosition reports that of the
 * first input and Seek moves the inputs together. The inputs therefore have to be pushed before
 * Open and stand at the same frame when Read begins.
 */
#include "engine/signal/ParameterAdder.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <stdexcept>

namespace hvsinger2
{

void ParameterAdder::PushBackGenerator(IRandomAccessParameter<double>* generator)
{
    if (generator == nullptr)
        throw std::invalid_argument("ParameterAdder::PushBackGenerator() Given generator pointer is nullptr.");
    inputs_.push_back(generator);
}

void ParameterAdder::Clear()
{
    // The inputs are forgotten without being closed.
    inputs_.clear();
    work_.Resize(0, 0);
}

bool ParameterAdder::Open(const ILabel& labels)
{
    return OpenEach(labels, inputs_);
}

void ParameterAdder::Close()
{
    CloseEach(inputs_);
}

int64_t ParameterAdder::GetPosition()
{
    if (inputs_.empty())
        throw SynthesizerException("ParameterAdder::GetPosition(). Parameter adder has no generators.");
    return inputs_.front()->GetPosition();
}

int64_t ParameterAdder::Seek(int32_t offset, int32_t origin)
{
    return SeekTogether(inputs_, offset, origin, "Failed to seek. Parameter adder has no generators.",
                        "Failed to seek. Parameter adder gets different new positions from generators.");
}

uint64_t ParameterAdder::Read(uint64_t count, IParameters<double>& out)
{
    if (inputs_.empty())
        throw SynthesizerException("Failed to read. No generators are set.");
    if (count == 0)
        return 0;
    const uint64_t width = out.GetVectorLength();
    for (uint64_t i = 0; i < count; ++i)
    {
        double* frame = out.GetVector(i);
        for (uint64_t j = 0; j < width; ++j)
            frame[j] = 0.0;
    }
    work_.Resize(count, width);
    for (size_t k = 0; k < inputs_.size(); ++k)
    {
        // With count 10 and a second input that gives 7 frames, the first input goes back by 3,
        // count becomes 7 and later inputs are asked for 7. Output rows 7 to 9 then hold partial
        // sums and are not part of the result.
        const uint64_t got = inputs_[k]->Read(count, work_);
        if (got < count)
        {
            // Earlier inputs delivered `count` frames; step them back to the common end.
            for (size_t e = 0; e < k; ++e)
                inputs_[e]->Seek(-static_cast<int32_t>(count - got), FROM_CURRENT);
            count = got;
        }
        for (uint64_t i = 0; i < count; ++i)
        {
            double* frame = out.GetVector(i);
            const double* values = work_.GetVector(i);
            for (uint64_t j = 0; j < width; ++j)
                frame[j] += values[j];
        }
    }
    return count;
}

} // namespace hvsinger2
