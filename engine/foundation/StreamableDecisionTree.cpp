#include "engine/foundation/StreamableDecisionTree.h"

#include "engine/foundation/BinaryImage.h"
#include "engine/foundation/BufferedInputStream.h"
#include "engine/foundation/FileStream.h"
#include "engine/foundation/FormattedInput.h"
#include "engine/foundation/LispReader.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace hvsinger2
{

namespace
{

constexpr const char* kEndOfStream = "ByteArrayReader::FromStream() end of stream";
constexpr uint64_t kLargestId = std::numeric_limits<uint32_t>::max();

std::unique_ptr<LispData> ReadLispFile(const std::string& path)
{
    InputFile file(path, std::ios_base::in);
    if (!file.IsOpen())
        return nullptr;
    BufferedInputStream buffered(file);
    return LispReader().Read(buffered);
}

} // namespace

void StreamableDecisionTree::Clear()
{
    answers_.Clear();
    conditions_.Clear();
    yesChild_.clear();
    types_.clear();
    questions_.clear();
    values_.clear();
    thresholds_.clear();
}

bool StreamableDecisionTree::LoadLispFiles(const std::string& treePath, const std::string& descriptionPath)
{
    const std::unique_ptr<LispData> description = ReadLispFile(descriptionPath);
    if (description == nullptr)
    {
        Clear();
        return false;
    }
    const std::unique_ptr<LispData> tree = ReadLispFile(treePath);
    if (tree == nullptr)
    {
        Clear();
        return false;
    }
    Clear();
    std::vector<std::string> questionNames;
    if (!ReadDescription(description.get(), questionNames))
    {
        Clear();
        return false;
    }
    try
    {
        CreateNode(tree.get(), 0, questionNames);
    }
    catch (const std::exception&)
    {
        Clear();
        return false;
    }
    return true;
}

bool StreamableDecisionTree::ReadDescription(const LispData* first, std::vector<std::string>& questionNames)
{
    // The first element carries no question.
    for (const LispData* element = first->next.get(); element != nullptr; element = element->next.get())
    {
        if (!element->IsList())
            return false;
        const std::string& name = element->child->text;
        if (std::find(questionNames.begin(), questionNames.end(), name) != questionNames.end())
            return false;
        questionNames.push_back(name);
    }
    return true;
}

uint32_t StreamableDecisionTree::AppendNode()
{
    if (yesChild_.size() >= kLargestId)
        throw std::overflow_error("StreamableDecisionTree::CreateNode() Too many nodes.");
    yesChild_.push_back(0);
    types_.push_back(kNotSet);
    questions_.push_back(0);
    values_.push_back(0);
    return static_cast<uint32_t>(yesChild_.size() - 1);
}

uint32_t StreamableDecisionTree::AddAnswer(const std::string& answer)
{
    const uint64_t id = answers_.Add(answer);
    if (id > kLargestId)
        throw std::overflow_error("StreamableDecisionTree::AddAnswer() Answer ID is too large.");
    return static_cast<uint32_t>(id);
}

uint32_t StreamableDecisionTree::AddCondition(const std::string& condition)
{
    const uint64_t id = conditions_.Add(condition);
    if (id > kLargestId)
        throw std::overflow_error("StreamableDecisionTree::AddCondition() Condition ID is too large.");
    return static_cast<uint32_t>(id);
}

uint32_t StreamableDecisionTree::AddValue(const std::string& text)
{
    if (thresholds_.size() >= kLargestId)
        throw std::overflow_error("StreamableDecisionTree::AddValue() Value list is too large.");
    thresholds_.push_back(FormattedInputToFloat(text));
    return static_cast<uint32_t>(thresholds_.size() - 1);
}

void StreamableDecisionTree::CreateNode(const LispData* first, uint32_t node,
                                        const std::vector<std::string>& questionNames)
{
    // Yes subtrees are built before no subtrees, as a recursive build would, but on an explicit stack
    // so that a deep tree file cannot exhaust the call stack.
    std::vector<std::pair<const LispData*, uint32_t>> pending{{first, node}};
    while (!pending.empty())
    {
        auto [x, n] = pending.back();
        pending.pop_back();
        if (x == nullptr)
            throw std::runtime_error(
                "StreamableDecisionTree::CreateNode() Failed to construct decision tree. Invalid file format.");
        if (yesChild_.empty())
            AppendNode();

        if (x->next == nullptr)
        {
            if (!x->IsList())
                throw std::runtime_error("Failed to set answer to node.");
            values_[n] = AddAnswer(x->child->Last()->text);
            types_[n] = kLeaf;
            continue;
        }
        const LispData* yes = x->next.get();
        const LispData* no = yes->next.get();
        if (no == nullptr)
            throw std::runtime_error("Invalid lisp data format. Only yes or no child node is set.");
        if (!x->IsList())
            throw std::runtime_error("Invalid lisp data format.");
        const LispData* name = x->child.get();
        const auto found = std::find(questionNames.begin(), questionNames.end(), name->text);
        if (found == questionNames.end())
            throw std::runtime_error("Unknown question name in tree.");
        questions_[n] = static_cast<uint32_t>(found - questionNames.begin());

        const LispData* op = name->next.get();
        const LispData* operand = op == nullptr ? nullptr : op->next.get();
        const char* kInvalid = "StreamableDecisionTreeCreateNode() Invalid lisp data format.";
        if (operand == nullptr)
            throw std::runtime_error(kInvalid);
        if (op->text == "is")
        {
            if (operand->text.empty())
                throw std::runtime_error(kInvalid);
            types_[n] = kIs;
            values_[n] = AddCondition(operand->text);
        }
        else if (op->text == "=" || op->text == "<" || op->text == ">")
        {
            types_[n] = op->text == "=" ? kEqual : op->text == "<" ? kLess : kGreater;
            values_[n] = AddValue(operand->text);
        }
        else
        {
            throw std::runtime_error(kInvalid);
        }

        const uint32_t yesNode = AppendNode();
        AppendNode();
        yesChild_[n] = yesNode;
        pending.emplace_back(no->child.get(), yesNode + 1);
        pending.emplace_back(yes->child.get(), yesNode);
    }
}

bool StreamableDecisionTree::Judge(uint32_t node, const std::string& feature) const
{
    switch (node < types_.size() ? types_[node] : uint8_t{kNotSet})
    {
    case kIs:
    {
        const uint64_t id = conditions_.GetId(feature);
        return id != 0 && id == values_[node];
    }
    case kEqual:
    case kLess:
    case kGreater:
    {
        if (values_[node] >= thresholds_.size())
            return false;
        const float value = FormattedInputToFloat(feature);
        const float threshold = thresholds_[values_[node]];
        if (types_[node] == kEqual)
            return value == threshold;
        return types_[node] == kLess ? value < threshold : value > threshold;
    }
    default:
        throw std::logic_error("StreamableDecisionTree::Judge() Unknown type.");
    }
}

bool StreamableDecisionTree::Decide(const std::vector<std::string>& features, std::string& answer) const
{
    uint64_t n = 0;
    while (n < yesChild_.size())
    {
        // The question check comes first: even a leaf needs one feature.
        const uint32_t question = questions_[n];
        if (question >= features.size())
            return false;
        if (types_[n] == kLeaf)
        {
            answer = answers_.GetString(values_[n]);
            return true;
        }
        const uint64_t yes = yesChild_[n];
        if (yes <= n)
            return false; // children always follow their parent; anything else would loop
        n = Judge(static_cast<uint32_t>(n), features[question]) ? yes : yes + 1;
    }
    return false;
}

IInputStream& StreamableDecisionTree::FromStream(IInputStream& input)
{
    Clear();
    try
    {
        uint32_t nodeCount = 0;
        input >> nodeCount;
        if (nodeCount == 0)
            return input;
        uint32_t valueCount = 0;
        input >> valueCount;
        answers_.FromStream(input);
        conditions_.FromStream(input);
        CheckAvailable(input, nodeCount, 3 * sizeof(uint32_t) + sizeof(uint8_t), kEndOfStream);
        ReadElementsChecked(input, nodeCount, yesChild_, kEndOfStream);
        ReadElementsChecked(input, nodeCount, types_, kEndOfStream);
        ReadElementsChecked(input, nodeCount, questions_, kEndOfStream);
        ReadElementsChecked(input, nodeCount, values_, kEndOfStream);
        ReadElementsChecked(input, valueCount, thresholds_, kEndOfStream);
        // What Decide reads must be there: a leaf's answer, and a known question type on every other
        // node whose children follow it.
        for (uint32_t node = 0; node < nodeCount; ++node)
        {
            if (types_[node] == kLeaf ? values_[node] > answers_.GetSize()
                                      : yesChild_[node] > node && (types_[node] < kIs || types_[node] > kGreater))
                throw StreamException("StreamableDecisionTree::FromStream() Invalid node.");
        }
    }
    catch (...)
    {
        Clear();
        throw;
    }
    return input;
}

IOutputStream& StreamableDecisionTree::ToStream(IOutputStream& output) const
{
    output << static_cast<uint32_t>(yesChild_.size());
    if (yesChild_.empty())
        return output;
    output << static_cast<uint32_t>(thresholds_.size());
    answers_.ToStream(output);
    conditions_.ToStream(output);
    WriteElements(output, yesChild_);
    WriteElements(output, types_);
    WriteElements(output, questions_);
    WriteElements(output, values_);
    WriteElements(output, thresholds_);
    return output;
}

} // namespace hvsinger2
