#pragma once
// The shared rules behind lyrics: a lyric's text part and bracketed phoneme part ("a[k,a]"), the
// phoneme inventory of each lyric language and the checks of a typed phoneme list against it, the
// vowel lists and phoneme markers, the singing-expression symbols in their full-width and ASCII
// forms, solfege syllables, the key signature packed into one value for auditions, and the tuning
// value in hertz. Texts are UTF-8 byte strings.
//
// Lyric language numbers (the analyser's, not the engine's): 0 Japanese, 1 English, 2 Mandarin,
// 3 Korean.
//
// Any thread: the inventories are built once per process (thread-safe) and read-only afterwards;
// everything else keeps no state.

#include <string>
#include <vector>

enum LyricLanguage
{
    kLyricJapanese = 0,
    kLyricEnglish = 1,
    kLyricMandarin = 2,
    kLyricKorean = 3,
    // French lyrics go to the engine's French conversion; no palette or split rule of the others applies.
    kLyricFrench = 4,
};

// "ja_JP" 0, "zh_CN" and "zh_TW" 2, "ko_KR" 3, "fr_FR" 4, anything else 1.
int LanguageCodeToNumber(const std::string& code);

// The text before the first "[" when a "]" follows it somewhere after; otherwise the whole lyric.
std::string GetLyricTextPart(const std::string& lyric);
// What lies between that "[" and the first "]"; otherwise empty.
std::string GetLyricPhonemePart(const std::string& lyric);
// The target text followed by the source's bracketed part, brackets included; the target alone
// when the source has none.
std::string MoveLyricPhonemePart(const std::string& sourceLyric, const std::string& targetText);

// The characters a phoneme editor lets the user type: letters, digits, the separators, the
// devoicing mark "*" and the English marker "~".
inline constexpr const char* kTypedPhonemeCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890|,*~";

// Phoneme lists separated by "," or "|"; an empty list passes, an empty piece fails. English
// strips "*" and "~", Mandarin and Korean the tone digits 0-4 before the comparison.
bool IsValidJapanesePhonemes(const std::string& phonemes); // devoiced vowels A I U E O allowed
bool IsValidJapanesePhonemesStrict(const std::string& phonemes);
bool IsValidEnglishPhonemes(const std::string& phonemes);
bool IsValidMandarinPhonemes(const std::string& phonemes);
bool IsValidKoreanPhonemes(const std::string& phonemes);
// By lyric language number; false for any other number.
bool IsValidPhonemes(const std::string& phonemes, int language);
// The same without devoiced Japanese vowels.
bool IsValidPhonemesStrict(const std::string& phonemes, int language);

// The VOWELS list of the language's rule text, parsed on every call; empty for other numbers.
std::vector<std::string> GetVowelList(int language);
// The phonemes a user may pick: Japanese (without devoiced vowels), the English listing, Mandarin
// or Korean; empty for other numbers.
std::vector<std::string> GetPhonemeInventory(int language);
// The marks allowed inside a phoneme name: English "*" "~", Mandarin tone digits; otherwise empty.
std::vector<std::string> GetPhonemeMarkers(int language);
// The rule text of a lyric language (configuration text: key=value lines); empty for others.
const std::string& GetLyricRuleText(int language);
// The English names the check accepts: the left-hand sides of the English rule text's
// PHONEME_CONVERSION_RULES_TO_JAPANESE.
const std::vector<std::string>& GetEnglishCheckInventory();
// The Japanese inventory with the devoiced vowels in front.
const std::vector<std::string>& GetJapaneseDevoicedInventory();

// The six singing-expression symbols: full-width forms and, at the same index, their ASCII forms.
extern const std::vector<std::string> kFullWidthSpecialSymbols;
extern const std::vector<std::string> kAsciiSpecialSymbols;
// Removes every singing-expression symbol; `symbols` lists each kind found once (full-width kinds
// first, in table order, then the ASCII ones), in the form in which it was found.
std::string ExtractSpecialSymbols(const std::string& text, std::vector<std::string>& symbols);
// Each full-width symbol replaced by its ASCII form.
std::string ReplaceFullWidthSymbols(const std::string& text);

// The solfege syllable of a note number in a lyric language: black keys sing the lower neighbour's
// syllable with preferLower, the upper one's otherwise (C sharp always do, F sharp always fa).
std::string GetSolfegeLyric(int noteNumber, bool preferLower, int language);
// Movable do: the offset to add to a note number before GetSolfegeLyric.
int GetSolfegeKeyOffset(int mode, int fifths);

// A key signature packed into one audition value: (mode x 15 + fifths + 7 + 1) / 127, so that no
// key gives 0 (a MIDI note-on of velocity 0 is a note-off). Keys outside the 30 named ones encode as
// C major; a decoded value outside them gives C major.
float EncodeKeyParameter(bool minor, int fifths);
void DecodeKeyParameter(float value, bool& minor, int& fifths);

int OctaveDown(int noteNumber);
int OctaveUp(int noteNumber);

// The tuning value is the natural logarithm of the ratio to 440 Hz; hertz have one decimal.
double LogRatioToHz(double logRatio);
double HzToLogRatio(double hz);
