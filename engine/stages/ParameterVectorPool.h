#pragma once
// Frame vectors of one width, allocated in blocks and reused: releasing a vector only puts it back
// on the free list, Clear frees every block. Vectors are not cleared when handed out.

#include "engine/stages/Matrix.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hvsinger2
{

template <typename T>
class ParameterVectorPool
{
public:
    static constexpr uint64_t kBlockLength = 128;

    explicit ParameterVectorPool(uint64_t width, uint64_t blockLength = kBlockLength)
        : width_(width), blockLength_(blockLength)
    {
    }
    virtual ~ParameterVectorPool() = default;

    T* Acquire()
    {
        if (free_.empty())
        {
            // At least one element per vector, so that a held vector is never null even at width 0.
            blocks_.push_back(std::make_unique<Matrix<T>>(blockLength_, width_ == 0 ? 1 : width_));
            Matrix<T>& block = *blocks_.back();
            free_.reserve(free_.size() + blockLength_);
            for (uint64_t row = 0; row < blockLength_; ++row)
                free_.push_back(block.GetRow(row));
        }
        T* vector = free_.back();
        free_.pop_back();
        return vector;
    }
    void Release(T* vector) { free_.push_back(vector); }
    // Only once every vector handed out has come back.
    void Clear()
    {
        blocks_.clear();
        std::vector<T*>().swap(free_);
    }

    uint64_t GetWidth() const { return width_; }
    uint64_t GetBlockCount() const { return blocks_.size(); }

private:
    uint64_t width_;
    uint64_t blockLength_;
    std::vector<std::unique_ptr<Matrix<T>>> blocks_;
    std::vector<T*> free_;
};

} // namespace hvsinger2
