#pragma once
// Interfaces of the text analyzers that work on a structured text (English, French), of their
// compiled-dictionary writers and of the syllable separator behind the public separator class.

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

class ICharRange;
class StructuredText;

class IStructuredTextAnalyzer
{
public:
    virtual ~IStructuredTextAnalyzer() = default;
    // `phonemes`, when not null, is the phoneme sequence actually sung; most callers pass null.
    virtual bool Analyze(StructuredText& text, const std::vector<std::string>* phonemes) = 0;
    virtual const ICharRange& GetCharRange() const = 0;
};

class IDictCompiler
{
public:
    virtual ~IDictCompiler() = default;
    virtual bool LoadCompiledDict(const std::string& folder) = 0;
    virtual bool SaveCompiledDict(const std::string& folder) = 0;
};

class IStructuredTextAnalyzerAndDictCompiler : public IStructuredTextAnalyzer, public IDictCompiler
{
};

class ISyllableSeparator
{
public:
    virtual ~ISyllableSeparator() = default;
    // One entry per byte of `word`: the number of syllables that end right after that byte.
    virtual bool Separate(const std::string& word, std::vector<uint64_t>& boundaries) = 0;
};

} // namespace hvsinger2
