/*
 * Reads settings and a phoneme table from one dictionary stream, then converts a run of units in
 * two passes. ConvertUnits fills one InfoAdder per unit, and Convert flushes them in unit order
 * once the whole run has been read. The delay is needed because an empty or long-mark unit takes
 * phonemes away from the last syllable of the adder before it. Load or LoadFromStreamDictionary
 * must have succeeded before a conversion, since the marks and the table both come from there.
 */
#include "engine/lyric/KoreanLyricAnalyzer.h"

#include "engine/foundation/BufferedInputStream.h"
#include "engine/foundation/InputFileSet.h"
#include "engine/foundation/SizeRestrictedInputStream.h"
#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"

#include <stdexcept>

namespace hvsinger2
{

void KoreanLyricAnalyzer::InfoAdder::Flush()
{
    // Each group becomes its own SetResult call, so a lyric cut into two table keys gives its unit
    // two syllables.
    for (const std::vector<std::string>& group : groups)
    {
        std::vector<ScorePhonemeInfo> records;
        PhonemeAdder adder(records);
        for (const std::string& phoneme : group)
            info.AddPhonemes(phoneme, flags, adder);
        unit.SetResult(records, info.GetLanguage(), "0");
    }
    // The part of the lyric the table did not know is sung as the unknown placeholder, not lost.
    if (unknownRest && !groups.empty())
        unit.SetResult({ScorePhonemeInfo("", "xx", flags)}, 0, "");
    // The destructor flushes again; with no groups left, both the loop and the unknown-rest test
    // do nothing, so syllables are delivered once.
    groups.clear();
}

std::unique_ptr<KoreanLyricAnalyzer> CreateKoreanLyricAnalyzer()
{
    return std::make_unique<KoreanLyricAnalyzer>();
}

bool KoreanLyricAnalyzer::Load(const std::string& folder)
{
    StreamDictionary dictionary;
    InputFileSet files(dictionary);
    // Data loaded earlier survives a file that cannot be opened, because the clearing starts only
    // in LoadFromStreamDictionary.
    if (!files.Open(folder + "/" + "ko_KR" + "/dict.bin"))
        return false;
    return LoadFromStreamDictionary(dictionary);
}

void KoreanLyricAnalyzer::Clear()
{
    // The vowel rules in info_ are not touched here; KoreanInfo::Load replaces them.
    scoreMarks_.clear();
    table_.Clear();
    longMarks_.clear();
}

bool KoreanLyricAnalyzer::LoadSettings(IInputStream& input)
{
    uint16_t major = 0;
    uint16_t minor = 0;
    // The stream order is fixed: two 16-bit version numbers, accepted only as 1 and 0, then the
    // configuration. The stream is left at the table length, which the caller reads.
    input >> major >> minor;
    if (major != 1 || minor != 0)
        return false;
    Configuration settings;
    settings.FromStream(input);
    if (!info_.Load(settings))
        return false;

    std::vector<std::string> pieces;
    StringTokenizer(settings.GetValue("SCORE_MARKS"), ",", false, &pieces);
    scoreMarks_.assign(pieces.size(), {});
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        std::string piece = pieces[i];
        Trim(piece);
        // An UNDEFINED piece keeps its empty group, so later groups hold their index:
        // "a,UNDEFINED,b" fills groups 0 and 2 and leaves 1 empty.
        if (piece == "UNDEFINED")
            continue;
        // Each character of a piece is a mark of its own, so a piece of two characters puts two
        // entries into the same group.
        for (size_t position = 0; position < piece.size();)
        {
            const uint64_t size = range_.GetCharSize(static_cast<uint8_t>(piece[position]));
            scoreMarks_[i].push_back(piece.substr(position, size));
            position += size > 0 ? size : 1;
        }
    }
    Configuration::ListGetter longMarks(longMarks_, ',');
    return settings.GetList("MACRON", longMarks);
}

bool KoreanLyricAnalyzer::LoadFromStreamDictionary(StreamDictionary& dictionary)
{
    Clear();
    try
    {
        IInputStream& input = dictionary.GetByPath("ko_KR", "/dict.bin");
        uint64_t length = 0;
        // Evaluated from left to right: the settings leave the stream at the length, the comma
        // expression reads it, and only then is it compared. A length of 0, or one beyond the
        // bytes that remain, is refused before any table data is read.
        if (!LoadSettings(input) || !(input >> length, length != 0) || length > GetRemainingBytes(input))
        {
            Clear();
            return false;
        }
        // The size limit sits beneath the buffer, so reading ahead cannot run past the end of the
        // table.
        SizeRestrictedInputStream table(input, length);
        BufferedInputStream buffered(table);
        if (!table_.Load(buffered))
        {
            Clear();
            return false;
        }
        return true;
    }
    catch (const std::runtime_error&)
    {
        // Stream errors, and a dictionary without the file or unable to seek back to it.
        Clear();
        return false;
    }
    catch (const std::out_of_range&)
    {
        // std::out_of_range derives from std::logic_error, so the handler for std::runtime_error
        // does not catch it.
        Clear();
        return false;
    }
}

size_t KoreanLyricAnalyzer::FindLongMark(const std::string& text) const
{
    for (const std::string& mark : longMarks_)
    {
        // List order decides, not length: with "-" before "--", the text "--" gives 1 and the
        // caller removes the rest on its next round. An empty mark would match any text and end
        // the search with 0.
        if (!mark.empty() && text.starts_with(mark))
            return mark.size();
    }
    return 0;
}

