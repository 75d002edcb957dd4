#pragma once
// The stage protocol: a stage is opened over a label sequence, sought to a frame and read frame by
// frame into the caller's container. Upper stages are held as non-owning pointers.
//
// Seek and GetPosition come from the engine's random-access stream interface and so answer signed
// 64-bit positions; frame positions never come near 2^63.

#include "engine/analysis/ILabel.h"
#include "engine/foundation/Stream.h"
#include "engine/stages/IParameters.h"

#include <cstdint>

namespace hvsinger2
{

class IParameterOpener
{
public:
    virtual ~IParameterOpener() = default;
    // The caller keeps `labels` alive and unchanged until Close.
    virtual bool Open(const ILabel& labels) = 0;
    virtual void Close() = 0;
};

template <typename T>
class IRandomAccessParameterReader : public IInputStreamRandomAccessor
{
public:
    // Writes up to `count` frames from the position into out's frames 0, 1, ...; fewer means the
    // stream ends there.
    virtual uint64_t Read(uint64_t count, IParameters<T>& out) = 0;
};

template <typename T>
class IRandomAccessParameter : public IParameterOpener, public IRandomAccessParameterReader<T>
{
};

} // namespace hvsinger2
