/*
 * Answers, phoneme by phoneme, where each state starts and ends. The shared state is boundaries_,
 * one frame per state end after a leading 0, with kUnfixed for ends still open. The first Read
 * after Open or ReleaseCache fills in the overwriter's ends, raised to their minimum; each Read
 * then has the converter decide just the gaps it needs. ReleaseCache drops the boundaries but not
 * the read position.
 */
#include "engine/synthesis/TimingDecider.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>

namespace hvsinger2
{

namespace
{

constexpr uint64_t kUnfixed = ITimingDecider::kUnfixed;

} // namespace

TimingDecider::TimingDecider(IDurationDecider* durations, uint64_t statesPerPhoneme, bool allowSkippingStates,
                             TimingOverwriter* overwriter)
    : converter_(durations), overwriter_(overwriter), states_(statesPerPhoneme),
      allowSkippingStates_(allowSkippingStates)
{
}

void TimingDecider::EnableShortenedSilence(const LabelContextExtractor& currentPhoneme)
{
    shortenedSilence_ = true;
    currentPhoneme_ = currentPhoneme;
}

bool TimingDecider::Open(const ILabel& labels)
{
    if (labels_ != nullptr)
        Close();
    // On failure labels_ stays null, so Seek and Read keep raising as before Open.
    if (!OpenUpper(labels, &converter_, overwriter_))
        return false;
    labels_ = &labels;
    return true;
}

void TimingDecider::Close()
{
    ReleaseCache();
    labels_ = nullptr;
    position_ = 0;
    CloseUpper(&converter_, overwriter_);
}

int64_t TimingDecider::Seek(int32_t offset, int32_t origin)
{
    RequireOpen(labels_ != nullptr, "TimingDecider::Seek() Not opened.");
    return MovePosition(position_, offset, origin);
}

bool TimingDecider::MayBeEmpty(uint64_t phoneme) const
{
    if (allowSkippingStates_)
        return true;
    // Without skipping, just the first and the last phoneme can qualify, and only once shortened
    // silence is enabled.
    if (!shortenedSilence_ || (phoneme != 0 && phoneme + 1 != labels_->GetSize()))
        return false;
    return currentPhoneme_.GetValue(labels_->GetContext(phoneme)) == "sil";
}

void TimingDecider::ApplyMinimumLengths(std::vector<uint64_t>& ends) const
{
    // The earliest frame at which the current state may end, carried across phonemes. With 3
    // states that each need a frame, a fixed end of 2 at the third state is raised to 3. A later
    // fixed end of 10 at the sixth passes its minimum of 6, and counting goes on from 10.
    uint64_t minimum = 0;
    for (uint64_t phoneme = 0; phoneme * states_ < ends.size(); ++phoneme)
    {
        const bool mayBeEmpty = MayBeEmpty(phoneme);
        const uint64_t atStart = minimum;
        for (uint64_t state = 0; state < states_ && phoneme * states_ + state < ends.size(); ++state)
        {
            // The phoneme as a whole keeps at least one frame.
            if (!mayBeEmpty || (state + 1 == states_ && minimum == atStart))
                ++minimum;
            uint64_t& end = ends[phoneme * states_ + state];
            if (end == kUnfixed)
                continue;
            if (end < minimum)
                end = minimum;
            else
                minimum = end;
        }
    }
}

void TimingDecider::BuildBoundaries()
{
    const uint64_t total = labels_->GetSize() * states_;
    // Built apart, so that a failure leaves no half-made list to be taken for a built one.
    std::vector<uint64_t> ends;
    if (overwriter_ != nullptr)
    {
        if (!overwriter_->DecideTiming(0, total, ends))
            throw SynthesizerException("TimingDecider::Read() Failed to get parameters for overwriting.");
        ApplyMinimumLengths(ends);
    }
    // Without an overwriter this makes all the ends unfixed. The 0 inserted next means a built
    // list is never empty, which is how Read tells it from a released one.
    ends.resize(total, kUnfixed);
    ends.insert(ends.begin(), 0);
    boundaries_ = std::move(ends);
}

bool TimingDecider::DecideRun(uint64_t first, uint64_t count, uint64_t length)
{
    // The run starts at the end of the state before it. A length of kUnfixed leaves the run free
    // instead of fitting it to a gap.
    converter_.SetSpan(boundaries_[first], length);
    if (!converter_.DecideTiming(first, count, decided_))
        return false;
    // Decided ends are written back, so later reads treat them as fixed and do not decide them
    // again.
    for (size_t j = 0; j < decided_.size() && first + 1 + j < boundaries_.size(); ++j)
        boundaries_[first + 1 + j] = decided_[j];
    return true;
}

uint64_t TimingDecider::Read(uint64_t count, IParameters<uint64_t>& out)
{
    RequireOpen(labels_ != nullptr, "TimingDecider::Read() Not opened.");
    if (count == 0)
        return 0;
    if (out.GetVectorLength() == 0)
        throw SynthesizerException("TimingDecider::Read() ParameterVectorLength is zero.");
    // Every vector receives the phoneme's start and its N ends.
    if (out.GetVectorLength() < states_ + 1)
        throw SynthesizerException("TimingDecider::Read() ParameterVectorLength is too short.");
    const uint64_t labels = labels_->GetSize();
    if (position_ >= labels)
        return 0;
    count = std::min(count, labels - position_);
    const uint64_t total = labels * states_;
    if (boundaries_.empty())
        BuildBoundaries();

    // Decide from the last fixed end at or before the first state read up to the first fixed end
    // at or after the last one.
    const uint64_t needed = (position_ + count) * states_;
    // Index k is the end of state k - 1, so this is the start of the first phoneme read. With 3
    // states and ends fixed at indices 0 and 6, reading phoneme 1 steps back from 3 to 0 and
    // decides all six states over that gap.
    uint64_t from = position_ * states_;
    while (from > 0 && boundaries_[from] == kUnfixed)
        --from;
    for (uint64_t i = from + 1; i <= total; ++i)
    {
        if (boundaries_[i] == kUnfixed)
            continue;
        // Two neighbouring fixed ends have no open state between them.
        if (from + 1 < i)
        {
            // A fixed end that lies before the previous one gives length 0; the unsigned
            // subtraction would otherwise wrap around.
            const uint64_t length = boundaries_[i] >= boundaries_[from] ? boundaries_[i] - boundaries_[from] : 0;
            // A failed run returns 0 without moving the position.
            if (!DecideRun(from, i - from, length))
                return 0;
        }
        from = i;
        if (i >= needed)
            break;
    }
    // Everything after the last fixed end follows at once, at its natural length.
    if (boundaries_[needed] == kUnfixed && !DecideRun(from, total - from, kUnfixed))
        return 0;

    // Vectors overlap by one entry: with 3 states each takes 4 values but advances by 3, so a
    // phoneme's last end is also the next one's start.
    for (uint64_t j = 0; j < count; ++j)
        std::copy_n(boundaries_.begin() + static_cast<std::ptrdiff_t>((position_ + j) * states_), states_ + 1,
                    out.GetVector(j));
    position_ += count;
    return count;
}

} // namespace hvsinger2
