#include "engine/voice/SynthesizerResampler.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace hvsinger2
{

namespace
{

constexpr const char* kReadFailure = "SynthesizerResampler::Read() Failed to resample waveform.";
constexpr const char* kLookaheadFailure = "SynthesizerResampler::Lookahead() Cannot read waveform.";
constexpr const char* kSeekFailure = "SynthesizerResampler::Seek() Failed to seek waveform.";

// value x numerator / denominator, rounded to the nearest integer with halves away from zero.
uint64_t ScaleRounded(uint64_t value, uint64_t numerator, uint64_t denominator)
{
    const unsigned __int128 scaled = static_cast<unsigned __int128>(value) * numerator * 2 + denominator;
    return static_cast<uint64_t>(scaled / (static_cast<unsigned __int128>(denominator) * 2));
}

uint64_t ScaleUp(uint64_t value, uint64_t numerator, uint64_t denominator)
{
    const unsigned __int128 scaled = static_cast<unsigned __int128>(value) * numerator + denominator - 1;
    return static_cast<uint64_t>(scaled / denominator);
}

void ToFloats(const double* input, uint64_t count, std::vector<float>& output)
{
    output.resize(count);
    std::transform(input, input + count, output.begin(), [](double x) { return static_cast<float>(x); });
}

void DropFront(std::vector<float>& queue, uint64_t count)
{
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(std::min<uint64_t>(count, queue.size())));
}

} // namespace

SynthesizerResampler::SynthesizerResampler(ISampleSynthesizer& converter) : converter_(converter) {}

StatusCode SynthesizerResampler::Initialize(uint64_t outputRate)
{
    excitationResampler_.Clear();
    outputResampler_.Clear();
    const uint64_t synthesizerRate = converter_.GetSamplingFrequency();
    if (converter_.UsesGivenExcitation() &&
        !excitationResampler_.Initialize(outputRate, synthesizerRate, Resampler::kQuality))
        return StatusCode(StatusCode::kFailure);
    if (!outputResampler_.Initialize(synthesizerRate, outputRate, Resampler::kQuality))
        return StatusCode(StatusCode::kFailure);
    primed_ = false;
    return StatusCode();
}

bool SynthesizerResampler::IsConverting() const
{
    return outputResampler_.GetInputRate() != outputResampler_.GetOutputRate();
}

bool SynthesizerResampler::SetSamplingFrequency(uint64_t rate)
{
    if (rate < 1 || rate > kMaxSamplingFrequency || rate < converter_.GetFramePeriod())
        return false;
    if (outputResampler_.IsInitialized() && rate == outputResampler_.GetOutputRate())
        return true;
    if (primed_ && !MoveConverterBack())
        return false;
    const uint64_t synthesizerRate = converter_.GetSamplingFrequency();
    if (!outputResampler_.Initialize(synthesizerRate, rate, Resampler::kQuality))
        return false;
    if (converter_.UsesGivenExcitation() &&
        !excitationResampler_.Initialize(rate, synthesizerRate, Resampler::kQuality))
        return false;
    primed_ = false;
    return true;
}

uint64_t SynthesizerResampler::GetSamplingFrequency()
{
    return IsConverting() ? outputResampler_.GetOutputRate() : converter_.GetSamplingFrequency();
}

uint64_t SynthesizerResampler::GetBlockSize()
{
    const uint64_t framePeriod = converter_.GetFramePeriod();
    if (!IsConverting())
        return framePeriod;
    return ScaleRounded(framePeriod, outputResampler_.GetOutputRate(), outputResampler_.GetInputRate());
}

void SynthesizerResampler::Restart()
{
    outputPosition_ = 0;
    primedCount_ = 0;
    primed_ = false;
    flushed_ = false;
    if (converter_.UsesGivenExcitation())
        excitationResampler_.Reset();
    outputResampler_.Reset();
    pendingOutput_.clear();
    excitationQueue_.clear();
}

bool SynthesizerResampler::Open(const ILabelWithTime& labels)
{
    Restart();
    endSample_ = 0;
    if (labels.GetSize() > 0)
    {
        const uint64_t framePeriod = converter_.GetFramePeriod();
        const double frames = labels.GetEndTime(labels.GetSize() - 1) *
                                  static_cast<double>(converter_.GetSamplingFrequency()) /
                                  static_cast<double>(framePeriod) +
                              0.5;
        // An end that is not set (negative) or not a number ends the score at once.
        if (frames >= 1.0 && framePeriod > 0)
        {
            const double limit = static_cast<double>(std::numeric_limits<uint64_t>::max() / framePeriod);
            endSample_ = frames < limit ? static_cast<uint64_t>(frames) * framePeriod
                                        : std::numeric_limits<uint64_t>::max() / framePeriod * framePeriod;
        }
    }
    return converter_.Open(labels);
}

void SynthesizerResampler::Close()
{
    Restart();
    converter_.Close();
}

