/*
 * Checks the lyric and phoneme rules against expectations that are either written out case by case
 * or derived again from source tables. The helpers in the unnamed namespace serve the second way:
 * they cut a table into rows and pieces and collect the phoneme names in order of first
 * appearance, and the inventory test compares that list with the one the library returns. The kana
 * and pinyin tables are read from the installed dictionary folder, which must be present, while
 * the hangul table is computed. The remaining tests cover symbols, solfege, keys, pitch and the
 * table loader and share no state with each other.
 */
#include "document/LyricRules.h"
#include "document/PhonemeTable.h"

#include "engine/testing/DataFolders.h"
#include "engine/testing/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

namespace
{
// std::getline gives no last piece when the text ends in the separator, so that empty piece is
// added by hand: "k,a," gives k, a and an empty string. An empty text gives no pieces at all, so a
// caller that takes element 0 must rule it out first.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator))
        pieces.push_back(piece);
    if (!text.empty() && text.back() == separator)
        pieces.emplace_back();
    return pieces;
}

// Keeps the order of first appearance, which the order-sensitive comparisons for Korean and
// English rely on; collecting into a std::set would lose it.
void AddNew(std::vector<std::string>& list, const std::string& name)
{
    if (std::find(list.begin(), list.end(), name) == list.end())
        list.push_back(name);
}

// The building rule of an inventory: the start list, every phoneme of the syllable table in order
// of appearance, then the vowels of the rule text.
std::vector<std::string> BuildInventory(const std::string& table, const std::vector<std::string>& vowels,
                                        std::vector<std::string> start)
{
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line))
    {
        const std::vector<std::string> pieces = Split(line, ' ');
        // Piece 0 is the syllable itself, so the phonemes start at 1. The split is on single
        // blanks, so a doubled blank in a row would add an empty name.
        for (size_t i = 1; i < pieces.size(); ++i)
            AddNew(start, pieces[i]);
    }
    // Only vowels that no row has given are added here. For Korean, 18 initials, 17 vowels and 7
    // finals make 42 names from the table, and nn becomes the 43rd.
    for (const std::string& vowel : vowels)
        AddNew(start, vowel);
    return start;
}

// The English check's rule: the left-hand names of PHONEME_CONVERSION_RULES_TO_JAPANESE.
std::vector<std::string> BuildEnglishInventory(const std::string& ruleText)
{
    std::vector<std::string> names;
    std::istringstream lines(ruleText);
    std::string line;
    while (std::getline(lines, line))
    {
        const std::vector<std::string> pieces = Split(line, '=');
        // The whole left side has to match, so a line with ;;; in front falls out. The size test
        // keeps a line without = from reaching pieces[1].
        if (pieces.size() < 2 || pieces[0] != "PHONEME_CONVERSION_RULES_TO_JAPANESE")
            continue;
        std::string rules = pieces[1];
        rules.erase(std::remove_if(rules.begin(), rules.end(), [](char c) { return c == '"' || c == ' '; }),
                    rules.end());
        // With quotes and blanks gone, "aa:a; b : b;" is aa:a;b:b; and splits into aa:a, b:b and
        // an empty piece. That last one must be skipped, because splitting it gives no element 0.
        for (const std::string& rule : Split(rules, ';'))
            if (!rule.empty())
                AddNew(names, Split(rule, ':')[0]);
    }
    return names;
}

