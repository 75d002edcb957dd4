/*
 * Turns an HMM voice file with a text header, or a binary image, into the duration part, the
 * streams and the rules, and writes the image back. Load moves forward through the header
 * sections, each parser consuming the marker line that ends it, until the stream stands at the
 * first data byte. The byte ranges then become absolute, and the duration part and the streams
 * load themselves from them. Rules and pattern lists refer to one shared pattern pool, so an image
 * carries the pool ahead of them and Clear empties it last.
 */
#include "engine/hmm/HmmVoice.h"

#include "engine/foundation/BinaryImage.h"
#include "engine/foundation/FormattedInput.h"
#include "engine/foundation/StreamTokenizer.h"
#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"

#include <limits>
#include <stdexcept>

namespace hvsinger2
{

namespace
{

// Reads the header one line at a time; the stream then stands right after each line feed.
class LineReader
{
public:
    // Each section builds its own reader over the same stream, so a reader that read ahead would
    // take lines from the next section.
    explicit LineReader(IInputStream& input) : tokenizer_(input) { tokenizer_.delimiters = "\n"; }
    bool Next(std::string& line)
    {
        if (!tokenizer_.Next())
            return false;
        line = tokenizer_.token;
        return true;
    }

private:
    StreamTokenizer tokenizer_;
};

// Version record at the front of a voice image: a byte count, then major and minor.
class HmmVoiceHeader : public IStreamable
{
public:
    IInputStream& FromStream(IInputStream& input) override
    {
        uint32_t size = 0;
        input >> size;
        // A smaller count would wrap in the subtraction below and ask for a huge remainder.
        if (size < 2 * sizeof(uint32_t))
            throw StreamException("HmmVoiceHeader::FromStream() Header is too short.");
        input >> major >> minor;
        std::string rest;
        // Bytes after the two numbers are read and dropped, so a record of size 12 loses 4 bytes
        // and the stream still ends up at the pattern pool.
        ReadBytesChecked(input, size - 2 * sizeof(uint32_t), rest, "cannot read from IInputStream");
        return input;
    }
    IOutputStream& ToStream(IOutputStream& output) const override
    {
        return output << static_cast<uint32_t>(2 * sizeof(uint32_t)) << major << minor;
    }

