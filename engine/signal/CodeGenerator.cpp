/*
 * Blends per-voice code vectors into a band of columns, weighted by the ratios at each frame's
 * position. Read lets the inner stage fill the rows and then overwrites the band, so what that
 * stage wrote there is lost. position_ is this stage's own frame count and selects the ratios,
 * which is why Seek moves it together with the inner stage. Open has to succeed before Seek,
 * GetPosition or Read.
 */
#include "engine/signal/CodeGenerator.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

CodeGenerator::CodeGenerator(IInterpolationRatio* ratio, IRandomAccessParameter<double>* inner, uint64_t offset,
                             uint64_t length)
    : ratio_(ratio), inner_(inner), offset_(offset), length_(length)
{
    if (ratio == nullptr)
        throw std::invalid_argument("CodeGenerator::CodeGenerator() Given interpolation ratio pointer is nullptr.");
    codes_.assign(ratio->GetNumberOfRatios(), std::vector<double>(length, 0.0));
}

bool CodeGenerator::SetCode(uint64_t voice, const std::vector<double>& code)
{
    if (voice >= codes_.size() || code.size() > length_)
        return false;
    // std::copy returns the end of the copied part, so the fill clears just the tail: with length
    // 4, {1, 2} is stored as {1, 2, 0, 0} and nothing of an earlier, longer code remains.
    std::fill(std::copy(code.begin(), code.end(), codes_[voice].begin()), codes_[voice].end(), 0.0);
    return true;
}

bool CodeGenerator::Open(const ILabel& labels)
{
    position_ = 0;
    // Cleared before the inner stage is opened, so a failed open leaves this stage closed.
    labels_ = nullptr;
    if (!OpenUpper(labels, inner_))
        return false;
    labels_ = &labels;
    return true;
}

void CodeGenerator::Close()
{
    labels_ = nullptr;
    position_ = 0;
    CloseUpper(inner_);
}

int64_t CodeGenerator::GetPosition()
{
    RequireOpen(labels_ != nullptr, "Failed to get position. ID generator is not opened.");
    return static_cast<int64_t>(position_);
}

int64_t CodeGenerator::Seek(int32_t offset, int32_t origin)
{
    RequireOpen(labels_ != nullptr, "Failed to seek. ID generator is not opened.");
    const uint64_t target = ComputeSeekPosition(position_, offset, origin);
    SeekUpper(inner_, offset, origin, static_cast<int64_t>(target), "Failed to seek. Unknown error");
    position_ = target;
    return static_cast<int64_t>(position_);
}

uint64_t CodeGenerator::Read(uint64_t count, IParameters<double>& out)
{
    RequireOpen(labels_ != nullptr, "Failed to read. ID generator is not opened.");
    if (count == 0)
        return 0;
    if (out.GetVectorLength() < offset_ + length_)
        throw SynthesizerException("CodeGenerator::Read() Dimension of parameters is wrong.");
    const uint64_t got = inner_ != nullptr ? inner_->Read(count, out) : count;
    // The ratio may answer another number of voices than it had when the codes were made.
    ratios_.resize(ratio_->GetNumberOfRatios());
    // The smaller count keeps the sum inside both arrays; a voice without a code or without a
    // ratio adds nothing.
    const uint64_t voices = std::min<uint64_t>(ratios_.size(), codes_.size());
    for (uint64_t i = 0; i < got; ++i)
    {
        if (!ratio_->GetRatios(position_, ratios_.data()))
            throw SynthesizerException("Failed to get interpolation ratio.");
        double* frame = out.GetVector(i) + offset_;
        for (uint64_t j = 0; j < length_; ++j)
        {
            // With ratios 0.25 and 0.75 and code values 2 and 4 the column gets 0.5 + 3 = 3.5. The
            // ratios are not normalised here.
            double sum = 0.0;
            for (uint64_t v = 0; v < voices; ++v)
                sum += ratios_[v] * codes_[v][j];
            frame[j] = sum;
        }
        ++position_;
    }
    return got;
}

} // namespace hvsinger2