std::string ReadWholeFile(const std::string& path)
{
    // A file that cannot be opened fails the test without stopping it, since gtest's ASSERT macros
    // need a void function. The result is then an empty string, which is why callers test for that
    // themselves.
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every precomposed hangul syllable with its initial, vowel and final class.
std::string KoreanTable()
{
    // Entries are picked by their position in the Unicode order, so repeated names such as e or GX
    // must stay in place. An empty string stands for an initial or final that adds no phoneme.
    static const char* const initials[] = {"g", "G", "n", "d", "D", "r", "m", "b", "B", "s",
                                           "S", "",  "z", "Z", "c", "k", "t", "p", "h"};
    static const char* const vowels[] = {"a",  "e",  "ja", "je", "v",  "e",  "jv", "je", "o",  "oa", "ue",
                                         "ue", "jo", "u",  "uv", "ue", "ui", "ju", "U",  "Ui", "i"};
    static const char* const finals[] = {"",   "GX", "GX", "GX", "NX", "NX", "NX", "DX", "LX", "GX",
                                         "MX", "LX", "LX", "LX", "BX", "LX", "MX", "BX", "BX", "DX",
                                         "DX", "OX", "DX", "DX", "GX", "DX", "BX", "DX"};
    std::string table;
    // 11172 is 19 initials x 21 vowels x 28 finals, and 588 is 21 x 28. Index 589 has initial 1,
    // vowel 0 and final 1, so its row reads G a GX; index 6468 has the empty initial 11, so its
    // row holds only a.
    for (int index = 0; index < 11172; ++index)
    {
        const juce::String syllable = juce::String::charToString(static_cast<juce::juce_wchar>(0xAC00 + index));
        table += syllable.toStdString();
        for (const char* phoneme : {initials[index / 588], vowels[index % 588 / 28], finals[index % 28]})
            if (*phoneme != '\0')
                table += std::string(" ") + phoneme;
        table += "\n";
    }
    return table;
}

// The pinyin table section of the installed Mandarin dictionary: a 64-bit length, then its rows, the
// first of which is the syllable a.
std::string InstalledPinyinTable()
{
    const std::string bytes = ReadWholeFile(hvsinger2::test::InstalledDictionaryFolder() + "/zh_CN/dict.bin");
    // The searched bytes can also turn up elsewhere in the file, so a hit counts only if the eight
    // bytes before it hold a length that fits. Otherwise the search goes on one byte further.
    for (size_t start = bytes.find("a a\n"); start != std::string::npos; start = bytes.find("a a\n", start + 1))
    {
        if (start < 8)
            continue;
        std::uint64_t length = 0;
        // Going from the last byte to the first reads the length as little-endian on any host: 2C
        // 01 and six zero bytes give 300. The cast to unsigned char stops bytes above 7F from
        // being sign-extended.
        for (int i = 7; i >= 0; --i)
            length = length << 8 | static_cast<unsigned char>(bytes[start - 8 + static_cast<size_t>(i)]);
        // Comparing with the bytes that are left, instead of adding start and length first, cannot
        // overflow on a huge length. It also has to come before the look at the section's last
        // byte, which would otherwise read out of range.
        if (length > 0 && length <= bytes.size() - start && bytes[start + length - 1] == '\n')
            return bytes.substr(start, length);
    }
    return {};
}

std::set<std::string> AsSet(const std::vector<std::string>& list)
{
    return {list.begin(), list.end()};
}
} // namespace

