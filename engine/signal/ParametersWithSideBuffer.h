#pragma once
// One sequence of left + center + right frames, where the center is the caller's container and the
// side frames live in a matrix of its own: an upper stage reads the frames around a request and the
// requested frames themselves in one call, straight into their places.

#include "engine/stages/IParameters.h"
#include "engine/stages/Matrix.h"

#include <cstdint>

namespace hvsinger2
{

class ParametersWithSideBuffer : public IParameters<double>
{
public:
    explicit ParametersWithSideBuffer(uint64_t vectorLength) : vectorLength_(vectorLength) {}

    void Resize(uint64_t left, uint64_t right);
    // The center is not owned. std::invalid_argument for a null center with count > 0.
    void SetCenter(IParameters<double>* center, uint64_t count);

    // std::out_of_range at or beyond left + center + right.
    const double* GetVector(uint64_t index) const override;
    double* GetVector(uint64_t index) override;
    uint64_t GetVectorLength() const override { return vectorLength_; }

private:
    uint64_t vectorLength_;
    Matrix<double> side_;
    uint64_t left_ = 0;
    uint64_t right_ = 0;
    IParameters<double>* center_ = nullptr;
    uint64_t centerCount_ = 0;
};

} // namespace hvsinger2
