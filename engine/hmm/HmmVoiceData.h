#pragma once
// What the readers of an HMM voice file share: byte ranges into its data part, the position map
// that names them, the copy of one range into memory and the failure of a data part that does not
// hold what its header promises.

#include "engine/foundation/Stream.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hvsinger2
{

// First and last byte, both inclusive, as absolute stream positions once the map is placed.
struct ByteRange
{
    uint64_t first = 0;
    uint64_t last = 0;
};

using PositionMap = std::map<std::string, std::vector<ByteRange>>;

inline constexpr char kVoiceFileFailure[] = "Failed to load voice file.";

// Raises StreamException "Failed to load voice file.".
[[noreturn]] void ThrowVoiceFileFailure();

// The range's bytes, fewer when the stream ends first; memory follows the bytes that arrive. False
// when the range lies beyond what the stream's 32-bit seek offsets reach.
bool ReadRange(IInputRandomAccessStream& stream, const ByteRange& range, std::string& bytes);

// Seeks to an absolute position; false when the 32-bit offset cannot express it or the stream
// lands elsewhere.
bool SeekTo(IInputRandomAccessStream& stream, uint64_t position);

} // namespace hvsinger2
