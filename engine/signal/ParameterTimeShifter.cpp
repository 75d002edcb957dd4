/*
 * Keeps its own position and moves the source to position + shift before reading, so it does not
 * matter where the source was left. When the source runs out, Read adds copies of its last frame,
 * taken from the output if this call delivered frames, otherwise read again from the source.
 */
#include "engine/signal/ParameterTimeShifter.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{
namespace
{

void CopyFrame(const double* from, double* to, uint64_t width)
{
    std::copy(from, from + width, to);
}

} // namespace

ParameterTimeShifter::ParameterTimeShifter(IRandomAccessParameter<double>* source) : source_(source)
{
    if (source == nullptr)
        throw std::invalid_argument("ParameterTimeShifter::ParameterTimeShifter() Given generator pointer is nullptr.");
}

bool ParameterTimeShifter::Open(const ILabel& labels)
{
    ResetPosition();
    return source_->Open(labels);
}

void ParameterTimeShifter::Close()
{
    source_->Close();
    ResetPosition();
}

void ParameterTimeShifter::SeekSource(uint64_t frame, const char* message)
{
    if (!SeekToFrame(*source_, frame))
        throw SynthesizerException(message);
}

int64_t ParameterTimeShifter::Seek(int32_t offset, int32_t origin)
{
    const uint64_t target = ComputeSeekPosition(position_, offset, origin);
    SeekSource(target + shift_, "Failed to seek parameter time shifter.");
    // Set only once the source has landed, so a failed seek leaves the position unchanged.
    position_ = target;
    return static_cast<int64_t>(position_);
}

uint64_t ParameterTimeShifter::Read(uint64_t count, IParameters<double>& out)
{
    static constexpr const char* kSeekFailure = "Failed to seek in parameter time shifter.";
    if (count == 0)
        return 0;
    SeekSource(position_ + shift_, kSeekFailure);
    const uint64_t got = source_->Read(count, out);
    position_ += got;
    if (got == count)
        return got;
    // With a source of 10 frames, shift 3, position 5 and count 10, source frames 8 and 9 arrive,
    // pad is min(8, 3) = 3, and 5 frames are returned: the output ends at frame 10 as the source
    // does.
    const uint64_t pad = std::min(count - got, shift_);
    if (pad == 0)
        return got;

    const uint64_t width = out.GetVectorLength();
    if (got > 0)
    {
        for (uint64_t i = got; i < got + pad; ++i)
            CopyFrame(out.GetVector(got - 1), out.GetVector(i), width);
        position_ += pad;
        return got + pad;
    }

    // Nothing ahead: the frames still left at the position repeat the source's last one.
    SeekSource(position_, kSeekFailure);
    tail_.Resize(shift_, width);
    const uint64_t left = source_->Read(shift_, tail_);
    if (left == 0)
        return 0;
    // At position 7 of the same source, frames 7 to 9 are read into tail_, left is 3 and frame 9
    // is given three times. Bounding by left keeps the output from running past the source's end.
    const uint64_t repeated = std::min(left, pad);
    for (uint64_t i = 0; i < repeated; ++i)
        CopyFrame(tail_.GetVector(left - 1), out.GetVector(i), width);
    position_ += repeated;
    return repeated;
}

} // namespace hvsinger2
