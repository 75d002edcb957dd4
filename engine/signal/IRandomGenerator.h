#pragma once
// A source of noise samples of unit power; Reset restarts the same sequence.

#include <cstdint>
#include <memory>
#include <utility>

namespace hvsinger2
{

class IRandomGenerator
{
public:
    virtual ~IRandomGenerator() = default;
    virtual double Next() = 0;
    // The next `count` values of the sequence, as that many calls of Next give them.
    virtual void Fill(double* out, uint64_t count)
    {
        for (uint64_t i = 0; i < count; ++i)
            out[i] = Next();
    }
    virtual void Reset() = 0;
    // A generator that goes on with the same sequence from here.
    virtual std::unique_ptr<IRandomGenerator> Clone() const = 0;
};

// Owns a generator and copies it with its owner, so that an excitation can be copied whole.
class OwnedRandomGenerator
{
public:
    explicit OwnedRandomGenerator(std::unique_ptr<IRandomGenerator> generator) : generator_(std::move(generator)) {}
    OwnedRandomGenerator(const OwnedRandomGenerator& other) : generator_(other.generator_->Clone()) {}
    OwnedRandomGenerator& operator=(const OwnedRandomGenerator& other)
    {
        if (this != &other)
            generator_ = other.generator_->Clone();
        return *this;
    }
    OwnedRandomGenerator(OwnedRandomGenerator&&) = default;
    OwnedRandomGenerator& operator=(OwnedRandomGenerator&&) = default;
    ~OwnedRandomGenerator() = default;

    IRandomGenerator* operator->() const { return generator_.get(); }

private:
    std::unique_ptr<IRandomGenerator> generator_;
};

} // namespace hvsinger2
