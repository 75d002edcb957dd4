#include "engine/signal/PackageGenerator.h"

#include "engine/foundation/StringUtil.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/stages/VectorParameterWrapper.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{
namespace
{

// Labels a package must hold before a long-phrase pattern may end it.
constexpr uint64_t kMinimumPackageLabels = 4;
// How far a read of a restarting source first looks ahead for the end of its run (1 s).
constexpr uint64_t kRunWindowFrames = 200;

} // namespace

PackageGenerator::PackageGenerator(IRandomAccessParameter<double>* source, ITimingInfoGetter* timing,
                                   const LabelAnalyzer* analyzer, uint64_t vectorLength)
    : source_(source), timing_(timing), pool_(analyzer), vectorLength_(vectorLength)
{
    if (source == nullptr || timing == nullptr || analyzer == nullptr)
        throw std::invalid_argument("PackageGenerator::PackageGenerator() Given pointer is nullptr.");
}

bool PackageGenerator::SetPatterns(LabelPatternList& list, const std::string& text)
{
    list.Clear();
    size_t from = 0;
    while (from <= text.size())
    {
        const size_t comma = std::min(text.find(',', from), text.size());
        std::string pattern = text.substr(from, comma - from);
        Trim(pattern);
        if (!pattern.empty() && !list.Add(pattern))
            return false;
        from = comma + 1;
    }
    return true;
}

void PackageGenerator::Reset()
{
    packageOfLabel_.clear();
    packageStarts_.clear();
    ReleaseCache();
    labels_ = nullptr;
    position_ = 0;
    packageBegin_ = packageEnd_ = 0;
}

void PackageGenerator::Clear()
{
    Reset();
    divide_.Clear();
    keep_.Clear();
    longPhrase_.Clear();
    pool_.Clear();
    lengthLimit_ = UINT64_MAX;
}

bool PackageGenerator::Open(const ILabel& labels)
{
    Reset();
    if (!source_->Open(labels))
        return false;
    labels_ = &labels;
    Divide(labels);
    return true;
}

void PackageGenerator::Close()
{
    source_->Close();
    Reset();
}

void PackageGenerator::Divide(const ILabel& labels)
{
    const auto* timed = dynamic_cast<const ILabelWithTime*>(&labels);
    const uint64_t count = labels.GetSize();
    packageOfLabel_.resize(count);
    packageStarts_.assign(1, 0);
    uint64_t sinceDivision = 0;
    double packageTime = -1.0;
    double lastTime = -1.0;
    for (uint64_t j = 0; j < count; ++j)
    {
        const AnalyzedContext& context = labels.GetContext(j);
        const double begin = timed != nullptr ? timed->GetBeginTime(j) : -1.0;
        const double end = timed != nullptr ? timed->GetEndTime(j) : -1.0;
        const bool divides =
            divide_.Match(context) ||
            (sinceDivision >= kMinimumPackageLabels && !keep_.Match(context) && longPhrase_.Match(context) &&
             (packageTime < 0 || lastTime > packageTime + static_cast<double>(lengthLimit_)));
        if (divides)
        {
            packageStarts_.push_back(j);
            sinceDivision = 0;
            packageTime = begin;
        }
        else
        {
            ++sinceDivision;
        }
        packageOfLabel_[j] = packageStarts_.size() - 1;
        if (end > 0)
        {
            lastTime = end;
            if (packageTime < 0)
                packageTime = end;
        }
    }
}

int64_t PackageGenerator::Seek(int32_t offset, int32_t origin)
{
    RequireOpen(labels_ != nullptr, "PackageGenerator::Seek() Not opened.");
    return MovePosition(position_, offset, origin);
}

int64_t PackageGenerator::GetPosition()
{
    RequireOpen(labels_ != nullptr, "PackageGenerator::GetPosition() Not opened.");
    return static_cast<int64_t>(position_);
}

bool PackageGenerator::FindPackage(uint64_t frame)
{
    const TimingInfo* timing = timing_->GetTimingInfo(frame);
    if (!timing->IsDescribed() || timing->phonemeIndex >= packageOfLabel_.size() ||
        timing->frameInPhoneme >= timing->phonemeLength)
        return false;
    const uint64_t package = packageOfLabel_[timing->phonemeIndex];
    const uint64_t firstLabel = packageStarts_[package];
    const uint64_t endLabel =
        package + 1 < packageStarts_.size() ? packageStarts_[package + 1] : packageOfLabel_.size();

    uint64_t begin = frame - timing->frameInPhoneme;
    if (package == 0)
    {
        begin = 0;
    }
    else
    {
        for (uint64_t label = timing->phonemeIndex; label > firstLabel && begin > 0;)
        {
            const TimingInfo* before = timing_->GetTimingInfo(begin - 1);
            if (!before->IsDescribed())
                break;
            begin -= before->frameInPhoneme + 1;
            label = before->phonemeIndex;
        }
    }
    uint64_t end = frame - timing->frameInPhoneme + timing->phonemeLength;
    for (;;)
    {
        const TimingInfo* after = timing_->GetTimingInfo(end);
        if (!after->IsDescribed() || after->phonemeIndex >= endLabel || after->frameInPhoneme >= after->phonemeLength)
            break;
        end += after->phonemeLength - after->frameInPhoneme;
    }
    packageBegin_ = begin;
    packageEnd_ = end;
    return true;
}

