#include "engine/hmm/HmmModel.h"

#include "engine/foundation/BinaryImage.h"
#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/FormattedInput.h"
#include "engine/foundation/StreamTokenizer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace hvsinger2
{

namespace
{

// Node positions a tree text of unknown size may use.
constexpr uint64_t kUnknownSizePositionLimit = uint64_t{1} << 20;

// The unsigned number between a token's first "[" and the next "]"; 0 without brackets or digits.
uint64_t ParseBracketedNumber(const std::string& token)
{
    const size_t open = token.find('[');
    if (open == std::string::npos)
        return 0;
    const size_t close = token.find(']', open + 1);
    if (close == std::string::npos)
        return 0;
    return FormattedInputToUInt64(token.substr(open + 1, close - open - 1));
}

} // namespace

HmmModel::HmmModel(LabelPatternPool* pool) : pool_(pool), questions_(pool) {}

const float* HmmModel::GetPdfIndex(const AnalyzedContext& context, uint64_t stateIndex) const
{
    uint64_t record = 0;
    if (!trees_.empty())
    {
        size_t chosen = 0;
        for (size_t t = 0; t < trees_.size(); ++t)
        {
            const HmmTree& tree = *trees_[t];
            if (tree.GetStateIndex() >= 0 && static_cast<uint64_t>(tree.GetStateIndex()) == stateIndex &&
                tree.GetPatterns().Match(context))
            {
                chosen = t;
                break;
            }
        }
        if (chosen >= treeOffsets_.size())
            throw std::out_of_range("SymthModel::GetPdfIndex() Tree index is out of range.");
        record = uint64_t{treeOffsets_[chosen]} + static_cast<uint64_t>(trees_[chosen]->SearchNode(context));
    }
    else if (!treeOffsets_.empty())
    {
        record = treeOffsets_[0];
    }
    if (recordLength_ == 0 || record >= pdf_.size() / recordLength_)
        return nullptr;
    return pdf_.data() + record * recordLength_;
}

void HmmModel::Clear()
{
    trees_.clear();
    questions_.Clear();
    pdf_.clear();
    treeOffsets_.clear();
    vectorLength_ = 0;
    windows_ = 0;
    msd_ = false;
    recordLength_ = 0;
}

void HmmModel::SetShape(uint32_t vectorLength, uint32_t windows, bool msd)
{
    const uint64_t length = 2 * uint64_t{vectorLength} * windows + (msd ? 1 : 0);
    if (length > std::numeric_limits<uint32_t>::max())
        ThrowVoiceFileFailure();
    vectorLength_ = vectorLength;
    windows_ = windows;
    msd_ = msd;
    recordLength_ = static_cast<uint32_t>(length);
}

bool HmmModel::Load(IInputRandomAccessStream& stream, const ByteRange& pdfRange, const ByteRange* treeRange,
                    uint32_t vectorLength, uint32_t windows, bool msd)
{
    if (vectorLength == 0 || windows == 0)
        return false;
    Clear();
    std::string bytes;
    if (treeRange != nullptr && treeRange->first < treeRange->last)
    {
        if (!ReadRange(stream, *treeRange, bytes))
            return false;
        ConverterFromStringToInputStream text(std::move(bytes));
        if (!LoadTrees(text))
        {
            Clear();
            return false;
        }
    }
    if (!ReadRange(stream, pdfRange, bytes))
        return false;
    SetShape(vectorLength, windows, msd);

    ConverterFromStringToInputStream table(std::move(bytes));
    const size_t treeCount = std::max<size_t>(1, trees_.size());
    // Every count must be there before the offsets list is sized for them.
    CheckAvailable(table, treeCount, sizeof(uint32_t), "cannot read from IInputStream");
    treeOffsets_.resize(treeCount);
    uint64_t total = 0;
    for (size_t t = 0; t < treeCount; ++t)
    {
        uint32_t count = 0;
        table >> count;
        if (total > std::numeric_limits<uint32_t>::max())
            ThrowVoiceFileFailure();
        treeOffsets_[t] = static_cast<uint32_t>(total);
        total += count;
    }
    // The records must all be in the range before the table is sized for them.
    if (total > table.GetRemainingBytes() / sizeof(float) / recordLength_)
        ThrowVoiceFileFailure();
    pdf_.resize(total * recordLength_);
    ReadExactly(table, pdf_.data(), pdf_.size() * sizeof(float), kVoiceFileFailure);
    if (!LeavesFitTable())
        ThrowVoiceFileFailure();
    return true;
}

bool HmmModel::LoadTrees(IInputStream& text)
{
    const uint64_t remaining = GetRemainingBytes(text);
    const uint64_t positionLimit =
        remaining == std::numeric_limits<uint64_t>::max() ? kUnknownSizePositionLimit : remaining;
    StreamTokenizer tokenizer(text);
    while (tokenizer.Next())
    {
        if (tokenizer.token == "QS")
        {
            if (!questions_.LoadQuestion(text))
            {
                Clear();
                return false;
            }
            continue;
        }
        const uint64_t number = ParseBracketedNumber(tokenizer.token);
        if (number == 0)
            continue;
        // State indices travel in 32 bits in the model's image.
        if (number - 2 > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) && number != 1)
            ThrowVoiceFileFailure();
        auto tree = std::make_unique<HmmTree>(pool_, &questions_);
        if (!tree->LoadPatterns(tokenizer.token) || !tree->Load(text, positionLimit))
        {
            Clear();
            return false;
        }
        tree->SetStateIndex(static_cast<int64_t>(number) - 2);
        trees_.push_back(std::move(tree));
    }
    return true;
}

