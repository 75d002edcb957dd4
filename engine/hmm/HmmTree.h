#pragma once
// One decision tree of an HMM model: the state it serves, the label patterns it applies to, and
// yes/no question nodes whose leaves number records within the tree's part of the PDF table.

#include "engine/foundation/Stream.h"
#include "engine/score/AnalyzedContext.h"
#include "engine/score/HmmQuestionTable.h"
#include "engine/score/LabelPatternList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

class HmmTree : public IStreamable
{
public:
    // Pool and question table must outlive the tree.
    HmmTree(LabelPatternPool* pool, const HmmQuestionTable* questions) : patterns_(pool), questions_(questions) {}

    // The leaf the label reaches: 0 for a tree without nodes, the leaf itself for a single-leaf
    // tree. A node without a question raises std::logic_error "HmmTree::SearchNode() Question is
    // invalid.".
    int SearchNode(const AnalyzedContext& context) const;

    // The patterns between the header's first "{" and last "}" (a surrounding "(" ")" dropped),
    // split at commas. False when a "{" has no "}" after it or the pool refuses a pattern; a header
    // without "{" gives no patterns (the tree then never matches).
    bool LoadPatterns(const std::string& header);
    // Reads the body that follows the header: a PDF name (a single leaf), or "{" and nodes of four
    // tokens (index, question, no child, yes child) up to "}". False for a node with a missing
    // token or an unknown question. Indices of the wrong sign, node positions beyond
    // `positionLimit`, PDF names without a positive trailing number and nodes that a walk could
    // reach twice raise StreamException "Failed to load voice file.".
    bool Load(IInputStream& input, uint64_t positionLimit);
    void Clear();

    int64_t GetStateIndex() const { return stateIndex_; }
    void SetStateIndex(int64_t stateIndex) { stateIndex_ = stateIndex; }
    LabelPatternList& GetPatterns() { return patterns_; }
    const LabelPatternList& GetPatterns() const { return patterns_; }
    const std::vector<int>& GetNodes() const { return nodes_; }
    const std::vector<int>& GetNodeQuestions() const { return nodeQuestions_; }
    // Records of its part of the table that a walk can address: the largest leaf plus one.
    uint64_t GetRequiredRecords() const;

    // State index (32 bits); pattern list; node count N; 2N children; N questions. A single leaf
    // is written as the count 0xFFFFFFFF and the leaf. A broken tree raises StreamException.
    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

private:
    static constexpr uint32_t kSingleLeaf = 0xFFFFFFFF;

    void ReadImage(IInputStream& input);
    // True when every child names an existing node other than the root, at most once, so that a
    // walk from the root ends at a leaf.
    bool IsWellFormed() const;

    int64_t stateIndex_ = 0;
    LabelPatternList patterns_;
    const HmmQuestionTable* questions_;
    std::vector<int> nodes_;
    std::vector<int> nodeQuestions_;
};

} // namespace hvsinger2
