#include "engine/signal/NoiseGate.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/stages/VectorParameterWrapper.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{
namespace
{

// Frames from `timing`'s frame to the end of its phoneme (at least 1).
uint64_t RestOfPhoneme(const TimingInfo& timing)
{
    return timing.frameInPhoneme < timing.phonemeLength ? timing.phonemeLength - timing.frameInPhoneme : 1;
}

} // namespace

NoiseGate::NoiseGate(IRandomAccessParameter<double>* source, ITimingInfoGetter* timing,
                     const LabelContextExtractor& phonemeExtractor, double threshold)
    : source_(source), timing_(timing), phonemeExtractor_(phonemeExtractor), threshold_(threshold), cache_(source, 1)
{
    if (source == nullptr || timing == nullptr)
        throw std::invalid_argument("NoiseGate::NoiseGate() Null pointer.");
}

NoiseGate::~NoiseGate()
{
    Reset();
}

void NoiseGate::Reset()
{
    cache_.ReleaseCache();
    labels_ = nullptr;
    position_ = 0;
    values_.clear();
    weights_.clear();
}

bool NoiseGate::Open(const ILabel& labels)
{
    Reset();
    if (!source_->Open(labels))
        return false;
    labels_ = &labels;
    return true;
}

void NoiseGate::Close()
{
    source_->Close();
    Reset();
}

int64_t NoiseGate::Seek(int32_t offset, int32_t origin)
{
    return MovePosition(position_, offset, origin);
}

bool NoiseGate::IsQuiet(const TimingInfo& timing) const
{
    if (!timing.IsDescribed() || timing.phonemeIndex >= labels_->GetSize())
        return false;
    const std::string_view phoneme = phonemeExtractor_.GetValue(labels_->GetContext(timing.phonemeIndex));
    return phoneme == "sil" || phoneme == "pau";
}

bool NoiseGate::IsSilence(const TimingInfo& timing) const
{
    return timing.IsDescribed() && timing.phonemeIndex < labels_->GetSize() &&
           phonemeExtractor_.GetValue(labels_->GetContext(timing.phonemeIndex)) == "sil";
}

uint64_t NoiseGate::WindowStart(uint64_t position)
{
    const TimingInfo* timing = timing_->GetTimingInfo(position);
    if (!IsQuiet(*timing))
        return position;
    uint64_t s = position - std::min<uint64_t>(timing->frameInPhoneme, position);
    for (;;)
    {
        if (position - s >= kRampLength)
            return position - kRampLength;
        if (s == 0)
            return 0;
        const TimingInfo* before = timing_->GetTimingInfo(s - 1);
        if (!before->IsDescribed())
            return s;
        if (!IsQuiet(*before))
            return s - 1;
        s = (s - 1) - std::min<uint64_t>(before->frameInPhoneme, s - 1);
    }
}

uint64_t NoiseGate::WindowEnd(uint64_t position, uint64_t count)
{
    const uint64_t requestEnd = position + count;
    uint64_t e = requestEnd;
    const TimingInfo* timing = timing_->GetTimingInfo(e);
    if (!IsQuiet(*timing))
        return timing->IsDescribed() && timing->frameInPhoneme == 0 ? e + 1 : e;
    e += RestOfPhoneme(*timing);
    for (;;)
    {
        if (e - requestEnd >= kRampLength)
            return requestEnd + kRampLength;
        timing = timing_->GetTimingInfo(e);
        if (!timing->IsDescribed())
            return e;
        if (!IsQuiet(*timing))
            return e + 1;
        e += RestOfPhoneme(*timing);
    }
}

void NoiseGate::Weigh(uint64_t start)
{
    const uint64_t frames = weights_.size();
    for (uint64_t i = 0; i < frames;)
    {
        const TimingInfo* timing = timing_->GetTimingInfo(start + i);
        if (!timing->IsDescribed())
        {
            weights_[i++] = 1.0;
            continue;
        }
        const uint64_t end = std::min(frames, i + RestOfPhoneme(*timing));
        const bool silence = IsSilence(*timing);
        const bool pause = !silence && IsQuiet(*timing);
        for (; i < end; ++i)
            weights_[i] = silence || (pause && threshold_ > values_[i]) ? 0.0 : 1.0;
    }

    // Ramps of 19/20, 18/20, ... away from every open frame; the larger of the two sides wins.
    uint64_t n = 0;
    for (double& weight : weights_)
    {
        if (weight == 1.0)
        {
            n = kRampLength;
        }
        else if (n > 0)
        {
            --n;
            weight = static_cast<double>(n) / static_cast<double>(kRampLength);
        }
    }
    n = 0;
    for (auto weight = weights_.rbegin(); weight != weights_.rend(); ++weight)
    {
        if (*weight == 1.0)
        {
            n = kRampLength;
        }
        else if (n > 0)
        {
            --n;
            *weight = std::max(static_cast<double>(n) / static_cast<double>(kRampLength), *weight);
        }
    }
}

uint64_t NoiseGate::Read(uint64_t count, IParameters<double>& out)
{
    if (out.GetVectorLength() != 1)
        throw SynthesizerException("Wrong vector length.");
    RequireOpen(labels_ != nullptr, "NoiseGate::Read() Not opened.");
    if (count == 0)
        return 0;
    const uint64_t p = position_;
    const uint64_t s = WindowStart(p);
    const uint64_t e = WindowEnd(p, count);
    const uint64_t got = cache_.CacheRange(s, e - s);
    if (got == 0 || s + got <= p)
        return 0;
    const uint64_t delivered = std::min(count, s + got - p);

    values_.resize(got);
    VectorParameterWrapper<double> values(values_.data(), 1);
    if (cache_.Get(s, got, values, true) != got)
        throw SynthesizerException("Failed to get cache.");
    weights_.resize(got);
    Weigh(s);
    for (uint64_t i = 0; i < got; ++i)
    {
        const double w = weights_[i];
        if (w < 1.0)
            values_[i] = w * values_[i] + (1.0 - w) * kFloor;
    }

    for (uint64_t i = 0; i < delivered; ++i)
        out.GetVector(i)[0] = values_[p - s + i];
    position_ = p + delivered;
    return delivered;
}

} // namespace hvsinger2