bool HmmModel::LeavesFitTable() const
{
    if (recordLength_ == 0)
        return pdf_.empty() && trees_.empty() && treeOffsets_.size() <= 1;
    const uint64_t records = pdf_.size() / recordLength_;
    if (pdf_.size() % recordLength_ != 0 || treeOffsets_.size() != std::max<size_t>(1, trees_.size()))
        return false;
    for (size_t t = 0; t < treeOffsets_.size(); ++t)
    {
        const uint64_t end = t + 1 < treeOffsets_.size() ? treeOffsets_[t + 1] : records;
        if (treeOffsets_[t] > end || end > records)
            return false;
        const uint64_t needed = trees_.empty() ? 1 : trees_[t]->GetRequiredRecords();
        if (end - treeOffsets_[t] < needed)
            return false;
    }
    return true;
}

IInputStream& HmmModel::FromStream(IInputStream& input)
{
    return ReadAllOrNothing(
        input, [&] { ReadImage(input); }, [this] { Clear(); });
}

void HmmModel::ReadImage(IInputStream& input)
{
    constexpr const char* kEnd = "cannot read from IInputStream";
    uint32_t vectorLength = 0;
    uint32_t windows = 0;
    uint8_t msd = 0;
    uint32_t values = 0;
    uint32_t offsets = 0;
    uint32_t trees = 0;
    input >> vectorLength >> windows >> msd >> values >> offsets >> trees;
    try
    {
        SetShape(vectorLength, windows, msd != 0);
    }
    catch (const StreamException&)
    {
        throw StreamException("HmmModel::FromStream() Record length is too large.");
    }
    ReadElementsChecked(input, values, pdf_, kEnd);
    ReadElementsChecked(input, offsets, treeOffsets_, kEnd);
    questions_.FromStream(input);
    for (uint32_t t = 0; t < trees; ++t)
    {
        auto tree = std::make_unique<HmmTree>(pool_, &questions_);
        tree->FromStream(input);
        trees_.push_back(std::move(tree));
    }
    if (!LeavesFitTable())
        throw StreamException("HmmModel::FromStream() Trees do not fit the PDF table.");
}

IOutputStream& HmmModel::ToStream(IOutputStream& output) const
{
    output << vectorLength_ << windows_ << static_cast<uint8_t>(msd_ ? 1 : 0);
    output << static_cast<uint32_t>(pdf_.size()) << static_cast<uint32_t>(treeOffsets_.size())
           << static_cast<uint32_t>(trees_.size());
    WriteElements(output, pdf_);
    WriteElements(output, treeOffsets_);
    questions_.ToStream(output);
    for (const auto& tree : trees_)
        tree->ToStream(output);
    return output;
}

} // namespace hvsinger2
