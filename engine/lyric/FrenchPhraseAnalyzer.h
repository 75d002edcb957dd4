#pragma once
// Marks the ends of acoustic phrases in a separated French text: at punctuation marks, and before a
// capitalised word that follows a full stop.

#include "engine/english/StructuredText.h"
#include "engine/foundation/CharRange.h"

namespace hvsinger2
{

class StringConverter;

class FrenchPhraseAnalyzer
{
public:
    explicit FrenchPhraseAnalyzer(const StringConverter& lowerConverter) : lowerConverter_(lowerConverter) {}
    virtual ~FrenchPhraseAnalyzer() = default;

    bool Analyze(StructuredText& text) const;

private:
    const StringConverter& lowerConverter_;
    Utf8CharRange charRange_;
};

} // namespace hvsinger2
