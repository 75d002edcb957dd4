#pragma once
// Writes the label-derived inputs of a neural model into frame vectors: the inner stage fills the
// rows first, then the label of each frame's phoneme is compiled into the configured column ranges
// (all compiled columns when no range is given). A frame without decided timing, or a label that
// does not compile, ends the read there with the inner stage left at that frame. The label part of a
// row is compiled once for a run of frames of one label and copied to each; only the frame-position
// columns are computed per frame.

#include "engine/score/DnnLabelCompiler.h"
#include "engine/synthesis/stages/IRandomAccessParameter.h"
#include "engine/synthesis/stages/ITimingInfoGetter.h"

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
    void AddRange(uint64_t begin, uint64_t end) { ranges_.emplace_back(begin, end); }

    bool Open(const ILabel& labels) override;
    // The inner stage stays open.
    void Close() override
    {
        labels_ = nullptr;
        hasCachedRow_ = false;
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
    // Whether the label columns of `cachedRow_` hold `context`'s values, compiling them if not.
    bool CacheContextRow(const AnalyzedContext& context, uint64_t dimensions);

    std::vector<std::pair<uint64_t, uint64_t>> ranges_;
    // The label columns compiled last, and the label they were compiled from.
    std::vector<double> cachedRow_;
    AnalyzedContext cachedContext_;
    bool hasCachedRow_ = false;
};

} // namespace hvsinger2
