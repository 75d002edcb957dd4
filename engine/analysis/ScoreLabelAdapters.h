/*
 * Splits the description of a song item into two halves: a labeler calls the setters of an
 * interface, and the adapter behind it decides which calls become fields of a ScoreLabelData and
 * where they land. A setter that an adapter does not support has an empty body, so the caller goes
 * through the same calls for a current item and for a neighbour. The adapters hold a reference to
 * the record and a category letter or an offset, nothing else, so several may fill one record in
 * turn. Derived classes fix that letter or offset, or switch further setters on.
 */
#pragma once
// The writers through which the note, syllable and phoneme labelers fill one label record. Each
// adapter knows the record and which category (note d, e, f; syllable a, b, c) or phoneme offset
// (-2 ... +2) it fills, so one labeler can describe itself as the current item or as a neighbour.
// The concrete adapters belong to the label maker and are kept in their own namespace.

#include "engine/analysis/ScoreLabelPosition.h"
#include "engine/score/ScoreElements.h"
#include "engine/score/ScoreLabelData.h"

#include <cstdint>
#include <string>

namespace hvsinger2
{

// Every setter is pure, so an adapter that shows only part of a note must still override the rest
// with empty bodies, as NoteLabelBase does. A setter added here has to be added there too.
class IScoreNoteLabel
{
public:
    virtual ~IScoreNoteLabel() = default;
    virtual void SetPitch(const ScorePitch& pitch) = 0;
    virtual void SetRelativePitch(const ScorePitch& pitch, const ScoreKey& key) = 0;
    virtual void SetKey(const ScoreKey& key) = 0;
    virtual void SetBeat(const ScoreBeat& beat) = 0;
    virtual void SetTempo(double tempo) = 0;
    virtual void SetSyllableCount(uint64_t count) = 0;
    virtual void SetLength(const ScoreLabelPosition& length) = 0;
    // `position` is the note's place in the group, `total` the group's whole extent.
    virtual void SetPositionInMeasure(const ScoreLabelPosition& position, const ScoreLabelPosition& total) = 0;
    virtual void SetPositionInPhrase(const ScoreLabelPosition& position, const ScoreLabelPosition& total) = 0;
    virtual void SetSlurIn(bool slur) = 0;
    virtual void SetSlurOut(bool slur) = 0;
    virtual void SetDynamics(const ScoreDynamics& dynamics) = 0;
    virtual void SetAccent(bool accent) = 0;
    virtual void SetLengthFromPrevAccent(const ScoreLabelPosition& distance) = 0;
    virtual void SetLengthToNextAccent(const ScoreLabelPosition& distance) = 0;
    virtual void SetStaccato(bool staccato) = 0;
    virtual void SetLengthFromPrevStaccato(const ScoreLabelPosition& distance) = 0;
    virtual void SetLengthToNextStaccato(const ScoreLabelPosition& distance) = 0;
    virtual void SetPositionInCrescendo(const ScoreLabelPosition& position, const ScoreLabelPosition& total) = 0;
    virtual void SetPositionInDiminuendo(const ScoreLabelPosition& position, const ScoreLabelPosition& total) = 0;
    virtual void SetPitchDifferenceFromPrev(int32_t semitones) = 0;
    virtual void SetPitchDifferenceToNext(int32_t semitones) = 0;
    virtual void SetPrevPhrase(uint64_t syllables, int64_t notes) = 0;
    virtual void SetPhrase(uint64_t syllables, int64_t notes) = 0;
    virtual void SetNextPhrase(uint64_t syllables, int64_t notes) = 0;
};

// Has no optional setters in practice: SyllableLabel writes the same fields for a neighbour as for
// the current syllable.
class IScoreSyllableLabel
{
public:
    virtual ~IScoreSyllableLabel() = default;
    virtual void SetPhonemeCount(uint64_t count) = 0;
    virtual void SetPositionInNote(uint64_t index, uint64_t count) = 0;
    virtual void SetLanguage(const std::string& code) = 0;
    virtual void SetText(const std::string& text) = 0;
};

// Name and flags are written for each offset, the other setters only by CurrentPhonemeLabel.
class IScorePhonemeLabel
{
public:
    virtual ~IScorePhonemeLabel() = default;
    virtual void SetKind(const std::string& kind) = 0;
    virtual void SetPhoneme(const std::string& phoneme) = 0;
    virtual void SetFlags(const std::string& flags) = 0;
    virtual void SetPositionInSyllable(uint64_t index, uint64_t count) = 0;
    virtual void SetDistanceFromPrevVowel(uint64_t distance) = 0;
    virtual void SetDistanceToNextVowel(uint64_t distance) = 0;
};

namespace label_adapters
{

// The first seven note slots, for any of the note categories; the rest write nothing.
class NoteLabelBase : public IScoreNoteLabel
{
public:
    // The record must outlive the adapter. The label maker also uses this class directly with
    // category e, to describe a note that can be shown as a neighbour but not in full.
    NoteLabelBase(ScoreLabelData& data, char category) : data_(data), category_(category) {}

