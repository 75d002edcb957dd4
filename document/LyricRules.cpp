/*
 * Holds the per-language phoneme tables and the rules that check, split and build lyrics, along
 * with small conversions for keys, octaves and pitch. Validation strips a language's markers from
 * each phoneme and looks the rest up in that language's inventory; the bracket functions share one
 * search, so they agree on where a lyric's phonemes begin. Nearly everything is chosen by the
 * language number, and an unknown number yields an empty or false result. The tables are constant,
 * and no function keeps state between calls.
 */
#include "document/LyricRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace
{
// The lines of the rule texts that the rules read. The other keys of the lyric converters' settings
// (stretch rules, macrons, score marks) belong to the engine.
const std::string kJapaneseRules = "VOWELS=\"a,i,u,e,o,N\"\n";

// Each line is a key, "=" and a quoted value, ending in a newline. GetVowelList relies on that
// shape and trims no spaces, so a space after a comma in VOWELS would become part of a vowel's
// name. The conversion line is only handed out through GetLyricRuleText; nothing here parses it.
const std::string kEnglishRules =
    "VOWELS=\"aa,ae,ah,ao,aw,ax,axr,ay,eh,ey,ih,iy,jjh,ll,mm,nn,ow,oy,uh,uw,zz\"\n"
    "PHONEME_CONVERSION_RULES_TO_JAPANESE=\"aa:a; ae:e; ah:a; ax:a; ao:o; aw:a,u; axr:a; ay:a,i; b:b; ch:ch; "
    "d:d; dd:r; dh:z; eh:e; ey:e,i; f:f; g:g; hh:h; ih:i; iy:i; jh:j; jjh:j; k:k; l:r; ll:r; m:m; mm:N; n:n; "
    "nn:N; ng:n; ow:o,u; oy:o,i; p:p; r:r; s:s; sh:sh; t:t; tt:r; th:s; uh:u; uw:u; v:v; w:w; y:y; z:z; zh:j; "
    "zz:z; cl:cl;\"\n";

const std::string kMandarinRules =
    "VOWELS=\"a,o,e,eh,ai,ei,ao,ou,an,en,ang,eng,ong,ii,iii,i,ia,ie,iao,io,iou,ian,in,iang,ing,iong,u,ua,ue,uo,"
    "uai,uei,uan,uen,uang,ueng,v,va,ve,van,vn,er,nn,ll\"\n";

const std::string kKoreanRules = "VOWELS=\"a,e,ja,je,v,jv,o,oa,ue,jo,u,uv,ui,ju,U,Ui,i,nn\"\n";

const std::string kNoRules;

using Inventory = std::vector<std::string>;

// Each inventory is what the building rules give from the program's syllable tables and rule
// texts (a test rebuilds them); function-local statics make the one-time build thread-safe.
const Inventory& JapaneseInventory()
{
    static const Inventory inventory{"k",  "w",  "a",  "i",  "u",  "e", "o",  "g", "by", "v",  "N",  "r", "ry",
                                     "y",  "m",  "my", "p",  "b",  "h", "hy", "f", "py", "n",  "ny", "d", "t",
                                     "dy", "ty", "z",  "ts", "cl", "j", "ch", "s", "sh", "gy", "ky"};
    return inventory;
}

const Inventory& MandarinInventory()
{
    static const Inventory inventory{"a",    "b",   "p",  "m",  "f",   "d",   "t",   "n",   "l",    "g",    "k",
                                     "h",    "zh",  "ch", "sh", "z",   "c",   "s",   "o",   "e",    "r",    "ai",
                                     "ei",   "ao",  "ou", "an", "en",  "ang", "eng", "ong", "ii",   "iii",  "i",
                                     "j",    "q",   "sx", "ia", "ie",  "iao", "iou", "ian", "in",   "iang", "ing",
                                     "iong", "u",   "ua", "uo", "uai", "uei", "uan", "uen", "uang", "ueng", "v",
                                     "ve",   "van", "vn", "er", "eh",  "io",  "ue",  "va",  "nn",   "ll"};
    return inventory;
}

const Inventory& KoreanInventory()
{
    static const Inventory inventory{"g",  "a",  "GX", "NX", "DX", "LX", "MX", "BX", "OX", "e",  "ja",
                                     "je", "v",  "jv", "o",  "oa", "ue", "jo", "u",  "uv", "ui", "ju",
                                     "U",  "Ui", "i",  "G",  "n",  "d",  "D",  "r",  "m",  "b",  "B",
                                     "s",  "S",  "z",  "Z",  "c",  "k",  "t",  "p",  "h",  "nn"};
    return inventory;
}

const Inventory& EnglishListing()
{
    // The phonemes offered for listing. Checking uses the wider GetEnglishCheckInventory, which
    // also takes jjh, ll, mm, nn and zz.
    static const Inventory inventory{"aa", "ae", "ax", "axr", "ah", "ao", "aw", "ay", "b",  "ch", "d",
                                     "dh", "eh", "ey", "f",   "g",  "hh", "ih", "iy", "jh", "k",  "l",
                                     "m",  "n",  "ng", "ow",  "oy", "p",  "r",  "s",  "sh", "t",  "th",
                                     "uh", "uw", "v",  "w",   "y",  "z",  "zh", "tt", "dd", "cl"};
    return inventory;
}

// Cuts at each single character of `separators` and keeps empty pieces: "a,,b" gives "a", "" and
// "b", and an empty text gives one empty piece. Check depends on this to reject doubled or
// trailing separators.
std::vector<std::string> Split(const std::string& text, const std::string& separators)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find_first_of(separators, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

std::string RemoveCharacters(std::string text, const std::string& characters)
{
    text.erase(
        std::remove_if(text.begin(), text.end(), [&](char c) { return characters.find(c) != std::string::npos; }),
        text.end());
    return text;
}

// The search resumes after the inserted text, so a replacement that contains `from` isn't replaced
// again. `from` must not be empty, since an empty string is found at every position and the loop
// would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// No phonemes at all counts as valid, but an empty piece between separators doesn't. Markers are
// removed wherever they stand in a piece: with "01234", "ang1" is looked up as "ang", while a lone
// "1" becomes empty and fails. Spaces aren't trimmed, so "a, b" fails on " b".
bool Check(const std::string& phonemes, const Inventory& inventory, const std::string& markers)
{
    if (phonemes.empty())
        return true;
    for (const std::string& piece : Split(phonemes, ",|"))
        if (std::find(inventory.begin(), inventory.end(), RemoveCharacters(piece, markers)) == inventory.end())
            return false;
    return true;
}

// The first "[" and the first "]", when the "[" comes first.
bool FindPhonemePart(const std::string& lyric, size_t& open, size_t& close)
{
    // Only the first of each bracket counts: "a]b[c]" has its first "]" at 1 and its first "[" at
    // 3, so it has no phoneme part despite the later pair.
    open = lyric.find('[');
    close = lyric.find(']');
    return open != std::string::npos && close != std::string::npos && open < close;
}

// Rows are indexed by language number and columns by the kDo to kTi order in GetSolfegeLyric, so
// neither can be reordered alone.
const std::array<std::array<const char*, 7>, 4> kSolfege{{
    {"\xe3\x83\x89", "\xe3\x83\xac", "\xe3\x83\x9f", "\xe3\x83\x95\xe3\x82\xa1", "\xe3\x82\xbd", "\xe3\x83\xa9",
     "\xe3\x82\xb7"},
    {"Do", "Re", "Mi", "Fa", "So", "La", "Ti"},
    {"duo1", "lai2", "mi1", "fa1", "suo1", "la1", "xi1"},
    {"\xeb\x8f\x84", "\xeb\xa0\x88", "\xeb\xaf\xb8", "\xed\x8c\x8c", "\xec\x86\x94", "\xeb\x9d\xbc", "\xec\x8b\x9c"},
}};

// Fifteen fifths values, -7 to 7, for major and then the same fifteen for minor.
constexpr int kKeyCount = 30;
} // namespace

// Paired by index with kAsciiSpecialSymbols in ReplaceFullWidthSymbols, so both lists must keep
// the same length and order.
const std::vector<std::string> kFullWidthSpecialSymbols{"\xef\xbc\xa0", "\xef\xbc\x84", "\xef\xbc\x85",
                                                        "\xc3\x97",     "\xe2\x80\xbb", "\xef\xbc\xbe"};
const std::vector<std::string> kAsciiSpecialSymbols{"@", "$", "%", "#", "$", "^"};

// Codes must match exactly; whatever isn't listed, an empty code included, counts as English.
int LanguageCodeToNumber(const std::string& code)
{
    if (code == "ja_JP")
        return kLyricJapanese;
    if (code == "zh_CN" || code == "zh_TW")
        return kLyricMandarin;
    if (code == "ko_KR")
        return kLyricKorean;
    if (code == "fr_FR")
        return kLyricFrench;
    return kLyricEnglish;
}

// Text after the closing bracket is dropped too: "la[l,a]x" gives "la". Without a phoneme part the
// whole lyric comes back.
std::string GetLyricTextPart(const std::string& lyric)
{
    size_t open = 0;
    size_t close = 0;
    return FindPhonemePart(lyric, open, close) ? lyric.substr(0, open) : lyric;
}

// An empty result means either no brackets or empty ones; "la" and "la[]" look the same to the
// caller.
std::string GetLyricPhonemePart(const std::string& lyric)
{
    size_t open = 0;
    size_t close = 0;
    return FindPhonemePart(lyric, open, close) ? lyric.substr(open + 1, close - open - 1) : std::string();
}

std::string MoveLyricPhonemePart(const std::string& sourceLyric, const std::string& targetText)
{
    size_t open = 0;
    size_t close = 0;
    if (!FindPhonemePart(sourceLyric, open, close))
        return targetText;
    // The brackets move along: "la[l,a]" with the target "lo" gives "lo[l,a]". The target should
    // be bare text, because brackets of its own would stay in front and be found first.
    return targetText + sourceLyric.substr(open, close - open + 1);
}

bool IsValidJapanesePhonemes(const std::string& phonemes)
{
    return Check(phonemes, GetJapaneseDevoicedInventory(), "");
}

bool IsValidJapanesePhonemesStrict(const std::string& phonemes)
{
    return Check(phonemes, JapaneseInventory(), "");
}

bool IsValidEnglishPhonemes(const std::string& phonemes)
{
    return Check(phonemes, GetEnglishCheckInventory(), "*~");
}

bool IsValidMandarinPhonemes(const std::string& phonemes)
{
    return Check(phonemes, MandarinInventory(), "01234");
}

bool IsValidKoreanPhonemes(const std::string& phonemes)
{
    return Check(phonemes, KoreanInventory(), "01234");
}

bool IsValidPhonemes(const std::string& phonemes, int language)
{
    switch (language)
    {
    case kLyricJapanese:
        return IsValidJapanesePhonemes(phonemes);
    case kLyricEnglish:
        return IsValidEnglishPhonemes(phonemes);
    case kLyricMandarin:
        return IsValidMandarinPhonemes(phonemes);
    case kLyricKorean:
        return IsValidKoreanPhonemes(phonemes);
    // Even empty phonemes are invalid here, though they pass for the four languages above.
    default:
        return false;
    }
}

bool IsValidPhonemesStrict(const std::string& phonemes, int language)
{
    // Strictness matters for Japanese alone, where it refuses the capital vowels A, I, U, E and O.
    return language == kLyricJapanese ? IsValidJapanesePhonemesStrict(phonemes) : IsValidPhonemes(phonemes, language);
}

const std::string& GetLyricRuleText(int language)
{
    switch (language)
    {
    case kLyricJapanese:
        return kJapaneseRules;
    case kLyricEnglish:
        return kEnglishRules;
    case kLyricMandarin:
        return kMandarinRules;
    case kLyricKorean:
        return kKoreanRules;
    default:
        return kNoRules;
    }
}

std::vector<std::string> GetVowelList(int language)
{
    // The final newline of a rule text leaves an empty last line, which has one piece and is
    // passed over. An unknown language has just that empty line and so gets an empty list.
    for (const std::string& line : Split(GetLyricRuleText(language), "\n"))
    {
        const std::vector<std::string> pieces = Split(line, "=");
        if (pieces.size() >= 2 && pieces[0] == "VOWELS")
            return Split(RemoveCharacters(pieces[1], "\""), ",");
    }
    return {};
}

const std::vector<std::string>& GetEnglishCheckInventory()
{
    static const Inventory inventory{"aa", "ae", "ah", "ax", "ao", "aw", "axr", "ay", "b",  "ch",  "d",  "dd",
                                     "dh", "eh", "ey", "f",  "g",  "hh", "ih",  "iy", "jh", "jjh", "k",  "l",
                                     "ll", "m",  "mm", "n",  "nn", "ng", "ow",  "oy", "p",  "r",   "s",  "sh",
                                     "t",  "tt", "th", "uh", "uw", "v",  "w",   "y",  "z",  "zh",  "zz", "cl"};
    return inventory;
}

const std::vector<std::string>& GetJapaneseDevoicedInventory()
{
    // Built once, on the first call, from the strict inventory, so a phoneme added there is
    // accepted here as well.
    static const Inventory inventory = []
    {
        Inventory all{"A", "I", "U", "E", "O"};
        all.insert(all.end(), JapaneseInventory().begin(), JapaneseInventory().end());
        return all;
    }();
    return inventory;
}

std::vector<std::string> GetPhonemeInventory(int language)
{
    switch (language)
    {
    // Leaves out the capital vowels that IsValidJapanesePhonemes accepts.
    case kLyricJapanese:
        return JapaneseInventory();
    case kLyricEnglish:
        return EnglishListing();
    case kLyricMandarin:
        return MandarinInventory();
    case kLyricKorean:
        return KoreanInventory();
    default:
        return {};
    }
}

std::vector<std::string> GetPhonemeMarkers(int language)
{
    if (language == kLyricEnglish)
        return {"*", "~"};
    if (language == kLyricMandarin)
        return {"0", "1", "2", "3", "4"};
    return {};
}

// Symbols are reported in list order, full-width ones first, not in the order of the text: "a$b@"
// returns "ab" with "@" and then "$". Each find removes all its occurrences, so a repeated symbol
// is reported once.
std::string ExtractSpecialSymbols(const std::string& text, std::vector<std::string>& symbols)
{
    symbols.clear();
    std::string result = text;
    for (const auto* list : {&kFullWidthSpecialSymbols, &kAsciiSpecialSymbols})
        for (const std::string& symbol : *list)
            if (result.find(symbol) != std::string::npos)
            {
                symbols.push_back(symbol);
                ReplaceAll(result, symbol, "");
            }
    return result;
}

std::string ReplaceFullWidthSymbols(const std::string& text)
{
    std::string result = text;
    for (size_t i = 0; i < kFullWidthSpecialSymbols.size(); ++i)
        ReplaceAll(result, kFullWidthSpecialSymbols[i], kAsciiSpecialSymbols[i]);
    return result;
}

// Notes between scale steps take the lower or upper neighbour's name: note 63 has remainder 3,
// giving Re when `preferLower` is set and Mi otherwise. Remainders 1 and 6 are Do and Fa either
// way.
std::string GetSolfegeLyric(int noteNumber, bool preferLower, int language)
{
    if (language < 0 || language >= static_cast<int>(kSolfege.size()))
        return {};
    enum
    {
        kDo,
        kRe,
        kMi,
        kFa,
        kSo,
        kLa,
        kTi
    };
    static constexpr int kLower[12] = {kDo, kDo, kRe, kRe, kMi, kFa, kFa, kSo, kSo, kLa, kLa, kTi};
    static constexpr int kUpper[12] = {kDo, kDo, kRe, kMi, kMi, kFa, kFa, kSo, kLa, kLa, kTi, kTi};
    const unsigned r = static_cast<unsigned>(noteNumber) % 12;
    return kSolfege[static_cast<size_t>(language)][static_cast<size_t>(preferLower ? kLower[r] : kUpper[r])];
}

// Semitones to add to a note so that the key's tonic lands on a multiple of 12, which is Do. One
// sharp in major gives 5, and G at 67 becomes 72; A minor gives 3, and 69 becomes 72. Negative
// sums are wrapped into 0 to 11, so one flat gives 7 rather than -5.
int GetSolfegeKeyOffset(int mode, int fifths)
{
    const std::int64_t k = std::int64_t{5} * fifths + (mode == 1 ? 3 : 0);
    if (k < 0)
        return static_cast<int>((k % 12 + 12) % 12);
    // Beyond the named keys only the offset modulo 12 matters; keep it from overflowing the caller.
    return static_cast<int>(k <= 1000000 ? k : k % 12);
}

// Major keys take slots 0 to 14 and minor keys 15 to 29, for fifths from -7 to 7. A slot outside 0
// to 29 falls back to 7, C major. The stored number is the slot plus one: A minor is slot 22 and
// becomes 23/127. The 64-bit sum keeps extreme fifths from overflowing.
float EncodeKeyParameter(bool minor, int fifths)
{
    const std::int64_t key = (minor ? 15 : 0) + std::int64_t{fifths} + 7;
    const std::int64_t number = key >= 0 && key < kKeyCount ? key : 7;
    return static_cast<float>(number + 1) / 127.0f;
}

// Reverses EncodeKeyParameter: 23/127 scales to 23, slot 22, so minor with 22 % 15 - 7 = 0 fifths.
// Rounding absorbs the float error of the division. Zero, non-finite and out-of-range values leave
// C major, and they are refused before the cast to int, which is undefined for values an int can't
// hold.
void DecodeKeyParameter(float value, bool& minor, int& fifths)
{
    minor = false;
    fifths = 0;
    const double scaled = static_cast<double>(value) * 127.0;
    if (!std::isfinite(scaled))
        return;
    const double key = std::nearbyint(scaled) - 1.0;
    if (key < 0.0 || key >= kKeyCount)
        return;
    const int number = static_cast<int>(key);
    minor = number >= 15;
    fifths = number % 15 - 7;
}

// Notes in the lowest octave go to 0 instead of below it, so OctaveUp doesn't always undo this: 5
// goes to 0 and then to 12.
int OctaveDown(int noteNumber)
{
    return noteNumber < 12 ? 0 : noteNumber - 12;
}

int OctaveUp(int noteNumber)
{
    // 115 is the highest note that can rise a full octave, to 127; anything above it stops at 127.
    return noteNumber > 115 ? 127 : noteNumber + 12;
}

// The argument is a natural logarithm relative to 440 Hz, and the result is rounded to a tenth of
// a hertz: 0 gives 440.0 and 0.01 gives 444.4. Because of the rounding, converting back with
// HzToLogRatio may differ slightly from the start value.
double LogRatioToHz(double logRatio)
{
    return std::round(std::exp(logRatio) * 440.0 * 10.0) / 10.0;
}

// Needs a frequency above zero; the logarithm of zero is minus infinity and that of a negative
// ratio is NaN.
double HzToLogRatio(double hz)
{
    return std::log(hz / 440.0);
}
