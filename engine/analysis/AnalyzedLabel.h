#pragma once
// The labels of an analysed score in output order, one per phoneme: the field texts, the language of
// the phoneme's note and the phoneme's times in seconds.

#include "engine/analysis/ILabel.h"
#include "engine/score/AnalyzedContext.h"
#include "engine/score/LabelTime.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace hvsinger2
{

class AnalyzedLabel : public ILabelWithTime
{
public:
    // Indexes past the end raise std::out_of_range.
    uint64_t GetSize() const override { return entries_.size(); }
    const AnalyzedContext& GetContext(uint64_t index) const override { return entries_.at(index).context; }
    int32_t GetLanguage(uint64_t index) const override { return entries_.at(index).language; }
    double GetBeginTime(uint64_t index) const override { return entries_.at(index).time.begin; }
    double GetEndTime(uint64_t index) const override { return entries_.at(index).time.end; }

    void Add(const AnalyzedContext& context, int32_t language, const LabelTime& time)
    {
        entries_.push_back({context, language, time});
    }
    void Add(AnalyzedContext&& context, int32_t language, const LabelTime& time)
    {
        entries_.push_back({std::move(context), language, time});
    }
    void Clear() { entries_.clear(); }

private:
    struct Entry
    {
        AnalyzedContext context;
        int32_t language;
        LabelTime time;
    };

    std::vector<Entry> entries_;
};

} // namespace hvsinger2