TEST(LyricParts, TextPhonemesAndMovedPart)
{
    // The phoneme part runs from the first [ to the first ] after it: a[k]a] gives k, and a[k[a]
    // gives k[a. If a ] stands before the first [, as in a]b[c], there is no such part and the
    // whole lyric is text. Empty brackets still move, so a[] becomes b[] while a plain a becomes
    // b, although both have empty phonemes.
    const struct
    {
        const char* lyric;
        const char* text;
        const char* phonemes;
        const char* movedOntoB;
    } cases[] = {
        {"a[k,a]", "a", "k,a", "b[k,a]"},
        {"a", "a", "", "b"},
        {"", "", "", "b"},
        {"[k,a]", "", "k,a", "b[k,a]"},
        {"a[]", "a", "", "b[]"},
        {"a]b[", "a]b[", "", "b"},
        {"a[k", "a[k", "", "b"},
        {"a]k", "a]k", "", "b"},
        {"[", "[", "", "b"},
        {"]", "]", "", "b"},
        {"][", "][", "", "b"},
        {"[]", "", "", "b[]"},
        {"a[k,a]x", "a", "k,a", "b[k,a]"},
        {"a[k[a]", "a", "k[a", "b[k[a]"},
        {"a[k]a]", "a", "k", "b[k]"},
        {"a]b[c]", "a]b[c]", "", "b"},
        {"a[b]c[d]", "a", "b", "b[b]"},
        {"la$[l,a]", "la$", "l,a", "b[l,a]"},
        {"\xe3\x81\x95[s,a]", "\xe3\x81\x95", "s,a", "b[s,a]"},
        {"-ra[r,a]", "-ra", "r,a", "b[r,a]"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetLyricTextPart(c.lyric), c.text) << c.lyric;
        EXPECT_EQ(GetLyricPhonemePart(c.lyric), c.phonemes) << c.lyric;
        EXPECT_EQ(MoveLyricPhonemePart(c.lyric, "b"), c.movedOntoB) << c.lyric;
        // The text part followed by the moved part gives the lyric back up to its phoneme part.
        const std::string rebuilt = MoveLyricPhonemePart(c.lyric, GetLyricTextPart(c.lyric));
        // Text behind the closing bracket is dropped, so the rebuilt lyric is compared as a
        // prefix: a[k,a]x gives a[k,a].
        EXPECT_EQ(std::string(c.lyric).substr(0, rebuilt.size()), rebuilt) << c.lyric;
    }
    EXPECT_EQ(MoveLyricPhonemePart("a[k,a]", ""), "[k,a]");
}

