#include "engine/signal/TunelessController.h"

#include "engine/signal/PitchTuner.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/stages/VectorParameterWrapper.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace hvsinger2
{
namespace
{

constexpr uint64_t kLookBack = 20;
constexpr double kVarianceCeiling = 1.0;
constexpr double kStrength = 0.2;

} // namespace

TunelessController::TunelessController(IRandomAccessParameter<double>* source, IRandomAccessParameter<double>* weight,
                                       ITimingInfoGetter* timing, const LabelContextExtractor& toneExtractor,
                                       uint64_t vectorLength, uint64_t dimension)
    : past_(source, vectorLength), weight_(weight), timing_(timing), toneExtractor_(toneExtractor),
      vectorLength_(vectorLength), dimension_(dimension)
{
    if (weight == nullptr || timing == nullptr)
        throw std::invalid_argument("TunelessController::TunelessController() Given pointer is nullptr.");
}

bool TunelessController::Open(const ILabel& labels)
{
    if (labels_ != nullptr)
        Close();
    if (!weight_->Open(labels) || !past_.Open(labels))
    {
        Close();
        return false;
    }
    labels_ = &labels;
    return true;
}

void TunelessController::Close()
{
    past_.Close();
    weight_->Close();
    labels_ = nullptr;
    sourceBuffer_.clear();
    weightBuffer_.clear();
}

double TunelessController::Tune(uint64_t row, uint64_t frame, uint64_t count, uint64_t ahead, double weight,
                                double note) const
{
    const double x = sourceBuffer_[row * vectorLength_ + dimension_];
    // The 20 frames before, the frame and the 19 after it, as far as they were read.
    const uint64_t first = row - std::min<uint64_t>(row, kLookBack);
    const uint64_t last = row + std::min<uint64_t>(kLookAhead, count + ahead - frame);
    const double n = static_cast<double>(last - first);
    double mean = 0.0;
    for (uint64_t r = first; r < last; ++r)
        mean += sourceBuffer_[r * vectorLength_ + dimension_];
    mean /= n;
    double sum = 0.0;
    for (uint64_t r = first; r < last; ++r)
    {
        const double d = sourceBuffer_[r * vectorLength_ + dimension_] - mean;
        sum += d * d;
    }
    const double variance = std::min(std::max(sum / n, varianceFloor_), kVarianceCeiling);
    const double pull = std::min(-kStrength * std::log(variance) * weight, 1.0);
    return (1.0 - pull) * x + pull * note;
}

uint64_t TunelessController::Read(uint64_t count, IParameters<double>& out)
{
    if (!toneExtractor_.IsValid())
        throw SynthesizerException("Tone extractor in tuneless controller is invalid.");
    if (out.GetVectorLength() <= dimension_)
        throw SynthesizerException("TunelessController::Read() Dimension of parameters is wrong.");

    const uint64_t start = PositionOf(past_);
    const uint64_t back = std::min(start, kLookBack);
    if (!SeekToFrame(past_, start - back))
        throw SynthesizerException("Failed to seek in tuneless controller.");
    uint64_t ahead = kLookAhead;
    const uint64_t width = out.GetVectorLength();
    sourceBuffer_.resize((count + back + kLookAhead) * width);
    VectorParameterWrapper<double> rows(sourceBuffer_.data(), width);
    const uint64_t got = past_.Read(count + back + kLookAhead, rows);
    if (got <= back)
        return 0;
    if (got < count + back)
    {
        count = got - back;
        ahead = 0;
    }
    else if (got < count + back + kLookAhead)
    {
        ahead = got - count - back;
    }
    if (!SeekToFrame(past_, start + count))
        throw SynthesizerException("Failed to seek in tuneless controller.");

    if (!SeekToFrame(*weight_, start))
        throw SynthesizerException("Failed to seek weight generator in tuneless controller.");
    weightBuffer_.resize(count);
    VectorParameterWrapper<double> weights(weightBuffer_.data(), 1);
    if (weight_->Read(count, weights) < count)
        throw SynthesizerException("Failed to read weight in tuneless controller.");
    if (count == 0)
        return 0;

    for (uint64_t i = 0; i < count; ++i)
        std::copy_n(sourceBuffer_.data() + (back + i) * width, width, out.GetVector(i));

    double note = 0.0;
    uint64_t segmentEnd = 0;
    for (uint64_t i = 0; i < count;)
    {
        if (i >= segmentEnd)
        {
            const TimingInfo* timing = timing_->GetTimingInfo(start + i);
            // A frame without timing is a phoneme of its own without a note.
            const uint64_t left = timing->IsDescribed() && timing->frameInPhoneme < timing->phonemeLength
                                      ? timing->phonemeLength - timing->frameInPhoneme
                                      : 1;
            if (labels_ == nullptr || !timing->IsDescribed() ||
                !NoteLogF0OfPhoneme(*labels_, toneExtractor_, timing->phonemeIndex, note))
            {
                i += left;
                continue;
            }
            segmentEnd = i + left;
        }
        const double w = weightBuffer_[i];
        if (w == 1.0)
            out.GetVector(i)[dimension_] = note;
        else if (w != 0.0)
            out.GetVector(i)[dimension_] = Tune(back + i, i, count, ahead, w, note);
        ++i;
    }
    return count;
}

} // namespace hvsinger2
