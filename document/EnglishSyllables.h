#pragma once
// The English syllable split behind lyric entry: a typed English word is spread over several notes
// one syllable each. The engine's separator loads the English text analysis from disk, which takes
// far longer than a split, so one separator serves the whole process: loaded at the first call and
// kept (loaded again only when a call names another dictionary folder, or after a failed load).
//
// Any thread: calls are serialised on one lock, which is held across the one-time load.

#include <optional>
#include <string>
#include <vector>

namespace hvsinger2
{

// The syllables of `word` (UTF-8) in the separator's order, empty entries included where one
// position closes several syllables. Nothing when the English data of `dictionaryFolder` does not
// load or the word cannot be separated.
std::optional<std::vector<std::string>> SplitEnglishSyllables(const std::string& word,
                                                              const std::string& dictionaryFolder);

// Loads the English data of `dictionaryFolder` unless it is loaded already; whether it is. A caller
// that must tell a folder without English data from a word that does not separate asks this first.
bool LoadEnglishSyllables(const std::string& dictionaryFolder);

// How many times the process has loaded the English data (a successful or failed load each count).
int EnglishSyllableLoadCount();

} // namespace hvsinger2
