/*
 * Adapts a model that takes a fixed number of frames to input of varying length. Run settles the
 * shapes first, then works through the input by frame index, so one offset addresses both the
 * input and the output rows. The padded buffers are members, which lets later calls reuse their
 * memory.
 */
#include "engine/voicemodel/DnnEngine.h"

#include <algorithm>

namespace hvsinger2
{

StatusCode DnnEngine::SetModel(const DnnModel* model)
{
    model_ = model;
    return StatusCode(StatusCode::kSuccess);
}

void DnnEngine::Clear()
{
    model_ = nullptr;
}

StatusCode DnnEngine::Run(const std::vector<float>& input, std::vector<float>& output)
{
    if (model_ == nullptr)
        return StatusCode(StatusCode::kLogicError);
    if (input.empty())
    {
        output.clear();
        return StatusCode(StatusCode::kSuccess);
    }
    const uint64_t inputDimensions = model_->GetNumInputDimensions();
    const uint64_t outputDimensions = model_->GetNumOutputDimensions();
    const uint64_t segment = model_->GetSegmentLength();
    // Both values are used as divisors or steps below: zero input dimensions would break the
    // modulo, and a zero segment would keep the loop from advancing.
    if (inputDimensions == 0 || segment == 0)
        return StatusCode(StatusCode::kLogicError);
    if (input.size() % inputDimensions != 0)
        return StatusCode(StatusCode::kArgumentError);
    const uint64_t frames = input.size() / inputDimensions;
    if (!model_->IsSegmented() && frames > segment)
        return StatusCode(StatusCode::kArgumentError);
    output.resize(frames * outputDimensions);

    uint64_t frame = 0;
    // A model that is not segmented enters the loop just for an exact fit; shorter input goes
    // straight to padding. With segment 100, a segmented model given 250 frames runs at frames 0
    // and 100 and leaves 50.
    if (model_->IsSegmented() || frames == segment)
        for (; frames - frame >= segment; frame += segment)
            if (!model_->Run(input.data() + frame * inputDimensions, output.data() + frame * outputDimensions)
                     .IsSuccess())
                return StatusCode(StatusCode::kFailure);

    const uint64_t left = frames - frame;
    if (left == 0)
        return StatusCode(StatusCode::kSuccess);
    paddedInput_.resize(segment * inputDimensions);
    paddedOutput_.resize(segment * outputDimensions);
    const auto rest = input.begin() + static_cast<ptrdiff_t>(frame * inputDimensions);
    std::copy(rest, input.end(), paddedInput_.begin());
    const auto lastFrame = input.end() - static_cast<ptrdiff_t>(inputDimensions);
    for (uint64_t row = left; row < segment; ++row)
        std::copy(lastFrame, input.end(), paddedInput_.begin() + static_cast<ptrdiff_t>(row * inputDimensions));
    if (!model_->Run(paddedInput_.data(), paddedOutput_.data()).IsSuccess())
        return StatusCode(StatusCode::kFailure);
    // Copies the real rows alone; what the model gave for the repeated ones is dropped.
    std::copy_n(paddedOutput_.begin(), left * outputDimensions,
                output.begin() + static_cast<ptrdiff_t>(frame * outputDimensions));
    return StatusCode(StatusCode::kSuccess);
}

} // namespace hvsinger2
