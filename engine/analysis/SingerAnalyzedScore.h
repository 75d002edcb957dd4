#pragma once
// The result of analysing a score: its labels, one mark text per label (empty except on vowels) and
// the extractors that read the phoneme and the note-boundary fields back out of the labels.

#include "engine/analysis/AnalyzedLabel.h"
#include "engine/score/LabelAnalyzer.h"
#include "engine/score/LabelContextExtractor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

class SingerAnalyzedScore
{
public:
    virtual ~SingerAnalyzedScore() = default;

    // Empties the labels and the mark texts and resets the extractors.
    void Clear();
    void SetUpExtractors(const LabelAnalyzer& analyzer);

    // Per label: bit 0 when the phoneme opens its note, bit 1 when it closes it.
    void GetFlags(std::vector<uint64_t>& flags) const;
    // Per label: the phoneme, with the mark text appended when `withMarks` is set.
    void GetContexts(std::vector<std::string>& texts, bool withMarks) const;
    void GetFieldValues(const LabelContextExtractor& extractor, std::vector<std::string>& texts) const;

    AnalyzedLabel& GetLabels() { return labels_; }
    const AnalyzedLabel& GetLabels() const { return labels_; }
    std::vector<std::string>& GetMarks() { return marks_; }
    const std::vector<std::string>& GetMarks() const { return marks_; }

private:
    AnalyzedLabel labels_;
    std::vector<std::string> marks_;
    LabelContextExtractor phoneme_;
    LabelContextExtractor syllableFromStart_;
    LabelContextExtractor syllableFromEnd_;
    LabelContextExtractor phonemeFromStart_;
    LabelContextExtractor phonemeFromEnd_;
};

} // namespace hvsinger2
