#include "engine/score/MusicXmlReader.h"

#include "engine/foundation/FormattedInput.h"
#include "engine/foundation/MemoryStream.h"
#include "engine/foundation/StringUtil.h"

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

    // The events in order; a note of no length is not sent.
    void Write(IScoreWritable& sink) const
    {
        for (const Event& event : events_)
        {
            switch (event.kind)
            {
            case Kind::kTempo:
                sink.AddTempoMark(tempos_[event.index]);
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
                notes_[event.index].Write(sink);
                break;
            }
        }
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

std::string_view TrimmedView(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsWhitespaceCharacter(text[begin]))
        ++begin;
    while (end > begin && IsWhitespaceCharacter(text[end - 1]))
        --end;
    return std::string_view(text).substr(begin, end - begin);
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

class XmlContainer
{
public:
    XmlContainer(IScoreWritable& sink, LineFilter line) : sink_(sink), line_(std::move(line)) {}

    void ReadMeasure(const XmlData& measure);

private:
    void ReadAttribute(const XmlData& element);
    void ReadSound(const XmlData& element);
    void ReadDirectionType(const XmlData& element);
    void ReadMetronome(const XmlData& element);
    void ReadWedge(const XmlData& element);
    void ReadNote(const XmlData& element);
    static void ReadTie(const XmlData& element, ScoreNote& note);
    static void ReadSlur(const XmlData& element, ScoreNote& note);
    void SendTempo(double tempo);

    IScoreWritable& sink_;
    LineFilter line_;
    // False until the document gives a time signature: unmetered measures keep their own length.
    bool metered_ = false;
    ScoreKey key_;
    ScoreBeat beat_;
    uint64_t divisions_ = 1;
    MeasureScore measure_;
    std::vector<int64_t> wedges_;
    double tempo_ = 0.0;
    bool wordOpen_ = false;
    uint64_t multipleRests_ = 0;
};

void XmlContainer::ReadMeasure(const XmlData& measure)
{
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

    if (!metered_)
    {
        uint64_t contents = 0;
        for (const MeasureScore::XmlNoteAdder& event : measure_.GetNotes())
        {
            const ScoreNote& note = event.note;
            if (note.duration > std::numeric_limits<uint64_t>::max() - contents)
                throw std::runtime_error("MusicXmlReader::Write() Duration is too long.");
            contents += note.duration;
        }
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

    const uint64_t length = beat_.GetMeasureLength();
    if (length == 0)
        throw std::runtime_error("MusicXmlReader::Write() Measure length of the time signature is 0.");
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

    measure_.Write(sink_);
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

void XmlContainer::SendTempo(double tempo)
{
    if (Differs(tempo, tempo_))
    {
        measure_.AddTempoMark(tempo);
        tempo_ = tempo;
    }
}

void XmlContainer::ReadSound(const XmlData& element)
{
    const std::string& tempo = element.getAttribute("tempo");
    if (!tempo.empty())
        SendTempo(FormattedInputToDouble(tempo));
}

void XmlContainer::ReadDirectionType(const XmlData& element)
{
    const std::string& name = element.getName();
    if (Is(name, "wedge"))
        ReadWedge(element);
    else if (Is(name, "dynamics"))
    {
        // Accents such as sf, sfz or fp are valid marks without a dynamics level: they are skipped.
        for (const auto& child : element.getChildren())
        {
            if (ScoreDynamics::IsName(child->getName()))
                measure_.AddDynamicsMark(ScoreDynamics(child->getName()));
        }
    }
    else if (Is(name, "metronome"))
        ReadMetronome(element);
}

void XmlContainer::ReadMetronome(const XmlData& element)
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
    if (found)
        SendTempo(perMinute * 4.0 * unit);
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

void XmlContainer::ReadNote(const XmlData& element)
{
    ScoreNote note;
    note.syllabic = wordOpen_ ? ScoreSyllabic::kMiddle : ScoreSyllabic::kSingle;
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
            for (const auto& part : child->getChildren())
            {
                if (Is(part->getName(), "syllabic"))
                    note.syllabic.Set(part->getText());
                else if (Is(part->getName(), "text"))
                {
                    note.lyric = part->getText();
                    const uint32_t language = LanguageCodeFromString(part->getAttribute("xml:lang"));
                    if (language != kLanguageNone)
                        note.language = language;
                }
            }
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
        // A compressed score is a zip archive: say so rather than report bad XML.
        if (bytes.size() >= 4 && std::memcmp(bytes.data(), "PK\x03\x04", 4) == 0)
        {
            error_ = "MusicXmlReader::Read() The file is compressed MusicXML (.mxl), which cannot be read; "
                     "export it uncompressed (.musicxml) or extract the score from the archive first.";
            return false;
        }
        // A document that fails half-way leaves the encoding of the last good one.
        std::string encoding = encoding_;
        document_ = parser_.Parse(bytes.data(), bytes.size(), encoding, true);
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
    sink.SetEncoding(encoding_);
    if (!document_)
        return;
    if (!Is(document_->getName(), "score-partwise"))
        throw std::runtime_error("First tag of XML file is not equal to <score_partwise>");
    const XmlData* part = SelectPart(*document_);
    if (part == nullptr)
        return;
    XmlContainer container(sink, SelectLine(*part));
    for (const auto& measure : part->getChildren())
    {
        if (Is(measure->getName(), "measure"))
            container.ReadMeasure(*measure);
    }
}

} // namespace hvsinger2
