#include "engine/hmm/HmmStream.h"

#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"

namespace hvsinger2
{

namespace
{

// The ranges of `key`; null when the key is absent.
const std::vector<ByteRange>* Find(const PositionMap& positions, const std::string& key)
{
    const auto it = positions.find(key);
    return it == positions.end() ? nullptr : &it->second;
}

// A tree key may be absent or list no range (no trees), or list one.
bool TreeRange(const PositionMap& positions, const std::string& key, const ByteRange*& range)
{
    const std::vector<ByteRange>* ranges = Find(positions, key);
    range = ranges != nullptr && ranges->size() == 1 ? &ranges->front() : nullptr;
    return ranges == nullptr || ranges->size() <= 1;
}

} // namespace

bool HmmStream::Load(IInputRandomAccessStream& stream, const PositionMap& positions)
{
    const std::vector<ByteRange>* windows = Find(positions, "STREAM_WIN[" + name_ + "]");
    if (windows == nullptr || windows->size() != windowCount_ || !windows_.Load(stream, *windows))
        return false;
    const std::vector<ByteRange>* pdf = Find(positions, "STREAM_PDF[" + name_ + "]");
    const ByteRange* tree = nullptr;
    if (pdf == nullptr || pdf->size() != 1 || !TreeRange(positions, "STREAM_TREE[" + name_ + "]", tree))
        return false;
    if (!pdfModel_.Load(stream, pdf->front(), tree, vectorLength_, windowCount_, msd_))
        return false;
    if (!availableRange_)
        return true;
    const std::vector<ByteRange>* rangePdf = Find(positions, "AVAILABLE_RANGE_PDF[" + name_ + "]");
    if (rangePdf == nullptr || rangePdf->size() != 1 ||
        !TreeRange(positions, "AVAILABLE_RANGE_TREE[" + name_ + "]", tree))
        return false;
    return availableRangeModel_.Load(stream, rangePdf->front(), tree, vectorLength_, 1, false);
}

bool HmmStream::LoadOptions(const std::string& value)
{
    const StringTokenizer pieces(value, ",", true);
    for (const std::string& piece : pieces.GetTokens())
    {
        const StringTokenizer pair(piece, "=", false);
        if (pair.GetSize() != 2)
            return false;
        std::string key = pair.GetToken(0);
        std::string text = pair.GetToken(1);
        Trim(key);
        Trim(text);
        if (!options_.emplace(std::move(key), std::move(text)).second)
            return false;
    }
    return true;
}

void HmmStream::Clear()
{
    name_.clear();
    vectorLength_ = 0;
    windowCount_ = 0;
    windows_.Clear();
    msd_ = false;
    pdfModel_.Clear();
    availableRange_ = false;
    availableRangeModel_.Clear();
    modifiers_.clear();
    options_.clear();
}

IInputStream& HmmStream::FromStream(IInputStream& input)
{
    return ReadAllOrNothing(
        input,
        [&]
        {
            uint8_t msd = 0;
            uint8_t available = 0;
            input >> StreamReadableString(name_) >> vectorLength_ >> windowCount_ >> windows_ >> msd >> pdfModel_ >>
                available >> availableRangeModel_;
            msd_ = msd != 0;
            availableRange_ = available != 0;
            ReadModifiers(input, pool_, modifiers_);
            input >> StreamReadableMap<StringMap>(options_);
        },
        [this] { Clear(); });
}

IOutputStream& HmmStream::ToStream(IOutputStream& output) const
{
    output << StreamWritableString(name_) << vectorLength_ << windowCount_ << windows_
           << static_cast<uint8_t>(msd_ ? 1 : 0) << pdfModel_ << static_cast<uint8_t>(availableRange_ ? 1 : 0)
           << availableRangeModel_;
    WriteModifiers(output, modifiers_);
    output << StreamWritableMap<StringMap>(options_);
    return output;
}

} // namespace hvsinger2
