#pragma once
// Part-of-speech tagging: every unit gets the detailed tag of the best path of a beam search over
// the tag n-gram model, with candidates from the lexicon (or those of "_OOV_" for unknown words).

#include "engine/english/EnglishPosInfo.h"
#include "engine/foundation/CandidateTable.h"
#include "engine/foundation/FullNgrammar.h"
#include "engine/foundation/IStringIdMapper.h"
#include "engine/foundation/Stream.h"

#include <cstdint>
#include <string>

namespace hvsinger2
{

class EnglishPosAnalyzer : public IStreamReadable, public IStreamWritable
{
public:
    static constexpr uint64_t kBeamWidth = 10000;

    EnglishPosAnalyzer() = default;

    // The n-gram source and the s-expression lexicon; false (and cleared) when either does not load
    // or the data lack the tag "punc". A lexicon that cannot be read raises StreamException.
    bool Load(const std::string& ngramPath, const std::string& lexiconPath, IStringIdMapper& words,
              IStringIdMapper& tags);
    void Clear();

    // Writes "_detailed_pos" on every unit that has none; false when a position has no candidate
    // or the search does not cover every unit.
    bool Analyze(EnglishPosInfo& info) const;

    // Model, lexicon, then the IDs of "punc" and "_OOV_".
    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

private:
    FullNgrammar tagModel_;
    CandidateTable lexicon_;
    uint64_t startSymbolId_ = 0;
    uint64_t oovId_ = 0;
};

} // namespace hvsinger2
