#include "engine/hmm/HmmTree.h"

#include "engine/foundation/BinaryImage.h"
#include "engine/foundation/StreamTokenizer.h"
#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"
#include "engine/hmm/HmmVoiceData.h"

#include <charconv>
#include <limits>
#include <stdexcept>

namespace hvsinger2
{

namespace
{

// A decimal integer string (optional leading "-") as a 32-bit int; false when it does not fit.
bool ToInt32(const std::string& text, int& value)
{
    int64_t wide = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), wide);
    if (error != std::errc() || end != text.data() + text.size() || wide < std::numeric_limits<int>::min() ||
        wide > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(wide);
    return true;
}

// The run of decimal digits at the end of `name` as an unsigned 64-bit number; false when there is
// none or it does not fit.
bool ParseTrailingNumber(const std::string& name, uint64_t& number)
{
    size_t digits = name.size();
    while (digits > 0 && IsDigit(name[digits - 1]))
        --digits;
    const char* first = name.data() + digits;
    const char* last = name.data() + name.size();
    const auto [end, error] = std::from_chars(first, last, number);
    return first != last && error == std::errc() && end == last;
}

// The leaf of a PDF name: its trailing decimal number, counted from 1, minus 1.
int LeafOfPdfName(std::string name)
{
    TrimAndUnquote(name);
    uint64_t number = 0;
    if (!ParseTrailingNumber(name, number) || number == 0 ||
        number - 1 > static_cast<uint64_t>(std::numeric_limits<int>::max()))
        ThrowVoiceFileFailure();
    return static_cast<int>(number - 1);
}

// A child token: a node index (always negative: no child names the root) or a PDF name.
int ChildOf(const std::string& token, uint64_t positionLimit)
{
    if (!IsIntegerString(token))
        return LeafOfPdfName(token);
    int value = 0;
    if (!ToInt32(token, value) || value >= 0 || -static_cast<int64_t>(value) > static_cast<int64_t>(positionLimit))
        ThrowVoiceFileFailure();
    return value;
}

} // namespace

int HmmTree::SearchNode(const AnalyzedContext& context) const
{
    if (nodes_.empty())
        return 0;
    if (nodes_.size() == 1)
        return nodes_[0];
    const QuestionTable& table = questions_->GetQuestionTable();
    size_t node = 0;
    for (;;)
    {
        const int question = nodeQuestions_[node];
        if (question == -1)
            throw std::logic_error("HmmTree::SearchNode() Question is invalid.");
        const bool yes = HmmQuestionTable::Match(Question(&table, static_cast<uint32_t>(question)), context);
        const int child = nodes_[2 * node + (yes ? 1 : 0)];
        if (child >= 0)
            return child;
        node = static_cast<size_t>(-static_cast<int64_t>(child));
    }
}

bool HmmTree::LoadPatterns(const std::string& header)
{
    const size_t open = header.find('{');
    if (open == std::string::npos)
        return true;
    const size_t close = header.rfind('}');
    if (close == std::string::npos || close < open)
        return false;
    std::string list = header.substr(open + 1, close - open - 1);
    if (list.size() >= 2 && list.front() == '(' && list.back() == ')')
        list = list.substr(1, list.size() - 2);
    const StringTokenizer pieces(list, ",", true);
    for (const std::string& piece : pieces.GetTokens())
        if (!patterns_.Add(piece))
            return false;
    return true;
}

