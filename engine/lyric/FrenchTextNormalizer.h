#pragma once
// Replaces single characters of French text (typographic apostrophes, ligatures and the like) by the
// strings of NORMALIZATION_RULES before the words are separated.

#include "engine/english/StructuredText.h"
#include "engine/foundation/CharRange.h"

#include <map>
#include <string>

namespace hvsinger2
{

class Configuration;

class FrenchTextNormalizer
{
public:
    virtual ~FrenchTextNormalizer() = default;

    // False for no rule, a rule that is not character:replacement, or a character given twice.
    bool Load(const Configuration& configuration);
    // False when a word ends inside a multi-byte character; the words before it stay normalised.
    bool Normalize(StructuredText& text) const;
    void Clear() { rules_.clear(); }
    const std::map<std::string, std::string>& GetRules() const { return rules_; }

private:
    std::map<std::string, std::string> rules_;
    Utf8CharRange charRange_;
};

} // namespace hvsinger2
