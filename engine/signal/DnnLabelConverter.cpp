/*
 * Overlays label columns on the rows the inner stage has read. For each frame Read finds the
 * phoneme through the timing, copies the row RowOf returns and has CompilePositions write the
 * frame's own values over the copy. RowOf tries current_, then the phoneme's slot, and compiles
 * last. Open and Close drop current_ but leave the slots, whose stored label decides whether they
 * still apply. Open has to succeed before Read.
 */
#include "engine/signal/DnnLabelConverter.h"

#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

DnnLabelConverter::DnnLabelConverter(const DnnLabelCompiler* compiler, IRandomAccessParameter<double>* inner,
                                     ITimingInfoGetter* timing)
    : compiler_(compiler), inner_(inner), timing_(timing)
{
    if (compiler == nullptr || inner == nullptr || timing == nullptr)
        throw std::invalid_argument("DnnLabelConverter::DnnLabelConverter() Given pointer is nullptr.");
}

bool DnnLabelConverter::Open(const ILabel& labels)
{
    labels_ = nullptr;
    // current_ is matched by phoneme index alone, and under new labels the same index may carry
    // another label.
    current_ = nullptr;
    if (!inner_->Open(labels))
        return false;
    labels_ = &labels;
    return true;
}

void DnnLabelConverter::ForgetRows()
{
    current_ = nullptr;
    for (KeptRow& kept : keptRows_)
        kept.valid = false;
}

void DnnLabelConverter::ForEachRange(uint64_t dimensions, auto&& action) const
{
    if (ranges_.empty())
    {
        action(0, dimensions);
        return;
    }
    for (const auto& [begin, end] : ranges_)
    {
        // With 40 dimensions, [10, 50) becomes [10, 40) and [45, 50) is skipped.
        const uint64_t last = std::min(end, dimensions);
        if (begin < last)
            action(begin, last);
    }
}

const double* DnnLabelConverter::RowOf(uint64_t phoneme, uint64_t dimensions)
{
    // Within one opening a phoneme's label stays the same.
    if (current_ != nullptr && currentPhoneme_ == phoneme)
        return current_->row.data();
    if (keptRows_.empty())
        keptRows_.resize(kKeptRows);
    // Phonemes 3 and 67 share slot 3, so each displaces the other unless their labels are equal;
    // the comparison with the stored label, not the index, permits reuse.
    KeptRow& kept = keptRows_[phoneme % kKeptRows];
    const AnalyzedContext& context = labels_->GetContext(phoneme);
    if (!kept.valid || kept.row.size() != dimensions || !(kept.context == context))
    {
        // The slot is about to be overwritten. If compiling then failed, current_ would still
        // offer this row for the phoneme it held before.
        if (current_ == &kept)
            current_ = nullptr;
        // Stays false until the whole row is compiled, so a label that fails is compiled anew next
        // time and a partial row is not reused.
        kept.valid = false;
        kept.row.assign(dimensions, 0.0);
        bool compiled = true;
        ForEachRange(
            dimensions, [&](uint64_t begin, uint64_t end)
            { compiled = compiled && compiler_->CompileContext(context, kept.row.data(), begin, end).IsSuccess(); });
        if (!compiled)
            return nullptr;
        kept.context = context;
        kept.valid = true;
    }
    current_ = &kept;
    currentPhoneme_ = phoneme;
    return kept.row.data();
}

uint64_t DnnLabelConverter::Read(uint64_t count, IParameters<double>& out)
{
    RequireOpen(labels_ != nullptr, "Failed to seek. Label compiler is not opened.");
    if (count == 0)
        return 0;

    // The compiler writes column i of the row for compiled dimension i: none may lie beyond it.
    const uint64_t width = out.GetVectorLength();
    const uint64_t dimensions = compiler_->GetElementCount();
    const auto reach = [&](uint64_t begin, uint64_t end)
    {
        // Clips as ForEachRange does, so a range wholly past the compiled dimensions asks for no
        // width: with 40 dimensions, [10, 50) needs 40 columns and [45, 50) none.
        const uint64_t last = std::min(end, dimensions);
        return begin < last ? last : 0;
    };
    uint64_t needed = ranges_.empty() ? dimensions : 0;
    for (const auto& [begin, end] : ranges_)
        needed = std::max(needed, reach(begin, end));
    if (needed > width)
        throw SynthesizerException("DnnLabelConverter::Read() Dimension of parameters is wrong.");

    // Taken before the read, which moves the inner stage; row i belongs to frame start + i.
    const uint64_t start = PositionOf(*inner_);
    const uint64_t got = inner_->Read(count, out);
    for (uint64_t i = 0; i < got; ++i)
    {
        const TimingInfo* timing = timing_->GetTimingInfo(start + i);
        const double* labelRow = timing->IsDescribed() ? RowOf(timing->phonemeIndex, dimensions) : nullptr;
        bool compiled = labelRow != nullptr;
        if (compiled)
        {
            double* row = out.GetVector(i);
            ForEachRange(dimensions,
                         [&](uint64_t begin, uint64_t end)
                         {
                             // The copy has to come first, or it would wipe out the position
                             // values.
                             std::copy(labelRow + begin, labelRow + end, row + begin);
                             compiled = compiled && compiler_->CompilePositions(*timing, row, begin, end).IsSuccess();
                         });
        }
        // The inner stage is already past the failed frame: with start 100, 50 rows read and a
        // failure at row 7, it goes back to 107 and 7 rows are reported.
        if (!compiled)
        {
            // The next read retries from the first frame not delivered.
            SeekToFrame(*inner_, start + i);
            return i;
        }
    }
    return got;
}

} // namespace hvsinger2
