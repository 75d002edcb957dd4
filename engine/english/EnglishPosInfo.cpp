#include "engine/english/EnglishPosInfo.h"

#include <algorithm>
#include <cstring>

namespace hvsinger2
{

namespace
{

constexpr const char* kDetailedPos = "_detailed_pos";
constexpr const char* kPos = "pos";
constexpr const char* kWordClass = "_word_class";

// Mark words this short are matched without bounding by the vocabulary's longest entry.
constexpr size_t kShortMark = 64;

} // namespace

void PosUnitBase::SetDetailedPos(uint64_t tagId)
{
    if (GetDetailedPosId() == 0)
        word_.SetAttribute(kDetailedPos, tags_.GetString(tagId));
}

uint64_t PosUnitBase::GetDetailedPosId() const
{
    return tags_.GetId(word_.GetAttribute(kDetailedPos));
}

void PosUnitBase::SetPos(uint64_t classId)
{
    if (GetPosId() == 0)
        word_.SetAttribute(kPos, classes_.GetString(classId));
}

uint64_t PosUnitBase::GetPosId() const
{
    return classes_.GetId(word_.GetAttribute(kPos));
}

void PosUnitBase::SetWordClass(uint64_t wordClassId)
{
    if (GetWordClassId() == 0)
        word_.SetAttribute(kWordClass, wordClasses_.GetString(wordClassId));
}

uint64_t PosUnitBase::GetWordClassId() const
{
    return wordClasses_.GetId(word_.GetAttribute(kWordClass));
}

void PosUnitBase::SetPhraseEnd()
{
    word_.SetEndOfAcousticPhrase(true);
}

int PosUnitBase::GetFixedBreak() const
{
    if (!word_.IsAcousticPhraseBoundaryFixed())
        return 0;
    return word_.IsEndOfAcousticPhrase() ? 1 : 2;
}

uint64_t WordPosUnit::GetAlternativeWordId() const
{
    for (auto subword = word_.subwords.rbegin(); subword != word_.subwords.rend(); ++subword)
    {
        if (subword->wordId != 0)
            return subword->wordId;
    }
    return 0;
}

void EnglishPosInfo::Build(StructuredText& text, const IStringIdMapper& tags, const IStringIdMapper& classes,
                           const IStringIdMapper& wordClasses)
{
    units_.clear();
    longestEntry_ = 0;
    for (uint64_t i = 0; i < text.GetWordCount(); ++i)
    {
        StructuredText::Word& word = *text.GetWord(i);
        if (!word.isMark)
        {
            units_.push_back(std::make_unique<WordPosUnit>(word, tags, classes, wordClasses));
            continue;
        }
        // Greedy longest match of known symbols; an unknown byte is skipped.
        const std::string& mark = word.text;
        size_t offset = 0;
        while (offset < mark.size())
        {
            size_t length = mark.size() - offset;
            if (length > kShortMark)
                length = std::min(length, GetLongestEntry());
            uint64_t id = 0;
            for (; length > 0; --length)
            {
                id = vocabulary_.GetId(mark.substr(offset, length));
                if (id != 0)
                    break;
            }
            if (id == 0)
            {
                ++offset;
                continue;
            }
            units_.push_back(std::make_unique<MarkPosUnit>(word, id, tags, classes, wordClasses));
            offset += length;
        }
    }
}

size_t EnglishPosInfo::GetLongestEntry()
{
    if (longestEntry_ == 0)
    {
        for (uint64_t id = 1; id <= vocabulary_.GetSize(); ++id)
            longestEntry_ = std::max(longestEntry_, std::strlen(vocabulary_.GetString(id)));
        longestEntry_ = std::max<size_t>(longestEntry_, 1);
    }
    return longestEntry_;
}

} // namespace hvsinger2
