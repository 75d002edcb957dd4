#include "engine/signal/LanguageSelector.h"

#include "engine/stages/ParameterAccessor.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <stdexcept>

namespace hvsinger2
{

LanguageSelector::LanguageSelector(ITimingInfoGetter* timing) : timing_(timing)
{
    if (timing == nullptr)
        throw std::invalid_argument("LanguageSelector::LanguageSelector() Given timing pointer is nullptr.");
}

bool LanguageSelector::AddStage(int32_t language, IRandomAccessParameter<double>* stage)
{
    if (stage == nullptr)
        return false;
    return stages_.emplace(language, stage).second;
}

bool LanguageSelector::Open(const ILabel& labels)
{
    if (labels_ != nullptr)
        Close();
    for (auto& [language, stage] : stages_)
    {
        if (!stage->Open(labels))
            return false;
    }
    labels_ = &labels;

    // Own language, else the nearest earlier label's, else the nearest later label's.
    const uint64_t size = labels.GetSize();
    languages_.assign(size, 0);
    int32_t last = 0;
    for (uint64_t i = 0; i < size; ++i)
    {
        const int32_t own = labels.GetLanguage(i);
        if (own != 0)
            last = own;
        languages_[i] = last;
    }
    int32_t next = 0;
    for (uint64_t i = size; i-- > 0;)
    {
        const int32_t own = labels.GetLanguage(i);
        if (own != 0)
            next = own;
        if (languages_[i] == 0)
            languages_[i] = next;
    }
    return true;
}

void LanguageSelector::Close()
{
    for (auto& [language, stage] : stages_)
        stage->Close();
    labels_ = nullptr;
    languages_.clear();
}

int32_t LanguageSelector::GetLanguageOf(uint64_t labelIndex) const
{
    if (labelIndex >= languages_.size())
        throw std::logic_error("phoneme_index is out of range in language selector.");
    return languages_[labelIndex];
}

IRandomAccessParameter<double>* LanguageSelector::StageOf(int32_t language) const
{
    const auto found = stages_.find(language);
    return found != stages_.end() ? found->second : stages_.begin()->second;
}

int64_t LanguageSelector::GetPosition()
{
    return stages_.empty() ? 0 : stages_.begin()->second->GetPosition();
}

int64_t LanguageSelector::Seek(int32_t offset, int32_t origin)
{
    if (stages_.empty())
        return 0;
    const uint64_t target = ComputeSeekPosition(PositionOf(*stages_.begin()->second), offset, origin);
    if (target > static_cast<uint64_t>(INT32_MAX))
        throw SynthesizerException("Cannot seek. Out of range.");
    int64_t reached = -1;
    for (auto& [language, stage] : stages_)
    {
        const int64_t position = stage->Seek(static_cast<int32_t>(target), FROM_BEGIN);
        if (reached >= 0 && position != reached)
            throw SynthesizerException("LanguageSelector::Seek() Failed to seek.");
        reached = position;
    }
    return reached;
}

uint64_t LanguageSelector::Read(uint64_t count, IParameters<double>& out)
{
    if (stages_.empty())
        return 0;
    const uint64_t start = PositionOf(*stages_.begin()->second);
    const uint64_t width = out.GetVectorLength();
    uint64_t done = 0;
    while (done < count)
    {
        const TimingInfo* timing = timing_->GetTimingInfo(start + done);
        if (!timing->IsDescribed())
            break;
        const int32_t language = GetLanguageOf(timing->phonemeIndex);

        // The run reaches over the following labels of the same language, within the request.
        uint64_t run = timing->phonemeLength - timing->frameInPhoneme;
        while (done + run < count)
        {
            const TimingInfo* next = timing_->GetTimingInfo(start + done + run);
            if (!next->IsDescribed() || GetLanguageOf(next->phonemeIndex) != language)
                break;
            run += next->phonemeLength - next->frameInPhoneme;
        }
        if (done + run > count)
            run = count - done;

        IRandomAccessParameter<double>* reader = StageOf(language);
        ParameterAccessor<double> rows(out, done, 0, width);
        const uint64_t got = reader->Read(run, rows);
        for (auto& [other, stage] : stages_)
        {
            if (stage != reader)
                SeekToFrame(*stage, start + done + got);
        }
        done += got;
        if (got < run)
            break;
    }
    return done;
}

} // namespace hvsinger2
