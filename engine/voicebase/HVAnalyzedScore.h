#pragma once
// The analysed labels of one score, as the editor reads them back: one phoneme text per label and
// the flags that mark where notes begin and end.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/SingerAnalyzedScore.h"

namespace hvsinger2
{

class HVAnalyzedScore
{
public:
    HVAnalyzedScore();
    virtual ~HVAnalyzedScore();
    HVAnalyzedScore(const HVAnalyzedScore&) = delete;
    HVAnalyzedScore& operator=(const HVAnalyzedScore&) = delete;

    // Per label its phoneme, followed by the label's mark text when `withMarks` is set.
    void GetLabels(std::vector<std::string>& labels, bool withMarks) const;
    // Per label: bit 0 where the phoneme opens its note, bit 1 where it closes it.
    void GetLabelFlags(std::vector<uint64_t>& flags) const;
    // Per label its begin and end in seconds on the analysis's timeline: the phoneme that opens a
    // note begins at the note, the one that closes it ends with it; -1 where unset.
    void GetLabelTimes(std::vector<double>& begins, std::vector<double>& ends) const;

    SingerAnalyzedScore& GetAnalyzedScore() { return *score_; }
    const SingerAnalyzedScore& GetAnalyzedScore() const { return *score_; }

private:
    std::unique_ptr<SingerAnalyzedScore> score_;
};

} // namespace hvsinger2
