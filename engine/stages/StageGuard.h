#pragma once
// The open, close and seek bookkeeping that stages over upper stages share: the "not opened"
// refusal, opening and closing the upper stages in order, moving them along with the stage and
// refusing when one lands elsewhere. Each stage keeps its own failure texts; only the steps live here.

#include "engine/foundation/Stream.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <cstddef>
#include <cstdint>

namespace hvsinger2
{

class ILabel;

// Raises SynthesizerException `failure` unless the stage is open.
inline void RequireOpen(bool open, const char* failure)
{
    if (!open)
        throw SynthesizerException(failure);
}

// Moves a stage's own position by the seek rule and returns it.
inline int64_t MovePosition(uint64_t& position, int32_t offset, int32_t origin)
{
    position = ComputeSeekPosition(position, offset, origin);
    return static_cast<int64_t>(position);
}

// Opens the upper stages in the order given, skipping absent ones, and stops at the first that
// refuses (those opened before it stay open until the stage's Close).
template <typename... Stages>
bool OpenUpper(const ILabel& labels, Stages*... stages)
{
    return ((stages == nullptr || stages->Open(labels)) && ...);
}

template <typename Range>
bool OpenEach(const ILabel& labels, const Range& stages)
{
    for (auto* stage : stages)
    {
        if (stage != nullptr && !stage->Open(labels))
            return false;
    }
    return true;
}

// Closes the upper stages in the order given, skipping absent ones.
template <typename... Stages>
void CloseUpper(Stages*... stages)
{
    ((stages != nullptr ? stages->Close() : void()), ...);
}

template <typename Range>
void CloseEach(const Range& stages)
{
    for (auto* stage : stages)
    {
        if (stage != nullptr)
            stage->Close();
    }
}

// Seeks an upper stage with the stage's own arguments; raises SynthesizerException `failure` when it
// lands anywhere but `expected`. An absent stage is skipped.
inline void SeekUpper(IInputStreamRandomAccessor* upper, int32_t offset, int32_t origin, int64_t expected,
                      const char* failure)
{
    if (upper != nullptr && upper->Seek(offset, origin) != expected)
        throw SynthesizerException(failure);
}

// Seeks the first stage with the arguments and moves every other one to the frame it landed on;
// `none` is raised for an empty list, `apart` when a stage lands elsewhere. Returns the position.
template <typename Range>
int64_t SeekTogether(const Range& stages, int32_t offset, int32_t origin, const char* none, const char* apart)
{
    if (stages.empty())
        throw SynthesizerException(none);
    const int64_t position = stages.front()->Seek(offset, origin);
    for (size_t i = 1; i < stages.size(); ++i)
    {
        if (!SeekToFrame(*stages[i], static_cast<uint64_t>(position)))
            throw SynthesizerException(apart);
    }
    return position;
}

} // namespace hvsinger2
