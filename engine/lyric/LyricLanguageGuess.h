#pragma once
// The language of lyrics whose file names none, read from their script: kana (with or without kanji)
// is Japanese, hangul Korean, ideographs without kana Mandarin, Latin letters English, or French where
// French words clearly outnumber English ones. Used where a score gives no language at all, so that a
// song is not read by the wrong language's converter without a word said.

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

// `words` are whole words (syllables of one word joined); kLanguageNone when none has a letter of a
// known script.
uint32_t GuessLyricLanguage(const std::vector<std::string>& words);

} // namespace hvsinger2
