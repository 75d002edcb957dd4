/*
 * Open builds the whole table up front, one record per state, and GetTimingInfo then only indexes
 * it.
 */
#include "engine/stages/PdfSequenceInfoGenerator.h"

namespace hvsinger2
{

bool PdfSequenceInfoGenerator::Open(const ILabel& labels)
{
    if (statesPerPhoneme_ == 0)
        return false;
    Clear();
    const uint64_t phonemes = labels.GetSize();
    records_.resize(phonemes * statesPerPhoneme_);
    for (uint64_t p = 0; p < phonemes; ++p)
    {
        for (uint64_t s = 0; s < statesPerPhoneme_; ++s)
        {
            // With 5 states per phoneme, phoneme 2 and state 3 give record 13, which is frame 3 of
            // 5 in its phoneme.
            TimingInfo& record = records_[p * statesPerPhoneme_ + s];
            record.phonemeIndex = static_cast<uint16_t>(p);
            record.stateIndex = static_cast<uint8_t>(s);
            record.frameInPhoneme = static_cast<uint32_t>(s);
            record.frameInState = 0;
            record.phonemeLength = static_cast<uint32_t>(statesPerPhoneme_);
            record.stateLength = 1;
            record.statesPerPhoneme = static_cast<uint8_t>(statesPerPhoneme_);
        }
    }
    return true;
}

const ITimingInfoGetter::TimingInfo* PdfSequenceInfoGenerator::GetTimingInfo(uint64_t frame)
{
    // The pointer aims into records_, so it holds only until the next Open or Clear.
    return frame < records_.size() ? &records_[frame] : GetEmptyTimingInfo();
}

} // namespace hvsinger2
