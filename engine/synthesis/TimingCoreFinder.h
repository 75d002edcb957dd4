#pragma once
// Moves each note's anchor from its first phoneme to its core phoneme (the one with the highest
// core score): the core phoneme starts, and the phonemes before it end, where the previous note
// ended. It does so by opening the inner timing generator over labels with modified times.

#include "engine/analysis/ILabel.h"
#include "engine/stages/ITimingInfoGetter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hvsinger2
{

// A label sequence that answers its own end times (-1: not set); a label starts where the one
// before it ends, the first at 0.
class LabelWithModifiedTime : public ILabelWithTime
{
public:
    // The labels must outlive this object.
    explicit LabelWithModifiedTime(const ILabel& labels) : labels_(labels), ends_(labels.GetSize(), -1.0) {}

    uint64_t GetSize() const override { return labels_.GetSize(); }
    const AnalyzedContext& GetContext(uint64_t index) const override { return labels_.GetContext(index); }
    int32_t GetLanguage(uint64_t index) const override { return labels_.GetLanguage(index); }
    double GetBeginTime(uint64_t index) const override { return index == 0 ? 0.0 : ends_[index - 1]; }
    double GetEndTime(uint64_t index) const override { return ends_[index]; }
    void SetEndTime(uint64_t index, double time) { ends_[index] = time; }

private:
    const ILabel& labels_;
    std::vector<double> ends_;
};

class TimingCoreFinder : public ITimingGenerator
{
public:
    // The score source delivers two values per phoneme, the first its core score. Neither it nor the
    // inner generator is owned.
    TimingCoreFinder(ITimingGenerator* inner, IRandomAccessParameter<double>* scores) : inner_(inner), scores_(scores)
    {
    }

    // Reads every phoneme's score, then opens the inner generator over the modified labels; false
    // when the scores or the inner generator fail.
    bool Open(const ILabel& labels) override;
    void Close() override;
    const TimingInfo* GetTimingInfo(uint64_t frame) override { return inner_->GetTimingInfo(frame); }
    uint64_t GetPdfDuration(uint64_t phoneme, uint64_t state) override
    {
        return inner_->GetPdfDuration(phoneme, state);
    }

    const LabelWithModifiedTime* GetModifiedLabels() const { return modified_.get(); }

private:
    ITimingGenerator* inner_;
    IRandomAccessParameter<double>* scores_;
    std::unique_ptr<LabelWithModifiedTime> modified_;
};

} // namespace hvsinger2
