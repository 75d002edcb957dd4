#pragma once
// The engine's score store. ScoreDoctor repairs every note as it is stored (numbered slurs become
// one start and one stop flag, ties are paired up, escaped apostrophes undone); SingerScore is the
// score container that passes every event through it and reads and writes MusicXML files.

#include "engine/score/MusicXmlReader.h"
#include "engine/score/ScoreProtocol.h"
#include "engine/score/StatusCode.h"

#include <string>
#include <vector>

namespace hvsinger2
{

class ScoreDoctor : public TemporalScore
{
public:
    ScoreDoctor() = default;
    ~ScoreDoctor() override = default;

    void AddNote(const ScoreNote& note) override;
    // Also forgets the open tie and slurs: they referred to the events just removed.
    void Clear() override;

private:
    // A stored note that tie repair may still change.
    class RepairableNoteAdder : public TemporalScore::ITempData
    {
    public:
        explicit RepairableNoteAdder(ScoreNote note) : note(std::move(note)) {}
        void Write(IScoreWritable& sink) override { sink.AddNote(note); }
        ScoreNote note;
    };

    void ApplySlurs(ScoreNote& note);

    RepairableNoteAdder* lastTiedNote_ = nullptr;
    bool tieOpen_ = false;
    ScoreSlur openSlurs_;
};

class SingerScore : public IScoreWritable, public IScoreWriter
{
public:
    SingerScore() = default;
    ~SingerScore() override = default;

    void SetEncoding(const std::string& encoding) override { doctor_.SetEncoding(encoding); }
    void AddTempoMark(double tempo) override { doctor_.AddTempoMark(tempo); }
    void AddBeatMark(const ScoreBeat& beat) override { doctor_.AddBeatMark(beat); }
    void AddDynamicsMark(const ScoreDynamics& dynamics) override { doctor_.AddDynamicsMark(dynamics); }
    void AddKeyMark(const ScoreKey& key) override { doctor_.AddKeyMark(key); }
    void StartCrescendo() override { doctor_.StartCrescendo(); }
    void StartDiminuendo() override { doctor_.StartDiminuendo(); }
    void StopCrescendo() override { doctor_.StopCrescendo(); }
    void StopDiminuendo() override { doctor_.StopDiminuendo(); }
    void AddNote(const ScoreNote& note) override { doctor_.AddNote(note); }

    void Write(IScoreWritable& sink) override { doctor_.Write(sink); }

    // Appends the file's score (plain or compressed MusicXML, the given verse; a compressed score's
    // root file at most `maxArchiveEntryBytes`, 0 for the archive reader's limit): code 2 when it
    // cannot be opened or parsed (GetReadError says why). Content the reader refuses raises, with its
    // text also kept as the read error, and the measures read before stay in the score.
    StatusCode ReadMusicXml(const std::string& path, uint64_t verse = 1, uint64_t maxArchiveEntryBytes = 0);
    const std::string& GetReadError() const { return readError_; }
    // Of the last read: the lyric languages no converter reads, with their note counts.
    const std::vector<MusicXmlReader::UnsungLyrics>& GetUnsungLyrics() const { return unsung_; }
    // Code 2 when the file cannot be created.
    StatusCode WriteMusicXml(const std::string& path);

    ScoreDoctor& GetDoctor() { return doctor_; }

private:
    ScoreDoctor doctor_;
    std::string readError_;
    std::vector<MusicXmlReader::UnsungLyrics> unsung_;
};

} // namespace hvsinger2
