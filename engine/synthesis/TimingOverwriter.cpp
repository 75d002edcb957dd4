#include "engine/synthesis/TimingOverwriter.h"
#include "engine/stages/StageGuard.h"

#include <stdexcept>

namespace hvsinger2
{

bool TimingOverwriter::Open(const ILabel& labels)
{
    timings_.clear();
    return OpenUpper(labels, inner_);
}

void TimingOverwriter::Close()
{
    timings_.clear();
    CloseUpper(inner_);
}

bool TimingOverwriter::DecideTiming(uint64_t first, uint64_t count, std::vector<uint64_t>& out)
{
    out.assign(count, kUnfixed);
    if (inner_ != nullptr && !inner_->DecideTiming(first, count, out))
        return false;
    if (out.size() > count)
        throw std::logic_error("TimingOverwriter::DecideTiming() Size of state elapsed timing list is too large.");
    out.resize(count, kUnfixed);
    for (uint64_t i = 0; i < count && first + i < timings_.size(); ++i)
        if (timings_[first + i] != kUnfixed)
            out[i] = timings_[first + i];
    return true;
}

} // namespace hvsinger2
