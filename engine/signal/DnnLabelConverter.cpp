#include "engine/signal/DnnLabelConverter.h"

#include "engine/synthesis/stages/StageGuard.h"
#include "engine/synthesis/stages/StageSeek.h"
#include "engine/synthesis/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

DnnLabelConverter::DnnLabelConverter(const DnnLabelCompiler* compiler, IRandomAccessParameter<double>* inner,
                                     ITimingInfoGetter* timing)
    : compiler_(compiler), inner_(inner), timing_(timing)
{
    if (compiler == nullptr || inner == nullptr || timing == nullptr)
        throw std::invalid_argument("DnnLabelConverter::DnnLabelConverter() Given pointer is nullptr.");
}

bool DnnLabelConverter::Open(const ILabel& labels)
{
    labels_ = nullptr;
    hasCachedRow_ = false;
    if (!inner_->Open(labels))
        return false;
    cachedRow_.assign(compiler_->GetElementCount(), 0.0);
    labels_ = &labels;
    return true;
}

void DnnLabelConverter::ForEachRange(uint64_t dimensions, auto&& action) const
{
    if (ranges_.empty())
    {
        action(0, dimensions);
        return;
    }
    for (const auto& [begin, end] : ranges_)
    {
        const uint64_t last = std::min(end, dimensions);
        if (begin < last)
            action(begin, last);
    }
}

bool DnnLabelConverter::CacheContextRow(const AnalyzedContext& context, uint64_t dimensions)
{
    if (hasCachedRow_ && cachedContext_ == context)
        return true;
    hasCachedRow_ = false;
    bool compiled = true;
    ForEachRange(
        dimensions, [&](uint64_t begin, uint64_t end)
        { compiled = compiled && compiler_->CompileContext(context, cachedRow_.data(), begin, end).IsSuccess(); });
    if (!compiled)
        return false;
    cachedContext_ = context;
    hasCachedRow_ = true;
    return true;
}

uint64_t DnnLabelConverter::Read(uint64_t count, IParameters<double>& out)
{
    RequireOpen(labels_ != nullptr, "Failed to seek. Label compiler is not opened.");
    if (count == 0)
        return 0;

    // The compiler writes column i of the row for compiled dimension i: none may lie beyond it.
    const uint64_t width = out.GetVectorLength();
    const uint64_t dimensions = compiler_->GetElementCount();
    const auto reach = [&](uint64_t begin, uint64_t end)
    {
        const uint64_t last = std::min(end, dimensions);
        return begin < last ? last : 0;
    };
    uint64_t needed = ranges_.empty() ? dimensions : 0;
    for (const auto& [begin, end] : ranges_)
        needed = std::max(needed, reach(begin, end));
    if (needed > width)
        throw SynthesizerException("DnnLabelConverter::Read() Dimension of parameters is wrong.");

    // Sized at Open; only a compiler reloaded since changes it.
    if (cachedRow_.size() != dimensions)
    {
        cachedRow_.assign(dimensions, 0.0);
        hasCachedRow_ = false;
    }
    const uint64_t start = PositionOf(*inner_);
    const uint64_t got = inner_->Read(count, out);
    for (uint64_t i = 0; i < got; ++i)
    {
        const TimingInfo* timing = timing_->GetTimingInfo(start + i);
        bool compiled = timing->IsDescribed() && CacheContextRow(labels_->GetContext(timing->phonemeIndex), dimensions);
        if (compiled)
        {
            double* row = out.GetVector(i);
            ForEachRange(dimensions,
                         [&](uint64_t begin, uint64_t end)
                         {
                             std::copy(cachedRow_.begin() + static_cast<std::ptrdiff_t>(begin),
                                       cachedRow_.begin() + static_cast<std::ptrdiff_t>(end), row + begin);
                             compiled = compiled && compiler_->CompilePositions(*timing, row, begin, end).IsSuccess();
                         });
        }
        if (!compiled)
        {
            // The next read retries from the first frame not delivered.
            SeekToFrame(*inner_, start + i);
            return i;
        }
    }
    return got;
}

} // namespace hvsinger2
