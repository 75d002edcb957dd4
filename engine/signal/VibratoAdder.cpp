#include "engine/signal/VibratoAdder.h"

#include "engine/signal/NoteTone.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/stages/VectorParameterWrapper.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace hvsinger2
{
namespace
{

constexpr double kMaxDepth = 400.0;
constexpr double kMinRate = 2.0;
constexpr double kMaxRate = 10.0;
// Cents to natural-log units: ln 2 / 1200.
constexpr double kLogF0PerCent = kLogF0PerSemitone * 0.01;

} // namespace

VibratoAdder::VibratoAdder(IRandomAccessParameter<double>* logF0, IRandomAccessParameter<double>* vibrato,
                           double framePeriod)
    : logF0_(logF0), vibrato_(vibrato), framePeriod_(framePeriod)
{
    if (logF0 == nullptr || vibrato == nullptr)
        throw std::invalid_argument("VibratoAdder::VibratoAdder() Given generator pointer is nullptr.");
}

uint64_t VibratoAdder::GetLookAhead() const
{
    // Each frame of the fade-out adds 2 * period * rate towards full height; the frame after the
    // last one faded is where the vibrato ends.
    if (!(framePeriod_ > 0.0))
        return UINT64_MAX;
    return static_cast<uint64_t>(std::ceil(1.0 / (2.0 * framePeriod_ * kMinRate))) + 1;
}

bool VibratoAdder::Open(const ILabel& labels)
{
    return OpenUpper(labels, logF0_, vibrato_);
}

void VibratoAdder::Close()
{
    CloseUpper(logF0_, vibrato_);
}

int64_t VibratoAdder::Seek(int32_t offset, int32_t origin)
{
    const int64_t position = logF0_->Seek(offset, origin);
    SeekUpper(vibrato_, offset, origin, position,
              "VibratoAdder::Seek() Seeked offsets of log F0 and vibrato are  different.");
    return position;
}

uint64_t VibratoAdder::Read(uint64_t count, IParameters<double>& out)
{
    const int64_t start = logF0_->GetPosition();
    if (vibrato_->GetPosition() != start)
        throw SynthesizerException("VibratoAdder::Read() Positions of log F0 and vibrato parameters are different.");
    if (out.GetVectorLength() != 1)
        throw SynthesizerException("VibratoAdder::Read() Dimension of parameters is wrong.");
    uint64_t got = logF0_->Read(count, out);
    if (got == 0)
        return 0;

    vibratoBuffer_.resize(got * 2);
    VectorParameterWrapper<double> vibrato(vibratoBuffer_.data(), 2);
    const uint64_t available = vibrato_->Read(got, vibrato);
    if (available < got)
    {
        if (!SeekToFrame(*logF0_, static_cast<uint64_t>(start) + available))
            throw SynthesizerException("VibratoAdder::Read() Failed to seek log F0 parameters.");
        if (available == 0)
            return 0;
        got = available;
    }

    double* depth = vibratoBuffer_.data();
    double* rate = vibratoBuffer_.data() + 1;
    for (uint64_t j = 0; j < got; ++j)
    {
        if (depth[2 * j] != kUnsetValue)
            depth[2 * j] = std::clamp(depth[2 * j], 0.0, kMaxDepth);
        if (rate[2 * j] != kUnsetValue)
            rate[2 * j] = std::clamp(rate[2 * j], kMinRate, kMaxRate);
    }
    const auto present = [&](uint64_t j)
    { return depth[2 * j] != kUnsetValue && rate[2 * j] != kUnsetValue && out.GetVector(j)[0] != kUnsetValue; };

    // Fade-in from each start of vibrato, then fade-out towards each end, half a cycle each.
    envelope_.assign(got, 0.0);
    for (uint64_t j = 1; j < got; ++j)
    {
        if (present(j))
        {
            envelope_[j] =
                envelope_[j - 1] >= 1.0 ? 1.0 : std::min(1.0, envelope_[j - 1] + 2.0 * framePeriod_ * rate[2 * j]);
        }
    }
    double fadeOut = 0.0;
    for (uint64_t j = got - 1; j-- > 0;)
    {
        if (!present(j))
        {
            fadeOut = 0.0;
        }
        else if (fadeOut < 1.0)
        {
            // The step that reaches full height leaves the envelope as it is, like every later one.
            fadeOut += 2.0 * framePeriod_ * rate[2 * j];
            if (fadeOut < 1.0)
                envelope_[j] *= fadeOut;
        }
    }

    double phase = 0.0;
    for (uint64_t j = 0; j < got; ++j)
    {
        if (!present(j))
        {
            phase = 0.0;
            continue;
        }
        const double amplitude = depth[2 * j] * envelope_[j];
        phase += rate[2 * j];
        if (amplitude > 0.0)
        {
            double* value = out.GetVector(j);
            value[0] += std::sin(2.0 * std::numbers::pi * framePeriod_ * phase) * amplitude * kLogF0PerCent;
        }
    }
    return got;
}

} // namespace hvsinger2
