#pragma once
// One DNN model of a voice: its processor, the sizes the voice settings give it (name +
// "_NUM_INPUT_DIMENSIONS", "_NUM_OUTPUT_DIMENSIONS", "_SEGMENT_LENGTH") and whether it may run
// several times over one input. Shared by every synthesizer of the voice; runs of several
// synthesizers overlap, so the processor is the one that keeps them apart where it must (the
// runtime's sessions allow concurrent runs; a voice library's instance is locked by its processor).

#include "engine/foundation/Configuration.h"
#include "engine/score/StatusCode.h"
#include "engine/voicemodel/IDnnManager.h"

#include <cstdint>
#include <string>

namespace hvsinger2
{

class DnnModel
{
public:
    DnnModel() = default;
    DnnModel(const DnnModel&) = delete;
    DnnModel& operator=(const DnnModel&) = delete;
    virtual ~DnnModel() = default;

    // 0, or 2 (and cleared) when a size key is missing or empty, the segment length is 0 or a
    // segment does not fit in memory. The processor is not owned.
    StatusCode Set(const std::string& name, IDnnManager::IProcessor* processor, const Configuration& settings,
                   bool segmented);
    // Runs one segment: reads GetInputSegmentSize() floats, writes GetOutputSegmentSize() floats.
    // 0, or 2 when the processor fails; std::logic_error "DnnModel::Run() Not set." without one.
    // Callable from any thread.
    StatusCode Run(const float* input, float* output) const;
    void Clear();

    IDnnManager::IProcessor* GetProcessor() const { return processor_; }
    uint64_t GetNumInputDimensions() const { return inputDimensions_; }
    uint64_t GetNumOutputDimensions() const { return outputDimensions_; }
    uint64_t GetSegmentLength() const { return segmentLength_; }
    bool IsSegmented() const { return segmented_; }
    uint64_t GetInputSegmentSize() const { return segmentLength_ * inputDimensions_; }
    uint64_t GetOutputSegmentSize() const { return segmentLength_ * outputDimensions_; }

private:
    IDnnManager::IProcessor* processor_ = nullptr;
    uint64_t inputDimensions_ = 0;
    uint64_t outputDimensions_ = 0;
    uint64_t segmentLength_ = 0;
    bool segmented_ = false;
};

// Whether a model of this kind may run several times over one input: FFNN, DURNN and the context
// networks may; CNN1, CNN2 and unknown kinds take their whole input in one run.
bool IsSegmentedDnnModelKind(uint32_t kind);

} // namespace hvsinger2