void SynthesizerResampler::Resample(Resampler& resampler, const float* input, uint64_t count, uint64_t capacity,
                                    std::vector<float>& output, const char* failure)
{
    output.resize(capacity);
    uint64_t consumed = 0;
    uint64_t produced = 0;
    if (!resampler.Process(input, count, output.data(), capacity, consumed, produced) || consumed < count)
        throw SynthesizerException(failure);
    output.resize(produced);
}

void SynthesizerResampler::Lookahead()
{
    const bool given = converter_.UsesGivenExcitation();
    outputResampler_.Reset();
    if (given)
        excitationResampler_.Reset();
    pendingOutput_.clear();
    // Excitation queued for the samples before a seek belongs to them only.
    excitationQueue_.clear();

    const uint64_t latency = outputResampler_.GetLatency();
    synthesizerBlock_.assign(latency, 0.0);
    primedCount_ = latency > 0 ? converter_.Read(latency, synthesizerBlock_.data()) : 0;
    ToFloats(synthesizerBlock_.data(), latency, resamplerInput_);
    std::fill(resamplerInput_.begin() + static_cast<std::ptrdiff_t>(primedCount_), resamplerInput_.end(), 0.0f);
    if (latency > 0)
    {
        Resample(outputResampler_, resamplerInput_.data(), latency, 1, resamplerOutput_, kLookaheadFailure);
        if (!resamplerOutput_.empty())
            throw SynthesizerException(kLookaheadFailure);
    }
    if (given)
    {
        const uint64_t excitationLatency = excitationResampler_.GetLatency();
        if (excitationLatency > 0)
        {
            excitationInput_.assign(excitationLatency, 0.0f);
            Resample(excitationResampler_, excitationInput_.data(), excitationLatency, 1, resamplerOutput_,
                     kLookaheadFailure);
            if (!resamplerOutput_.empty())
                throw SynthesizerException(kLookaheadFailure);
        }
    }
}

uint64_t SynthesizerResampler::Read(uint64_t count, double* buffer, uint64_t excitationCount)
{
    if (count == 0)
        return 0;
    if (!IsConverting())
    {
        const uint64_t read = converter_.Read(count, buffer);
        outputPosition_ += read;
        return read;
    }
    if (!primed_)
    {
        Lookahead();
        primed_ = true;
    }
    const bool given = converter_.UsesGivenExcitation();
    const uint64_t synthesizerRate = outputResampler_.GetInputRate();
    const uint64_t outputRate = outputResampler_.GetOutputRate();

    if (given && excitationCount > 0)
    {
        ToFloats(buffer, excitationCount, excitationInput_);
        Resample(excitationResampler_, excitationInput_.data(), excitationCount,
                 ScaleUp(excitationCount, synthesizerRate, outputRate) + 1, resamplerOutput_, kReadFailure);
        excitationQueue_.insert(excitationQueue_.end(), resamplerOutput_.begin(), resamplerOutput_.end());
    }

    const uint64_t held = std::min<uint64_t>(pendingOutput_.size(), count);
    std::copy(pendingOutput_.begin(), pendingOutput_.begin() + static_cast<std::ptrdiff_t>(held), buffer);
    outputPosition_ += held;
    DropFront(pendingOutput_, held);
    if (held == count)
        return count;
    if (flushed_)
        return held;

    const uint64_t need = count - held;
    uint64_t wanted = std::max<uint64_t>(1, ScaleRounded(need, synthesizerRate, outputRate));
    if (given)
    {
        wanted = std::min<uint64_t>(wanted, excitationQueue_.size());
        synthesizerBlock_.assign(excitationQueue_.begin(),
                                 excitationQueue_.begin() + static_cast<std::ptrdiff_t>(wanted));
    }
    else
    {
        synthesizerBlock_.resize(wanted);
    }
    uint64_t read = wanted > 0 ? converter_.Read(wanted, synthesizerBlock_.data()) : 0;
    if (given)
        DropFront(excitationQueue_, read);
    if (converter_.GetPosition() >= endSample_)
    {
        // The resampler still holds the last samples back: push them out with as many zeros as
        // the priming took.
        synthesizerBlock_.resize(read);
        synthesizerBlock_.resize(read + primedCount_, 0.0);
        read += primedCount_;
        flushed_ = true;
    }
    if (read == 0)
        return held;

    ToFloats(synthesizerBlock_.data(), read, resamplerInput_);
    Resample(outputResampler_, resamplerInput_.data(), read, ScaleUp(read, outputRate, synthesizerRate) + 1,
             resamplerOutput_, kReadFailure);
    const uint64_t delivered = std::min<uint64_t>(need, resamplerOutput_.size());
    std::copy(resamplerOutput_.begin(), resamplerOutput_.begin() + static_cast<std::ptrdiff_t>(delivered),
              buffer + held);
    pendingOutput_.insert(pendingOutput_.end(), resamplerOutput_.begin() + static_cast<std::ptrdiff_t>(delivered),
                          resamplerOutput_.end());
    outputPosition_ += delivered;
    return held + delivered;
}

