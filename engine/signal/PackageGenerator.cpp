#include "engine/signal/PackageGenerator.h"

#include "engine/foundation/StringUtil.h"
#include "engine/synthesis/stages/SeekPosition.h"
#include "engine/synthesis/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{
namespace
{

// Labels a package must hold before a long-phrase pattern may end it.
constexpr uint64_t kMinimumPackageLabels = 4;

} // namespace

PackageGenerator::PackageGenerator(IRandomAccessParameter<double>* source, ITimingInfoGetter* timing,
                                   const LabelAnalyzer* analyzer, uint64_t vectorLength)
    : source_(source), timing_(timing), cache_(source, vectorLength), pool_(analyzer), vectorLength_(vectorLength)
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
    cache_.ReleaseCache();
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
    if (labels_ == nullptr)
        throw SynthesizerException("PackageGenerator::Seek() Not opened.");
    position_ = ComputeSeekPosition(position_, offset, origin);
    return static_cast<int64_t>(position_);
}

int64_t PackageGenerator::GetPosition()
{
    if (labels_ == nullptr)
        throw SynthesizerException("PackageGenerator::GetPosition() Not opened.");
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

uint64_t PackageGenerator::Read(uint64_t count, IParameters<double>& out)
{
    if (labels_ == nullptr)
        throw SynthesizerException("PackageGenerator::Read() Not opened.");
    if (count == 0)
        return 0;
    if (out.GetVectorLength() != vectorLength_)
        throw SynthesizerException("PackageGenerator::Read() Dimension of parameter is wrong.");

    uint64_t done = 0;
    for (; done < count; ++done)
    {
        if ((position_ < packageBegin_ || position_ >= packageEnd_) && !FindPackage(position_))
            break;
        const double* frame = cache_.GetCachedParameterVector(position_);
        if (frame == nullptr)
        {
            // The whole package at once; a source that gives less ends the read where it stops.
            cache_.CacheRange(packageBegin_, packageEnd_ - packageBegin_);
            frame = cache_.GetCachedParameterVector(position_);
            if (frame == nullptr)
                break;
        }
        std::copy(frame, frame + vectorLength_, out.GetVector(done));
        ++position_;
    }
    return done;
}

} // namespace hvsinger2
