#pragma once
// One context-dependent model of an HMM voice: decision trees, one or more per state, whose leaves
// index one contiguous table of PDF records. A record holds the means of every window dimension,
// then their variances, then (multi-space streams) the voiced-space weight.

#include "engine/foundation/Stream.h"
#include "engine/hmm/HmmTree.h"
#include "engine/hmm/HmmVoiceData.h"
#include "engine/hmm/IPdfSelector.h"
#include "engine/score/AnalyzedContext.h"
#include "engine/score/HmmQuestionTable.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hvsinger2
{

class HmmModel : public IPdfSelector, public IStreamable
{
public:
    // The pool must outlive the model.
    explicit HmmModel(LabelPatternPool* pool);
    HmmModel(const HmmModel&) = delete;
    HmmModel& operator=(const HmmModel&) = delete;
    ~HmmModel() override = default;

    // The record (L floats) of the first tree that serves the state and whose patterns match the
    // label, else of tree 0; record 0 of the table for a model without trees. Null when the record
    // lies beyond the table (an empty model). Allocates nothing; safe from any number of threads.
    const float* GetPdfIndex(const AnalyzedContext& context, uint64_t stateIndex) const;
    const float* GetPdfIndex(const PdfInfo& query) const override
    {
        return GetPdfIndex(query.context, query.stateIndex);
    }
    void Clear();

    // Loads the trees of `treeRange` (none when null or when its first offset is not below its
    // last) and the PDF table of `pdfRange`. False for a zero vector length or window count and for
    // tree text that does not load. A table that cannot hold its records, or whose records a leaf
    // cannot reach, raises StreamException "Failed to load voice file.".
    bool Load(IInputRandomAccessStream& stream, const ByteRange& pdfRange, const ByteRange* treeRange,
              uint32_t vectorLength, uint32_t windows, bool msd);
    // Reads question definitions and trees from tree text; the model is cleared on failure.
    bool LoadTrees(IInputStream& text);

    uint32_t GetVectorLength() const { return vectorLength_; }
    uint32_t GetWindowCount() const { return windows_; }
    bool IsMsd() const { return msd_; }
    uint32_t GetRecordLength() const { return recordLength_; }
    uint64_t GetRecordCount() const { return recordLength_ == 0 ? 0 : pdf_.size() / recordLength_; }
    bool IsEmpty() const { return pdf_.empty() && trees_.empty(); }
    HmmQuestionTable& GetQuestionTable() { return questions_; }
    const HmmQuestionTable& GetQuestionTable() const { return questions_; }
    const std::vector<std::unique_ptr<HmmTree>>& GetTrees() const { return trees_; }
    const std::vector<uint32_t>& GetTreeOffsets() const { return treeOffsets_; }
    const std::vector<float>& GetPdfValues() const { return pdf_; }

    // Vector length, windows, MSD flag, counts of PDF values, tree offsets and trees, the values,
    // the offsets, the question table, the trees. Inconsistent images raise StreamException.
    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

private:
    void ReadImage(IInputStream& input);
    void SetShape(uint32_t vectorLength, uint32_t windows, bool msd);
    // True when the offsets cover the table in order and every tree's leaves lie in its records.
    bool LeavesFitTable() const;

    LabelPatternPool* pool_;
    uint32_t vectorLength_ = 0;
    uint32_t windows_ = 0;
    bool msd_ = false;
    uint32_t recordLength_ = 0;
    std::vector<float> pdf_;
    std::vector<uint32_t> treeOffsets_;
    HmmQuestionTable questions_;
    std::vector<std::unique_ptr<HmmTree>> trees_;
};

} // namespace hvsinger2
