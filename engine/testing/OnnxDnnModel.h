#pragma once
// A DNN model of a voice over one generated ONNX test model (see OnnxTestModels.h): the model set,
// its processor and the model record with the sizes given, as the voice's manager would hold them.
// The test target must link engine_voicemodel.

#include "engine/foundation/Configuration.h"
#include "engine/foundation/MemoryStream.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/voicemodel/DnnModel.h"
#include "engine/voicemodel/DnnOnnxRuntimeManager.h"
#include "engine/voicemodel/OnnxRuntimeModelSet.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace hvsinger2::test
{

class OnnxDnnModel
{
public:
    // `segmented`: the model may run window after window over a longer input (FFNN-like).
    OnnxDnnModel(const std::string& name, uint64_t segmentLength, uint64_t inputs, uint64_t outputs, bool segmented)
    {
        MemoryStream section;
        WriteOnnxModelSet(section, OneThreadSettings(), {name});
        section.Rewind();
        set_.FromStream(section);
        Configuration sizes;
        sizes.Set("TEST_NUM_INPUT_DIMENSIONS", std::to_string(inputs));
        sizes.Set("TEST_NUM_OUTPUT_DIMENSIONS", std::to_string(outputs));
        sizes.Set("TEST_SEGMENT_LENGTH", std::to_string(segmentLength));
        if (!model_.Set("TEST", &processor_, sizes, segmented).IsSuccess())
            throw std::runtime_error("OnnxDnnModel: model sizes refused for " + name);
    }
    OnnxDnnModel(const OnnxDnnModel&) = delete;
    OnnxDnnModel& operator=(const OnnxDnnModel&) = delete;

    const DnnModel* Get() const { return &model_; }

private:
    OnnxRuntimeModelSet set_;
    DnnOnnxRuntimeManager::Processor processor_{&set_};
    DnnModel model_;
};

} // namespace hvsinger2::test
