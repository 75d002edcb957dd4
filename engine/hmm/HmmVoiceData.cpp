/*
 * Copies inclusive byte ranges of a voice file into memory and raises the failure its readers
 * share. ReadRange positions the stream through SeekTo and reads in steps until the range is
 * complete or no more bytes arrive.
 */
#include "engine/hmm/HmmVoiceData.h"

#include <algorithm>
#include <limits>

namespace hvsinger2
{

void ThrowVoiceFileFailure()
{
    throw StreamException(kVoiceFileFailure);
}

bool SeekTo(IInputRandomAccessStream& stream, uint64_t position)
{
    if (position > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return false;
    return stream.Seek(static_cast<int32_t>(position), 0) == static_cast<int64_t>(position);
}

bool ReadRange(IInputRandomAccessStream& stream, const ByteRange& range, std::string& bytes)
{
    bytes.clear();
    if (range.last < range.first || !SeekTo(stream, range.first))
        return false;
    // Bytes wanted minus one, so that a range up to the largest offset does not wrap.
    const uint64_t span = range.last - range.first;
    constexpr uint64_t kStep = uint64_t{1} << 16;
    const uint64_t remaining = GetRemainingBytes(stream);
    if (remaining != std::numeric_limits<uint64_t>::max())
        bytes.reserve(std::min(span, remaining));
    // For range 0-99999 the span is 99999: the first step asks for 65536 bytes, the second for
    // 34464, and 100000 bytes end the loop.
    while (bytes.size() <= span)
    {
        const size_t done = bytes.size();
        const uint64_t n = std::min(kStep - 1, span - done) + 1;
        bytes.resize(done + n);
        const uint64_t got = stream.Read(bytes.data() + done, n);
        bytes.resize(done + got);
        if (got == 0)
            break;
    }
    return true;
}

} // namespace hvsinger2
