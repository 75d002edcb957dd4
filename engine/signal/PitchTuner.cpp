#include "engine/signal/PitchTuner.h"

#include "engine/signal/NoteTone.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

bool NoteLogF0OfPhoneme(const ILabel& labels, const LabelContextExtractor& toneExtractor, uint64_t phoneme,
                        double& logF0)
{
    if (phoneme >= labels.GetSize())
        return false;
    int64_t note = 0;
    if (!ToneToNoteNumber(toneExtractor.GetValue(labels.GetContext(phoneme)), note) || note < 0)
        return false;
    logF0 = NoteNumberToLogF0(note);
    return true;
}

PitchTuner::PitchTuner(IRandomAccessParameter<double>* source, ITimingInfoGetter* timing,
                       const LabelContextExtractor& toneExtractor)
    : source_(source), timing_(timing), toneExtractor_(toneExtractor)
{
    if (source == nullptr || timing == nullptr)
        throw std::invalid_argument("PitchTuner::PitchTuner() Given pointer is nullptr.");
}

bool PitchTuner::SetRatio(double ratio)
{
    if (!(ratio >= 0.0 && ratio <= 1.0))
        return false;
    ratio_ = ratio;
    return true;
}

bool PitchTuner::Open(const ILabel& labels)
{
    if (labels_ != nullptr)
        Close();
    if (!source_->Open(labels))
        return false;
    labels_ = &labels;
    return true;
}

void PitchTuner::Close()
{
    source_->Close();
    labels_ = nullptr;
}

uint64_t PitchTuner::Read(uint64_t count, IParameters<double>& out)
{
    const uint64_t start = static_cast<uint64_t>(source_->GetPosition());
    const uint64_t got = source_->Read(count, out);
    if (got == 0)
        return 0;
    if (dimension_ >= out.GetVectorLength())
        throw SynthesizerException("PitchTuner::Read() Dimension of parameters is wrong.");
    if (!toneExtractor_.IsValid() || labels_ == nullptr)
        return got;

    for (uint64_t i = 0; i < got;)
    {
        const TimingInfo* timing = timing_->GetTimingInfo(start + i);
        // A frame without timing is a segment of its own and passes unchanged.
        uint64_t length = 1;
        if (timing->IsDescribed() && timing->frameInPhoneme < timing->phonemeLength)
            length = std::min<uint64_t>(timing->phonemeLength - timing->frameInPhoneme, got - i);
        double note = 0.0;
        if (timing->IsDescribed() && NoteLogF0OfPhoneme(*labels_, toneExtractor_, timing->phonemeIndex, note))
        {
            for (uint64_t k = i; k < i + length; ++k)
            {
                double& v = out.GetVector(k)[dimension_];
                if (v != kUnsetValue)
                    v = (v - note) * ratio_ + note;
            }
        }
        i += length;
    }
    return got;
}

} // namespace hvsinger2
