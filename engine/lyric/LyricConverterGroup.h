#pragma once
// An ordered chain of language converters used as one: each member in turn is offered the stretches
// of still unconverted units that carry no language or one of its languages. Does not own them.

#include "engine/lyric/ILyricConverter.h"

#include <vector>

namespace hvsinger2
{

class LyricConverterGroup : public ILyricConverter
{
public:
    // Raises std::invalid_argument "LyricConverterGroup::AddConf() NULL pointer" for a null converter.
    void AddConf(ILyricConverter* converter);
    void Clear() { converters_.clear(); }
    size_t GetSize() const { return converters_.size(); }
    ILyricConverter* Get(size_t index) const { return converters_.at(index); }

    bool Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last) override;
    // The first member's answer, "sil" for an empty group.
    std::string GetSilencePhoneme() const override;
    bool IsTargetLanguage(uint32_t language) const override;
    bool MakeMarkString(uint64_t flags, uint32_t language, std::string& text) const override;

private:
    std::vector<ILyricConverter*> converters_;
};

} // namespace hvsinger2
