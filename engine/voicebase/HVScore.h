#pragma once
// The score as the engine receives it: built through IHVScore, replayed into any other IHVScore,
// read from and written to MusicXML, and read by HVAnalyzer. One thread at a time.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/score/ScoreRepair.h"
#include "engine/voicebase/IHVScore.h"

namespace hvsinger2
{

class HVScore : public IHVScore
{
public:
    HVScore();
    ~HVScore() override;
    HVScore(const HVScore&) = delete;
    HVScore& operator=(const HVScore&) = delete;

    int64_t AddKeyMark(uint64_t mode, int32_t fifths) override;
    int64_t AddBeatMark(uint64_t beats, uint64_t beatType) override;
    int64_t AddTempoMark(double tempo) override;
    int64_t AddSuddenDynamicsMark(uint64_t dynamics) override;
    int64_t AddGradualDynamicsMark(uint64_t span) override;
    int64_t AddNote(uint64_t duration, const std::string& lyric, uint64_t pitch, bool accent, bool staccato,
                    uint64_t tie, uint64_t slur, uint64_t syllabic, bool breath, uint64_t language) override;
    int64_t AddRest(uint64_t duration) override;

    void Clear();
    // Replays every stored event into `target`; 5 at the first event the target refuses (what was
    // delivered stays there).
    int64_t CopyTo(IHVScore& target);
    // Appends the file's events (plain or compressed MusicXML; `verse` picks the lyrics; a compressed
    // score's root file at most `maxArchiveEntryBytes`, 0 for the reader's own limit): 2 when it
    // cannot be opened or parsed, 5 for content the reader refuses. GetReadError says why.
    int64_t ReadMusicXml(const std::string& path, uint64_t verse = 1, uint64_t maxArchiveEntryBytes = 0);
    const std::string& GetReadError() const { return score_->GetReadError(); }
    // Of the last read: each lyric language no converter reads (as the file writes it) with the
    // number of notes in it, which were read as rests.
    std::vector<std::pair<std::string, uint64_t>> GetUnsungLyrics() const;
    int64_t WriteMusicXml(const std::string& path);

    SingerScore& GetSingerScore() { return *score_; }

private:
    std::unique_ptr<SingerScore> score_;
};

} // namespace hvsinger2