void KoreanLyricAnalyzer::ConvertUnits(IConvertable* const* first, IConvertable* const* last,
                                       std::vector<std::unique_ptr<InfoAdder>>& adders) const
{
    for (IConvertable* const* it = first; it != last; ++it)
    {
        // The raw pointer stays valid when the vector grows, because only the unique_ptrs move and
        // not the adders they own.
        InfoAdder* previous = adders.empty() ? nullptr : adders.back().get();
        adders.push_back(std::make_unique<InfoAdder>(**it, info_));
        InfoAdder* adder = adders.back().get();
        std::string lyric = (*it)->GetLyric();
        Trim(lyric);
        // Marks are removed before the lyric is examined, so one that held nothing else counts as
        // empty and stretches the previous unit.
        adder->flags = RemoveMarkStrings(lyric, &range_, scoreMarks_);
        const PhonemeGroups& specified = (*it)->GetSpecifiedPhonemes();
        if (specified.empty())
        {
            if (lyric.empty() && previous != nullptr)
                StretchPrevious(*previous, *adder);
            while (!lyric.empty())
            {
                if (const size_t mark = FindLongMark(lyric))
                {
                    lyric.erase(0, mark);
                    // Only a long mark ahead of the unit's own syllables stretches. One that
                    // follows a syllable, or a second one after a successful stretch, is dropped
                    // without effect.
                    if (adder->groups.empty() && previous != nullptr)
                        StretchPrevious(*previous, *adder);
                    continue;
                }
                const PhonemeTable::Result match = table_.FindLongestPrefix(lyric);
                if (match.key == nullptr)
                {
                    // Punctuation and blanks are not sung; only letters the table cannot read are.
                    if (const size_t skip = BlankOrPunctuationLength(lyric, 0))
                    {
                        lyric.erase(0, skip);
                        continue;
                    }
                    // Reading stops here, even if known keys follow. Flush writes the placeholder
                    // only after at least one syllable, so a lyric that begins with unknown text
                    // gives its unit no result at all.
                    adder->unknownRest = true;
                    break;
                }
                lyric.erase(0, match.GetLength());
                // A key without phonemes is consumed but adds no syllable.
                if (!match.phonemes->empty())
                    adder->groups.push_back(*match.phonemes);
            }
        }
        else
        {
            // Bracket phonemes count only when the rest of the lyric is long marks and table keys;
            // a lyric that was only brackets takes them too, keeping the vowel and consonant kinds.
            bool ok = true;
            while (!lyric.empty())
            {
                if (const size_t mark = FindLongMark(lyric))
                {
                    // A long mark is only skipped on this path; it does not stretch the previous
                    // unit.
                    lyric.erase(0, mark);
                    continue;
                }
                const PhonemeTable::Result match = table_.FindLongestPrefix(lyric);
                if (match.key == nullptr)
                {
                    if (const size_t skip = BlankOrPunctuationLength(lyric, 0))
                    {
                        lyric.erase(0, skip);
                        continue;
                    }
                    ok = false;
                    break;
                }
                lyric.erase(0, match.GetLength());
            }
            if (ok)
            {
                for (const PhonemeList& group : specified)
                {
                    if (!group.empty())
                        adder->groups.push_back(group);
                }
            }
        }
    }
}

bool KoreanLyricAnalyzer::Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last)
{
    // Nothing is flushed before the whole range was read: the next unit may still stretch a unit's
    // last syllable.
    std::vector<std::unique_ptr<InfoAdder>> adders;
    // Destroying an InfoAdder flushes it, so an exception would still deliver the syllables read
    // so far unless the handler empties the groups before rethrowing.
    try
    {
        ConvertUnits(first, last, adders);
    }
    catch (...)
    {
        // Nothing half-converted reaches the units.
        for (auto& adder : adders)
            adder->groups.clear();
        throw;
    }
    // Flushing in unit order before the adders go lets a unit's failure propagate normally.
    for (auto& adder : adders)
        adder->Flush();
    return true;
}

void KoreanLyricAnalyzer::StretchPrevious(InfoAdder& previous, InfoAdder& current) const
{
    if (!current.groups.empty() || previous.groups.empty())
        return;
    // StretchSyllable takes its flags by reference, so it gets a copy and the previous unit keeps
    // its own. The previous unit's last group, by contrast, is passed directly and can be
    // shortened in place.
    uint64_t flags = previous.flags;
    uint64_t newFlags = 0;
    std::vector<std::string> tail;
    if (!info_.StretchSyllable(previous.groups.back(), flags, tail, newFlags))
        return;
    if (!tail.empty())
        current.groups.push_back(std::move(tail));
    // KoreanInfo passes the previous unit's flags through, so the continuing unit takes them over:
    // 2 on the previous unit replaces 0 here. The value 255 leaves the current flags alone.
    if (newFlags != 255)
        current.flags = static_cast<uint8_t>(newFlags);
}

bool KoreanLyricAnalyzer::MakeMarkString(uint64_t flags, uint32_t language, std::string& text) const
{
    if (language != info_.GetLanguage())
        return false;
    // Korean has no mark text, yet the answer is true, which ends the search in a group that asks
    // its converters in turn.
    text.clear();
    return true;
}

} // namespace hvsinger2