    uint32_t major = 1;
    uint32_t minor = 0;
};

// Both the count check in Load and the naming in LoadStreamOptions use this split, so they agree
// on what counts as a name.
std::vector<std::string> StreamNames(const std::string& types)
{
    return StringTokenizer(types, ",", true).GetTokens();
}

// One "first-last" piece of a [POSITION] line.
bool ParseRange(const std::string& piece, ByteRange& range)
{
    const StringTokenizer bounds(piece, "-", false);
    if (bounds.GetSize() != 2)
        return false;
    range.first = FormattedInputToUInt64(bounds.GetToken(0));
    range.last = FormattedInputToUInt64(bounds.GetToken(1));
    // Both ends are inclusive: "7-7" is a range of one byte, while "8-7" is refused.
    return range.last >= range.first;
}

} // namespace

bool HmmVoice::GlobalOptions::Load(IInputStream& input)
{
    LineReader lines(input);
    std::string line;
    while (lines.Next(line))
    {
        // The marker line is consumed here, so LoadStreamOptions starts at the first stream line.
        // After a Clear, a number whose key never appeared is still 0 and fails this test like a
        // written zero.
        if (line == "[STREAM]")
            return samplingFrequency != 0 && framePeriod != 0 && statesPerPhoneme != 0 && streamCount != 0;
        // The first colon splits the line, so a value may contain further colons.
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            return false;
        const std::string key = line.substr(0, colon);
        const std::string value = line.substr(colon + 1);
        // A repeated key overwrites the earlier value. The two keys in the last test are accepted
        // and their values dropped.
        if (key == "HTS_VOICE_VERSION")
            voiceVersion = value;
        else if (key == "SAMPLING_FREQUENCY")
            samplingFrequency = FormattedInputToUInt32(value);
        else if (key == "FRAME_PERIOD")
            framePeriod = FormattedInputToUInt32(value);
        else if (key == "NUM_STATES")
            statesPerPhoneme = FormattedInputToUInt32(value);
        else if (key == "NUM_STREAMS")
            streamCount = FormattedInputToUInt32(value);
        else if (key == "STREAM_TYPE")
            streamTypes = value;
        else if (key == "FULLCONTEXT_FORMAT")
            fullContextFormat = value;
        else if (key == "FULLCONTEXT_VERSION")
            fullContextVersion = value;
        else if (key == "COMMENT")
            comment = value;
        else if (key != "GV_OFF_CONTEXT" && key != "FORCED_SHIFT")
            return false;
    }
    return false;
}

void HmmVoice::GlobalOptions::Clear()
{
    *this = GlobalOptions();
}

IInputStream& HmmVoice::GlobalOptions::FromStream(IInputStream& input)
{
    return ReadAllOrNothing(
        input,
        [&]
        {
            // The image has no field tags, so this order must match ToStream exactly.
            input >> StreamReadableString(voiceVersion) >> samplingFrequency >> framePeriod >> statesPerPhoneme >>
                streamCount >> StreamReadableString(streamTypes) >> StreamReadableString(fullContextFormat) >>
                StreamReadableString(fullContextVersion) >> StreamReadableString(comment);
        },
        [this] { Clear(); });
}

IOutputStream& HmmVoice::GlobalOptions::ToStream(IOutputStream& output) const
{
    return output << StreamWritableString(voiceVersion) << samplingFrequency << framePeriod << statesPerPhoneme
                  << streamCount << StreamWritableString(streamTypes) << StreamWritableString(fullContextFormat)
                  << StreamWritableString(fullContextVersion) << StreamWritableString(comment);
}

// The pool is the first member declared: it is built before the members that receive its address
// and destroyed after them.
HmmVoice::HmmVoice(const LabelAnalyzer* analyzer) : pool_(analyzer), duration_(&pool_), slurPatterns_(&pool_) {}

HmmVoice::~HmmVoice()
{
    Clear();
}

void HmmVoice::Clear()
{
    options_.Clear();
    // The duration models refer to patterns of the pool, so they go with it.
    duration_.Clear();
    streams_.clear();
    slurPatterns_.Clear();
    smoothingType_ = 0;
    pool_.Clear();
}

// The steps depend on each other: the global options give the stream count and names, the stream
// lines need the stream objects, and the ranges can be placed only once the end of the header is
// known.
bool HmmVoice::Load(IInputRandomAccessStream& stream)
{
    // Streams and rules are appended while loading, so a second load without this would add to the
    // first voice.
    Clear();
    const int64_t base = stream.Seek(0, 0);
    {
        LineReader lines(stream);
        std::string line;
        if (!lines.Next(line) || line != "[GLOBAL]")
            return false;
    }
    if (!options_.Load(stream))
        return false;
    // The stream types bound how many streams the header may ask for.
    if (StreamNames(options_.streamTypes).size() != options_.streamCount)
        return false;
    // LoadStreamOptions raises std::logic_error unless these objects exist, and it gives them
    // their names.
    for (uint32_t k = 0; k < options_.streamCount; ++k)
        streams_.push_back(std::make_unique<HmmStream>(&pool_));
    PositionMap positions;
    if (!LoadStreamOptions(stream) || !LoadPositions(stream, positions))
        return false;

    // Offsets count from the byte after the "[DATA]" line.
    const int64_t data = stream.GetPosition();
    // Tested while still signed, because a negative position would become a huge shift in the
    // cast.
    if (data < base)
        return false;
    const auto shift = static_cast<uint64_t>(data);
    // With the data part at byte 500, a range 0-99 becomes 500-599.
    for (auto& [key, ranges] : positions)
        for (ByteRange& range : ranges)
        {
            // Testing the last byte is enough, since ParseRange refuses a range whose first byte
            // is larger.
            if (range.last > std::numeric_limits<uint64_t>::max() - shift)
                return false;
            range.first += shift;
            range.last += shift;
        }

    if (!duration_.Load(stream, positions, options_.statesPerPhoneme))
        return false;
    for (const auto& s : streams_)
        if (!s->Load(stream, positions))
            return false;
    return true;
}

// The voice keeps ownership of the result, which dies with the next Clear. If two streams share a
// name, the first one receives all the lines for it.
HmmStream* HmmVoice::FindStream(const std::string& name)
{
    for (const auto& s : streams_)
        if (s->GetName() == name)
            return s.get();
    return nullptr;
}

bool HmmVoice::LoadStreamOptions(IInputStream& input)
{
    const std::vector<std::string> names = StreamNames(options_.streamTypes);
    if (streams_.size() != options_.streamCount)
        throw std::logic_error(
            "HmmVoice::LoadStreamOptions() Memory of stream list has to be allocated before loading.");
    if (names.size() != options_.streamCount)
        return false;
    // Names go in before any line is read, because ApplyStreamLine finds its target by name.
    for (size_t k = 0; k < names.size(); ++k)
        streams_[k]->SetName(names[k]);

    LineReader lines(input);
    std::string line;
    while (lines.Next(line))
    {
        if (line == "[POSITION]")
        {
            // A rule read before a later VECTOR_LENGTH or NUM_WINDOWS line must fit the final record.
            for (const auto& s : streams_)
                for (const auto& rule : s->GetModifiers())
                    if (!rule->FitsRecord(2 * s->GetRuleDimension()))
                        return false;
            return true;
        }
        if (!ApplyStreamLine(line))
            return false;
    }
    // The stream ended without the "[POSITION]" line, so the header is incomplete.
    return false;
}

// Handles "KEY:value" and "KEY[name]:value". False makes the whole load fail; lines that are
// merely not applicable return true.
bool HmmVoice::ApplyStreamLine(const std::string& line)
{
    const size_t bracket = line.find('[');
    const size_t keyEnd = bracket != std::string::npos ? bracket : line.find(':');
    if (keyEnd == std::string::npos || keyEnd == 0)
        return false;
    const size_t colon = line.find(':', keyEnd);
    if (colon == std::string::npos)
        return false;
    std::string name;
    if (line[keyEnd] == '[')
    {
        // The first colon after the bracket must directly follow a "]". In "VECTOR_LENGTH[MCP]:35"
        // the bracket is at 13 and the colon at 18, so the name is the 3 characters from 14,
        // "MCP".
        if (colon == keyEnd || line[colon - 1] != ']' || colon - 1 <= keyEnd)
            return false;
        name = line.substr(keyEnd + 1, colon - keyEnd - 2);
    }
    const std::string key = line.substr(0, keyEnd);
    const std::string value = line.substr(colon + 1);

    // The rule parser gets the whole line, because a rule has several bracket groups and the name
    // cut above would span them all.
    if (key == "USE_VOICE_MODIFICATION")
        return AddModificationRule(line, keyEnd);
    if (key == "SLUR_SMOOTHING_PATTERNS")
    {
        // Patterns the pool refuses are skipped.
        const StringTokenizer patterns(value, ",", true);
        for (const std::string& pattern : patterns.GetTokens())
            slurPatterns_.Add(pattern);
        return true;
    }
    if (key == "SMOOTHING_TYPE")
    {
        smoothingType_ = static_cast<uint8_t>(FormattedInputToUInt32(value));
        return true;
    }
    // The key is tested before the stream is looked up, so an unknown key fails even when its
    // stream does not exist.
    if (key != "VECTOR_LENGTH" && key != "IS_MSD" && key != "NUM_WINDOWS" && key != "USE_GV" &&
        key != "USE_AVAILABLE_RANGE" && key != "OPTION")
        return false;
    HmmStream* target = FindStream(name);
    // A known key for a stream this voice lacks, or one without a value, leaves the defaults in
    // place.
    if (target == nullptr || value.empty())
        return true;
    // USE_GV passes the key test but sets nothing. Among these keys, only OPTION can still fail
    // the line.
    if (key == "VECTOR_LENGTH")
        target->SetVectorLength(static_cast<uint32_t>(FormattedInputToUInt64(value)));
    else if (key == "IS_MSD")
        target->SetMsd(IsTrueWord(value));
    else if (key == "NUM_WINDOWS")
        target->SetWindowCount(FormattedInputToUInt32(value));
    else if (key == "USE_AVAILABLE_RANGE")
        target->SetAvailableRange(IsTrueWord(value));
    else if (key == "OPTION")
        return target->LoadOptions(value);
    return true;
}

// Takes the first bracket group as the target and passes the rest, starting at the second "[", to
// HmmVoiceModifier::Load. A line without a second group is ignored.
bool HmmVoice::AddModificationRule(const std::string& line, size_t keyEnd)
{
    if (line[keyEnd] != '[')
        return false;
    const size_t close = line.find(']', keyEnd + 1);
    if (close == std::string::npos)
        return false;
    if (close + 1 >= line.size() || line[close + 1] != '[')
        return true;
    const std::string target = line.substr(keyEnd + 1, close - keyEnd - 1);
    const std::string rule = line.substr(close + 1);

    // The dimension is half the record length: the second half is what a VARIANCE rule addresses.
    HmmDuration::Rules* rules = nullptr;
    uint64_t dimension = 0;
    // One value per state: with 5 states the dimension is 5 and the record has 10 values. DUR and
    // PDR are tested before stream names, so a stream with such a name gets no rules from here.
    if (target == "DUR")
    {
        rules = &duration_.GetStateDurationRules();
        dimension = options_.statesPerPhoneme;
    }
    else if (target == "PDR")
    {
        rules = &duration_.GetPhonemeDurationRules();
        dimension = 1;
    }
    else if (HmmStream* stream = FindStream(target))
    {
        // The rule is checked against the dimension the stream has at this point;
        // LoadStreamOptions checks it again once all lines are in.
        auto modifier = std::make_unique<HmmVoiceModifier>(&pool_);
        if (!modifier->Load(rule, 0, stream->GetRuleDimension()))
            return false;
        stream->AddModifier(std::move(modifier));
        return true;
    }
    else
    {
        return true;
    }
    auto modifier = std::make_unique<HmmVoiceModifier>(&pool_);
    if (!modifier->Load(rule, 0, dimension))
        return false;
    rules->push_back(std::move(modifier));
    return true;
}

bool HmmVoice::LoadPositions(IInputStream& input, PositionMap& positions)
{
    LineReader lines(input);
    std::string line;
    while (lines.Next(line))
    {
        // Compared before trimming, so the marker must stand on its line without surrounding
        // blanks.
        if (line == "[DATA]")
            return true;
        Trim(line);
        if (line.empty())
            continue;
        // Exactly one colon is allowed, unlike in the global section.
        const size_t colon = line.find(':');
        if (colon == std::string::npos || line.find(':', colon + 1) != std::string::npos)
            return false;
        std::string key = line.substr(0, colon);
        Trim(key);
        std::vector<ByteRange> ranges;
        // "0-99,100-199" gives two ranges in the order written; one empty or malformed piece fails
        // the load.
        const StringTokenizer pieces(line.substr(colon + 1), ",", false);
        for (const std::string& piece : pieces.GetTokens())
        {
            ByteRange range;
            if (piece.empty() || !ParseRange(piece, range))
                return false;
            ranges.push_back(range);
        }
        // A key that appears twice fails instead of replacing or extending the first entry.
        if (!positions.emplace(std::move(key), std::move(ranges)).second)
            return false;
    }
    return false;
}

IInputStream& HmmVoice::FromStream(IInputStream& input)
{
    return ReadAllOrNothing(
        input, [&] { ReadImage(input); }, [this] { Clear(); });
}

void HmmVoice::ReadImage(IInputStream& input)
{
    HmmVoiceHeader header;
    // The pool comes before the duration part and the streams because their rules check each
    // pattern index against its size while being read.
    input >> header >> pool_ >> options_ >> duration_;
    uint32_t count = 0;
    input >> count;
    for (uint32_t k = 0; k < count; ++k)
    {
        auto s = std::make_unique<HmmStream>(&pool_);
        s->FromStream(input);
        // Added only after it was read completely, so an exception drops the unfinished stream.
        streams_.push_back(std::move(s));
    }
    uint8_t smoothing = 0;
    input >> slurPatterns_ >> smoothing;
    smoothingType_ = smoothing;

    // Rules write into records of the size they were loaded for; an image could claim any range.
    bool fits = slurPatterns_.FitsPool();
    // Widened before doubling, since 2^31 states times 2 would wrap to 0 in 32 bits and the check
    // would test the wrong length.
    for (const auto& rule : duration_.GetStateDurationRules())
        fits = fits && rule->FitsRecord(2 * uint64_t{options_.statesPerPhoneme});
    // A phoneme duration record holds one value and its variance, matching the dimension 1 used in
    // AddModificationRule.
    for (const auto& rule : duration_.GetPhonemeDurationRules())
        fits = fits && rule->FitsRecord(2);
    for (const auto& s : streams_)
        for (const auto& rule : s->GetModifiers())
            fits = fits && rule->FitsRecord(2 * s->GetRuleDimension());
    if (!fits)
        throw StreamException("HmmVoice::FromStream() Voice image does not fit together.");
}

IOutputStream& HmmVoice::ToStream(IOutputStream& output) const
{
    // Must write in the order ReadImage reads; the stream count goes ahead of the streams because
    // nothing marks their end.
    output << HmmVoiceHeader() << pool_ << options_ << duration_ << static_cast<uint32_t>(streams_.size());
    for (const auto& s : streams_)
        output << *s;
    return output << slurPatterns_ << smoothingType_;
}

} // namespace hvsinger2
