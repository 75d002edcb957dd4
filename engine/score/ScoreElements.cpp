#include "engine/score/ScoreElements.h"

#include <algorithm>
#include <array>
#include <ostream>

namespace hvsinger2
{
namespace
{

const std::string kEmpty;

struct LanguageNames
{
    std::string underscore;
    std::string tag;
    std::string code;
};

const std::array<LanguageNames, 6> kLanguageNames = {{
    {"ja_JP", "ja-JP", "JPN"},
    {"en_US", "en-US", "ENG"},
    {"zh_CN", "zh-CN", "CHI"},
    {"zh_TW", "zh-TW", "CHI"},
    {"ko_KR", "ko-KR", "KOR"},
    {"fr_FR", "fr-FR", "FRA"},
}};

const LanguageNames* FindLanguage(uint32_t language)
{
    if (language < 1 || language > kLanguageNames.size())
        return nullptr;
    return &kLanguageNames[language - 1];
}

const std::array<std::string, ScoreDynamics::kCount> kDynamicsNames = {"p4", "p3", "p2", "p1", "mp", "n",
                                                                       "mf", "f1", "f2", "f3", "f4"};
const std::array<std::string, ScoreDynamics::kCount> kDynamicsMusicXmlNames = {
    "pppp", "ppp", "pp", "p", "mp", "other-dynamics", "mf", "f", "ff", "fff", "ffff"};

const std::array<std::string, ScoreMode::kCount> kModeNames = {"major",      "minor",   "dorian", "phrygian", "lydian",
                                                               "mixolydian", "aeolian", "ionian", "locrian",  "none"};

const std::array<std::string, 12> kStepNames = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};

const std::array<std::string, 4> kSyllabicNames = {"single", "begin", "end", "middle"};

// Byte by byte, so UTF-8 sequences pass unchanged.
std::string Lowered(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

std::string Uppered(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

template <size_t N>
int64_t IndexOf(const std::array<std::string, N>& table, const std::string& name)
{
    const auto it = std::find(table.begin(), table.end(), name);
    return it == table.end() ? -1 : static_cast<int64_t>(it - table.begin());
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int64_t FloorMod(int64_t a, int64_t b)
{
    return a - FloorDiv(a, b) * b;
}

ScorePitch Normalised(int64_t rawStep, int64_t octave)
{
    return ScorePitch::Transpose(0, static_cast<int32_t>(octave), static_cast<int32_t>(rawStep));
}

} // namespace

uint32_t LanguageCodeFromString(const std::string& text)
{
    static const std::array<std::pair<const char*, uint32_t>, 28> kSpellings = {{
        {"ja-JP", 1}, {"ja-jp", 1}, {"ja_JP", 1}, {"ja_jp", 1}, {"ja", 1},    {"en-US", 2}, {"en-us", 2},
        {"en_US", 2}, {"en_us", 2}, {"en", 2},    {"zh-CN", 3}, {"zh-cn", 3}, {"zh_CN", 3}, {"zh_cn", 3},
        {"zh-TW", 4}, {"zh-tw", 4}, {"zh_TW", 4}, {"zh_tw", 4}, {"ko-KR", 5}, {"ko-kr", 5}, {"ko_KR", 5},
        {"ko_kr", 5}, {"ko", 5},    {"fr-FR", 6}, {"fr-fr", 6}, {"fr_FR", 6}, {"fr_fr", 6}, {"fr", 6},
    }};
    // Every spelling is two or five characters long; most texts (none at all) are neither.
    if (text.size() != 2 && text.size() != 5)
        return kLanguageNone;
    for (const auto& [spelling, language] : kSpellings)
        if (text == spelling)
            return language;
    return kLanguageNone;
}

const std::string& LanguageCodeToString(uint32_t language)
{
    const LanguageNames* names = FindLanguage(language);
    return names ? names->underscore : kEmpty;
}

const std::string& GetLanguageTag(uint32_t language)
{
    const LanguageNames* names = FindLanguage(language);
    return names ? names->tag : kEmpty;
}

const std::string& GetLanguageCode(uint32_t language)
{
    const LanguageNames* names = FindLanguage(language);
    return names ? names->code : kEmpty;
}

// ScoreDynamics

const ScoreDynamics ScoreDynamics::kP4{0};
const ScoreDynamics ScoreDynamics::kP3{1};
const ScoreDynamics ScoreDynamics::kP2{2};
const ScoreDynamics ScoreDynamics::kP1{3};
const ScoreDynamics ScoreDynamics::kMp{4};
const ScoreDynamics ScoreDynamics::kN{5};
const ScoreDynamics ScoreDynamics::kMf{6};
const ScoreDynamics ScoreDynamics::kF1{7};
const ScoreDynamics ScoreDynamics::kF2{8};
const ScoreDynamics ScoreDynamics::kF3{9};
const ScoreDynamics ScoreDynamics::kF4{10};

ScoreDynamics::ScoreDynamics(const std::string& name)
{
    Set(name);
}

void ScoreDynamics::Set(const std::string& name)
{
    const std::string lowered = Lowered(name);
    int64_t index = IndexOf(kDynamicsNames, lowered);
    if (index < 0)
        index = IndexOf(kDynamicsMusicXmlNames, lowered);
    if (index < 0)
        throw std::runtime_error("ScoreDynamics::Set() invalid argument");
    index_ = static_cast<uint64_t>(index);
}

bool ScoreDynamics::IsName(const std::string& name)
{
    const std::string lowered = Lowered(name);
    return IndexOf(kDynamicsNames, lowered) >= 0 || IndexOf(kDynamicsMusicXmlNames, lowered) >= 0;
}

const std::string& ScoreDynamics::GetName() const
{
    return kDynamicsNames[index_];
}

const std::string& ScoreDynamics::GetMusicXmlName() const
{
    return kDynamicsMusicXmlNames[index_];
}

std::ostream& operator<<(std::ostream& out, const ScoreDynamics& dynamics)
{
    return out << dynamics.GetName();
}

// ScoreBeat

ScoreBeat::ScoreBeat(uint64_t beats, uint64_t beatType)
{
    SetBeats(beats);
    SetBeatType(beatType);
}

void ScoreBeat::SetBeats(uint64_t beats)
{
    if (beats == 0 || beats > kMaxBeats)
        throw std::range_error("ScoreBeat::SetBeats() invalid value");
    beats_ = beats;
}

void ScoreBeat::SetBeatType(uint64_t beatType)
{
    if (beatType == 0 || beatType > kMaxBeatType)
        throw std::range_error("ScoreBeat::SetBeatType() invalid value");
    beatType_ = beatType;
}

uint64_t ScoreBeat::GetMeasureLength() const
{
    return beats_ * kTicksPerWholeNote / beatType_;
}

std::ostream& operator<<(std::ostream& out, const ScoreBeat& beat)
{
    return out << beat.GetBeats() << '/' << beat.GetBeatType();
}

// ScoreMode

const ScoreMode ScoreMode::kMajor{uint64_t{0}};
const ScoreMode ScoreMode::kMinor{uint64_t{1}};
const ScoreMode ScoreMode::kDorian{uint64_t{2}};
const ScoreMode ScoreMode::kPhrygian{uint64_t{3}};
const ScoreMode ScoreMode::kLydian{uint64_t{4}};
const ScoreMode ScoreMode::kMixolydian{uint64_t{5}};
const ScoreMode ScoreMode::kAeolian{uint64_t{6}};
const ScoreMode ScoreMode::kIonian{uint64_t{7}};
const ScoreMode ScoreMode::kLocrian{uint64_t{8}};
const ScoreMode ScoreMode::kNone{uint64_t{9}};

ScoreMode::ScoreMode(const std::string& name)
{
    Set(name);
}

void ScoreMode::Set(const std::string& name)
{
    const int64_t index = IndexOf(kModeNames, Lowered(name));
    if (index < 0)
        throw std::runtime_error("ScoreMode::Set() invalid argument");
    index_ = static_cast<uint64_t>(index);
}

const std::string& ScoreMode::GetName() const
{
    return kModeNames[index_];
}

std::ostream& operator<<(std::ostream& out, const ScoreMode& mode)
{
    return out << mode.GetName();
}

// ScoreKey

ScoreKey::ScoreKey(const ScoreMode& mode, int32_t fifths) : mode_(mode)
{
    SetFifths(fifths);
}

void ScoreKey::SetFifths(int32_t fifths)
{
    fifths_ = fifths;
    fifthsIndex_ = static_cast<uint64_t>(FloorMod(fifths, 12));
}

// ScorePitch

ScorePitch ScorePitch::Transpose(int32_t step, int32_t octave, int32_t semitones)
{
    const int64_t raw = int64_t{step} + semitones;
    ScorePitch pitch;
    pitch.step_ = static_cast<int32_t>(FloorMod(raw, kStepCount));
    pitch.octave_ = static_cast<int32_t>(octave + FloorDiv(raw, kStepCount));
    return pitch;
}

void ScorePitch::Set(const std::string& stepName, int32_t octave, int32_t alter)
{
    const int64_t index = IndexOf(kStepNames, Uppered(stepName));
    if (index < 0)
        throw std::runtime_error("ScorePitch::Set() invalid argument");
    *this = Normalised(index + alter, octave);
}

ScorePitch& ScorePitch::operator+=(int32_t semitones)
{
    int64_t step = int64_t{step_} + semitones;
    int64_t octave = octave_;
    while (step < 0)
    {
        if (octave == 0)
            throw std::range_error("ScorePitch octave is out of range : octave < 0");
        step += kStepCount;
        --octave;
    }
    while (step > kStepCount - 1)
    {
        step -= kStepCount;
        ++octave;
    }
    step_ = static_cast<int32_t>(step);
    octave_ = static_cast<int32_t>(octave);
    return *this;
}

const std::string& ScorePitch::GetStepName() const
{
    return GetStepName(step_);
}

const std::string& ScorePitch::GetStepName(int32_t step)
{
    return step >= 0 && step < kStepCount ? kStepNames[static_cast<size_t>(step)] : kEmpty;
}

std::ostream& operator<<(std::ostream& out, const ScorePitch& pitch)
{
    return out << pitch.GetStepName() << pitch.GetOctave();
}

// ScoreSlur

void ScoreSlur::AddStart(int32_t number)
{
    if (std::find(starts_.begin(), starts_.end(), number) == starts_.end())
        starts_.push_back(number);
}

void ScoreSlur::AddStop(int32_t number)
{
    const auto open = std::find(starts_.begin(), starts_.end(), number);
    if (open != starts_.end())
    {
        starts_.erase(open);
        std::erase(stops_, number);
        return;
    }
    if (std::find(stops_.begin(), stops_.end(), number) == stops_.end())
        stops_.push_back(number);
}

void ScoreSlur::ApplyTo(ScoreSlur& other) const
{
    // Copies first: `other` may be this record.
    const std::vector<int32_t> stops = stops_;
    const std::vector<int32_t> starts = starts_;
    for (int32_t number : stops)
        other.AddStop(number);
    for (int32_t number : starts)
        other.AddStart(number);
}

void ScoreSlur::Clear()
{
    starts_.clear();
    stops_.clear();
}

// ScoreSyllabic

const ScoreSyllabic ScoreSyllabic::kSingle{uint64_t{0}};
const ScoreSyllabic ScoreSyllabic::kBegin{uint64_t{1}};
const ScoreSyllabic ScoreSyllabic::kEnd{uint64_t{2}};
const ScoreSyllabic ScoreSyllabic::kMiddle{uint64_t{3}};

ScoreSyllabic::ScoreSyllabic(const std::string& name)
{
    Set(name);
}

void ScoreSyllabic::Set(const std::string& name)
{
    const int64_t index = IndexOf(kSyllabicNames, Lowered(name));
    if (index < 0)
        throw std::runtime_error("ScoreSyllabic::Set() invalid argument");
    index_ = static_cast<uint64_t>(index);
}

const std::string& ScoreSyllabic::GetName() const
{
    return kSyllabicNames[index_];
}

std::ostream& operator<<(std::ostream& out, const ScoreSyllabic& syllabic)
{
    return out << syllabic.GetName();
}

} // namespace hvsinger2
