#pragma once
// First step of English analysis: every run of white space becomes one blank and every number is
// read out in English words through the number transducer, whose input symbols are single bytes.

#include "engine/english/StructuredText.h"
#include "engine/foundation/Stream.h"
#include "engine/foundation/StringIdTree.h"
#include "engine/foundation/WfstNetwork.h"

#include <string>

namespace hvsinger2
{

class EnglishTextNormalizer : public IStreamReadable, public IStreamWritable
{
public:
    EnglishTextNormalizer() = default;
    ~EnglishTextNormalizer() override { Clear(); }

    // Reads the transducer's text form; raises std::logic_error for a null path.
    bool Load(const char* path);
    void Clear();

    // Rewrites the text of every word and clears its subwords; always true.
    bool Normalize(StructuredText& text) const;
    // True, with the output words joined by blanks, when the transducer accepts `input`.
    bool ConvertNumber(const std::string& input, std::string& output) const;

    // Input symbols, output symbols, then the network.
    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

private:
    std::string NormalizeText(const std::string& text) const;
    // The reading of the number at `position` and how many bytes it consumes.
    std::string ReadNumber(const std::string& text, size_t position, size_t& consumed) const;

    WfstNetwork numberNetwork_;
    StringIdTree inputSymbols_;
    StringIdTree outputSymbols_;
};

} // namespace hvsinger2
