#pragma once
// An engine score that logs every call as a line of text, refusing what the engine score refuses.

#include "engine/voicebase/IHVScore.h"

#include <sstream>
#include <string>
#include <vector>

namespace hvsynthesisdata::test
{

class ScoreLog : public hvsinger2::IHVScore
{
public:
    int64_t AddKeyMark(uint64_t mode, int32_t fifths) override
    {
        return Log(mode <= 1, "key " + std::to_string(mode) + " " + std::to_string(fifths));
    }
    int64_t AddBeatMark(uint64_t beats, uint64_t beatType) override
    {
        return Log(beats > 0 && beatType > 0, "beat " + std::to_string(beats) + "/" + std::to_string(beatType));
    }
    int64_t AddTempoMark(double tempo) override
    {
        std::ostringstream text;
        text << "tempo " << tempo;
        return Log(tempo > 0, text.str());
    }
    int64_t AddSuddenDynamicsMark(uint64_t kind) override
    {
        return Log(kind <= 10, "dynamics " + std::to_string(kind));
    }
    int64_t AddGradualDynamicsMark(uint64_t kind) override { return Log(kind <= 3, "gradual " + std::to_string(kind)); }
    int64_t AddNote(uint64_t duration, const std::string& lyric, uint64_t pitch, bool accent, bool staccato,
                    uint64_t tie, uint64_t slur, uint64_t syllabic, bool breath, uint64_t language) override
    {
        std::string text = "note " + std::to_string(duration) + " '" + lyric + "' " + std::to_string(pitch);
        if (tie != 0)
            text += " tie" + std::to_string(tie);
        if (slur != 0)
            text += " slur" + std::to_string(slur);
        if (syllabic != 0)
            text += " syllabic" + std::to_string(syllabic);
        if (accent)
            text += " accent";
        if (staccato)
            text += " staccato";
        if (breath)
            text += " breath";
        return Log(duration > 0 && tie <= 2 && slur <= 2 && syllabic <= 3, text);
    }
    int64_t AddRest(uint64_t duration) override { return Log(duration > 0, "rest " + std::to_string(duration)); }

    std::vector<std::string> lines;

private:
    int64_t Log(bool accepted, const std::string& line)
    {
        lines.push_back(accepted ? line : line + " refused");
        return accepted ? 0 : 5;
    }
};

} // namespace hvsynthesisdata::test
