#pragma once
// One note of the label maker (a note with its tied continuations, or a run of rests): the lyric
// unit that conversion fills with syllables, and the writer of the note fields of every label.
// Holds copies of its notes and of the marks in force, its place in its measure, phrase and
// dynamics groups, and its relations to the notes around it.

#include "engine/analysis/ScoreLabelAdapters.h"
#include "engine/analysis/ScoreLabelMeasure.h"
#include "engine/analysis/ScoreLabelPosition.h"
#include "engine/analysis/ScoreNoteGroup.h"
#include "engine/analysis/ScoreSyllableLabeler.h"
#include "engine/lyric/IConvertable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class ScoreNoteLabeler : public IConvertable
{
public:
    class NoteData
    {
    public:
        NoteData(const ScoreNote& note, double tempo) : note(note), tempo(tempo) {}
        NoteData(const NoteData&) = default;
        NoteData(NoteData&&) noexcept = default;
        NoteData& operator=(const NoteData&) = default;
        NoteData& operator=(NoteData&&) noexcept = default;
        virtual ~NoteData() = default;

        ScoreNote note;
        double tempo;
    };

    ScoreNoteLabeler(const ScoreBeat& beat, const ScoreDynamics& dynamics, const ScoreKey& key)
        : beat_(beat), dynamics_(dynamics), key_(key)
    {
        Summarize();
    }

    // IConvertable
    bool IsRest() const override;
    bool IsConverted() const override { return !syllables_.empty(); }
    bool ParsePhonemeNotation(const ICharRange* range) override;
    std::string GetLyric() const override;
    uint32_t GetLanguage() const override { return language_; }
    ScoreSyllabic GetSyllabic() const override;
    bool HasBreathMark() const override;
    const PhonemeGroups& GetSpecifiedPhonemes() const override { return specified_; }
    void SetResult(const std::vector<ScorePhonemeInfo>& phonemes, uint32_t language, const std::string& text) override;

    // Writes the note fields; raises the range errors of the adapters for values out of range.
    virtual void SetLabel(IScoreNoteLabel& label) const;

    // Stores a copy, and adds the note's length (count 0) to the measure's fill.
    void AddNoteData(const ScoreNote& note, double tempo);
    // Moves everything from `ticks` on into `other`; a note crossing it is cut there.
    void SplitNoteData(ScoreNoteLabeler& other, int64_t ticks);

    // The sum of the notes' lengths, counted as one note.
    ScoreLabelPosition GetLength() const;
    int64_t GetTicks() const;
    const ScorePitch& GetPitch() const;
    bool HasAccent() const;
    bool HasStaccato() const;
    // Whether the last slur mark of the notes opens one (1), closes one (0), or none is there (-1).
    int GetLastSlurEvent() const;
    // Empty when there is no phoneme.
    std::string GetLastPhoneme() const;
    // Appends to the last syllable, with the flags of its first phoneme; nothing when it is empty.
    void AppendPhoneme(const std::string& kind, const std::string& name);
    void RemoveLastPhoneme();
    // Gives every syllable without phonemes the placeholder phoneme, so that every label has one.
    void FillEmptySyllables();
    void NumberSyllables();

    size_t GetSyllableCount() const { return syllables_.size(); }
    const ScoreSyllableLabeler& GetSyllable(size_t index) const { return syllables_[index]; }
    size_t GetNoteDataCount() const { return data_.size(); }
    const NoteData& GetNoteData(size_t index) const { return data_[index]; }
    const ScoreBeat& GetBeat() const { return beat_; }
    const ScoreDynamics& GetDynamics() const { return dynamics_; }
    const ScoreKey& GetKey() const { return key_; }

    // Group membership: the group's position so far becomes the note's position in it.
    void JoinMeasure(ScoreLabelMeasure& measure);
    void JoinPhrase(ScoreNoteGroup& phrase);
    void JoinCrescendo(ScoreNoteGroup& crescendo);
    void JoinDiminuendo(ScoreNoteGroup& diminuendo);

    ScoreLabelMeasure* GetMeasure() const { return measure_; }
    ScoreNoteGroup* GetPhrase() const { return phrase_; }
    ScoreNoteGroup* GetCrescendo() const { return crescendo_; }
    ScoreNoteGroup* GetDiminuendo() const { return diminuendo_; }
    const ScoreLabelPosition& GetPositionInMeasure() const { return inMeasure_; }
    const ScoreLabelPosition& GetPositionInPhrase() const { return inPhrase_; }

    void SetSlurs(bool in, bool out)
    {
        slurIn_ = in ? 1 : 0;
        slurOut_ = out ? 1 : 0;
    }
    void SetPitchDifferenceFromPrev(int32_t semitones)
    {
        fromPrev_ = semitones;
        hasPrev_ = 1;
    }
    void SetPitchDifferenceToNext(int32_t semitones)
    {
        toNext_ = semitones;
        hasNext_ = 1;
    }
    void SetLengthFromPrevAccent(const ScoreLabelPosition& distance) { fromPrevAccent_ = distance; }
    void SetLengthToNextAccent(const ScoreLabelPosition& distance) { toNextAccent_ = distance; }
    void SetLengthFromPrevStaccato(const ScoreLabelPosition& distance) { fromPrevStaccato_ = distance; }
    void SetLengthToNextStaccato(const ScoreLabelPosition& distance) { toNextStaccato_ = distance; }
    void SetPrevPhrase(ScoreNoteGroup* phrase) { prevPhrase_ = phrase; }
    void SetNextPhrase(ScoreNoteGroup* phrase) { nextPhrase_ = phrase; }
    ScoreNoteGroup* GetPrevPhrase() const { return prevPhrase_; }
    ScoreNoteGroup* GetNextPhrase() const { return nextPhrase_; }

private:
    void RebuildLyric();
    // Works out what the analysis asks of the notes again and again, after they change.
    void Summarize();
    // The tick-weighted harmonic mean of the notes' tempi.
    double GetTempo() const;

    std::vector<ScoreSyllableLabeler> syllables_;
    std::string lyric_;
    PhonemeGroups specified_;
    ScoreBeat beat_;
    ScoreDynamics dynamics_;
    ScoreKey key_;
    uint8_t slurIn_ = 0;
    uint8_t slurOut_ = 0;
    int32_t fromPrev_ = 0;
    int32_t toNext_ = 0;
    uint8_t hasPrev_ = 0;
    uint8_t hasNext_ = 0;
    ScoreLabelPosition fromPrevAccent_;
    ScoreLabelPosition toNextAccent_;
    ScoreLabelPosition fromPrevStaccato_;
    ScoreLabelPosition toNextStaccato_;
    ScoreLabelMeasure* measure_ = nullptr;
    ScoreNoteGroup* phrase_ = nullptr;
    ScoreNoteGroup* crescendo_ = nullptr;
    ScoreNoteGroup* diminuendo_ = nullptr;
    ScoreNoteGroup* prevPhrase_ = nullptr;
    ScoreNoteGroup* nextPhrase_ = nullptr;
    ScoreLabelPosition inMeasure_;
    ScoreLabelPosition inPhrase_;
    ScoreLabelPosition inCrescendo_;
    ScoreLabelPosition inDiminuendo_;
    std::vector<NoteData> data_;
    // Kept by Summarize: whether the first note is a rest, whether any note has a breath mark, an
    // accent or a staccato, and their length counted as one note.
    uint8_t rest_ = 0;
    uint8_t breath_ = 0;
    uint8_t accent_ = 0;
    uint8_t staccato_ = 0;
    ScoreLabelPosition length_;
    uint32_t language_ = kLanguageNone;
};

} // namespace hvsinger2
