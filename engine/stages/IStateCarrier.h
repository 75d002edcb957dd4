#pragma once
// A stage (or a part of one) whose output depends on what it was given before: a filter's memory, a
// noise generator, a pulse phase. Its state can be kept and put back, so that a reader can go on
// from a kept frame and get the samples a read in sequence gives, instead of reading again from
// where that state began.
//
// Threads: whoever reads the stage (one at a time), and never while it reads.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

namespace hvsinger2
{

class StageState
{
public:
    virtual ~StageState() = default;
    // Heap and object bytes the kept state takes.
    virtual uint64_t GetBytes() const = 0;
};

class IStateCarrier
{
public:
    virtual ~IStateCarrier() = default;
    // Null when this state cannot be kept (then no reader may rely on a restore).
    virtual std::unique_ptr<StageState> SaveState() const = 0;
    // Puts back a state SaveState gave, after the stage was sought to the frame it was kept at;
    // std::invalid_argument for a state of another kind.
    virtual void RestoreState(const StageState& state) = 0;
};

// A state kept as a copy of a value.
template <typename T>
class StageStateOf : public StageState
{
public:
    explicit StageStateOf(T value, uint64_t heapBytes = 0) : value_(std::move(value)), heapBytes_(heapBytes) {}

    uint64_t GetBytes() const override { return sizeof(*this) + heapBytes_; }
    const T& Get() const { return value_; }

    // The value of a state that must be a StageStateOf<T>.
    static const T& From(const StageState& state)
    {
        const auto* kept = dynamic_cast<const StageStateOf<T>*>(&state);
        if (kept == nullptr)
            throw std::invalid_argument("IStateCarrier::RestoreState() State of another stage.");
        return kept->value_;
    }

private:
    T value_;
    uint64_t heapBytes_;
};

} // namespace hvsinger2