bool SynthesizerResampler::MoveConverterBack()
{
    const uint64_t position = converter_.GetPosition();
    const uint64_t back = std::min<uint64_t>(outputResampler_.GetLatency(), position);
    if (back == 0)
        return true;
    return converter_.Seek(-static_cast<int64_t>(back), FROM_CURRENT) == position - back;
}

uint64_t SynthesizerResampler::InputPeriod() const
{
    const uint64_t in = outputResampler_.GetInputRate();
    return in / std::gcd(in, outputResampler_.GetOutputRate());
}

uint64_t SynthesizerResampler::OutputPeriod() const
{
    const uint64_t out = outputResampler_.GetOutputRate();
    return out / std::gcd(outputResampler_.GetInputRate(), out);
}

uint64_t SynthesizerResampler::GetSeekLead() const
{
    if (!outputResampler_.IsInitialized() || !IsConverting())
        return 0;
    // The filter spans twice its delay; twice that again leaves a margin. Up to two periods more
    // for the alignment.
    return 4 * outputResampler_.GetLatency() + 2 * InputPeriod();
}

void SynthesizerResampler::RestartBefore(uint64_t target)
{
    const uint64_t inPeriod = InputPeriod();
    const uint64_t outPeriod = OutputPeriod();
    // The conversion starts at least four filter delays before the target, on a whole period:
    // output samples before the target are read and thrown away.
    const uint64_t lead = 4 * outputResampler_.GetLatency();
    const uint64_t targetPeriods = target / outPeriod;
    const uint64_t leadPeriods = lead / inPeriod + 1;
    const uint64_t periods = targetPeriods > leadPeriods ? targetPeriods - leadPeriods : 0;
    const uint64_t inputStart = periods * inPeriod;
    if (converter_.Seek(static_cast<int64_t>(inputStart), FROM_BEGIN) != inputStart)
        throw SynthesizerException(kSeekFailure);
    primed_ = false;
    flushed_ = false;
    pendingOutput_.clear();
    outputPosition_ = periods * outPeriod;
    constexpr uint64_t kPassBlock = 1024;
    passedOutput_.resize(std::max<size_t>(passedOutput_.size(), kPassBlock));
    while (outputPosition_ < target)
    {
        // A read may come a sample short of its count by rounding; only nothing at all is the end.
        if (Read(std::min(target - outputPosition_, kPassBlock), passedOutput_.data(), 0) == 0)
            break;
    }
}

uint64_t SynthesizerResampler::Seek(int64_t offset, int32_t origin)
{
    if (!IsConverting())
    {
        outputPosition_ = converter_.Seek(offset, origin);
        return outputPosition_;
    }
    const uint64_t target = ComputeSeekPosition(outputPosition_, offset, origin);
    if (target == outputPosition_)
        return target;
    if (!converter_.UsesGivenExcitation())
    {
        // A short way forward reads on; anything else starts the conversion again before the target.
        if (primed_ && target > outputPosition_ && target - outputPosition_ <= GetSeekLead())
        {
            passedOutput_.resize(std::max<size_t>(passedOutput_.size(), target - outputPosition_));
            while (outputPosition_ < target && Read(target - outputPosition_, passedOutput_.data(), 0) > 0)
            {
            }
        }
        else
        {
            RestartBefore(target);
        }
        outputPosition_ = target;
        return target;
    }
    if (primed_ && !MoveConverterBack())
        throw SynthesizerException(kSeekFailure);

    // offset / r, truncated toward zero, exactly.
    const __int128 scaled = static_cast<__int128>(offset) * static_cast<__int128>(outputResampler_.GetInputRate()) /
                            static_cast<__int128>(outputResampler_.GetOutputRate());
    const __int128 lowest = std::numeric_limits<int64_t>::min();
    const __int128 highest = std::numeric_limits<int64_t>::max();
    const int64_t converterOffset = static_cast<int64_t>(std::clamp(scaled, lowest, highest));
    if (origin == FROM_BEGIN)
    {
        const int64_t first = std::max<int64_t>(0, converterOffset);
        if (converter_.Seek(first, FROM_BEGIN) != static_cast<uint64_t>(first))
            throw SynthesizerException(kSeekFailure);
    }
    else
    {
        const uint64_t position = converter_.GetPosition();
        const int64_t move = converterOffset < 0 && static_cast<uint64_t>(-(converterOffset + 1)) + 1 > position
                                 ? -static_cast<int64_t>(position)
                                 : converterOffset;
        const uint64_t expected =
            move < 0 ? position - static_cast<uint64_t>(-(move + 1)) - 1 : position + static_cast<uint64_t>(move);
        if (converter_.Seek(move, FROM_CURRENT) != expected)
            throw SynthesizerException(kSeekFailure);
    }
    primed_ = false;
    flushed_ = false;
    outputPosition_ = target;
    return target;
}

} // namespace hvsinger2
