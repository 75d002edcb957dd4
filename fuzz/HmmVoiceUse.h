#pragma once
// For the targets that load HMM voices: every model asked about sample labels, every duration rule
// applied, and the failures these uses document.

#include "engine/hmm/HmmVoice.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/SingingLabels.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>
#include <vector>

namespace hvsinger2::fuzz
{

inline const std::vector<DocumentedFailure>& HmmVoiceFailures()
{
    static const std::vector<DocumentedFailure> failures = {
        // A leading comma leaves an empty pattern in a pattern list.
        {typeid(std::invalid_argument), "LabelPattern::AddPattern() Pattern string is empty."},
        // A walk that reaches a node never defined.
        {typeid(std::logic_error), "HmmTree::SearchNode() Question is invalid."},
        // Images name patterns and questions apart from the tables that hold them.
        {typeid(std::overflow_error), "HmmQuestionTable::Match() Invalid question index."},
        {typeid(std::overflow_error), "HmmQuestionTable::Match() Invalid pattern index."},
        {typeid(std::overflow_error), "LabelPatternList::Match() Invalid pattern index."},
    };
    return failures;
}

inline void AskHmmModel(const HmmModel& model, uint64_t states)
{
    for (const AnalyzedContext& label : SampleLabels())
        for (uint64_t state = 0; state < states; ++state)
            ExpectOnlyCleanFailures(
                [&]
                {
                    const float* record = model.GetPdfIndex(label, state);
                    // A record handed out lies wholly inside the table.
                    if (record != nullptr &&
                        (record < model.GetPdfValues().data() ||
                         record + model.GetRecordLength() > model.GetPdfValues().data() + model.GetPdfValues().size()))
                        std::abort();
                });
}

inline void UseHmmVoice(const HmmVoice& voice)
{
    const uint64_t states = std::min<uint64_t>(voice.GetStatesPerPhoneme(), 8) + 1;
    for (const HmmModel* model : {&voice.GetStateDurationModel(), &voice.GetPhonemeDurationModel(),
                                  &voice.GetRealignmentCoreModel(), &voice.GetRealignmentShiftModel()})
        AskHmmModel(*model, states);
    for (const auto& stream : voice.GetStreams())
    {
        AskHmmModel(stream->GetPdfModel(), states);
        AskHmmModel(stream->GetAvailableRangeModel(), states);
    }
    // Rules write only into records of the size they were loaded for.
    if (voice.GetStatesPerPhoneme() <= 64)
    {
        std::vector<double> record(2 * voice.GetStatesPerPhoneme(), 1.0);
        for (const auto& rule : voice.GetStateDurationRules())
            for (const AnalyzedContext& label : SampleLabels())
                ExpectOnlyCleanFailures([&] { rule->Modify(label, 0, 0, record.data(), record.size()); });
    }
    std::vector<double> phoneme(2, 1.0);
    for (const auto& rule : voice.GetPhonemeDurationRules())
        for (const AnalyzedContext& label : SampleLabels())
            ExpectOnlyCleanFailures([&] { rule->Modify(label, 0, 0, phoneme.data(), phoneme.size()); });
}

} // namespace hvsinger2::fuzz
