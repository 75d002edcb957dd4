#include "engine/signal/DnnLabelConverter.h"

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
    if (!inner_->Open(labels))
        return false;
    labels_ = &labels;
    return true;
}

uint64_t DnnLabelConverter::Read(uint64_t count, IParameters<double>& out)
{
    if (labels_ == nullptr)
        throw SynthesizerException("Failed to seek. Label compiler is not opened.");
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

    const uint64_t start = PositionOf(*inner_);
    const uint64_t got = inner_->Read(count, out);
    for (uint64_t i = 0; i < got; ++i)
    {
        const TimingInfo* timing = timing_->GetTimingInfo(start + i);
        bool compiled = timing->IsDescribed();
        if (compiled)
        {
            const AnalyzedContext& context = labels_->GetContext(timing->phonemeIndex);
            double* row = out.GetVector(i);
            if (ranges_.empty())
            {
                compiled = compiler_->Compile(context, *timing, row, 0, dimensions).IsSuccess();
            }
            else
            {
                for (const auto& [begin, end] : ranges_)
                {
                    if (!compiler_->Compile(context, *timing, row, begin, end).IsSuccess())
                    {
                        compiled = false;
                        break;
                    }
                }
            }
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
