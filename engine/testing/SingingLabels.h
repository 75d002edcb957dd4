#pragma once
// Label sequences of singing labels for stage tests: each label a phoneme, its tone ("C4", "Db5";
// null for a rest, whose tone field then reads "xx"), its language and its times.

#include "engine/analysis/AnalyzedLabel.h"
#include "engine/testing/PhonemeLabel.h"

#include <cstdint>
#include <vector>

namespace hvsinger2::test
{

struct SungLabel
{
    const char* phoneme;
    const char* tone = nullptr;
    int32_t language = 0;
    double begin = -1.0;
    double end = -1.0;
};

inline AnalyzedLabel SingingLabels(const std::vector<SungLabel>& labels)
{
    AnalyzedLabel sequence;
    for (const SungLabel& label : labels)
        sequence.Add(SingingContext(label.phoneme, label.tone), label.language, LabelTime{label.begin, label.end});
    return sequence;
}

} // namespace hvsinger2::test
