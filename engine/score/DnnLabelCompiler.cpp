#include "engine/score/DnnLabelCompiler.h"

#include "engine/foundation/SizeRestrictedInputStream.h"
#include "engine/foundation/StreamTokenizer.h"
#include "engine/score/HmmQuestionTable.h"
#include "engine/score/LabelNumbers.h"

#include <algorithm>
#include <array>

namespace hvsinger2
{
namespace
{

constexpr std::array<const char*, ReservedQuestion::kPositionTypeCount> kPositionNames = {
    "Pos_C-State_in_Phone(Fw)",
    "Pos_C-State_in_Phone(Bw)",
    "Pos_C-Frame_in_State(Fw)",
    "Pos_C-Frame_in_State(Bw)",
    "Pos_C-Frame_in_Phone(Fw)",
    "Pos_C-Frame_in_Phone(Bw)",
    "Phone_Duration",
    "Pos_Percent_C-Frame_in_Phone(Fw)",
    "Pos_Percent_C-Frame_in_Phone(Bw)",
    "Pos_Cos_C-Frame_in_Phone(",
    "Idx_C-State_in_Phone(",
    "Log_Pos_C-Frame_in_Phone(Fw)",
    "Log_Pos_C-Frame_in_Phone(Bw)",
    "Log_Phone_Duration",
    "Pos_to_Half_C-Frame_in_Phone(Fw)",
    "Pos_to_Half_C-Frame_in_Phone(Bw)",
    "Phoneme_Duration",
};

struct FieldName
{
    const char* before;
    const char* after;
};

constexpr std::array<const char*, 3> kPitchPrefixes = {
    "L-Note_Abs_Scale<=", "C-Note_Abs_Scale<=", "R-Note_Abs_Scale<="};
constexpr std::array<FieldName, 3> kPitchFields = {{{"/D:", "!"}, {"/E:", "]"}, {"/F:", "#"}}};
constexpr const char* kDynamicsPrefix = "C-Note_Dynamic<=";
constexpr FieldName kDynamicsField = {"-", "^"};
constexpr std::array<const char*, 2> kDeltaPrefixes = {"C-Note_Prev_Delta_Abs_Scale<=",
                                                       "C-Note_Next_Delta_Abs_Scale<="};
constexpr std::array<FieldName, 2> kDeltaFields = {{{"~", "+"}, {"+", "!"}}};
constexpr const char* kAccentHigh = "C-ja_JP_H";
constexpr const char* kAccentLow = "C-ja_JP_L";
constexpr FieldName kAccentFirst = {"/A:", "+"};
constexpr FieldName kAccentSecond = {"+", "+"};

constexpr size_t kPitchCount = 120;
constexpr size_t kStepCount = 39;
constexpr size_t kDynamicsCount = 11;

const std::array<std::string, kPitchCount>& PitchNames()
{
    static const std::array<std::string, kPitchCount> names = []
    {
        const char* const steps[] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
        std::array<std::string, kPitchCount> table;
        for (size_t octave = 0; octave < 10; ++octave)
            for (size_t step = 0; step < 12; ++step)
                table[octave * 12 + step] = steps[step] + std::to_string(octave);
        return table;
    }();
    return names;
}

const std::array<std::string, kStepCount>& PitchSteps()
{
    static const std::array<std::string, kStepCount> steps = []
    {
        std::array<std::string, kStepCount> table;
        for (int i = 0; i < static_cast<int>(kStepCount); ++i)
        {
            const int delta = i - 19;
            table[static_cast<size_t>(i)] = (delta < 0 ? "m" : "p") + std::to_string(delta < 0 ? -delta : delta);
        }
        return table;
    }();
    return steps;
}

const std::array<std::string, kDynamicsCount>& DynamicsNames()
{
    static const std::array<std::string, kDynamicsCount> names = {"p4", "p3", "p2", "p1", "mp", "n",
                                                                  "mf", "f1", "f2", "f3", "f4"};
    return names;
}

bool IsQuestionSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool HasNumberPlaceholder(const std::string& pattern)
{
    const size_t q = pattern.find("%d");
    if (q == std::string::npos)
        return false;
    if (q == 0 || pattern[q - 1] != '%')
        return true;
    return q >= 2 && pattern[q - 2] == '%';
}

std::string NormalizePercent(const std::string& pattern)
{
    std::string text = pattern;
    size_t position = 0;
    for (;;)
    {
        const size_t q = text.find("%%", position);
        if (q == std::string::npos)
            break;
        if (q + 2 < text.size() && text[q + 2] == 'd')
        {
            position = q + 3;
            continue;
        }
        text.erase(q, 1);
        position = q;
    }
    return text;
}

bool SplitNumberPattern(const std::string& pattern, std::string& before, std::string& after)
{
    if (pattern.size() < 2)
        return false;
    const size_t p = pattern.find("%d");
    if (p == std::string::npos)
        return false;
    const size_t start = pattern.find_first_not_of('*');
    before = start < p ? pattern.substr(start, p - start) : std::string();
    if (before.find('*') != std::string::npos)
        return false;
    const size_t star = pattern.find('*', p + 2);
    after = pattern.substr(p + 2, star == std::string::npos ? std::string::npos : star - (p + 2));
    return true;
}

QuestionLine ParseQuestionLine(const std::string& line)
{
    QuestionLine result;
    size_t i = 0;
    const size_t n = line.size();
    // A name indented by white space is taken as if it started the line.
    while (i < n && IsQuestionSpace(line[i]))
        ++i;
    const size_t nameStart = i;
    while (i < n && !IsQuestionSpace(line[i]))
        ++i;
    result.name = line.substr(nameStart, i - nameStart);

    for (;;)
    {
        while (i < n && IsQuestionSpace(line[i]))
            ++i;
        if (i >= n || line[i] == '#')
            break;
        if (line[i] == '{')
        {
            const size_t close = line.find('}', i + 1);
            if (close == std::string::npos)
                return result;
            result.pattern = line.substr(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        const size_t start = i;
        while (i < n && !IsQuestionSpace(line[i]))
            ++i;
        const std::string token = line.substr(start, i - start);
        const std::pair<const char*, std::string*> keys[] = {{"MIN=", &result.min},
                                                             {"MAX=", &result.max},
                                                             {"CLIP_MIN=", &result.clipMin},
                                                             {"CLIP_MAX=", &result.clipMax}};
        bool known = false;
        for (const auto& [key, target] : keys)
        {
            if (token.starts_with(key))
            {
                *target = token.substr(std::char_traits<char>::length(key));
                known = true;
                break;
            }
        }
        // An unknown token is more likely a mistake than something to skip silently.
        if (!known)
            return result;
    }

    result.hasPattern = !result.pattern.empty();
    const bool placeholder = result.hasPattern && HasNumberPlaceholder(result.pattern);
    const bool hasMin = !result.min.empty();
    const bool hasMax = !result.max.empty();
    result.valid = !result.name.empty() && ((result.hasPattern && !placeholder && !hasMin && !hasMax) ||
                                            ((!result.hasPattern || placeholder) && hasMin && hasMax));
    return result;
}

DnnLabelCompiler::DnnLabelCompiler(const LabelAnalyzer* analyzer, LabelPatternPool* pool)
    : analyzer_(analyzer), questionTable_(pool)
{
}

DnnLabelCompiler::~DnnLabelCompiler()
{
    Clear();
}

void DnnLabelCompiler::Clear()
{
    kinds_.clear();
    elementMap_.clear();
    questionTable_.Clear();
    positionCompilers_.clear();
    contextCompilers_.clear();
    positionElements_.clear();
}

uint64_t DnnLabelCompiler::GetElementCount() const
{
    // After a failed load the two may disagree; never index past either.
    return std::min(kinds_.size(), elementMap_.size());
}

StatusCode DnnLabelCompiler::FromStream(IInputStream& input)
{
    Clear();
    uint64_t length = 0;
    input >> length;
    if (length == 0)
        return StatusCode(StatusCode::kSuccess);
    SizeRestrictedInputStream text(input, length);
    return CompileText(text);
}

StatusCode DnnLabelCompiler::CompileText(IInputStream& input)
{
    StreamTokenizer lines(input);
    lines.delimiters = "\n";
    lines.skipLeading = true;
    while (lines.Next())
    {
        const std::string& line = lines.token;
        const auto first = std::find_if_not(line.begin(), line.end(), IsQuestionSpace);
        if (first == line.end() || *first == '#')
            continue;
        if (!CompileLine(line))
            return StatusCode(StatusCode::kStreamError);
    }
    return StatusCode(StatusCode::kSuccess);
}

bool DnnLabelCompiler::CompileLine(const std::string& line)
{
    const QuestionLine q = ParseQuestionLine(line);
    if (!q.valid)
        return false;
    QuestionScale scale;
    scale.min = StringToDouble(q.min);
    scale.max = StringToDouble(q.max);
    scale.clipMin = q.clipMin.empty() ? scale.min : StringToDouble(q.clipMin);
    scale.clipMax = q.clipMax.empty() ? scale.max : StringToDouble(q.clipMax);

    if (!q.hasPattern)
        return AddQuestion(kPosition, q.name, 0, std::string(), scale);

    const QuestionScale none;
    // A series of pitch, dynamics or pitch-step questions becomes one element at its first member.
    for (size_t i = 0; i < kPitchPrefixes.size(); ++i)
        if (q.name.starts_with(kPitchPrefixes[i]))
            return !q.name.substr(std::char_traits<char>::length(kPitchPrefixes[i])).starts_with("C0") ||
                   AddQuestion(kNoteScale, q.name, i, q.pattern, none);
    if (q.name.starts_with(kDynamicsPrefix))
        return !q.name.substr(std::char_traits<char>::length(kDynamicsPrefix)).starts_with("p4") ||
               AddQuestion(kDynamics, q.name, 0, q.pattern, none);
    for (size_t i = 0; i < kDeltaPrefixes.size(); ++i)
        if (q.name.starts_with(kDeltaPrefixes[i]))
            return !q.name.substr(std::char_traits<char>::length(kDeltaPrefixes[i])).starts_with("-19") ||
                   AddQuestion(kScaleDelta, q.name, i, q.pattern, none);
    if (q.name.starts_with(kAccentHigh))
        return AddQuestion(kAccent, q.name, 0, q.pattern, none);
    if (q.name.starts_with(kAccentLow))
        return AddQuestion(kAccent, q.name, 1, q.pattern, none);
    if (HasNumberPlaceholder(q.pattern))
        return AddQuestion(kNumber, q.name, 0, q.pattern, scale);
    return AddQuestion(kPatternList, q.name, 0, q.pattern, none);
}

bool DnnLabelCompiler::AddQuestion(uint8_t kind, const std::string& name, uint64_t index, const std::string& pattern,
                                   const QuestionScale& scale)
{
    kinds_.push_back(kind);
    const std::string normalized = NormalizePercent(pattern);
    const auto extractor = [this](const FieldName& field)
    { return LabelContextExtractor(*analyzer_, field.before, field.after); };
    const auto addContext = [this](std::unique_ptr<IContextCompiler> compiler)
    {
        elementMap_.push_back(static_cast<uint32_t>(contextCompilers_.size()));
        contextCompilers_.push_back(std::move(compiler));
        return true;
    };

    switch (kind)
    {
    case kPosition:
    {
        for (size_t type = 0; type < kPositionNames.size(); ++type)
        {
            const char* position = kPositionNames[type];
            if (!name.starts_with(position))
                continue;
            std::string argument;
            if (type == ReservedQuestion::kCosineFrameInPhone || type == ReservedQuestion::kStateIndex)
            {
                const size_t length = std::char_traits<char>::length(position);
                if (name.size() < length + 2)
                    return false;
                argument = name.substr(length, name.size() - length - 1);
            }
            positionElements_.push_back(static_cast<uint32_t>(elementMap_.size()));
            elementMap_.push_back(static_cast<uint32_t>(positionCompilers_.size()));
            positionCompilers_.push_back(
                std::make_unique<ReservedQuestion>(static_cast<uint8_t>(type), scale, argument));
            return true;
        }
        return false;
    }
    case kPatternList:
    {
        const uint32_t question = questionTable_.AddQuestion(normalized);
        if (question == QuestionTable::kInvalidIndex)
            return false;
        elementMap_.push_back(question);
        return true;
    }
    case kNumber:
    {
        std::string before;
        std::string after;
        if (!SplitNumberPattern(normalized, before, after))
            return false;
        LabelContextExtractor field(*analyzer_, before, after);
        if (!field.IsValid())
            return false;
        return addContext(std::make_unique<IntQuestion>(field, scale));
    }
    case kNoteScale:
    case kScaleDelta:
    case kDynamics:
    {
        const FieldName& fieldName = kind == kNoteScale    ? kPitchFields[index]
                                     : kind == kScaleDelta ? kDeltaFields[index]
                                                           : kDynamicsField;
        const LabelContextExtractor field = extractor(fieldName);
        if (!field.IsValid())
            return false;
        if (kind == kNoteScale)
            return addContext(std::make_unique<SpecialQuestion>(field, PitchNames().data(), kPitchCount));
        if (kind == kScaleDelta)
            return addContext(std::make_unique<SpecialQuestion>(field, PitchSteps().data(), kStepCount));
        return addContext(std::make_unique<SpecialQuestion>(field, DynamicsNames().data(), kDynamicsCount));
    }
    case kAccent:
    {
        const LabelContextExtractor first = extractor(kAccentFirst);
        const LabelContextExtractor second = extractor(kAccentSecond);
        if (!first.IsValid() || !second.IsValid())
            return false;
        return addContext(std::make_unique<HLQuestion>(first, second, name == kAccentHigh));
    }
    default:
        return false;
    }
}

StatusCode DnnLabelCompiler::Compile(const AnalyzedContext& context, const TimingInfo& timing, double* output,
                                     uint64_t first, uint64_t last) const
{
    const StatusCode status = CompileContext(context, output, first, last);
    return status.IsSuccess() ? CompilePositions(timing, output, first, last) : status;
}

StatusCode DnnLabelCompiler::CompileContext(const AnalyzedContext& context, double* output, uint64_t first,
                                            uint64_t last) const
{
    const uint64_t end = std::min(last, GetElementCount());
    for (uint64_t i = first; i < end; ++i)
    {
        const uint8_t kind = kinds_[i];
        if (kind == kPatternList)
        {
            const Question question(&questionTable_, elementMap_[i]);
            if (question.GetIndex() == QuestionTable::kInvalidIndex)
                return StatusCode(StatusCode::kLogicError);
            output[i] = HmmQuestionTable::Match(question, context) ? 1.0 : 0.0;
        }
        else if (kind >= kNumber && kind <= kAccent)
        {
            if (!contextCompilers_[elementMap_[i]]->Compile(context, output + i))
                return StatusCode(StatusCode::kLogicError);
        }
    }
    return StatusCode(StatusCode::kSuccess);
}

StatusCode DnnLabelCompiler::CompilePositions(const TimingInfo& timing, double* output, uint64_t first,
                                              uint64_t last) const
{
    const uint64_t end = std::min(last, GetElementCount());
    for (auto it = std::lower_bound(positionElements_.begin(), positionElements_.end(), first);
         it != positionElements_.end() && *it < end; ++it)
        if (!positionCompilers_[elementMap_[*it]]->Compile(timing, output + *it))
            return StatusCode(StatusCode::kLogicError);
    return StatusCode(StatusCode::kSuccess);
}

} // namespace hvsinger2
