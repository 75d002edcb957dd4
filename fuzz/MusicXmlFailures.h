#pragma once
// The failures the MusicXML reader documents for a root document's content, shared by the targets
// that read MusicXML plain and compressed, so a new message is listed once.

#include "fuzz/FuzzInput.h"

#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <typeinfo>
#include <vector>

namespace hvsinger2::fuzz
{

// The reader's content failures followed by `more`, a target's own.
inline std::vector<DocumentedFailure> MusicXmlReaderFailures(std::initializer_list<DocumentedFailure> more)
{
    const DocumentedFailure common[] = {
        {typeid(std::runtime_error), "First tag of XML file is not equal to <score_partwise>"},
        {typeid(std::runtime_error), "<tie> tag has unexpected attribute(type)"},
        {typeid(std::runtime_error), "<slur> tag has unexpected attribute(type)"},
        {typeid(std::runtime_error), "ScoreMode::Set() invalid argument"},
        {typeid(std::runtime_error), "ScoreSyllabic::Set() invalid argument"},
        {typeid(std::runtime_error), "ScoreDynamics::Set() invalid argument"},
        {typeid(std::runtime_error), "ScorePitch::Set() invalid argument"},
        {typeid(std::range_error), "ScorePitch octave is out of range : octave < 0"},
        {typeid(std::range_error), "ScoreBeat::SetBeats() invalid value"},
        {typeid(std::range_error), "ScoreBeat::SetBeatType() invalid value"},
    };
    // Built by copies: the entries hold a reference, so they cannot be assigned.
    std::vector<DocumentedFailure> failures(std::begin(common), std::end(common));
    for (const DocumentedFailure& failure : more)
        failures.push_back(failure);
    return failures;
}

} // namespace hvsinger2::fuzz
