#pragma once
// A container that owns its frames: one matrix row per frame. Stages use it as a private buffer.

#include "engine/stages/IParameters.h"
#include "engine/stages/Matrix.h"

#include <cstdint>

namespace hvsinger2
{

template <typename T>
class GeneratedParameters : public IParameters<T>
{
public:
    GeneratedParameters() = default;
    GeneratedParameters(uint64_t frames, uint64_t width) : matrix_(frames, width) {}

    const T* GetVector(uint64_t index) const override { return matrix_.GetRow(index); }
    uint64_t GetVectorLength() const override { return matrix_.GetColumns(); }
    T* GetVector(uint64_t index) override { return matrix_.GetRow(index); }

    void Resize(uint64_t frames, uint64_t width) { matrix_.Resize(frames, width); }
    uint64_t GetFrameCount() const { return matrix_.GetRows(); }
    Matrix<T>& GetMatrix() { return matrix_; }
    const Matrix<T>& GetMatrix() const { return matrix_; }

private:
    Matrix<T> matrix_;
};

} // namespace hvsinger2
