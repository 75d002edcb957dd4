/*
 * Stamps one fixed vector over the same columns of each frame read, whatever the inner stage left
 * there. Open and Close return position_ to 0, and Seek and Read move it along with the inner
 * stage, so GetPosition answers without asking that stage.
 */
#include "engine/signal/ConstCodeGenerator.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace hvsinger2
{

ConstCodeGenerator::ConstCodeGenerator(IRandomAccessParameter<double>* inner, uint64_t offset, uint64_t length,
                                       std::vector<double> code)
    : inner_(inner), offset_(offset), length_(length), code_(std::move(code))
{
    // Read checks the row width against offset_ + length_ but copies the whole of code_; equal
    // sizes are what keep that copy inside the row.
    if (code_.size() != length_)
        throw std::logic_error("Constructor failed. Digit of code is different from dimension.");
}

bool ConstCodeGenerator::Open(const ILabel& labels)
{
    position_ = 0;
    return OpenUpper(labels, inner_);
}

void ConstCodeGenerator::Close()
{
    position_ = 0;
    CloseUpper(inner_);
}

int64_t ConstCodeGenerator::Seek(int32_t offset, int32_t origin)
{
    const uint64_t target = ComputeSeekPosition(position_, offset, origin);
    SeekUpper(inner_, offset, origin, static_cast<int64_t>(target), "Failed to seek. Unknown error");
    position_ = target;
    return static_cast<int64_t>(position_);
}

uint64_t ConstCodeGenerator::Read(uint64_t count, IParameters<double>& out)
{
    if (count == 0)
        return 0;
    if (out.GetVectorLength() < offset_ + length_)
        throw SynthesizerException("ConstCodeGenerator::Read() Dimension of parameters is wrong.");
    const uint64_t got = inner_ != nullptr ? inner_->Read(count, out) : count;
    for (uint64_t i = 0; i < got; ++i)
        std::copy(code_.begin(), code_.end(), out.GetVector(i) + offset_);
    // Advances by the rows delivered, not by count, so a short inner read keeps both positions in
    // step.
    position_ += got;
    return got;
}

} // namespace hvsinger2
