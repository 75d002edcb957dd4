#pragma once
// Letter-to-sound transducer for French spellings that no dictionary knows: reads the lowered
// spelling byte by byte and writes syllables of phonemes into a structured-text word.

#include "engine/english/StructuredText.h"
#include "engine/foundation/Stream.h"
#include "engine/foundation/StringIdTree.h"
#include "engine/foundation/WfstNetwork.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

class StringConverter;

class FrenchUnknownWordAnalyzer : public IStreamReadable, public IStreamWritable
{
public:
    static constexpr uint64_t kNarrowBandWidth = 100;
    static constexpr uint64_t kWideBandWidth = 1000;

    // Empties the network; the symbol table stays and is replaced or extended by the next load.
    void Clear();
    bool LoadText(IInputStream& input);
    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

    bool Analyze(const std::string& spelling, const StringConverter& converter, bool liaison,
                 StructuredText::Word& word) const;
    bool AnalyzeWithBandWidth(const std::string& spelling, const StringConverter& converter, bool liaison,
                              uint64_t bandWidth, StructuredText::Word& word) const;
    bool Decode(const std::string& input, uint64_t bandWidth, StructuredText::Word& word) const;
    // The whole spelling first; failing that, pieces of at most 21 characters, each halved until it
    // decodes. False when a single character fails; the pieces decoded before it stay in the word.
    bool AnalyzeUnknownPart(const std::string& spelling, const StringConverter& converter, bool liaison,
                            StructuredText::Word& word) const;

    const StringIdTree& GetSymbols() const { return symbols_; }
    const WfstNetwork& GetNetwork() const { return network_; }

private:
    WfstNetwork network_;
    StringIdTree symbols_;
};

// Cuts a pronunciation text ("|" between syllables, "," between phonemes, phonemes trimmed) into
// `syllables`; false, with `syllables` unusable, when a syllable or phoneme is empty.
bool SplitPronunciationText(const std::string& text, std::vector<std::vector<std::string>>& syllables);

uint64_t CountUtf8Chars(const std::string& text);
// Byte position reached from `start` after stepping over `count` characters.
size_t GetUtf8ByteIdx(const std::string& text, uint64_t count, size_t start);

} // namespace hvsinger2