    void SetPitch(const ScorePitch& pitch) override;
    void SetRelativePitch(const ScorePitch& pitch, const ScoreKey& key) override;
    void SetKey(const ScoreKey& key) override;
    void SetBeat(const ScoreBeat& beat) override;
    // Raises std::out_of_range "_NoteLabel::SetTempo()" for a tempo that is not positive.
    void SetTempo(double tempo) override;
    void SetSyllableCount(uint64_t count) override;
    void SetLength(const ScoreLabelPosition& length) override;
    // From here on the bodies are empty: a neighbour may be told these values, but its fields stay
    // unset. NoteLabel overrides each of them.
    void SetPositionInMeasure(const ScoreLabelPosition&, const ScoreLabelPosition&) override {}
    void SetPositionInPhrase(const ScoreLabelPosition&, const ScoreLabelPosition&) override {}
    void SetSlurIn(bool) override {}
    void SetSlurOut(bool) override {}
    void SetDynamics(const ScoreDynamics&) override {}
    void SetAccent(bool) override {}
    void SetLengthFromPrevAccent(const ScoreLabelPosition&) override {}
    void SetLengthToNextAccent(const ScoreLabelPosition&) override {}
    void SetStaccato(bool) override {}
    void SetLengthFromPrevStaccato(const ScoreLabelPosition&) override {}
    void SetLengthToNextStaccato(const ScoreLabelPosition&) override {}
    void SetPositionInCrescendo(const ScoreLabelPosition&, const ScoreLabelPosition&) override {}
    void SetPositionInDiminuendo(const ScoreLabelPosition&, const ScoreLabelPosition&) override {}
    void SetPitchDifferenceFromPrev(int32_t) override {}
    void SetPitchDifferenceToNext(int32_t) override {}
    void SetPrevPhrase(uint64_t, int64_t) override {}
    void SetPhrase(uint64_t, int64_t) override {}
    void SetNextPhrase(uint64_t, int64_t) override {}

protected:
    // Not owned. Nothing is cleared on construction, so a second adapter on the same record adds
    // to what the first one wrote.
    ScoreLabelData& data_;
    // The letter under which the seven setters write their fields: d, e or f.
    char category_;
};

// The current note: every slot, category e plus the phrase categories g, h and i.
class NoteLabel : public NoteLabelBase
{
public:
    // The seven setters of the base class are inherited unchanged; the letter e alone sends them
    // to the current note's fields.
    explicit NoteLabel(ScoreLabelData& data) : NoteLabelBase(data, 'e') {}

    // This and the overrides below replace the empty bodies of the base. A setter left out here
    // would compile without complaint and leave its fields unset, because the base already
    // satisfies the interface.
    void SetPositionInMeasure(const ScoreLabelPosition& position, const ScoreLabelPosition& total) override;
    void SetPositionInPhrase(const ScoreLabelPosition& position, const ScoreLabelPosition& total) override;
    void SetSlurIn(bool slur) override;
    void SetSlurOut(bool slur) override;
    void SetDynamics(const ScoreDynamics& dynamics) override;
    void SetAccent(bool accent) override;
    void SetLengthFromPrevAccent(const ScoreLabelPosition& distance) override;
    void SetLengthToNextAccent(const ScoreLabelPosition& distance) override;
    void SetStaccato(bool staccato) override;
    void SetLengthFromPrevStaccato(const ScoreLabelPosition& distance) override;
    void SetLengthToNextStaccato(const ScoreLabelPosition& distance) override;
    void SetPositionInCrescendo(const ScoreLabelPosition& position, const ScoreLabelPosition& total) override;
    void SetPositionInDiminuendo(const ScoreLabelPosition& position, const ScoreLabelPosition& total) override;
    void SetPitchDifferenceFromPrev(int32_t semitones) override;
    void SetPitchDifferenceToNext(int32_t semitones) override;
    // The three phrase setters do not use category_: they fill g, h and i, which exist for the
    // current note only.
    void SetPrevPhrase(uint64_t syllables, int64_t notes) override;
    void SetPhrase(uint64_t syllables, int64_t notes) override;
    void SetNextPhrase(uint64_t syllables, int64_t notes) override;
};

// Adds no setters, so a note described through it fills the base fields of category d and nothing
// else.
class PrevNoteLabel : public NoteLabelBase
{
public:
    explicit PrevNoteLabel(ScoreLabelData& data) : NoteLabelBase(data, 'd') {}
};

// The counterpart for category f, with the same limited set of fields.
class NextNoteLabel : public NoteLabelBase
{
public:
    explicit NextNoteLabel(ScoreLabelData& data) : NoteLabelBase(data, 'f') {}
};

// Previous, current and next syllable differ only in the letter. That is why the label maker can
// describe a syllable once as the current one and copy its fields to the place of a neighbour.
class SyllableLabel : public IScoreSyllableLabel
{
public:
    SyllableLabel(ScoreLabelData& data, char category) : data_(data), category_(category) {}

