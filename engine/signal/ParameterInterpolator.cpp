/*
 * Blends its inputs frame by frame: it fetches the ratios of a frame, reads that single frame from
 * each input and adds it, weighted, to the output. The frame number given to the ratios comes from
 * the first input's position, since none is kept here, so the inputs have to stand at the same
 * frame when Read begins. Seek moves them together.
 */
#include "engine/signal/ParameterInterpolator.h"

#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

ParameterInterpolator::ParameterInterpolator(IInterpolationRatio* ratio) : ratio_(ratio)
{
    if (ratio == nullptr)
        throw std::invalid_argument(
            "ParameterInterpolator::ParameterInterpolator() Given interpolation ratio pointer is nullptr.");
}

void ParameterInterpolator::PushBackGenerator(IRandomAccessParameter<double>* generator)
{
    if (generator == nullptr)
        throw std::invalid_argument("ParameterInterpolator::PushBackGenerator() Given generator pointer is nullptr.");
    inputs_.push_back(generator);
}

bool ParameterInterpolator::Open(const ILabel& labels)
{
    // Checked before any input is opened, so a mismatch leaves the inputs as they were.
    if (ratio_->GetNumberOfRatios() != inputs_.size())
        throw SynthesizerException("Failed to open. Interpolation ratio size is different from generator list size.");
    return OpenEach(labels, inputs_);
}

void ParameterInterpolator::Close()
{
    CloseEach(inputs_);
}

int64_t ParameterInterpolator::GetPosition()
{
    if (inputs_.empty())
        throw SynthesizerException("ParameterInterpolator::GetPosition(). Parameter interpolator has no generators.");
    return inputs_.front()->GetPosition();
}

int64_t ParameterInterpolator::Seek(int32_t offset, int32_t origin)
{
    return SeekTogether(inputs_, offset, origin, "Failed to seek. Parameter interpolator has no generators.",
                        "Failed to seek. Parameter interpolator gets different new positions from generators.");
}

uint64_t ParameterInterpolator::Read(uint64_t count, IParameters<double>& out)
{
    if (inputs_.empty())
        throw SynthesizerException("Failed to read. No generators are set.");
    if (count == 0)
        return 0;
    const uint64_t start = PositionOf(*inputs_.front());
    const uint64_t width = out.GetVectorLength();
    frame_.Resize(1, width);
    // A ratio that changed its number of voices since Open weights the missing inputs by 0.
    ratios_.resize(std::max<uint64_t>(ratio_->GetNumberOfRatios(), inputs_.size()));
    for (uint64_t k = 0; k < count; ++k)
    {
        // Weights of the previous frame must not survive where GetRatios fills fewer entries than
        // there are inputs.
        std::fill(ratios_.begin(), ratios_.end(), 0.0);
        // The ratios come before any input is read, so at a frame without them the inputs still
        // stand at start + k and none has to be moved back.
        if (!ratio_->GetRatios(start + k, ratios_.data()))
            return k;
        double* mixed = out.GetVector(k);
        std::fill(mixed, mixed + width, 0.0);
        for (size_t i = 0; i < inputs_.size(); ++i)
        {
            // If input 2 ends at frame start + 5, inputs 0 and 1 already stand at start + 6 and
            // are sent back to start + 5. Output row 5 holds a partial sum by then and is left out
            // of the returned count of 5.
            if (inputs_[i]->Read(1, frame_) == 0)
            {
                for (size_t e = 0; e < i; ++e)
                    SeekToFrame(*inputs_[e], start + k);
                return k;
            }
            const double* values = frame_.GetVector(0);
            for (uint64_t j = 0; j < width; ++j)
                mixed[j] += ratios_[i] * values[j];
        }
    }
    return count;
}

} // namespace hvsinger2
