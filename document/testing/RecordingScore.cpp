/*
 * Turns each score call into a line appended to `calls`, so the order of the lines is the order of
 * the calls; only AddNote can answer anything but 0.
 */
#include "document/testing/RecordingScore.h"

#include <sstream>

int64_t RecordingScore::AddKeyMark(uint64_t mode, int32_t fifths)
{
    calls.push_back("Key " + std::to_string(mode) + " " + std::to_string(fifths));
    return 0;
}

int64_t RecordingScore::AddBeatMark(uint64_t beats, uint64_t beatType)
{
    calls.push_back("Beat " + std::to_string(beats) + " " + std::to_string(beatType));
    return 0;
}

int64_t RecordingScore::AddTempoMark(double tempo)
{
    // A stream prints 120.0 as "120", where std::to_string would give "120.000000". It keeps six
    // significant digits.
    std::ostringstream text;
    text << "Tempo " << tempo;
    calls.push_back(text.str());
    return 0;
}

int64_t RecordingScore::AddSuddenDynamicsMark(uint64_t dynamics)
{
    calls.push_back("Dynamics " + std::to_string(dynamics));
    return 0;
}

int64_t RecordingScore::AddGradualDynamicsMark(uint64_t span)
{
    calls.push_back("Gradual " + std::to_string(span));
    return 0;
}

int64_t RecordingScore::AddNote(uint64_t duration, const std::string& lyric, uint64_t pitch, bool accent, bool staccato,
                                uint64_t tie, uint64_t slur, uint64_t syllabic, bool breath, uint64_t language)
{
    std::ostringstream text;
    text << "Note " << duration << " " << lyric << " " << pitch << (accent ? " accent" : "")
         << (staccato ? " staccato" : "") << " tie " << tie << " slur " << slur << " syllabic " << syllabic
         << (breath ? " breath" : "") << " language " << language;
    calls.push_back(text.str());
    // The counter moves on for refused notes too, so the numbers count calls, not accepted notes:
    // with {1} only the second AddNote returns 5. Rests and marks do not count.
    return refuseNotes.count(notes_++) != 0 ? 5 : 0;
}

int64_t RecordingScore::AddRest(uint64_t duration)
{
    calls.push_back("Rest " + std::to_string(duration));
    return 0;
}