    void SetPhonemeCount(uint64_t count) override;
    void SetPositionInNote(uint64_t index, uint64_t count) override;
    void SetLanguage(const std::string& code) override;
    void SetText(const std::string& text) override;

private:
    ScoreLabelData& data_;
    // One of a, b or c; it decides which syllable's fields the setters fill.
    char category_;
};

class PrevSyllableLabel : public SyllableLabel
{
public:
    explicit PrevSyllableLabel(ScoreLabelData& data) : SyllableLabel(data, 'a') {}
};

// The label maker describes each syllable through this class, whatever its role in the label, and
// moves the fields from b to a or c afterwards.
class CurrentSyllableLabel : public SyllableLabel
{
public:
    explicit CurrentSyllableLabel(ScoreLabelData& data) : SyllableLabel(data, 'b') {}
};

class NextSyllableLabel : public SyllableLabel
{
public:
    explicit NextSyllableLabel(ScoreLabelData& data) : SyllableLabel(data, 'c') {}
};

// Names and flags for every offset; the rest of the phoneme fields only for the current phoneme.
class PhonemeLabel : public IScorePhonemeLabel
{
public:
    // The offset counts phonemes from the current one, negative for earlier ones.
    PhonemeLabel(ScoreLabelData& data, int offset) : data_(data), offset_(offset) {}

    // Empty here, because kind, position and vowel distances have one place in the label, which
    // belongs to the current phoneme.
    void SetKind(const std::string&) override {}
    void SetPhoneme(const std::string& phoneme) override;
    void SetFlags(const std::string& flags) override;
    void SetPositionInSyllable(uint64_t, uint64_t) override {}
    void SetDistanceFromPrevVowel(uint64_t) override {}
    void SetDistanceToNextVowel(uint64_t) override {}

protected:
    ScoreLabelData& data_;
    // From -2 to 2 in the classes below, so one label has room for five names and five sets of
    // flags.
    int offset_;
};

// Two phonemes back in the song, which may well lie in another syllable or note.
class PrevPrevPhonemeLabel : public PhonemeLabel
{
public:
    explicit PrevPrevPhonemeLabel(ScoreLabelData& data) : PhonemeLabel(data, -2) {}
};

class PrevPhonemeLabel : public PhonemeLabel
{
public:
    explicit PrevPhonemeLabel(ScoreLabelData& data) : PhonemeLabel(data, -1) {}
};

// Fills all phoneme fields. The label maker describes neighbours through it as well, keeps the
// result, and then shows only their names and flags at the right offset.
class CurrentPhonemeLabel : public PhonemeLabel
{
public:
    explicit CurrentPhonemeLabel(ScoreLabelData& data) : PhonemeLabel(data, 0) {}

    // These four are the setters that the base class ignores; name and flags come from the base
    // with offset 0.
    void SetKind(const std::string& kind) override;
    void SetPositionInSyllable(uint64_t index, uint64_t count) override;
    void SetDistanceFromPrevVowel(uint64_t distance) override;
    void SetDistanceToNextVowel(uint64_t distance) override;
};

class NextPhonemeLabel : public PhonemeLabel
{
public:
    explicit NextPhonemeLabel(ScoreLabelData& data) : PhonemeLabel(data, 1) {}
};

// The farthest phoneme ahead that a label shows; at the end of the song there is none, and its
// fields stay unset.
class NextNextPhonemeLabel : public PhonemeLabel
{
public:
    explicit NextNextPhonemeLabel(ScoreLabelData& data) : PhonemeLabel(data, 2) {}
};

} // namespace label_adapters

} // namespace hvsinger2
