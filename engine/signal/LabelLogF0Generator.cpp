#include "engine/signal/LabelLogF0Generator.h"

#include "engine/signal/NoteTone.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

LabelLogF0Generator::LabelLogF0Generator(IRandomAccessParameter<double>* inner, ITimingInfoGetter* timing,
                                         const LabelContextExtractor& toneExtractor)
    : inner_(inner), timing_(timing), toneExtractor_(toneExtractor)
{
    if (inner == nullptr || timing == nullptr)
        throw std::invalid_argument("LabelLogF0Generator::LabelLogF0Generator() Given pointer is nullptr.");
}

double LabelLogF0Generator::ToneToLogF0(std::string_view tone)
{
    int64_t note = 0;
    if (!ToneToNoteNumber(tone, note))
        return kUnsetValue;
    return std::clamp(NoteNumberToLogF0(note), kLowestLogF0, kHighestLogF0);
}

bool LabelLogF0Generator::Open(const ILabel& labels)
{
    labels_ = nullptr;
    labelLogF0_.clear();
    if (!toneExtractor_.IsValid() || !inner_->Open(labels))
        return false;
    labels_ = &labels;
    labelLogF0_.resize(labels.GetSize());
    for (uint64_t i = 0; i < labels.GetSize(); ++i)
        labelLogF0_[i] = ToneToLogF0(toneExtractor_.GetValue(labels.GetContext(i)));
    return true;
}

void LabelLogF0Generator::Close()
{
    inner_->Close();
    labels_ = nullptr;
    labelLogF0_.clear();
}

void LabelLogF0Generator::FindRun(uint64_t label, uint64_t labelStart, Run& run)
{
    run = Run{};
    run.label = label;

    // Back over unpitched labels to the previous note; the run starts after it.
    run.first = labelStart;
    for (uint64_t frame = labelStart; frame > 0;)
    {
        const TimingInfo* before = timing_->GetTimingInfo(frame - 1);
        if (!before->IsDescribed() || before->phonemeIndex >= labelLogF0_.size())
            break;
        if (labelLogF0_[before->phonemeIndex] != kUnsetValue)
        {
            run.hasPrevious = true;
            run.previous = labelLogF0_[before->phonemeIndex];
            break;
        }
        frame -= before->frameInPhoneme + 1;
        run.first = frame;
    }

    // Forward over unpitched labels to the next note; the run ends at its first frame.
    for (uint64_t frame = labelStart;;)
    {
        const TimingInfo* at = timing_->GetTimingInfo(frame);
        if (!at->IsDescribed() || at->phonemeIndex >= labelLogF0_.size() || at->frameInPhoneme >= at->phonemeLength)
            break;
        if (labelLogF0_[at->phonemeIndex] != kUnsetValue)
        {
            run.hasNext = true;
            run.next = labelLogF0_[at->phonemeIndex];
            run.end = frame;
            break;
        }
        frame += at->phonemeLength - at->frameInPhoneme;
    }
}

uint64_t LabelLogF0Generator::Read(uint64_t count, IParameters<double>& out)
{
    const uint64_t start = static_cast<uint64_t>(inner_->GetPosition());
    const uint64_t got = inner_->Read(count, out);
    if (got == 0)
        return 0;
    if (out.GetVectorLength() == 0)
        throw SynthesizerException("LabelLogF0Generator::Read() Dimension of parameters is wrong.");

    Run run;
    for (uint64_t i = 0; i < got; ++i)
    {
        const uint64_t frame = start + i;
        const TimingInfo* timing = timing_->GetTimingInfo(frame);
        double value = kUnsetValue;
        if (timing->IsDescribed() && timing->phonemeIndex < labelLogF0_.size())
        {
            value = labelLogF0_[timing->phonemeIndex];
            if (value == kUnsetValue)
            {
                if (run.label != timing->phonemeIndex)
                    FindRun(timing->phonemeIndex, frame - timing->frameInPhoneme, run);
                if (run.hasPrevious && run.hasNext)
                    value = run.previous + (run.next - run.previous) * static_cast<double>(frame - run.first + 1) /
                                               static_cast<double>(run.end - run.first + 1);
                else if (run.hasNext)
                    value = run.next;
                else if (run.hasPrevious)
                    value = run.previous;
            }
        }
        out.GetVector(i)[0] = value;
    }
    return got;
}

} // namespace hvsinger2
