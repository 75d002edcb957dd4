#pragma once
// The bopomofo pass of the Taiwanese chain: the grapheme-to-pinyin pass with a look-up that maps a
// bopomofo spelling to toneless pinyin and reads the tone from the tone symbol after it (tone 1 if none).

#include "engine/foundation/Configuration.h"
#include "engine/lyric/GraphemeToPinyinConverter.h"

#include <string>
#include <vector>

namespace hvsinger2
{

class BopomofoToPinyinConverter : public GraphemeToPinyinConverter
{
public:
    explicit BopomofoToPinyinConverter(ILyricConverter* next = nullptr)
        : GraphemeToPinyinConverter(next), toneSymbols_(5)
    {
    }

    void Clear() override;
    Result Lookup(const std::string& text) const override;

    // Replaces the five lists from TONE_SYMBOLS_0 ... TONE_SYMBOLS_4 (pieces between commas, untrimmed).
    void LoadToneSymbols(const Configuration& configuration);
    const std::vector<std::vector<std::string>>& GetToneSymbols() const { return toneSymbols_; }

private:
    std::vector<std::vector<std::string>> toneSymbols_;
};

} // namespace hvsinger2
