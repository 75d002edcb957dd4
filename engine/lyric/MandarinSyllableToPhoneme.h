#pragma once
// Guesses the phonemes of a pinyin spelling that the phoneme table lacks: one CRF model tags the
// initial, another the final, each from a single row of the spelling's first and last letters.

#include "engine/foundation/CrfClassifier.h"
#include "engine/foundation/Stream.h"

#include <string>
#include <vector>

namespace hvsinger2
{

class MandarinSyllableToPhoneme
{
public:
    virtual ~MandarinSyllableToPhoneme() = default;

    void Unload();
    // Both models or neither.
    bool Load(IInputStream& initialModel, IInputStream& finalModel);
    bool IsLoaded() const { return initial_.IsLoaded() && final_.IsLoaded(); }
    // False when the spelling starts with no ASCII letter or the models give nothing ("-" is no phoneme).
    bool Estimate(const std::string& spelling, std::vector<std::string>& phonemes);

    // Columns 1-6: the first six letters; columns 7-12: the last six, right-aligned; "-" fills.
    static std::vector<std::string> MakeFeatureRow(const std::string& letters);

private:
    CrfClassifier initial_;
    CrfClassifier final_;
};

} // namespace hvsinger2
