#include "engine/score/ScoreLabelData.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace hvsinger2
{
static_assert(sizeof(kSingingLabelFormat) == 256);

ScoreLabelData::ScoreLabelData() : text_(kUnset)
{
    fields_.fill(Field{0, static_cast<uint32_t>(kUnset.size())});
}

void ScoreLabelData::Reset()
{
    used_ = static_cast<uint32_t>(kUnset.size());
    overwritten_ = 0;
    for (uint64_t i = 0; i < setCount_; ++i)
        fields_[setFields_[i]] = Field{0, static_cast<uint32_t>(kUnset.size())};
    setCount_ = 0;
    monophone_ = 0;
    timeFlag_ = 1;
    beginTime_ = -1.0;
    endTime_ = -1.0;
}

void ScoreLabelData::UnknownCategory()
{
    throw std::runtime_error("ScoreLabelData::Set() unknown category");
}

void ScoreLabelData::NumberOutOfRange()
{
    throw std::out_of_range("ScoreLabelData::Set() number is out of range");
}

void ScoreLabelData::Compact()
{
    std::string packed(kUnset);
    for (Field& field : fields_)
    {
        if (field.begin == 0)
            continue;
        const uint64_t begin = packed.size();
        packed.append(text_, field.begin, field.length);
        field.begin = static_cast<uint32_t>(begin);
    }
    used_ = static_cast<uint32_t>(packed.size());
    packed.resize(std::max(packed.size(), text_.size()));
    text_ = std::move(packed);
    overwritten_ = 0;
}

void ScoreLabelData::SetFieldSlowly(Field& field, std::string_view text)
{
    // A text of this record (a field copied onto another) stays valid while the buffer grows.
    if (IsOwnText(text))
    {
        // The "xx" every unset field shares is copied, so that the field counts as set.
        if (text.data() >= text_.data() + kUnset.size())
        {
            field = Field{static_cast<uint32_t>(text.data() - text_.data()), static_cast<uint32_t>(text.size())};
            return;
        }
        const std::string copy(text);
        SetFieldSlowly(field, copy);
        return;
    }
    if (overwritten_ > kSlack)
        Compact();
    const uint64_t begin = used_;
    if (begin + text.size() > UINT32_MAX)
        throw std::length_error("ScoreLabelData::Set() text is too long");
    if (begin + text.size() > text_.size())
        text_.resize(std::max<uint64_t>({begin + text.size(), 2 * text_.size(), kMinimumRoom}));
    if (!text.empty())
        std::memcpy(text_.data() + begin, text.data(), text.size());
    used_ = static_cast<uint32_t>(begin + text.size());
    field = Field{static_cast<uint32_t>(begin), static_cast<uint32_t>(text.size())};
}

void ScoreLabelData::Write(AnalyzedContext& fields, LabelTime& time) const
{
    time.begin = -1.0;
    time.end = -1.0;
    if (timeFlag_ != 0)
    {
        time.begin = beginTime_;
        time.end = endTime_;
    }
    if (monophone_ != 0)
    {
        const std::string_view phoneme = GetField(3);
        fields.Assign(&phoneme, 1);
        return;
    }
    std::string_view texts[kSingingLabelFieldCount];
    for (uint64_t i = 0; i < kSingingLabelFieldCount; ++i)
        texts[i] = GetField(i);
    fields.Assign(texts, kSingingLabelFieldCount);
}

} // namespace hvsinger2
