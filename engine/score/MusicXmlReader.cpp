#include "engine/score/MusicXmlReader.h"

#include "engine/foundation/FormattedInput.h"
#include "engine/foundation/MemoryStream.h"
#include "engine/foundation/StringUtil.h"
#include "engine/score/MxlArchive.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace hvsinger2
{

namespace
{

// Whether an element name is the given literal: sizes first, so most names are told apart at once.
template <size_t N>
bool Is(const std::string& name, const char (&literal)[N])
{
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

// MusicXML numbers wedges and other spanners from 1 to 16.
constexpr uint64_t kMaxWedgeNumber = 16;

// Also true when either value is not a number.
bool Differs(double a, double b)
{
    return !(a == b);
}

// The tempo range a song can be sung at; marks outside it are brought into it, and marks that are
// not a positive number are ignored.
constexpr double kMinTempo = 20.0;
constexpr double kMaxTempo = 400.0;

bool UsableTempo(double& tempo)
{
    if (!std::isfinite(tempo) || tempo <= 0.0)
        return false;
    tempo = std::clamp(tempo, kMinTempo, kMaxTempo);
    return true;
}

// A tempo mark at a position (ticks from the start of its measure).
struct TempoMark
{
    uint64_t offset;
    double tempo;
    // Marks of the sung part itself are read with its notes, in document order.
    bool own = false;
};

// The store of one measure: marks and notes in document order, so that the notes can be fitted to
// the measure before anything is sent. Its storage is kept from one measure to the next.
class MeasureScore
{
public:
    void AddTempoMark(double tempo) { Add(Kind::kTempo, tempos_, tempo); }
    void AddBeatMark(const ScoreBeat& beat) { Add(Kind::kBeat, beats_, beat); }
    void AddKeyMark(const ScoreKey& key) { Add(Kind::kKey, keys_, key); }
    void AddDynamicsMark(const ScoreDynamics& dynamics) { Add(Kind::kDynamics, dynamics_, dynamics); }
    void StartCrescendo() { events_.push_back({Kind::kStartCrescendo, 0}); }
    void StartDiminuendo() { events_.push_back({Kind::kStartDiminuendo, 0}); }
    void StopCrescendo() { events_.push_back({Kind::kStopCrescendo, 0}); }
    void StopDiminuendo() { events_.push_back({Kind::kStopDiminuendo, 0}); }
    void AddNote(ScoreNote note) { Add(Kind::kNote, notes_, XmlNoteAdder{std::move(note)}); }

    // The events in order, with each tempo mark of the other parts before the first note that starts
    // at or after it (a mark inside a note waits for the next one); a note of no length is not sent.
    // `tempo` is the last tempo sent: a mark that repeats it is not sent again.
    void Write(IScoreWritable& sink, const std::vector<TempoMark>& tempos, double& tempo) const
    {
        size_t nextTempo = 0;
        uint64_t position = 0;
        const auto sendTemposUpTo = [&](uint64_t limit)
        {
            for (; nextTempo < tempos.size() && tempos[nextTempo].offset <= limit; ++nextTempo)
            {
                if (!tempos[nextTempo].own && Differs(tempos[nextTempo].tempo, tempo))
                {
                    tempo = tempos[nextTempo].tempo;
                    sink.AddTempoMark(tempo);
                }
            }
        };
        for (const Event& event : events_)
        {
            switch (event.kind)
            {
            case Kind::kTempo:
                if (Differs(tempos_[event.index], tempo))
                {
                    tempo = tempos_[event.index];
                    sink.AddTempoMark(tempo);
                }
                break;
            case Kind::kBeat:
                sink.AddBeatMark(beats_[event.index]);
                break;
            case Kind::kKey:
                sink.AddKeyMark(keys_[event.index]);
                break;
            case Kind::kDynamics:
                sink.AddDynamicsMark(dynamics_[event.index]);
                break;
            case Kind::kStartCrescendo:
                sink.StartCrescendo();
                break;
            case Kind::kStartDiminuendo:
                sink.StartDiminuendo();
                break;
            case Kind::kStopCrescendo:
                sink.StopCrescendo();
                break;
            case Kind::kStopDiminuendo:
                sink.StopDiminuendo();
                break;
            case Kind::kNote:
                if (notes_[event.index].note.duration != 0)
                {
                    sendTemposUpTo(position);
                    notes_[event.index].Write(sink);
                    position += notes_[event.index].note.duration;
                }
                break;
            }
        }
        sendTemposUpTo(std::numeric_limits<uint64_t>::max());
    }

    // Every time signature of the measure becomes `beat`, placed first when the measure has none.
    void ReplaceBeats(const ScoreBeat& beat)
    {
        if (beats_.empty())
        {
            events_.insert(events_.begin(), {Kind::kBeat, 0});
            beats_.push_back(beat);
        }
        for (ScoreBeat& each : beats_)
            each = beat;
    }

    void Clear()
    {
        events_.clear();
        tempos_.clear();
        beats_.clear();
        keys_.clear();
        dynamics_.clear();
        notes_.clear();
    }

    // A stored note event: sent only when it has a length.
    struct XmlNoteAdder
    {
        ScoreNote note;

        void Write(IScoreWritable& sink) const
        {
            if (note.duration != 0)
                sink.AddNote(note);
        }
    };

    std::vector<XmlNoteAdder>& GetNotes() { return notes_; }

private:
    enum class Kind : uint8_t
    {
        kTempo,
        kBeat,
        kKey,
        kDynamics,
        kStartCrescendo,
        kStartDiminuendo,
        kStopCrescendo,
        kStopDiminuendo,
        kNote,
    };
    struct Event
    {
        Kind kind;
        size_t index;
    };

    template <typename T, typename V>
    void Add(Kind kind, std::vector<T>& values, V&& value)
    {
        events_.push_back({kind, values.size()});
        values.push_back(std::forward<V>(value));
    }

    std::vector<Event> events_;
    std::vector<double> tempos_;
    std::vector<ScoreBeat> beats_;
    std::vector<ScoreKey> keys_;
    std::vector<ScoreDynamics> dynamics_;
    std::vector<XmlNoteAdder> notes_;
};

enum WedgeState : int64_t
{
    kWedgeNone = 0,
    kCrescendoRunning = 1,
    kDiminuendoRunning = 2,
    kCrescendoSuspended = 3,
    kDiminuendoSuspended = 4,
};

// The one melodic line read from a part: the voice and staff of the part's first note. MusicXML leaves
// both out for a single voice on a single staff, which is voice 1 on staff 1.
struct LineFilter
{
    std::string voice = "1";
    std::string staff = "1";
};

std::string_view TrimmedView(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsWhitespaceCharacter(text[begin]))
        ++begin;
    while (end > begin && IsWhitespaceCharacter(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The trimmed text of the first child of that name, or the fallback when there is none or it is empty.
std::string_view ChildTextOr(const XmlData& element, const char* name, const char* fallback)
{
    for (const auto& child : element.getChildren())
    {
        if (child->getName() == name)
        {
            const std::string_view text = TrimmedView(child->getText());
            return text.empty() ? std::string_view(fallback) : text;
        }
    }
    return fallback;
}

bool HasChild(const XmlData& element, const char* name)
{
    for (const auto& child : element.getChildren())
    {
        if (child->getName() == name)
            return true;
    }
    return false;
}

// A grace note has no duration of its own and a chord's later notes sound with its first one: neither
// is a note of the sung line.
bool IsLineNote(const XmlData& note, const LineFilter& line)
{
    // One look at each child: a note is read for every note of the song.
    const XmlData* voice = nullptr;
    const XmlData* staff = nullptr;
    for (const auto& child : note.getChildren())
    {
        const std::string& name = child->getName();
        if (Is(name, "grace") || Is(name, "chord"))
            return false;
        if (voice == nullptr && Is(name, "voice"))
            voice = child.get();
        else if (staff == nullptr && Is(name, "staff"))
            staff = child.get();
    }
    const auto textOr = [](const XmlData* element) -> std::string_view
    {
        const std::string_view text = element != nullptr ? TrimmedView(element->getText()) : std::string_view();
        return text.empty() ? std::string_view("1") : text;
    };
    return textOr(voice) == line.voice && textOr(staff) == line.staff;
}

bool HasLyricText(const XmlData& note)
{
    for (const auto& child : note.getChildren())
    {
        if (!Is(child->getName(), "lyric"))
            continue;
        for (const auto& part : child->getChildren())
        {
            if (!Is(part->getName(), "text"))
                continue;
            if (!TrimmedView(part->getText()).empty())
                return true;
        }
    }
    return false;
}

// Calls f(note) for every note element of a part, in document order, until f returns true.
template <typename F>
bool AnyNote(const XmlData& part, F&& f)
{
    for (const auto& measure : part.getChildren())
    {
        if (!Is(measure->getName(), "measure"))
            continue;
        for (const auto& child : measure->getChildren())
        {
            if (Is(child->getName(), "note") && f(*child))
                return true;
        }
    }
    return false;
}

// The first part that sings (has a lyric), else the first part: one melodic line, not an accompaniment
// read after it.
const XmlData* SelectPart(const XmlData& root)
{
    const XmlData* first = nullptr;
    for (const auto& child : root.getChildren())
    {
        if (!Is(child->getName(), "part"))
            continue;
        if (first == nullptr)
            first = child.get();
        if (AnyNote(*child, [](const XmlData& note) { return HasLyricText(note); }))
            return child.get();
    }
    return first;
}

LineFilter SelectLine(const XmlData& part)
{
    LineFilter line;
    AnyNote(part,
            [&line](const XmlData& note)
            {
                if (HasChild(note, "grace") || HasChild(note, "chord"))
                    return false;
                line.voice = std::string(ChildTextOr(note, "voice", "1"));
                line.staff = std::string(ChildTextOr(note, "staff", "1"));
                return true;
            });
    return line;
}

// A time signature whose measure holds exactly `ticks` (rounded up to the finest beat type when no
// beat type divides it): the smallest power-of-two beat type from quarters down.
ScoreBeat BeatForLength(uint64_t ticks)
{
    const uint64_t whole = kTicksPerQuarterNote * 4;
    for (uint64_t beatType = 4; beatType <= 256; beatType *= 2)
    {
        const uint64_t unit = whole / beatType;
        if (ticks % unit == 0 || beatType == 256)
            return ScoreBeat((ticks + unit - 1) / unit, beatType);
    }
    return ScoreBeat();
}

// Ticks of a duration text at the given divisions, saturating rather than wrapping.
uint64_t TicksOf(const std::string& text, uint64_t divisions)
{
    const uint64_t duration = FormattedInputToUInt64(text);
    if (duration > std::numeric_limits<uint64_t>::max() / kTicksPerQuarterNote)
        return std::numeric_limits<uint64_t>::max();
    return duration * kTicksPerQuarterNote / divisions;
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b)
{
    return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}

// The tempo a sound element names, if it names a usable one.
bool SoundTempo(const XmlData& sound, double& tempo)
{
    const std::string& text = sound.getAttribute("tempo");
    if (text.empty())
        return false;
    tempo = FormattedInputToDouble(text);
    return UsableTempo(tempo);
}

// The tempo of a metronome mark in quarter notes per minute, if it gives a usable one. Beat-unit
// dots are not applied; the last beat-unit wins.
bool MetronomeTempo(const XmlData& element, double& tempo)
{
    static const struct
    {
        const char* name;
        double fraction;
    } kBeatUnits[] = {
        {"quarter", 0.25},      {"eighth", 0.125},        {"half", 0.5},
        {"whole", 1.0},         {"16th", 0.0625},         {"32nd", 0.03125},
        {"64th", 0.015625},     {"128th", 0.0078125},     {"256th", 0.00390625},
        {"512th", 0.001953125}, {"1024th", 0.0009765625}, {"breve", 2.0},
        {"long", 4.0},          {"maxima", 8.0},
    };
    double unit = 0.25;
    double perMinute = 0.0;
    bool found = false;
    for (const auto& child : element.getChildren())
    {
        std::string text = child->getText();
        ToLower(text);
        if (text.empty())
            continue;
        if (Is(child->getName(), "beat-unit"))
        {
            for (const auto& entry : kBeatUnits)
            {
                if (text == entry.name)
                    unit = entry.fraction;
            }
        }
        else if (Is(child->getName(), "per-minute"))
        {
            const double value = FormattedInputToDouble(text);
            if (value > 0.0)
            {
                perMinute = value;
                found = true;
            }
        }
    }
    if (!found)
        return false;
    tempo = perMinute * 4.0 * unit;
    return UsableTempo(tempo);
}

// What all parts together say about each measure (by its place in its part): the tempo marks,
// which are global however the notation program placed them, and the length of the longest part's
// contents, which is the length of a pickup.
struct SongLayout
{
    std::vector<std::vector<TempoMark>> tempos;
    std::vector<uint64_t> contents;
};

void AddPartToLayout(const XmlData& part, bool own, SongLayout& layout)
{
    uint64_t divisions = 1;
    size_t index = 0;
    for (const auto& measure : part.getChildren())
    {
        if (!Is(measure->getName(), "measure"))
            continue;
        if (layout.tempos.size() <= index)
        {
            layout.tempos.resize(index + 1);
            layout.contents.resize(index + 1, 0);
        }
        std::vector<TempoMark> marks;
        uint64_t cursor = 0;
        uint64_t reached = 0;
        const auto mark = [&](double tempo) { marks.push_back({cursor, tempo, own}); };
        double tempo = 0.0;
        for (const auto& child : measure->getChildren())
        {
            const std::string& name = child->getName();
            if (Is(name, "note"))
            {
                if (!HasChild(*child, "chord") && !HasChild(*child, "grace"))
                    cursor =
                        SaturatingAdd(cursor, TicksOf(std::string(ChildTextOr(*child, "duration", "0")), divisions));
            }
            else if (Is(name, "forward"))
                cursor = SaturatingAdd(cursor, TicksOf(std::string(ChildTextOr(*child, "duration", "0")), divisions));
            else if (Is(name, "backup"))
                cursor -= std::min(cursor, TicksOf(std::string(ChildTextOr(*child, "duration", "0")), divisions));
            else if (Is(name, "attributes"))
            {
                for (const auto& attribute : child->getChildren())
                {
                    if (Is(attribute->getName(), "divisions"))
                    {
                        // A divisions of 0 is refused when the sung part is read; here it changes nothing.
                        const uint64_t value = FormattedInputToUInt64(attribute->getText());
                        if (value != 0)
                            divisions = value;
                    }
                    else if (Is(attribute->getName(), "sound") && SoundTempo(*attribute, tempo))
                        mark(tempo);
                }
            }
            else if (Is(name, "sound"))
            {
                if (SoundTempo(*child, tempo))
                    mark(tempo);
            }
            else if (Is(name, "direction"))
            {
                for (const auto& part : child->getChildren())
                {
                    if (Is(part->getName(), "direction-type"))
                    {
                        for (const auto& type : part->getChildren())
                        {
                            if (Is(type->getName(), "metronome") && MetronomeTempo(*type, tempo))
                                mark(tempo);
                        }
                    }
                    else if (Is(part->getName(), "sound") && SoundTempo(*part, tempo))
                        mark(tempo);
                }
            }
            reached = std::max(reached, cursor);
        }
        std::stable_sort(marks.begin(), marks.end(),
                         [](const TempoMark& a, const TempoMark& b) { return a.offset < b.offset; });
        // Parts read earlier keep their mark where two parts mark the same time.
        std::vector<TempoMark>& merged = layout.tempos[index];
        for (const TempoMark& each : marks)
        {
            const bool taken = std::any_of(merged.begin(), merged.end(),
                                           [&](const TempoMark& other) { return other.offset == each.offset; });
            if (!taken)
                merged.push_back(each);
        }
        std::stable_sort(merged.begin(), merged.end(),
                         [](const TempoMark& a, const TempoMark& b) { return a.offset < b.offset; });
        layout.contents[index] = std::max(layout.contents[index], reached);
        ++index;
    }
}

// The sung part first, so that its marks win where parts mark one time.
SongLayout ReadLayout(const XmlData& root, const XmlData& sung)
{
    SongLayout layout;
    AddPartToLayout(sung, true, layout);
    for (const auto& child : root.getChildren())
    {
        if (Is(child->getName(), "part") && child.get() != &sung)
            AddPartToLayout(*child, false, layout);
    }
    return layout;
}

// Where a lyric's language comes from when its text does not say: the lyric, then its part (the
// part or its entry in the part list), then the file (its lyric languages by verse, then its root).
struct LanguageContext
{
    std::string part;
    // Lyric languages of the file's defaults: by lyric number, and the one without a number.
    std::vector<std::pair<std::string, std::string>> numbered;
    std::string unnumbered;
    std::string file;
};

LanguageContext ReadLanguageContext(const XmlData& root, const XmlData& part)
{
    LanguageContext context;
    context.file = root.getAttribute("xml:lang");
    context.part = part.getAttribute("xml:lang");
    const std::string& id = part.getAttribute("id");
    for (const auto& child : root.getChildren())
    {
        if (Is(child->getName(), "part-list") && context.part.empty())
        {
            for (const auto& entry : child->getChildren())
            {
                if (Is(entry->getName(), "score-part") && entry->getAttribute("id") == id)
                    context.part = entry->getAttribute("xml:lang");
            }
        }
        else if (Is(child->getName(), "defaults"))
        {
            for (const auto& entry : child->getChildren())
            {
                if (!Is(entry->getName(), "lyric-language") || entry->getAttribute("xml:lang").empty())
                    continue;
                const std::string& number = entry->getAttribute("number");
                if (number.empty())
                    context.unnumbered = entry->getAttribute("xml:lang");
                else
                    context.numbered.emplace_back(number, entry->getAttribute("xml:lang"));
            }
        }
    }
    return context;
}

// A language tag as the score model numbers it; a tag with a region or script the table does not
// list is taken by its language alone ("en-GB" as English).
uint32_t LanguageOfTag(const std::string& tag)
{
    const uint32_t language = LanguageCodeFromString(tag);
    if (language != kLanguageNone)
        return language;
    const size_t separator = tag.find_first_of("-_");
    return separator == std::string::npos ? kLanguageNone : LanguageCodeFromString(tag.substr(0, separator));
}

class XmlContainer
{
public:
    XmlContainer(IScoreWritable& sink, LineFilter line, const SongLayout& layout, LanguageContext languages,
                 uint64_t verse, std::vector<MusicXmlReader::UnsungLyrics>& unsung)
        : sink_(sink), line_(std::move(line)), layout_(layout), languages_(std::move(languages)), verse_(verse),
          unsung_(unsung)
    {
    }

    void ReadMeasure(const XmlData& measure, size_t index);

private:
    void ReadAttribute(const XmlData& element);
    void ReadDirectionType(const XmlData& element);
    void ReadSound(const XmlData& element);
    void ReadWedge(const XmlData& element);
    void ReadNote(const XmlData& element);
    const XmlData* SelectLyric(const XmlData& note) const;
    std::string LyricLanguage(const XmlData& lyric, const XmlData* text) const;
    static void ReadTie(const XmlData& element, ScoreNote& note);
    static void ReadSlur(const XmlData& element, ScoreNote& note);

    IScoreWritable& sink_;
    LineFilter line_;
    const SongLayout& layout_;
    LanguageContext languages_;
    uint64_t verse_;
    std::vector<MusicXmlReader::UnsungLyrics>& unsung_;
    // False until the document gives a time signature: unmetered measures keep their own length.
    bool metered_ = false;
    // After a pickup, whose measure had a time signature of its own length.
    bool restoreBeat_ = false;
    ScoreKey key_;
    ScoreBeat beat_;
    uint64_t divisions_ = 1;
    MeasureScore measure_;
    std::vector<int64_t> wedges_;
    double tempo_ = 0.0;
    bool wordOpen_ = false;
    uint64_t multipleRests_ = 0;
};

void XmlContainer::ReadMeasure(const XmlData& measure, size_t index)
{
    if (restoreBeat_)
    {
        measure_.AddBeatMark(beat_);
        restoreBeat_ = false;
    }
    for (const auto& child : measure.getChildren())
    {
        const std::string& name = child->getName();
        if (Is(name, "note"))
        {
            if (IsLineNote(*child, line_))
                ReadNote(*child);
        }
        else if (Is(name, "attributes"))
        {
            for (const auto& attribute : child->getChildren())
                ReadAttribute(*attribute);
        }
        else if (Is(name, "sound"))
            ReadSound(*child);
        else if (Is(name, "direction"))
        {
            for (const auto& part : child->getChildren())
            {
                if (Is(part->getName(), "direction-type"))
                {
                    for (const auto& type : part->getChildren())
                        ReadDirectionType(*type);
                }
                else if (Is(part->getName(), "sound"))
                    ReadSound(*part);
            }
        }
    }

    uint64_t contents = 0;
    for (const MeasureScore::XmlNoteAdder& event : measure_.GetNotes())
    {
        const ScoreNote& note = event.note;
        if (note.duration > std::numeric_limits<uint64_t>::max() - contents)
            throw std::runtime_error("MusicXmlReader::Write() Duration is too long.");
        contents += note.duration;
    }
    if (!metered_)
    {
        if (contents > 0)
        {
            const ScoreBeat beat = BeatForLength(contents);
            if (!(beat == beat_))
            {
                beat_ = beat;
                // Sent ahead of the measure's own events, which all lie inside it.
                sink_.AddBeatMark(beat_);
            }
        }
    }

    uint64_t length = beat_.GetMeasureLength();
    if (length == 0)
        throw std::runtime_error("MusicXmlReader::Write() Measure length of the time signature is 0.");
    // A pickup (the first measure, or one marked as not counted, shorter than its time signature in
    // every part) keeps its written length: the song starts on its first written note.
    const bool implicit = measure.getAttribute("implicit") == "yes";
    if (metered_ && (index == 0 || implicit) && index < layout_.contents.size())
    {
        const uint64_t written = std::max(contents, layout_.contents[index]);
        if (written > 0 && written < length)
        {
            const ScoreBeat pickup = BeatForLength(written);
            if (pickup.GetMeasureLength() < length)
            {
                measure_.ReplaceBeats(pickup);
                length = pickup.GetMeasureLength();
                restoreBeat_ = true;
            }
        }
    }
    if (multipleRests_ > 0)
    {
        if (measure_.GetNotes().empty())
        {
            ScoreNote rest;
            rest.duration = length;
            measure_.AddNote(rest);
        }
        --multipleRests_;
    }

    uint64_t position = 0;
    for (MeasureScore::XmlNoteAdder& event : measure_.GetNotes())
    {
        ScoreNote& note = event.note;
        if (position == length)
            note.duration = 0;
        else if (note.duration > length - position)
        {
            note.duration = length - position;
            position = length;
        }
        else
            position += note.duration;
    }
    if (position < length)
    {
        if (measure_.GetNotes().empty())
            measure_.AddNote(ScoreNote());
        measure_.GetNotes().back().note.duration += length - position;
    }

    static const std::vector<TempoMark> kNoTempos;
    measure_.Write(sink_, index < layout_.tempos.size() ? layout_.tempos[index] : kNoTempos, tempo_);
    measure_.Clear();
}

void XmlContainer::ReadAttribute(const XmlData& element)
{
    const std::string& name = element.getName();
    if (Is(name, "divisions"))
    {
        const uint64_t divisions = FormattedInputToUInt64(element.getText());
        if (divisions == 0)
            throw std::runtime_error("MusicXmlReader::Write() Divisions must not be 0.");
        divisions_ = divisions;
    }
    else if (Is(name, "key"))
    {
        bool seen = false;
        for (const auto& child : element.getChildren())
        {
            if (Is(child->getName(), "fifths"))
            {
                key_.SetFifths(FormattedInputToInt32(child->getText()));
                seen = true;
            }
            else if (Is(child->getName(), "mode"))
            {
                key_.SetMode(ScoreMode(child->getText()));
                seen = true;
            }
        }
        if (seen)
            measure_.AddKeyMark(key_);
    }
    else if (Is(name, "time"))
    {
        bool seen = false;
        for (const auto& child : element.getChildren())
        {
            if (Is(child->getName(), "beats"))
            {
                beat_.SetBeats(FormattedInputToUInt64(child->getText()));
                seen = true;
            }
            else if (Is(child->getName(), "beat-type"))
            {
                beat_.SetBeatType(FormattedInputToUInt64(child->getText()));
                seen = true;
            }
        }
        if (seen)
        {
            metered_ = true;
            measure_.AddBeatMark(beat_);
        }
    }
    else if (Is(name, "sound"))
        ReadSound(element);
    else if (Is(name, "measure-style"))
    {
        for (const auto& child : element.getChildren())
        {
            if (Is(child->getName(), "multiple-rest"))
                multipleRests_ = FormattedInputToUInt64(child->getText());
        }
    }
}

void XmlContainer::ReadSound(const XmlData& element)
{
    double tempo = 0.0;
    if (SoundTempo(element, tempo))
        measure_.AddTempoMark(tempo);
}

void XmlContainer::ReadDirectionType(const XmlData& element)
{
    const std::string& name = element.getName();
    if (Is(name, "wedge"))
        ReadWedge(element);
    else if (Is(name, "metronome"))
    {
        double tempo = 0.0;
        if (MetronomeTempo(element, tempo))
            measure_.AddTempoMark(tempo);
    }
    else if (Is(name, "dynamics"))
    {
        // Accents such as sf, sfz or fp are valid marks without a dynamics level: they are skipped.
        for (const auto& child : element.getChildren())
        {
            if (ScoreDynamics::IsName(child->getName()))
                measure_.AddDynamicsMark(ScoreDynamics(child->getName()));
        }
    }
}

void XmlContainer::ReadWedge(const XmlData& element)
{
    const std::string& type = element.getAttribute("type");
    if (type.empty())
        return;
    const std::string& numberText = element.getAttribute("number");
    const uint64_t number = numberText.empty() ? 1 : FormattedInputToUInt64(numberText);
    if (number == 0 || number > kMaxWedgeNumber)
        throw std::runtime_error("MusicXmlReader::Write() Wedge number is out of range.");
    if (wedges_.size() < number)
        wedges_.resize(number, kWedgeNone);
    int64_t& state = wedges_[number - 1];

    auto suspendAll = [this]
    {
        for (int64_t& wedge : wedges_)
        {
            if (wedge == kCrescendoRunning)
            {
                wedge = kCrescendoSuspended;
                measure_.StopCrescendo();
            }
            else if (wedge == kDiminuendoRunning)
            {
                wedge = kDiminuendoSuspended;
                measure_.StopDiminuendo();
            }
        }
    };

    if (type == "crescendo")
    {
        suspendAll();
        measure_.StartCrescendo();
        state = kCrescendoRunning;
    }
    else if (type == "diminuendo")
    {
        suspendAll();
        measure_.StartDiminuendo();
        state = kDiminuendoRunning;
    }
    else if (type == "stop")
    {
        if (state == kCrescendoRunning)
            measure_.StopCrescendo();
        else if (state == kDiminuendoRunning)
            measure_.StopDiminuendo();
        state = kWedgeNone;
        for (auto wedge = wedges_.rbegin(); wedge != wedges_.rend(); ++wedge)
        {
            if (*wedge == kCrescendoSuspended)
            {
                measure_.StartCrescendo();
                *wedge = kCrescendoRunning;
                break;
            }
            if (*wedge == kDiminuendoSuspended)
            {
                measure_.StartDiminuendo();
                *wedge = kDiminuendoRunning;
                break;
            }
        }
    }
}

void XmlContainer::ReadTie(const XmlData& element, ScoreNote& note)
{
    const std::string& type = element.getAttribute("type");
    if (type.empty())
        return;
    if (type == "start")
        note.tieStart = true;
    else if (type == "stop")
        note.tieStop = true;
    else
        throw std::runtime_error("<tie> tag has unexpected attribute(type)");
}

void XmlContainer::ReadSlur(const XmlData& element, ScoreNote& note)
{
    const std::string& type = element.getAttribute("type");
    const int32_t number = FormattedInputToInt32(element.getAttribute("number"));
    if (type.empty() || type == "continue")
        return;
    if (type == "start")
    {
        note.slur.AddStart(number);
        note.slurStart = true;
    }
    else if (type == "stop")
    {
        note.slur.AddStop(number);
        note.slurStop = true;
    }
    else
        throw std::runtime_error("<slur> tag has unexpected attribute(type)");
}

// The lyric of the verse being read: the one numbered so, or, when the note's lyrics carry no
// numbers, the one at that place.
const XmlData* XmlContainer::SelectLyric(const XmlData& note) const
{
    std::vector<const XmlData*> lyrics;
    bool numbered = false;
    for (const auto& child : note.getChildren())
    {
        if (Is(child->getName(), "lyric"))
        {
            lyrics.push_back(child.get());
            numbered = numbered || !child->getAttribute("number").empty();
        }
    }
    if (!numbered)
        return verse_ >= 1 && verse_ <= lyrics.size() ? lyrics[verse_ - 1] : nullptr;
    for (const XmlData* lyric : lyrics)
    {
        const std::string& number = lyric->getAttribute("number");
        if (!number.empty() && FormattedInputToUInt64(number) == verse_)
            return lyric;
    }
    return nullptr;
}

// The language tag of a lyric text: its own, its lyric's, its part's, then the file's.
std::string XmlContainer::LyricLanguage(const XmlData& lyric, const XmlData* text) const
{
    if (text != nullptr && !text->getAttribute("xml:lang").empty())
        return text->getAttribute("xml:lang");
    if (!lyric.getAttribute("xml:lang").empty())
        return lyric.getAttribute("xml:lang");
    if (!languages_.part.empty())
        return languages_.part;
    const std::string& number = lyric.getAttribute("number");
    for (const auto& [verse, tag] : languages_.numbered)
    {
        if (verse == number)
            return tag;
    }
    if (!languages_.unnumbered.empty())
        return languages_.unnumbered;
    return languages_.file;
}

void XmlContainer::ReadNote(const XmlData& element)
{
    ScoreNote note;
    note.syllabic = wordOpen_ ? ScoreSyllabic::kMiddle : ScoreSyllabic::kSingle;
    const XmlData* lyric = SelectLyric(element);
    std::string tag;
    for (const auto& child : element.getChildren())
    {
        const std::string& name = child->getName();
        if (Is(name, "duration"))
            note.duration = FormattedInputToUInt64(child->getText());
        else if (Is(name, "pitch"))
        {
            note.rest = false;
            std::string step = "C";
            int32_t alter = 0;
            int32_t octave = 4;
            for (const auto& part : child->getChildren())
            {
                const std::string& text = part->getText();
                if (Is(part->getName(), "step"))
                    step = text;
                else if (Is(part->getName(), "alter") && !text.empty())
                    alter = FormattedInputToInt32(text);
                else if (Is(part->getName(), "octave") && !text.empty())
                    octave = FormattedInputToInt32(text);
            }
            note.pitch.Set(step, octave, alter);
        }
        else if (Is(name, "rest"))
            note.rest = true;
        else if (Is(name, "lyric"))
        {
            if (child.get() != lyric)
                continue;
            const XmlData* text = nullptr;
            for (const auto& part : child->getChildren())
            {
                if (Is(part->getName(), "syllabic"))
                    note.syllabic.Set(part->getText());
                else if (Is(part->getName(), "text"))
                {
                    note.lyric = part->getText();
                    text = part.get();
                }
            }
            if (text != nullptr)
                tag = LyricLanguage(*child, text);
        }
        else if (Is(name, "tie"))
            ReadTie(*child, note);
        else if (Is(name, "slur"))
            ReadSlur(*child, note);
        else if (Is(name, "notations"))
        {
            for (const auto& notation : child->getChildren())
            {
                const std::string& kind = notation->getName();
                if (Is(kind, "tie") || Is(kind, "tied"))
                    ReadTie(*notation, note);
                else if (Is(kind, "slur"))
                    ReadSlur(*notation, note);
                else if (Is(kind, "articulations"))
                {
                    for (const auto& mark : notation->getChildren())
                    {
                        if (Is(mark->getName(), "breath-mark"))
                            note.breath = true;
                        else if (Is(mark->getName(), "accent"))
                            note.accent = true;
                        else if (Is(mark->getName(), "staccato"))
                            note.staccato = true;
                    }
                }
                else if (Is(kind, "technical"))
                {
                    for (const auto& mark : notation->getChildren())
                    {
                        if (Is(mark->getName(), "up-bow"))
                            note.breath = true;
                    }
                }
            }
        }
    }
    wordOpen_ = note.syllabic == ScoreSyllabic::kBegin || note.syllabic == ScoreSyllabic::kMiddle;
    if (!tag.empty())
    {
        const uint32_t language = LanguageOfTag(tag);
        if (language != kLanguageNone)
            note.language = language;
        else if (!note.rest && !TrimmedView(note.lyric).empty())
        {
            // No lyric converter reads this language: the note is a rest, counted per language.
            auto found = std::find_if(unsung_.begin(), unsung_.end(),
                                      [&](const MusicXmlReader::UnsungLyrics& each) { return each.language == tag; });
            if (found == unsung_.end())
                found = unsung_.insert(unsung_.end(), {tag, 0});
            ++found->notes;
            note.rest = true;
            note.lyric.clear();
        }
    }

    if (note.duration > std::numeric_limits<uint64_t>::max() / kTicksPerQuarterNote)
        throw std::runtime_error("MusicXmlReader::Write() Duration is too long.");
    note.duration = note.duration * kTicksPerQuarterNote / divisions_;
    measure_.AddNote(std::move(note));
}

} // namespace

MusicXmlReader::MusicXmlReader() : document_(std::make_unique<XmlData>("score-partwise"))
{
    document_->addAttribute("version", "2.0");
    XmlData* scorePart =
        document_->addChild(std::make_unique<XmlData>("part-list"))->addChild(std::make_unique<XmlData>("score-part"));
    scorePart->addAttribute("id", "P1");
    scorePart->addChild(std::make_unique<XmlData>("part-name", "MusicXML Part"));
    part_ = document_->addChild(std::make_unique<XmlData>("part"));
    part_->addAttribute("id", "P1");
}

bool MusicXmlReader::Read(IInputStream& input)
{
    document_.reset();
    part_ = nullptr;
    error_.clear();
    try
    {
        // The document is parsed from memory: where it lies, when the stream holds it in memory, else
        // from a copy.
        MemoryStream whole;
        std::string_view bytes;
        if (auto* inPlace = dynamic_cast<IStreamInPlaceReader*>(&input))
        {
            bytes = inPlace->ReadInPlace();
        }
        else
        {
            whole.FromStream(input);
            bytes = std::string_view(reinterpret_cast<const char*>(whole.GetData()), whole.GetSize());
        }
        // Compressed MusicXML: the score is the archive's root file.
        std::string inflated;
        std::string rootPath;
        if (MxlArchive::IsArchive(bytes))
        {
            if (!MxlArchive::ReadScore(bytes, inflated, rootPath, error_, maxArchiveEntryBytes_))
                return false;
            bytes = inflated;
        }
        if (TrimmedView(bytes).empty())
        {
            error_ = rootPath.empty()
                         ? "MusicXmlReader::Read() The file is empty."
                         : "MusicXmlReader::Read() The compressed score's root file " + rootPath + " is empty.";
            return false;
        }
        // A document that fails half-way leaves the encoding of the last good one.
        std::string encoding = encoding_;
        try
        {
            document_ = parser_.Parse(bytes.data(), bytes.size(), encoding, true);
        }
        catch (const StreamException& error)
        {
            error_ = rootPath.empty() ? std::string("MusicXmlReader::Read() The file is not XML: ") + error.what()
                                      : "MusicXmlReader::Read() The compressed score's root file " + rootPath +
                                            " is not MusicXML: " + error.what();
            return false;
        }
        if (!rootPath.empty() && document_ && document_->getName().rfind("score-", 0) != 0)
        {
            error_ = "MusicXmlReader::Read() The compressed score's root file " + rootPath +
                     " is not MusicXML: its root element is <" + document_->getName() + ">.";
            document_.reset();
            return false;
        }
        encoding_ = encoding;
        return true;
    }
    catch (const StreamException& error)
    {
        document_.reset();
        error_ = error.what();
        return false;
    }
}

void MusicXmlReader::Write(IScoreWritable& sink)
{
    unsung_.clear();
    sink.SetEncoding(encoding_);
    if (!document_)
        return;
    if (!Is(document_->getName(), "score-partwise"))
        throw std::runtime_error("First tag of XML file is not equal to <score_partwise>");
    const XmlData* part = SelectPart(*document_);
    if (part == nullptr)
        return;
    const SongLayout layout = ReadLayout(*document_, *part);
    XmlContainer container(sink, SelectLine(*part), layout, ReadLanguageContext(*document_, *part), verse_, unsung_);
    size_t index = 0;
    for (const auto& measure : part->getChildren())
    {
        if (Is(measure->getName(), "measure"))
            container.ReadMeasure(*measure, index++);
    }
}

} // namespace hvsinger2
