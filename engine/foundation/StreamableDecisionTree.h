#pragma once
// A binary decision tree over string features whose leaves carry answer strings, stored as flat
// per-node arrays (the no-child of node n is always its yes-child + 1). Built from a description
// s-expression file naming the questions and a tree s-expression file, or read from its binary image.

#include "engine/foundation/StringIdMap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

class LispData;

class StreamableDecisionTree : public IStreamable
{
public:
    enum NodeType : uint8_t
    {
        kNotSet = 0,
        kLeaf = 1,
        kIs = 2,
        kEqual = 3,
        kLess = 4,
        kGreater = 5,
    };

    void Clear();
    // False (and a cleared tree) for a missing or malformed file.
    bool LoadLispFiles(const std::string& treePath, const std::string& descriptionPath);
    // Features are indexed as the description orders its questions. False when a question has no
    // feature or no leaf is reached.
    bool Decide(const std::vector<std::string>& features, std::string& answer) const;
    // Raises std::logic_error for a node that is not a question.
    bool Judge(uint32_t node, const std::string& feature) const;

    uint64_t GetNodeCount() const { return yesChild_.size(); }

    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

private:
    // Question names in index order.
    static bool ReadDescription(const LispData* first, std::vector<std::string>& questionNames);
    void CreateNode(const LispData* first, uint32_t node, const std::vector<std::string>& questionNames);
    uint32_t AppendNode();
    uint32_t AddAnswer(const std::string& answer);
    uint32_t AddCondition(const std::string& condition);
    uint32_t AddValue(const std::string& text);

    StringIdMap answers_;
    StringIdMap conditions_;
    std::vector<uint32_t> yesChild_;
    std::vector<uint8_t> types_;
    std::vector<uint32_t> questions_;
    std::vector<uint32_t> values_;
    std::vector<float> thresholds_;
};

} // namespace hvsinger2
