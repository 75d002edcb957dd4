#pragma once
// The record behind one full-context singing label: 118 field texts in 11 categories, written out
// in template order, plus its begin and end times. Also holds the singing label format itself.
// The texts live in one buffer of the record, so filling and resetting a record allocates nothing
// once the buffer has grown to a label's size.

#include "engine/score/AnalyzedContext.h"
#include "engine/score/LabelNumbers.h"
#include "engine/score/LabelTime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace hvsinger2
{

// 255 characters, 118 fields; the field separators are the literal texts between the asterisks.
inline constexpr char kSingingLabelFormat[] =
    "*@*^*-*+*=*_*%*^*_*~*-*!*[*$*]*/A:*-*-*@*~*/B:*_*_*@*|*/C:*+*+*@*&*/D:*!*#*$*%*|*&*;*-*/E:*]*^*=*~*!*@*#*+*]*$*|"
    "*[*&*]*=*^*~*#*_*;*$*&*%*[*|*]*-*^*+*~*=*@*$*!*%*#*|*|*-*&*&*+*[*;*]*;*~*~*^*^*@*[*#*=*!*~*+*!*^*/F:*#*#*-*$*$*+*%"
    "*;*/G:*_*/H:*_*/I:*_*/J:*~*@*";
inline constexpr uint64_t kSingingLabelFieldCount = 118;

// A field of the singing label: its category letter (p, a-j) and its 1-based number in the category.
struct LabelField
{
    char category;
    uint64_t number;

    // The field `offset` places on in the same category: kPhoneme.Plus(-2) is p2, kPositionInMeasure.Plus(7) e17.
    constexpr LabelField Plus(int64_t offset) const
    {
        return {category, static_cast<uint64_t>(static_cast<int64_t>(number) + offset)};
    }
    // The same field in another category of its kind: kNotePitch.In('d') is d1.
    constexpr LabelField In(char other) const { return {other, number}; }
    bool operator==(const LabelField& other) const = default;
};

// The fields of the singing label by name. Note fields are named in e (the current note) and stand in d
// and f for the previous and next note; syllable fields are named in b and stand in a and c; phrase
// fields are named in h and stand in g and i. Fields not named here are never set.
namespace singing_label
{
inline constexpr LabelField kPhonemeKind{'p', 1};
// p2-p6: the phonemes from two before to two after the current one.
inline constexpr LabelField kPhoneme{'p', 4};
// p7-p11: the flags of the same five phonemes.
inline constexpr LabelField kPhonemeFlags{'p', 9};
inline constexpr LabelField kPhonemeFromSyllableStart{'p', 12};
inline constexpr LabelField kPhonemeFromSyllableEnd{'p', 13};
inline constexpr LabelField kPhonemesSincePrevVowel{'p', 14};
inline constexpr LabelField kPhonemesUntilNextVowel{'p', 15};

inline constexpr LabelField kSyllablePhonemeCount{'b', 1};
inline constexpr LabelField kSyllableFromNoteStart{'b', 2};
inline constexpr LabelField kSyllableFromNoteEnd{'b', 3};
inline constexpr LabelField kSyllableLanguage{'b', 4};
inline constexpr LabelField kSyllableText{'b', 5};

inline constexpr LabelField kNotePitch{'e', 1};
inline constexpr LabelField kNoteRelativePitch{'e', 2};
inline constexpr LabelField kNoteKey{'e', 3};
inline constexpr LabelField kNoteBeat{'e', 4};
inline constexpr LabelField kNoteTempo{'e', 5};
inline constexpr LabelField kNoteSyllableCount{'e', 6};
inline constexpr LabelField kNoteLength10ms{'e', 7};
inline constexpr LabelField kNoteLength96ths{'e', 8};
// Families of eight from the named field on: index from the start and from the end, 100 ms since the
// start and to the end, 96ths since the start and to the end, percent passed and percent left.
inline constexpr LabelField kPositionInMeasure{'e', 10};
inline constexpr LabelField kPositionInPhrase{'e', 18};
inline constexpr LabelField kPositionInCrescendo{'e', 41};
inline constexpr LabelField kPositionInDiminuendo{'e', 49};
inline constexpr LabelField kSlurAtStart{'e', 26};
inline constexpr LabelField kSlurAtEnd{'e', 27};
inline constexpr LabelField kDynamics{'e', 28};
// Distances in notes; the 100 ms and 96ths of each follow two and four fields later (e29, e31, e33).
inline constexpr LabelField kNotesToNextAccent{'e', 29};
inline constexpr LabelField kNotesFromPrevAccent{'e', 30};
inline constexpr LabelField kNotesToNextStaccato{'e', 35};
inline constexpr LabelField kNotesFromPrevStaccato{'e', 36};
inline constexpr LabelField kPitchStepFromPrev{'e', 57};
inline constexpr LabelField kPitchStepToNext{'e', 58};
inline constexpr LabelField kAccent{'e', 59};
inline constexpr LabelField kStaccato{'e', 60};

inline constexpr LabelField kPhraseSyllableCount{'h', 1};
inline constexpr LabelField kPhraseNoteCount{'h', 2};

inline constexpr LabelField kSongSyllablesPerMeasure{'j', 1};
inline constexpr LabelField kSongNotesPerMeasure{'j', 2};
inline constexpr LabelField kSongPhraseCount{'j', 3};
} // namespace singing_label

class ScoreLabelData
{
public:
    ScoreLabelData();
    virtual ~ScoreLabelData() = default;

    // Category letter p, a, b, c, d, e, f, g, h, i or j and 1-based number. Raises
    // std::runtime_error "ScoreLabelData::Set() unknown category" or
    // std::out_of_range "ScoreLabelData::Set() number is out of range"; the record is then unchanged.
    void Set(char category, uint64_t number, std::string_view text) { SetField(FieldIndex(category, number), text); }
    void SetNumber(char category, uint64_t number, uint64_t value)
    {
        SetFieldNumber(FieldIndex(category, number), value);
    }
    void SetFlag(char category, uint64_t number, bool flag)
    {
        SetField(FieldIndex(category, number), flag ? "1" : "0");
    }
    std::string Get(char category, uint64_t number) const
    {
        return std::string(GetField(FieldIndex(category, number)));
    }

    void Set(LabelField field, std::string_view text) { Set(field.category, field.number, text); }
    void SetNumber(LabelField field, uint64_t value) { SetNumber(field.category, field.number, value); }
    void SetFlag(LabelField field, bool flag) { SetFlag(field.category, field.number, flag); }
    std::string Get(LabelField field) const { return Get(field.category, field.number); }

    static constexpr uint64_t FieldIndex(LabelField field) { return FieldIndex(field.category, field.number); }
    // The field's index in template order; raises the errors of Set.
    static constexpr uint64_t FieldIndex(char category, uint64_t number)
    {
        if (category < 'a' || category > 'z' || kCategories[category - 'a'].size == 0)
            UnknownCategory();
        const Category& entry = kCategories[category - 'a'];
        if (number == 0 || number > entry.size)
            NumberOutOfRange();
        return entry.first + number - 1;
    }
    // By index in template order (below kSingingLabelFieldCount, unchecked).
    void SetField(uint64_t index, std::string_view text)
    {
        Field& field = fields_[index];
        if (field.begin != 0)
            overwritten_ += field.length;
        else
            setFields_[setCount_++] = static_cast<uint8_t>(index);
        if (IsOwnText(text) || overwritten_ > kSlack || text.size() > kShortText || used_ + text.size() > text_.size())
        {
            SetFieldSlowly(field, text);
            return;
        }
        field = Field{used_, static_cast<uint32_t>(text.size())};
        // Most texts are a few characters: a call to memcpy would cost more than the copy.
        char* out = text_.data() + used_;
        for (const char c : text)
            *out++ = c;
        used_ += static_cast<uint32_t>(text.size());
    }
    void SetFieldNumber(uint64_t index, uint64_t value)
    {
        char digits[kMaxDecimalDigits];
        SetField(index, FormatDecimal(value, digits));
    }
    std::string_view GetField(uint64_t index) const
    {
        return std::string_view(text_.data() + fields_[index].begin, fields_[index].length);
    }
    // Whether the field was set since the record was made or reset.
    bool IsFieldSet(uint64_t index) const { return fields_[index].begin != 0; }
    // Back to the state of a new record, keeping the buffer.
    void Reset();

    void SetMonophone(bool monophone) { monophone_ = monophone ? 1 : 0; }
    void SetTimeFlag(bool timeFlag) { timeFlag_ = timeFlag ? 1 : 0; }
    void SetBeginTime(double seconds) { beginTime_ = seconds; }
    void SetEndTime(double seconds) { endTime_ = seconds; }

    // Writes all fields in template order (only p4 in monophone output) and, with the time flag on,
    // the times; with it off both times are -1.
    void Write(AnalyzedContext& fields, LabelTime& time) const;

private:
    struct Field
    {
        uint32_t begin;
        uint32_t length;
    };
    // Per letter a ... z: the category's first field and its size (0 for letters of no category).
    struct Category
    {
        uint8_t first;
        uint8_t size;
    };
    static constexpr Category kCategories[26] = {{16, 5},  {21, 5},  {26, 5},  {31, 9}, {40, 60}, {100, 9}, {109, 2},
                                                 {111, 2}, {113, 2}, {115, 3}, {0, 0},  {0, 0},   {0, 0},   {0, 0},
                                                 {0, 0},   {0, 16},  {0, 0},   {0, 0},  {0, 0},   {0, 0},   {0, 0},
                                                 {0, 0},   {0, 0},   {0, 0},   {0, 0},  {0, 0}};
    static constexpr std::string_view kUnset = "xx";
    // A record keeps at most this many bytes of overwritten texts.
    static constexpr uint64_t kSlack = 1024;
    // Longer texts take the checked way in.
    static constexpr uint64_t kShortText = 256;
    // What the text buffer grows to at least: a whole label's texts.
    static constexpr uint64_t kMinimumRoom = 512;

    [[noreturn]] static void UnknownCategory();
    [[noreturn]] static void NumberOutOfRange();
    bool IsOwnText(std::string_view text) const
    {
        const std::less<const char*> before;
        return !text.empty() && !before(text.data(), text_.data()) && before(text.data(), text_.data() + used_);
    }
    void SetFieldSlowly(Field& field, std::string_view text);
    // Drops the texts no field refers to any more.
    void Compact();

    std::array<Field, kSingingLabelFieldCount> fields_;
    // "xx" first, which every unset field refers to, then the texts in the order they were set (a
    // set field never refers to the first one, even when its text is "xx").
    std::string text_;
    // The bytes of `text_` in use; the rest is room for texts to come.
    uint32_t used_ = static_cast<uint32_t>(kUnset.size());
    // Bytes of texts that fields referred to before they were set again.
    uint64_t overwritten_ = 0;
    // The fields set since the last reset, each once, so that a reset touches only those.
    std::array<uint8_t, kSingingLabelFieldCount> setFields_{};
    uint64_t setCount_ = 0;
    uint8_t monophone_ = 0;
    uint8_t timeFlag_ = 1;
    double beginTime_ = -1.0;
    double endTime_ = -1.0;
};

} // namespace hvsinger2
