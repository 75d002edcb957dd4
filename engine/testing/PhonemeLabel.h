#pragma once
// Singing labels for tests of label patterns, questions and extractors: a label whose current phoneme
// (p4) is `phoneme` and, when given, whose tone field is `tone` ("C4", "Db5"), the analyzer of the
// singing label format and the tone extractor that reads its tone field.

#include "engine/score/LabelAnalyzer.h"
#include "engine/score/LabelContextExtractor.h"
#include "engine/score/ScoreLabelData.h"
#include "engine/testing/RealisticQuestions.h"

#include <string>

namespace hvsinger2::test
{

inline AnalyzedContext SingingContext(const char* phoneme, const char* tone)
{
    if (tone == nullptr)
        return LabelOf(ScoreLabelData(), {{singing_label::kPhoneme, phoneme}});
    return LabelOf(ScoreLabelData(), {{singing_label::kPhoneme, phoneme}, {singing_label::kNotePitch, tone}});
}

// A label with no note.
inline AnalyzedContext PhonemeLabel(const std::string& phoneme)
{
    return SingingContext(phoneme.c_str(), nullptr);
}

// The analyzer of the singing label format, for extractors and pattern pools.
inline const LabelAnalyzer& SingingAnalyzer()
{
    static const LabelAnalyzer analyzer(kSingingLabelFormat);
    return analyzer;
}

inline LabelContextExtractor SingingToneExtractor()
{
    return LabelContextExtractor(SingingAnalyzer(), "/E:", "]");
}

} // namespace hvsinger2::test
