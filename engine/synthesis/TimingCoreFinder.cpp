/*
 * Rewrites label times so that the inner generator sees each note anchored at its best-scoring
 * phoneme. Open reads all scores at once, walks the labels note by note, and passes the modified
 * labels on; timing queries then go straight to the inner generator.
 */
#include "engine/synthesis/TimingCoreFinder.h"

#include "engine/stages/GeneratedParameters.h"

#include <limits>

namespace hvsinger2
{

namespace
{

double BeginOf(const ILabelWithTime* labels, uint64_t i)
{
    return labels != nullptr ? labels->GetBeginTime(i) : -1.0;
}

double EndOf(const ILabelWithTime* labels, uint64_t i)
{
    return labels != nullptr ? labels->GetEndTime(i) : -1.0;
}

} // namespace

bool TimingCoreFinder::Open(const ILabel& labels)
{
    if (modified_ != nullptr)
        Close();
    auto modified = std::make_unique<LabelWithModifiedTime>(labels);
    const uint64_t count = labels.GetSize();
    GeneratedParameters<double> scores(count, 2);
    if (count > 0)
    {
        const bool opened = scores_->Open(labels);
        const bool read = opened && scores_->Read(count, scores) == count;
        // The scores are copied by now, so the source is closed whether or not the read was
        // complete.
        if (opened)
            scores_->Close();
        if (!read)
            return false;
    }

    const auto* timed = dynamic_cast<const ILabelWithTime*>(&labels);
    double highest = std::numeric_limits<double>::lowest();
    uint64_t core = 0;
    double pendingEnd = 0.0;
    for (uint64_t i = 0; i < count; ++i)
    {
        const double end = EndOf(timed, i);
        if (BeginOf(timed, i) > 0)
        {
            // A note starts: any score of it beats what came before.
            highest = -std::numeric_limits<double>::min();
            core = i;
        }
        // The strict comparison keeps the earlier phoneme on a tie.
        const double score = scores.GetVector(i)[0];
        if (score > highest)
        {
            core = i;
            highest = score;
        }
        // Take two notes of two phonemes ending at 40 and 90, each with its second phoneme as
        // core. Phoneme 0 then ends at 0 and phoneme 2 at 40, so the cores 1 and 3 start at 0 and
        // 40.
        if (i + 1 == count || end > 0)
        {
            // The note closes: its core starts where the previous note ended.
            if (core > 0)
                modified->SetEndTime(core - 1, pendingEnd);
            pendingEnd = end;
        }
    }
    if (count > 0)
        modified->SetEndTime(count - 1, pendingEnd);

    if (!inner_->Open(*modified))
        return false;
    // Moving the pointer leaves the labels at the address the inner generator was opened with.
    // They are kept only on success.
    modified_ = std::move(modified);
    return true;
}

void TimingCoreFinder::Close()
{
    scores_->Close();
    // The inner generator closes before the labels it was opened over are destroyed.
    inner_->Close();
    modified_.reset();
}

} // namespace hvsinger2
