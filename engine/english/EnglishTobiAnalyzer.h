#pragma once
// Intonation (ToBI) labels of the acoustic phrases of an English text, predicted by a CRF from the
// punctuation, parts of speech and word classes at the two edges of each phrase.

#include "engine/foundation/CrfClassifier.h"
#include "engine/foundation/Stream.h"

#include <string>
#include <vector>

namespace hvsinger2
{

class StructuredText;

class EnglishTobiAnalyzer
{
public:
    static constexpr size_t kColumnCount = 41;

    EnglishTobiAnalyzer() = default;
    virtual ~EnglishTobiAnalyzer() = default;
    EnglishTobiAnalyzer(const EnglishTobiAnalyzer&) = delete;
    EnglishTobiAnalyzer& operator=(const EnglishTobiAnalyzer&) = delete;

    bool Load(const std::string& path);
    bool LoadFromStream(IInputStream& input);
    void Clear() { classifier_.Unload(); }
    bool IsLoaded() const { return classifier_.IsLoaded(); }

    // One row of 41 feature columns per acoustic phrase.
    static CrfClassifier::TokenSequence BuildFeatures(const StructuredText& text);
    // Labels every phrase that has no "_tobi" yet; raises the classifier's logic error without a model.
    bool Analyze(StructuredText& text);

private:
    CrfClassifier classifier_;
};

} // namespace hvsinger2
