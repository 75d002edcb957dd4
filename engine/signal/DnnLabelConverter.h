#pragma once
// Writes the label-derived inputs of a neural model into frame vectors: the inner stage fills the
// rows first, then the label of each frame's phoneme is compiled into the configured column ranges
// (all compiled columns when no range is given). A frame without decided timing, or a label that
// does not compile, ends the read there with the inner stage left at that frame. The label part of a
// row is compiled once per label and copied to each of its frames; only the frame-position columns
// are computed per frame. A model's windows overlap and an edit's new score keeps most labels, so
// the rows of the last labels read are kept (by phoneme index, each with the label it was compiled
// from) through later reads and a reopening with new labels.

#include "engine/score/DnnLabelCompiler.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ITimingInfoGetter.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace hvsinger2
{

class DnnLabelConverter : public IRandomAccessParameter<double>
{
public:
    // Nothing is owned. Raises std::invalid_argument for a null argument.
    DnnLabelConverter(const DnnLabelCompiler* compiler, IRandomAccessParameter<double>* inner,
                      ITimingInfoGetter* timing);

    // Compiled column indexes [begin, end).
    void AddRange(uint64_t begin, uint64_t end)
    {
        ranges_.emplace_back(begin, end);
        ForgetRows();
    }

    bool Open(const ILabel& labels) override;
    // The inner stage stays open.
    void Close() override
    {
        labels_ = nullptr;
        current_ = nullptr;
    }
    int64_t Seek(int32_t offset, int32_t origin) override { return inner_->Seek(offset, origin); }
    int64_t GetPosition() override { return inner_->GetPosition(); }
    // SynthesizerException when not opened, or when a column to compile lies beyond the row.
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

private:
    const DnnLabelCompiler* compiler_;
    IRandomAccessParameter<double>* inner_;
    ITimingInfoGetter* timing_;
    const ILabel* labels_ = nullptr;
    // Compiled columns [begin, end) of the row, every range clipped to the compiler's elements.
    void ForEachRange(uint64_t dimensions, auto&& action) const;
    struct KeptRow
    {
        bool valid = false;
        AnalyzedContext context;
        std::vector<double> row;
    };
    // Rows kept, the slot of phoneme p being p modulo this: enough for the labels a few windows
    // of a model cover.
    static constexpr uint64_t kKeptRows = 64;

    // The label columns of phoneme `phoneme`'s row, compiled unless kept; null when its label does
    // not compile.
    const double* RowOf(uint64_t phoneme, uint64_t dimensions);
    void ForgetRows();

    std::vector<std::pair<uint64_t, uint64_t>> ranges_;
    std::vector<KeptRow> keptRows_;
    // The row of the last frame's phoneme, while the labels stay open.
    const KeptRow* current_ = nullptr;
    uint64_t currentPhoneme_ = 0;
};

} // namespace hvsinger2
