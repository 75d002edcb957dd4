#pragma once
// The labels of an analysed score in output order, one per phoneme: the field texts, the language of
// the phoneme's note and the phoneme's times in seconds. Clearing keeps the entries and their memory,
// so that analysing a score again refills them instead of allocating every label anew.

#include "engine/analysis/ILabel.h"
#include "engine/score/AnalyzedContext.h"
#include "engine/score/LabelTime.h"

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace hvsinger2
{

class AnalyzedLabel : public ILabelWithTime
{
public:
    struct Entry
    {
        AnalyzedContext context;
        int32_t language = 0;
        LabelTime time;
    };

    // Indexes past the end raise std::out_of_range.
    uint64_t GetSize() const override { return size_; }
    const AnalyzedContext& GetContext(uint64_t index) const override { return At(index).context; }
    int32_t GetLanguage(uint64_t index) const override { return At(index).language; }
    double GetBeginTime(uint64_t index) const override { return At(index).time.begin; }
    double GetEndTime(uint64_t index) const override { return At(index).time.end; }

    void Add(const AnalyzedContext& context, int32_t language, const LabelTime& time)
    {
        // Copied before the list grows: the context may be one of this list's own.
        if (size_ == entries_.size())
        {
            entries_.push_back(Entry{context, language, time});
            ++size_;
            return;
        }
        Entry& entry = entries_[size_++];
        entry.context = context;
        entry.language = language;
        entry.time = time;
    }
    void Add(AnalyzedContext&& context, int32_t language, const LabelTime& time)
    {
        AnalyzedContext taken(std::move(context));
        Entry& entry = Append(language);
        entry.context = std::move(taken);
        entry.time = time;
    }
    // A new last entry with the language, whose context and time the caller writes; its context may
    // still hold the fields of an entry cleared before.
    Entry& Append(int32_t language)
    {
        if (size_ == entries_.size())
            entries_.emplace_back();
        Entry& entry = entries_[size_++];
        entry.language = language;
        entry.time = LabelTime();
        return entry;
    }
    void Clear() { size_ = 0; }

private:
    const Entry& At(uint64_t index) const
    {
        if (index >= size_)
            throw std::out_of_range("AnalyzedLabel::At() Index is out of range.");
        return entries_[index];
    }

    std::vector<Entry> entries_;
    uint64_t size_ = 0;
};

} // namespace hvsinger2
