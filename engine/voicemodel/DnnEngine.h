#pragma once
// Runs a DNN model over a whole matrix of frames (row after row), cutting it into the model's
// fixed-length segments: whole segments run in place on the caller's arrays, a last short one through
// padded buffers whose extra rows repeat the last frame. Belongs to one stage: not synchronised.

#include "engine/score/StatusCode.h"
#include "engine/voicemodel/DnnModel.h"

#include <vector>

namespace hvsinger2
{

class DnnEngine
{
public:
    DnnEngine() = default;
    virtual ~DnnEngine() = default;

    // The model is not owned. Always 0.
    StatusCode SetModel(const DnnModel* model);
    void Clear();
    const DnnModel* GetModel() const { return model_; }

    // `input` holds whole frames of the model's input dimensions; `output` becomes as many frames of
    // its output dimensions. 0; 5 for an input that is not whole frames or too long for a model that
    // runs once (output untouched); 6 without a usable model; 1 when a model run fails.
    StatusCode Run(const std::vector<float>& input, std::vector<float>& output);

private:
    const DnnModel* model_ = nullptr;
    std::vector<float> paddedInput_;
    std::vector<float> paddedOutput_;
};

} // namespace hvsinger2