void PackageGenerator::ReleaseCache()
{
    cached_.clear();
    cached_.shrink_to_fit();
    scratch_.clear();
    scratch_.shrink_to_fit();
    cachedBegin_ = cachedEnd_ = 0;
    cachedPackage_ = UINT64_MAX;
}

uint64_t PackageGenerator::RestartBefore(uint64_t frame)
{
    // Whether a frame is unset does not depend on where the read of it began, so any window shows it.
    for (uint64_t back = kRunWindowFrames;; back *= 2)
    {
        const uint64_t begin = frame - std::min(frame - packageBegin_, back);
        const uint64_t got = ReadSource(begin, frame + 1);
        for (uint64_t f = begin + got; f-- > begin;)
            if (IsUnset(f - begin))
                return f;
        if (begin == packageBegin_)
            return packageBegin_;
    }
}

uint64_t PackageGenerator::ReadSource(uint64_t begin, uint64_t end)
{
    scratch_.resize((end - begin) * vectorLength_);
    if (!SeekToFrame(*source_, begin))
        return 0;
    VectorParameterWrapper<double> rows(scratch_.data(), vectorLength_);
    return source_->Read(end - begin, rows);
}

bool PackageGenerator::IsUnset(uint64_t scratchFrame) const
{
    return scratch_[scratchFrame * vectorLength_] == kUnsetValue;
}

bool PackageGenerator::Fill(uint64_t from, uint64_t need)
{
    // A cache of another package, or one that ends far before the read, starts again: from the
    // package's start, or for a restarting source from the last unset frame before the read.
    if (cachedPackage_ != packageBegin_ || from < cachedBegin_ ||
        (restartsAtUnsetFrames_ && from > cachedEnd_ + kRunWindowFrames))
    {
        cached_.clear();
        cachedPackage_ = packageBegin_;
        cachedBegin_ = cachedEnd_ = restartsAtUnsetFrames_ ? RestartBefore(from) : packageBegin_;
    }
    // A source that ended is asked again by the next read that needs more.
    bool sourceEnded = false;
    // Below, the run ends at the first unset frame p from `need` on, read with a window that reaches
    // past it: frames before p then come out as a read of the whole package gives them (the source
    // starts afresh at p, for this read and the next, which begins there). A window that finds no
    // such frame grows.
    uint64_t window = restartsAtUnsetFrames_ ? kRunWindowFrames : packageEnd_ - packageBegin_;
    while (cachedEnd_ < need && !sourceEnded)
    {
        const uint64_t begin = cachedEnd_;
        const uint64_t readEnd = std::min(packageEnd_, std::max(need, begin + window) + 1);
        const uint64_t got = ReadSource(begin, readEnd);
        uint64_t end = begin + got;
        if (got < readEnd - begin)
        {
            sourceEnded = true;
        }
        else if (readEnd < packageEnd_)
        {
            end = 0;
            for (uint64_t p = std::max(need, begin + 1); p < readEnd; ++p)
            {
                if (IsUnset(p - begin))
                {
                    end = p;
                    break;
                }
            }
            if (end == 0)
            {
                window *= 2;
                continue;
            }
        }
        cached_.insert(cached_.end(), scratch_.begin(),
                       scratch_.begin() + static_cast<std::ptrdiff_t>((end - begin) * vectorLength_));
        cachedEnd_ = end;
    }
    return cachedEnd_ >= need;
}

uint64_t PackageGenerator::Read(uint64_t count, IParameters<double>& out)
{
    RequireOpen(labels_ != nullptr, "PackageGenerator::Read() Not opened.");
    if (count == 0)
        return 0;
    if (out.GetVectorLength() != vectorLength_)
        throw SynthesizerException("PackageGenerator::Read() Dimension of parameter is wrong.");

    uint64_t done = 0;
    for (; done < count; ++done)
    {
        if ((position_ < packageBegin_ || position_ >= packageEnd_) && !FindPackage(position_))
            break;
        if (cachedPackage_ != packageBegin_ || position_ < cachedBegin_ || position_ >= cachedEnd_)
        {
            // Up to what this read asks (the whole package unless the source restarts at unset
            // frames); a source that gives less ends the read where it stops.
            const uint64_t need = std::min(packageEnd_, position_ + (count - done));
            Fill(position_, need);
            if (cachedPackage_ != packageBegin_ || position_ < cachedBegin_ || position_ >= cachedEnd_)
                break;
        }
        const double* frame = cached_.data() + (position_ - cachedBegin_) * vectorLength_;
        std::copy(frame, frame + vectorLength_, out.GetVector(done));
        ++position_;
    }
    return done;
}

} // namespace hvsinger2
