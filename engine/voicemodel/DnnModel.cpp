/*
 * Ties a processor to the sizes that the voice settings declare under the model's name. Set
 * validates into locals and stores them at the end, so an object holds either one complete
 * description or the cleared state. Run then forwards raw pointers without any size check, which
 * leaves the buffer lengths to the caller.
 */
#include "engine/voicemodel/DnnModel.h"

#include "engine/foundation/FormattedInput.h"
#include "engine/voicemodel/ModelName.h"

#include <stdexcept>

namespace hvsinger2
{

bool IsSegmentedDnnModelKind(uint32_t kind)
{
    return kind == kDnnModelFfnn || kind == kDnnModelDurnn || kind == kDnnModelUniqueContext ||
           kind == kDnnModelCommonContext;
}

StatusCode DnnModel::Set(const std::string& name, IDnnManager::IProcessor* processor, const Configuration& settings,
                         bool segmented)
{
    Clear();
    const std::string inputs = settings.GetValue(name + "_NUM_INPUT_DIMENSIONS");
    const std::string outputs = settings.GetValue(name + "_NUM_OUTPUT_DIMENSIONS");
    const std::string segment = settings.GetValue(name + "_SEGMENT_LENGTH");
    if (inputs.empty() || outputs.empty() || segment.empty())
        return StatusCode(StatusCode::kStreamError);
    const uint64_t inputDimensions = FormattedInputToUInt64(inputs);
    const uint64_t outputDimensions = FormattedInputToUInt64(outputs);
    const uint64_t segmentLength = FormattedInputToUInt64(segment);
    // A model that never advances over its input, or whose segment cannot be addressed, is refused.
    uint64_t size = 0;
    // The product in size is not used; the overflow test matters, because the segment size getters
    // later multiply the same values unchecked. Zero dimensions pass here, and DnnEngine::Run
    // refuses a model with zero input dimensions.
    if (segmentLength == 0 || __builtin_mul_overflow(segmentLength, inputDimensions, &size) ||
        __builtin_mul_overflow(segmentLength, outputDimensions, &size))
        return StatusCode(StatusCode::kStreamError);
    // Nothing above this line has touched the members since Clear, so a refusal leaves the model
    // cleared.
    processor_ = processor;
    inputDimensions_ = inputDimensions;
    outputDimensions_ = outputDimensions;
    segmentLength_ = segmentLength;
    segmented_ = segmented;
    return StatusCode(StatusCode::kSuccess);
}

StatusCode DnnModel::Run(const float* input, float* output) const
{
    if (processor_ == nullptr)
        throw std::logic_error("DnnModel::Run() Not set.");
    return StatusCode(processor_->Run(input, output) ? StatusCode::kSuccess : StatusCode::kStreamError);
}

void DnnModel::Clear()
{
    processor_ = nullptr;
    inputDimensions_ = 0;
    outputDimensions_ = 0;
    segmentLength_ = 0;
    segmented_ = false;
}

} // namespace hvsinger2
