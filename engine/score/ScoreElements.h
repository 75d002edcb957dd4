#pragma once
// The small value classes an engine score is made of (dynamics, time signature, key, pitch, slur,
// syllabic, note, attached phoneme), the score's time unit and the lyric language numbers.

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace hvsinger2
{

constexpr uint64_t kTicksPerQuarterNote = 960;
constexpr uint64_t kTicksPerWholeNote = 3840;

constexpr uint32_t kLanguageNone = 0;
constexpr uint32_t kLanguageJapanese = 1;
constexpr uint32_t kLanguageEnglish = 2;
constexpr uint32_t kLanguageMandarin = 3;
constexpr uint32_t kLanguageTaiwanese = 4;
constexpr uint32_t kLanguageKorean = 5;
constexpr uint32_t kLanguageFrench = 6;

// Exact, case-sensitive; unknown spellings give 0.
uint32_t LanguageCodeFromString(const std::string& text);
// "ja_JP" ...; empty outside 1..6.
const std::string& LanguageCodeToString(uint32_t language);
// "ja-JP" ...; empty outside 1..6.
const std::string& GetLanguageTag(uint32_t language);
// "JPN", "ENG", "CHI", "KOR", "FRA"; empty outside 1..6.
const std::string& GetLanguageCode(uint32_t language);

class ScoreDynamics
{
public:
    static constexpr uint64_t kCount = 11;

    constexpr ScoreDynamics() = default;
    // An index past the name tables would be read out of bounds later, so it is refused here.
    constexpr explicit ScoreDynamics(uint64_t index) : index_(index)
    {
        if (index >= kCount)
            throw std::out_of_range("ScoreDynamics::ScoreDynamics() invalid argument");
    }
    explicit ScoreDynamics(const std::string& name);
    virtual ~ScoreDynamics() = default;

    // Internal names first, then MusicXML names, in any letter case.
    void Set(const std::string& name);
    // Whether Set would take the name.
    static bool IsName(const std::string& name);
    uint64_t GetIndex() const { return index_; }
    const std::string& GetName() const;
    const std::string& GetMusicXmlName() const;

    bool operator==(const ScoreDynamics& other) const { return index_ == other.index_; }

    static const ScoreDynamics kP4, kP3, kP2, kP1, kMp, kN, kMf, kF1, kF2, kF3, kF4;

private:
    uint64_t index_ = 5;
};

std::ostream& operator<<(std::ostream& out, const ScoreDynamics& dynamics);

class ScoreBeat
{
public:
    // The largest values the setters take. A measure's ticks before the division by the beat type stay
    // below 2^32 and beat types below 2^32, so products of two time signatures and a position in a
    // measure, as a time-signature change rescales it, fit unsigned 64 bits.
    static constexpr uint64_t kMaxBeats = ((uint64_t{1} << 32) - 1) / kTicksPerWholeNote;
    static constexpr uint64_t kMaxBeatType = (uint64_t{1} << 32) - 1;

    ScoreBeat() = default;
    // A zero would give a measure that cannot be filled, so it is refused like the setters do.
    ScoreBeat(uint64_t beats, uint64_t beatType);
    virtual ~ScoreBeat() = default;

    // Raise std::range_error for 0 and for values above the maxima, keeping the old value.
    void SetBeats(uint64_t beats);
    void SetBeatType(uint64_t beatType);
    uint64_t GetBeats() const { return beats_; }
    uint64_t GetBeatType() const { return beatType_; }
    // Ticks per measure, truncated.
    uint64_t GetMeasureLength() const;

    bool operator==(const ScoreBeat& other) const = default;

private:
    uint64_t beats_ = 4;
    uint64_t beatType_ = 4;
};

std::ostream& operator<<(std::ostream& out, const ScoreBeat& beat);

class ScoreMode
{
public:
    static constexpr uint64_t kCount = 10;

    ScoreMode() = default;
    explicit ScoreMode(const std::string& name);
    virtual ~ScoreMode() = default;

    void Set(const std::string& name);
    uint64_t GetIndex() const { return index_; }
    const std::string& GetName() const;

    bool operator==(const ScoreMode& other) const { return index_ == other.index_; }

    static const ScoreMode kMajor, kMinor, kDorian, kPhrygian, kLydian, kMixolydian, kAeolian, kIonian, kLocrian, kNone;

private:
    constexpr explicit ScoreMode(uint64_t index) : index_(index) {}

    uint64_t index_ = 0;
};

std::ostream& operator<<(std::ostream& out, const ScoreMode& mode);

class ScoreKey
{
public:
    ScoreKey() = default;
    ScoreKey(const ScoreMode& mode, int32_t fifths);
    virtual ~ScoreKey() = default;

    void SetFifths(int32_t fifths);
    int32_t GetFifths() const { return fifths_; }
    // The fifths reduced into 0..11.
    uint64_t GetFifthsIndex() const { return fifthsIndex_; }
    const ScoreMode& GetMode() const { return mode_; }
    void SetMode(const ScoreMode& mode) { mode_ = mode; }

    bool operator==(const ScoreKey& other) const = default;

private:
    ScoreMode mode_;
    uint64_t fifthsIndex_ = 0;
    int32_t fifths_ = 0;
};

// No virtual operations: pitches are stored in bulk.
class ScorePitch
{
public:
    static constexpr int32_t kStepCount = 12;

    ScorePitch() = default;

    // The step and octave after adding `semitones` to `step`, normalised into 0..11; no range check.
    static ScorePitch Transpose(int32_t step, int32_t octave, int32_t semitones);

    // Accepts the single letters C D E F G A B in either case; others raise
    // "ScorePitch::Set() invalid argument" and leave the pitch unchanged.
    void Set(const std::string& stepName, int32_t octave, int32_t alter);

    // Raises std::range_error when the result would lie below octave 0.
    ScorePitch& operator+=(int32_t semitones);
    ScorePitch& operator-=(int32_t semitones) { return *this += -semitones; }
    ScorePitch& operator++() { return *this += 1; }

    int32_t GetStep() const { return step_; }
    int32_t GetOctave() const { return octave_; }
    const std::string& GetStepName() const;
    static const std::string& GetStepName(int32_t step);

    bool operator==(const ScorePitch& other) const = default;

private:
    int32_t step_ = 0;
    int32_t octave_ = 4;
};

std::ostream& operator<<(std::ostream& out, const ScorePitch& pitch);

class ScoreSlur
{
public:
    ScoreSlur() = default;
    ScoreSlur(const ScoreSlur&) = default;
    ScoreSlur(ScoreSlur&&) noexcept = default;
    ScoreSlur& operator=(const ScoreSlur&) = default;
    ScoreSlur& operator=(ScoreSlur&&) noexcept = default;
    virtual ~ScoreSlur() = default;

    void AddStart(int32_t number);
    // Cancels a matching open start; a stop without a start is remembered.
    void AddStop(int32_t number);
    // Stops first, then starts, each in list order.
    void ApplyTo(ScoreSlur& other) const;
    void Clear();
    bool IsEmpty() const { return starts_.empty() && stops_.empty(); }

    const std::vector<int32_t>& GetStarts() const { return starts_; }
    const std::vector<int32_t>& GetStops() const { return stops_; }

    bool operator==(const ScoreSlur& other) const = default;

private:
    std::vector<int32_t> starts_;
    std::vector<int32_t> stops_;
};

class ScoreSyllabic
{
public:
    ScoreSyllabic() = default;
    explicit ScoreSyllabic(const std::string& name);
    virtual ~ScoreSyllabic() = default;

    void Set(const std::string& name);
    uint64_t GetIndex() const { return index_; }
    const std::string& GetName() const;

    bool operator==(const ScoreSyllabic& other) const { return index_ == other.index_; }

    static const ScoreSyllabic kSingle, kBegin, kEnd, kMiddle;

private:
    constexpr explicit ScoreSyllabic(uint64_t index) : index_(index) {}

    uint64_t index_ = 0;
};

std::ostream& operator<<(std::ostream& out, const ScoreSyllabic& syllabic);

// A note or rest; producers fill the fields directly.
class ScoreNote
{
public:
    ScoreNote() = default;
    ScoreNote(const ScoreNote&) = default;
    ScoreNote(ScoreNote&&) noexcept = default;
    ScoreNote& operator=(const ScoreNote&) = default;
    ScoreNote& operator=(ScoreNote&&) noexcept = default;
    virtual ~ScoreNote() = default;

    bool rest = true;
    uint64_t duration = 0;
    bool breath = false;
    bool accent = false;
    bool staccato = false;
    bool tieStart = false;
    bool tieStop = false;
    ScoreSlur slur;
    bool slurStart = false;
    bool slurStop = false;
    // The four below are filled only when writing MusicXML.
    std::string noteType;
    uint64_t dots = 0;
    uint64_t actualNotes = 0;
    uint64_t normalNotes = 0;
    uint32_t language = kLanguageNone;
    ScorePitch pitch;
    ScoreSyllabic syllabic;
    std::string lyric;

    bool operator==(const ScoreNote& other) const = default;
};

// One phoneme that lyric conversion attached to a note.
class ScorePhonemeInfo
{
public:
    ScorePhonemeInfo(const std::string& kind, const std::string& phoneme, int32_t flags)
        : kind_(kind), phoneme_(phoneme), flags_(flags)
    {
    }
    ScorePhonemeInfo(const ScorePhonemeInfo&) = default;
    ScorePhonemeInfo(ScorePhonemeInfo&&) noexcept = default;
    ScorePhonemeInfo& operator=(const ScorePhonemeInfo&) = default;
    ScorePhonemeInfo& operator=(ScorePhonemeInfo&&) noexcept = default;
    virtual ~ScorePhonemeInfo() = default;

    const std::string& GetKind() const { return kind_; }
    const std::string& GetPhoneme() const { return phoneme_; }
    // The lyric mark flags: the low eight bits.
    uint8_t GetFlags() const { return static_cast<uint8_t>(flags_ & 0xFF); }

    bool operator==(const ScorePhonemeInfo& other) const = default;

private:
    std::string kind_;
    std::string phoneme_;
    int32_t flags_;
};

} // namespace hvsinger2
