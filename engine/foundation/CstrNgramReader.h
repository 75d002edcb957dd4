#pragma once
// Fills a FullNgrammar from an n-gram source: a header ("Ngram_2" or "NgramBin_2", the order, the
// context vocabulary line and the predicted vocabulary line), then either "w1 ... wN : value" entries
// or run-length coded big-endian doubles for every N-tuple of the vocabularies.

#include "engine/foundation/FullNgrammar.h"
#include "engine/foundation/IStringIdMapper.h"
#include "engine/foundation/Stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

class CstrNgramReader : public IStreamReadable
{
public:
    // The two mappers may be the same object.
    CstrNgramReader(FullNgrammar& model, IStringIdMapper& contextMapper, IStringIdMapper& predictedMapper);

    // Raises StreamException for a malformed source and leaves the model cleared.
    IInputStream& FromStream(IInputStream& input) override;
    // False when the file cannot be opened or is malformed.
    bool Load(const std::string& path);

    const std::vector<uint64_t>& GetContextIds() const { return contextIds_; }
    const std::vector<uint64_t>& GetPredictedIds() const { return predictedIds_; }

private:
    void ReadText(IInputStream& input, uint64_t order);
    void ReadBinary(IInputStream& input, uint64_t order);

    FullNgrammar& model_;
    IStringIdMapper& contextMapper_;
    IStringIdMapper& predictedMapper_;
    std::vector<uint64_t> contextIds_;
    std::vector<uint64_t> predictedIds_;
};

} // namespace hvsinger2