bool HmmTree::Load(IInputStream& input, uint64_t positionLimit)
{
    StreamTokenizer tokenizer(input);
    tokenizer.delimiters = " \t\r\n,";
    if (!tokenizer.Next())
        return true;
    if (tokenizer.token != "{")
    {
        nodes_.assign(1, LeafOfPdfName(tokenizer.token));
        return true;
    }
    while (tokenizer.Next() && tokenizer.token != "}")
    {
        int index = 0;
        if (!ToInt32(tokenizer.token, index) || index > 0 ||
            -static_cast<int64_t>(index) > static_cast<int64_t>(positionLimit))
            ThrowVoiceFileFailure();
        std::string fields[3];
        for (std::string& field : fields)
        {
            // The body's "}" inside a node ends it early too.
            if (!tokenizer.Next() || tokenizer.token == "}")
                return false;
            field = tokenizer.token;
        }
        const int64_t question = questions_->GetNameTrie().Get(fields[0]);
        if (question < 0)
            return false;
        const auto position = static_cast<size_t>(-static_cast<int64_t>(index));
        if (nodeQuestions_.size() <= position)
        {
            nodeQuestions_.resize(position + 1, -1);
            nodes_.resize(2 * (position + 1), 0);
        }
        nodeQuestions_[position] = static_cast<int>(question);
        nodes_[2 * position] = ChildOf(fields[1], positionLimit);
        nodes_[2 * position + 1] = ChildOf(fields[2], positionLimit);
    }
    if (!IsWellFormed())
        ThrowVoiceFileFailure();
    return true;
}

bool HmmTree::IsWellFormed() const
{
    if (nodes_.size() <= 1)
        return nodeQuestions_.empty() && (nodes_.empty() || nodes_[0] >= 0);
    if (nodes_.size() != 2 * nodeQuestions_.size())
        return false;
    std::vector<bool> referenced(nodeQuestions_.size(), false);
    for (const int child : nodes_)
    {
        if (child >= 0)
            continue;
        const auto node = static_cast<uint64_t>(-static_cast<int64_t>(child));
        if (node >= referenced.size() || referenced[node])
            return false;
        referenced[node] = true;
    }
    return true;
}

uint64_t HmmTree::GetRequiredRecords() const
{
    uint64_t records = 1; // a tree without nodes reaches leaf 0
    for (const int child : nodes_)
        if (child >= 0 && static_cast<uint64_t>(child) + 1 > records)
            records = static_cast<uint64_t>(child) + 1;
    return records;
}

void HmmTree::Clear()
{
    nodes_.clear();
    nodeQuestions_.clear();
    patterns_.Clear();
    stateIndex_ = 0;
}

IInputStream& HmmTree::FromStream(IInputStream& input)
{
    return ReadAllOrNothing(
        input, [&] { ReadImage(input); }, [this] { Clear(); });
}

void HmmTree::ReadImage(IInputStream& input)
{
    constexpr const char* kEnd = "cannot read from IInputStream";
    uint32_t state = 0;
    input >> state;
    stateIndex_ = static_cast<int32_t>(state);
    patterns_.FromStream(input);
    uint32_t count = 0;
    input >> count;
    if (count == kSingleLeaf)
    {
        int leaf = 0;
        input >> leaf;
        nodes_.assign(1, leaf);
    }
    else
    {
        CheckAvailable(input, count, 3 * sizeof(int), kEnd);
        ReadElementsChecked(input, 2 * uint64_t{count}, nodes_, kEnd);
        ReadElementsChecked(input, count, nodeQuestions_, kEnd);
    }
    const uint32_t questionCount = questions_->GetQuestionTable().GetQuestionCount();
    for (const int question : nodeQuestions_)
        if (question < -1 || (question >= 0 && static_cast<uint32_t>(question) >= questionCount))
            throw StreamException("HmmTree::FromStream() Question index is out of range.");
    if (!IsWellFormed())
        throw StreamException("HmmTree::FromStream() Tree is broken.");
}

IOutputStream& HmmTree::ToStream(IOutputStream& output) const
{
    output << static_cast<uint32_t>(stateIndex_);
    patterns_.ToStream(output);
    if (nodes_.size() == 1)
    {
        output << kSingleLeaf << nodes_[0];
        return output;
    }
    output << static_cast<uint32_t>(nodeQuestions_.size());
    WriteElements(output, nodes_);
    WriteElements(output, nodeQuestions_);
    return output;
}

} // namespace hvsinger2