TEST(PhonemeCheck, PerLanguage)
{
    // Both , and | separate phonemes. An empty string passes for languages 0 to 3, but an empty
    // piece does not, as in k,,a or a|. Upper and lower case differ: K is refused for Japanese,
    // and A passes the plain check but not the strict one. A digit at the end of a vowel passes
    // for languages 2 and 3 but not for 0.
    const struct
    {
        const char* phonemes;
        int language;
        bool valid;
        bool strict;
    } cases[] = {
        {"k,a|s,a", 0, true, true}, {"K,a", 0, false, false},      {"A", 0, true, false},
        {"ky,o,N", 0, true, true},  {"n,i3,h,ao3", 2, true, true}, {"sx,van2", 2, true, true},
        {"x,a", 2, false, false},   {"a1", 3, true, true},         {"g,a,GX", 3, true, true},
        {"aa*,~t", 1, true, true},  {"jjh,zz,cl", 1, true, true},  {"a1", 0, false, false},
        {"", 0, true, true},        {"", 1, true, true},           {"", 2, true, true},
        {"", 3, true, true},        {"k,,a", 0, false, false},     {"k,a,", 0, false, false},
        {"a|", 3, false, false},    {",", 1, false, false},        {"a", 4, false, false},
        {"a", -1, false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(IsValidPhonemes(c.phonemes, c.language), c.valid) << c.phonemes << " " << c.language;
        EXPECT_EQ(IsValidPhonemesStrict(c.phonemes, c.language), c.strict) << c.phonemes << " " << c.language;
    }
}

TEST(PhonemeInventory, EqualsWhatTheTablesGive)
{
    const std::string folder = hvsinger2::test::InstalledDictionaryFolder();
    const std::string kana = ReadWholeFile(folder + "/japanese.utf_8.table");
    ASSERT_FALSE(kana.empty());
    EXPECT_EQ(GetPhonemeInventory(kLyricJapanese).size(), 37u);
    // A set hides order and repeats, so the size check on the returned list is what would show a
    // name listed twice.
    EXPECT_EQ(AsSet(GetPhonemeInventory(kLyricJapanese)), AsSet(BuildInventory(kana, {}, {})));
    // Starting from the five capitals gives 5 + 37 = 42 names. Their place at the front is
    // compared separately, since the sets cannot show it.
    const std::vector<std::string> devoiced = BuildInventory(kana, {}, {"A", "I", "U", "E", "O"});
    EXPECT_EQ(AsSet(GetJapaneseDevoicedInventory()), AsSet(devoiced));
    EXPECT_EQ(
        std::vector<std::string>(GetJapaneseDevoicedInventory().begin(), GetJapaneseDevoicedInventory().begin() + 5),
        (std::vector<std::string>{"A", "I", "U", "E", "O"}));
    EXPECT_EQ(GetJapaneseDevoicedInventory().size(), 42u);

    // The Korean table follows the hangul decomposition, so even the order is the rules' own.
    EXPECT_EQ(GetPhonemeInventory(kLyricKorean), BuildInventory(KoreanTable(), GetVowelList(kLyricKorean), {}));
    EXPECT_EQ(GetPhonemeInventory(kLyricKorean).size(), 43u);

    // An empty string means that no section with a fitting length was found. The ASSERT then ends
    // the test before the inventory is compared with a list built from the vowels alone.
    const std::string pinyin = InstalledPinyinTable();
    ASSERT_FALSE(pinyin.empty());
    EXPECT_EQ(AsSet(GetPhonemeInventory(kLyricMandarin)),
              AsSet(BuildInventory(pinyin, GetVowelList(kLyricMandarin), {})));
    EXPECT_EQ(GetPhonemeInventory(kLyricMandarin).size(), 65u);

    EXPECT_EQ(GetEnglishCheckInventory(), BuildEnglishInventory(GetLyricRuleText(kLyricEnglish)));
    EXPECT_EQ(GetEnglishCheckInventory().size(), 48u);
    // A commented-out line never counts.
    EXPECT_EQ(BuildEnglishInventory(";;;PHONEME_CONVERSION_RULES_TO_JAPANESE=\"q:k;\"\n"
                                    "PHONEME_CONVERSION_RULES_TO_JAPANESE=\"aa:a; b : b;\""),
              (std::vector<std::string>{"aa", "b"}));
    // This list has 43 names against the 48 of the check inventory, so each one is put through the
    // check to tie the two together.
    EXPECT_EQ(GetPhonemeInventory(kLyricEnglish).size(), 43u);
    for (const std::string& name : GetPhonemeInventory(kLyricEnglish))
        EXPECT_TRUE(IsValidEnglishPhonemes(name)) << name;
    EXPECT_TRUE(GetPhonemeInventory(4).empty());
}

TEST(PhonemeInventory, VowelsAndMarkers)
{
    EXPECT_EQ(GetVowelList(kLyricJapanese), (std::vector<std::string>{"a", "i", "u", "e", "o", "N"}));
    EXPECT_EQ(GetVowelList(kLyricEnglish).size(), 21u);
    EXPECT_EQ(GetVowelList(kLyricEnglish).front(), "aa");
    EXPECT_EQ(GetVowelList(kLyricMandarin).size(), 44u);
    EXPECT_EQ(GetVowelList(kLyricMandarin).back(), "ll");
    EXPECT_EQ(GetVowelList(kLyricKorean),
              (std::vector<std::string>{"a", "e", "ja", "je", "v", "jv", "o", "oa", "ue", "jo", "u", "uv", "ui", "ju",
                                        "U", "Ui", "i", "nn"}));
    EXPECT_TRUE(GetVowelList(7).empty());
    EXPECT_EQ(GetPhonemeMarkers(kLyricEnglish), (std::vector<std::string>{"*", "~"}));
    EXPECT_EQ(GetPhonemeMarkers(kLyricMandarin), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_TRUE(GetPhonemeMarkers(kLyricKorean).empty());
    EXPECT_TRUE(GetPhonemeMarkers(kLyricJapanese).empty());

    // Several codes may share a number: both Chinese codes give 2, and de_DE gives 1, the number
    // under which aa* passes. fr_FR gives 4, for which the inventory is empty.
    EXPECT_EQ(LanguageCodeToNumber("ja_JP"), 0);
    EXPECT_EQ(LanguageCodeToNumber("zh_TW"), 2);
    EXPECT_EQ(LanguageCodeToNumber("zh_CN"), 2);
    EXPECT_EQ(LanguageCodeToNumber("ko_KR"), 3);
    EXPECT_EQ(LanguageCodeToNumber("fr_FR"), 4);
    EXPECT_EQ(LanguageCodeToNumber("de_DE"), 1);
}

TEST(PhonemeInventory, BuiltOnceForAllThreads)
{
    std::vector<std::thread> threads;
    // Each thread writes only its own element and the vector never grows, so no lock is needed.
    // The elements are int because std::vector<bool> packs neighbours into shared storage. Four
    // accepted strings add up to 4 per thread.
    std::vector<int> results(8, 0);
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back(
            [&results, t]
            {
                results[t] = IsValidPhonemes("k,a", 0) + IsValidPhonemes("g,a,GX", 3) + IsValidPhonemes("zh,iii1", 2) +
                             IsValidPhonemes("aa*", 1);
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(results, std::vector<int>(8, 4));
}

TEST(SpecialSymbols, ExtractAndReplace)
{
    // The two lists run in parallel, entry i of one matching entry i of the other. Extraction
    // removes every occurrence but lists the symbol once, and it replaces what symbols held
    // before; otherwise the second call would still show the wide one.
    for (size_t i = 0; i < kFullWidthSpecialSymbols.size(); ++i)
    {
        const std::string& wide = kFullWidthSpecialSymbols[i];
        const std::string& ascii = kAsciiSpecialSymbols[i];
        std::vector<std::string> symbols;
        EXPECT_EQ(ExtractSpecialSymbols("a" + wide + "b" + wide, symbols), "ab") << i;
        EXPECT_EQ(symbols, std::vector<std::string>{wide}) << i;
        EXPECT_EQ(ExtractSpecialSymbols(ascii + "la" + ascii, symbols), "la") << i;
        EXPECT_EQ(symbols, std::vector<std::string>{ascii}) << i;
        EXPECT_EQ(ReplaceFullWidthSymbols("x" + wide + "y" + wide), "x" + ascii + "y" + ascii) << i;
        EXPECT_EQ(ReplaceFullWidthSymbols(ascii), ascii) << i;
    }
    std::vector<std::string> symbols;
    // The full-width dollar in the middle and the ASCII one at the end.
    EXPECT_EQ(ExtractSpecialSymbols("a\xef\xbc\x84"
                                    "b$",
                                    symbols),
              "ab");
    EXPECT_EQ(symbols, (std::vector<std::string>{"\xef\xbc\x84", "$"}));
    // The symbols do not come out in text order: ^ stands first in the text but last in the list,
    // behind both non-ASCII symbols and @.
    EXPECT_EQ(ExtractSpecialSymbols("^x\xc3\x97@\xe2\x80\xbb", symbols), "x");
    EXPECT_EQ(symbols, (std::vector<std::string>{"\xc3\x97", "\xe2\x80\xbb", "@", "^"}));
    EXPECT_EQ(ReplaceFullWidthSymbols("\xef\xbc\x84\xe2\x80\xbb"), "$$");
    EXPECT_EQ(ReplaceFullWidthSymbols("\xef\xbc\x85"), "%");
}

TEST(Solfege, SyllablesAndKeyOffsets)
{
    // The note counts modulo 12, and preferLower picks the neighbour for a note between two
    // syllables: 63 mod 12 is 3, which gives Re or Mi. 61 gives Do either way. Languages 4 and -1
    // give an empty lyric.
    const struct
    {
        int note;
        bool preferLower;
        int language;
        const char* lyric;
    } cases[] = {
        {63, true, 1, "Re"},   {63, false, 1, "Mi"},          {61, false, 1, "Do"},
        {61, true, 1, "Do"},   {66, false, 1, "Fa"},          {68, true, 1, "So"},
        {68, false, 1, "La"},  {70, true, 1, "La"},           {70, false, 1, "Ti"},
        {71, true, 1, "Ti"},   {60, true, 0, "\xe3\x83\x89"}, {65, true, 0, "\xe3\x83\x95\xe3\x82\xa1"},
        {67, true, 2, "suo1"}, {69, true, 3, "\xeb\x9d\xbc"}, {60, true, 4, ""},
        {60, true, -1, ""},    {-1, true, 1, "Re"}, // taken as unsigned: 4294967295 mod 12 is 3
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSolfegeLyric(c.note, c.preferLower, c.language), c.lyric) << c.note;

    // The expected values follow 5 x fifths, plus 3 in minor, raised by twelves while negative: -5
    // + 12 = 7, and -35 + 3 + 36 = 4. A positive result is not reduced to one octave, as 15 shows,
    // so the extreme input is compared modulo 12.
    EXPECT_EQ(GetSolfegeKeyOffset(0, -1), 7);
    EXPECT_EQ(GetSolfegeKeyOffset(0, 3), 15);
    EXPECT_EQ(GetSolfegeKeyOffset(1, 0), 3);
    EXPECT_EQ(GetSolfegeKeyOffset(1, -7), 4);
    EXPECT_EQ(GetSolfegeKeyOffset(0, 2147483647) % 12, 11); // 5 x (2^31 - 1) mod 12
    EXPECT_GE(GetSolfegeKeyOffset(0, -2147483647 - 1), 0);
}

TEST(KeyParameter, RoundTripsEveryKeyAndNeverGivesVelocityZero)
{
    for (int minor = 0; minor <= 1; ++minor)
        for (int fifths = -7; fifths <= 7; ++fifths)
        {
            const float value = EncodeKeyParameter(minor == 1, fifths);
            const int velocity = static_cast<int>(std::lround(value * 127.0f));
            // Major keys take 1 to 15 and minor keys 16 to 30: seven flats in major give 0 - 7 + 8
            // = 1, seven sharps in minor 15 + 7 + 8 = 30. Zero stays unused, since a MIDI note-on
            // with velocity 0 means note off.
            EXPECT_EQ(velocity, minor * 15 + fifths + 8);
            EXPECT_GT(velocity, 0);
            EXPECT_LE(velocity, 127);
            // No key has 99 fifths, so a decoder that left its outputs untouched would fail.
            bool decodedMinor = true;
            int decodedFifths = 99;
            DecodeKeyParameter(value, decodedMinor, decodedFifths);
            EXPECT_EQ(decodedMinor, minor == 1);
            EXPECT_EQ(decodedFifths, fifths);
        }
    EXPECT_EQ(EncodeKeyParameter(false, -7), 1.0f / 127.0f); // C flat major
    EXPECT_EQ(EncodeKeyParameter(false, 0), 8.0f / 127.0f);  // C major
    EXPECT_EQ(EncodeKeyParameter(false, -8), 8.0f / 127.0f); // no named key: C major
    // The fallback drops the mode too: the result is 8 for C major, not 23 for A minor.
    EXPECT_EQ(EncodeKeyParameter(true, 2147483647), 8.0f / 127.0f);

    // 30 is the highest key number, so 31 / 127 is the first value beyond it. Converting NaN or
    // 1e30 to int is undefined in C++, so a decoder has to test the range before any cast.
    const float outside[] = {0.0f, 31.0f / 127.0f, 1.0f, -1.0f, std::nanf(""), 1e30f};
    for (const float value : outside)
    {
        bool minor = true;
        int fifths = 99;
        DecodeKeyParameter(value, minor, fifths);
        EXPECT_FALSE(minor) << value;
        EXPECT_EQ(fifths, 0) << value;
    }
}

TEST(Pitch, OctavesAndTuning)
{
    // Results are clamped to 0 to 127: 11 - 12 would be negative, and 116 + 12 would be 128.
    EXPECT_EQ(OctaveDown(11), 0);
    EXPECT_EQ(OctaveDown(12), 0);
    EXPECT_EQ(OctaveDown(60), 48);
    EXPECT_EQ(OctaveUp(115), 127);
    EXPECT_EQ(OctaveUp(116), 127);
    EXPECT_EQ(OctaveUp(100), 112);
    // The ratio is the natural logarithm of the frequency over 440 Hz. The way back rounds to a
    // tenth of a hertz, so 445.55 returns as 445.6.
    EXPECT_EQ(LogRatioToHz(0.0), 440.0);
    EXPECT_EQ(LogRatioToHz(std::log(2.0)), 880.0);
    EXPECT_EQ(LogRatioToHz(HzToLogRatio(445.55)), 445.6);
    EXPECT_DOUBLE_EQ(HzToLogRatio(220.0), -std::log(2.0));
}

TEST(PhonemeTableFile, LoadsAndFindsTheLongestKey)
{
    const hvsinger2::test::TempFolder folder("phoneme-table");
    // ki, kya, a; one line with two blanks between phonemes.
    const std::string good = folder.Write("good.txt", "\xe3\x81\x8d k i\n"
                                                      "\xe3\x81\x8d\xe3\x82\x83 ky a\r\n"
                                                      "\n"
                                                      "\xe3\x81\x82\ta\n"
                                                      "x p  q");
    PhonemeTable table;
    ASSERT_TRUE(table.Load(good));
    EXPECT_EQ(table.GetNumEntries(), 4u);

    // Both ki and kya match the start of this text, and the longer key wins. Its length is in
    // bytes, three for each of the two kana.
    const PhonemeTable::Result kya = table.Find("\xe3\x81\x8d\xe3\x82\x83\xe3\x81\x82");
    ASSERT_TRUE(kya.IsValid());
    EXPECT_EQ(kya.GetKeyLength(), 6u);
    EXPECT_EQ(*kya.GetPhonemes(), (std::vector<std::string>{"ky", "a"}));
    EXPECT_EQ(*table.Find("\xe3\x81\x8d\xe3\x81\x82").GetPhonemes(), (std::vector<std::string>{"k", "i"}));
    EXPECT_EQ(*table.Find("x").GetPhonemes(), (std::vector<std::string>{"p", "", "q"}));
    EXPECT_FALSE(table.Find("").IsValid());
    EXPECT_EQ(table.Find("zz").GetKeyLength(), 0u);

    // One bad line refuses the whole file: a key without phonemes, a lone carriage return or a
    // repeated key. The key u stands after the bad line of the first file, so finding it later
    // would mean that part of that file had been taken over.
    const std::string bad[] = {
        folder.Write("key-alone.txt", "\xe3\x81\x82 a\n\xe3\x81\x84\n\xe3\x81\x86 u\n"),
        folder.Write("carriage-return.txt", "\xe3\x81\x82 a\n\r\n"),
        folder.Write("repeated.txt", "\xe3\x81\x82 a\n\xe3\x81\x82 o\n"),
        folder.File("missing.txt"),
    };
    for (const std::string& path : bad)
    {
        EXPECT_FALSE(table.Load(path)) << path;
        // The table in use stays whole.
        EXPECT_EQ(table.GetNumEntries(), 4u) << path;
        EXPECT_TRUE(table.Find("x").IsValid()) << path;
        EXPECT_FALSE(table.Find("\xe3\x81\x86").IsValid()) << path;
    }
    table.Clear();
    EXPECT_EQ(table.GetNumEntries(), 0u);
}

TEST(PhonemeTableFile, ReadsTheInstalledKanaTable)
{
    PhonemeTable table;
    ASSERT_TRUE(table.Load(hvsinger2::test::InstalledDictionaryFolder() + "/japanese.utf_8.table"));
    EXPECT_EQ(table.GetNumEntries(), 365u);
    // The text is nya followed by n. The key covers the first two kana only, so the n adds no
    // phoneme.
    const PhonemeTable::Result nya = table.Find("\xe3\x81\xab\xe3\x82\x83\xe3\x82\x93");
    ASSERT_TRUE(nya.IsValid());
    EXPECT_EQ(*nya.GetPhonemes(), (std::vector<std::string>{"ny", "a"}));
}
