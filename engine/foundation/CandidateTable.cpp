#include "engine/foundation/CandidateTable.h"

#include "engine/foundation/BinaryImage.h"
#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/FormattedInput.h"
#include "engine/foundation/InputStreamConnector.h"
#include "engine/foundation/LispReader.h"

#include <stdexcept>

namespace hvsinger2
{

namespace
{

constexpr const char* kEndOfStream = "ByteArrayReader::FromStream() end of stream";

// Written as lexicon text so that they are read exactly like the file's own entries.
constexpr const char* kBuiltInEntries =
    "(\"_OOV_\" ((nnp -2.9144) (jj -2.7357) (nn -3.5787) (nns -3.4933) (vbn -3.2486) (vbg -2.9419)"
    " (vb -3.5471) (vbd -3.7896) (vbz -3.7820) (rb -4.1940) (vbp -3.2755) (nnps -2.1605)) ())\n"
    "(\"_number_\" ((cd -0.35202) (jj -4.1083) (nns -6.4488) (nnp -7.3595)) ())\n";

} // namespace

void CandidateTable::Clear()
{
    counts_.clear();
    firsts_.clear();
    ids_.clear();
    values_.clear();
}

std::pair<uint64_t, double> CandidateTable::GetCandidate(uint64_t key, uint64_t index) const
{
    if (key >= counts_.size())
        throw std::logic_error("CandidateTable::GetCandidate() Key index is too large.");
    if (index >= counts_[key])
        throw std::logic_error("CandidateTable::GetCandidate() Candidate index is too large.");
    const uint64_t position = firsts_[key] + index;
    return {ids_[position], values_[position]};
}

bool CandidateTable::LoadLispText(IInputStream& input, IStringIdMapper& words, IStringIdMapper& tags)
{
    Clear();
    // The first line is a header and never holds entries.
    for (uint8_t c = 0; c != '\n';)
        input >> c;

    ConverterFromStringToInputStream open("(\n");
    ConverterFromStringToInputStream builtIn(kBuiltInEntries);
    ConverterFromStringToInputStream close(")\n");
    InputStreamConnector text;
    text.Add(open);
    text.Add(builtIn);
    text.Add(input);
    text.Add(close);
    const std::unique_ptr<LispData> entries = LispReader().Read(text);
    if (entries == nullptr)
        return false;

    for (const LispData* entry = entries.get(); entry != nullptr; entry = entry->next.get())
    {
        const LispData* word = entry->child.get();
        if (word == nullptr || word->next == nullptr)
            return false;
        const uint64_t key = words.Add(word->text);
        if (key >= counts_.size())
        {
            counts_.resize(key + 1, 0);
            firsts_.resize(key + 1, 0);
        }
        if (counts_[key] != 0)
        {
            Clear(); // the same word twice
            return false;
        }
        firsts_[key] = ids_.size();
        // An atom in place of the candidate list has no child and contributes nothing.
        for (const LispData* pair = word->next->child.get(); pair != nullptr; pair = pair->next.get())
        {
            const LispData* tag = pair->child.get();
            if (tag == nullptr || tag->next == nullptr)
            {
                Clear();
                return false;
            }
            ids_.push_back(tags.Add(tag->text));
            values_.push_back(FormattedInputToDouble(tag->next->text));
            ++counts_[key];
        }
    }
    return true;
}

IInputStream& CandidateTable::FromStream(IInputStream& input)
{
    try
    {
        uint64_t keyCount = 0;
        uint64_t candidateCount = 0;
        input >> keyCount >> candidateCount;
        if (keyCount == 0)
        {
            if (candidateCount != 0)
                throw StreamException("CandidateTable::FromStream() Invalid format.");
            return input; // an empty image leaves the table as it was
        }
        CheckAvailable(input, keyCount, sizeof(uint32_t) + sizeof(uint64_t), kEndOfStream);
        if (candidateCount > 0)
            CheckAvailable(input, candidateCount, sizeof(uint64_t) + sizeof(double), kEndOfStream);
        ReadElementsChecked(input, keyCount, counts_, kEndOfStream);
        ReadElementsChecked(input, keyCount, firsts_, kEndOfStream);
        ReadElementsChecked(input, candidateCount, ids_, kEndOfStream);
        ReadElementsChecked(input, candidateCount, values_, kEndOfStream);
        // Every key's candidates must lie inside the candidate arrays.
        for (uint64_t key = 0; key < keyCount; ++key)
        {
            if (counts_[key] != 0 && (firsts_[key] > candidateCount || counts_[key] > candidateCount - firsts_[key]))
                throw StreamException("CandidateTable::FromStream() Invalid format.");
        }
    }
    catch (...)
    {
        Clear();
        throw;
    }
    return input;
}

IOutputStream& CandidateTable::ToStream(IOutputStream& output) const
{
    if (counts_.size() != firsts_.size() || ids_.size() != values_.size())
        throw StreamException("CandidateTable::ToStream() Data is invalid.");
    if (counts_.empty() && !ids_.empty())
        throw StreamException("CandidateTable::ToStream() Invalid format.");
    output << static_cast<uint64_t>(counts_.size()) << static_cast<uint64_t>(ids_.size());
    if (counts_.empty())
        return output;
    WriteElements(output, counts_);
    WriteElements(output, firsts_);
    WriteElements(output, ids_);
    WriteElements(output, values_);
    return output;
}

} // namespace hvsinger2
