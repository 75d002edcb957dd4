#pragma once
// Every distinct label pattern text compiled once, under a stable index; texts are found again
// through a byte trie. Question tables and voices refer to patterns by index only.

#include "engine/foundation/Stream.h"
#include "engine/score/AnalyzedContext.h"
#include "engine/score/LabelAnalyzer.h"
#include "engine/score/LabelPattern.h"
#include "engine/score/TrieTree.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class LabelPatternPool : public IStreamable
{
public:
    static constexpr uint32_t kInvalidIndex = 0xFFFFFFFF;

    // The analyzer numbers the fields and must outlive the pool.
    explicit LabelPatternPool(const LabelAnalyzer* analyzer) : analyzer_(analyzer) {}
    LabelPatternPool(const LabelPatternPool&) = delete;
    LabelPatternPool& operator=(const LabelPatternPool&) = delete;
    ~LabelPatternPool() override;

    // The index of the text's pattern, compiled on first use; kInvalidIndex when the text does not
    // fit the label format. Raises std::invalid_argument for an empty text.
    uint32_t AddPattern(const std::string& text);
    // `index` must be below GetPatternCount().
    const LabelPattern& GetPattern(uint32_t index) const { return *patterns_[index]; }
    uint32_t GetPatternCount() const { return static_cast<uint32_t>(patterns_.size()); }
    const LabelAnalyzer* GetAnalyzer() const { return analyzer_; }
    const TrieTree<unsigned int>& GetTrie() const { return trie_; }
    void Clear();

    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

private:
    void ReadImage(IInputStream& input);

    const LabelAnalyzer* analyzer_;
    TrieTree<unsigned int> trie_;
    std::vector<std::unique_ptr<LabelPattern>> patterns_;
    AnalyzedContext scratch_;
};

} // namespace hvsinger2
