/*
 * Turns the mean and variance of state lengths into whole frame counts for a run of states.
 * DecideDuration reads the rows of the phonemes touched, sets limits per state, lets FusePhoneme
 * pull the states towards the phoneme's own length and the speed, then has SetSpecifiedDuration
 * round them to a required total. Open has to come first, since the labels give the valid range
 * and the silence checks. Records, rows and costs are member buffers reused between calls, so one
 * object serves one call at a time.
 */
#include "engine/synthesis/DurationDecider.h"

#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <cmath>

namespace hvsinger2
{

namespace
{

constexpr double kMinimumMean = 0.1;
constexpr double kFloorVariance = 0.0001;
// Marks maxVariance_ as "no cap". SetMaxVariance takes only positive values, so it cannot be set
// to this by accident.
constexpr double kUnsetVariance = -10000000000.0;

// Both limits are tested before the cast, because converting a double outside the range of
// uint64_t is undefined. The cast truncates, so a caller that wants rounding adds 0.5 first.
uint64_t Clamp(double value, uint64_t minimum, uint64_t maximum)
{
    // NaN lands on the minimum.
    if (!(value > static_cast<double>(minimum)))
        return minimum;
    if (value >= static_cast<double>(maximum))
        return maximum;
    return static_cast<uint64_t>(value);
}

// std::clamp needs minimum <= maximum, so code that changes a record's limits has to keep them in
// order.
double ClampMean(double mean, uint64_t minimum, uint64_t maximum)
{
    return std::clamp(mean, static_cast<double>(minimum), static_cast<double>(maximum));
}

} // namespace

// The weighted sum of the speed ratios: 1.0 and 1.5 mixed half and half give 1.25. The weights are
// used as they come, without normalising. ratio_ cannot be null past the first test, since
// SetSpeedRatios refuses a filled list without it.
double DurationDecider::SpeedRatio::GetRatio(uint64_t phoneme)
{
    if (speedRatios_.empty())
        return 1.0;
    if (!ratio_->GetRatios(phoneme, weights_))
        throw SynthesizerException("DurationDecider::SpeedRatio::GetRatio() Failed to get interpolation ratio.");
    double result = 0.0;
    for (size_t j = 0; j < speedRatios_.size() && j < weights_.size(); ++j)
        result += speedRatios_[j] * weights_[j];
    return result;
}

// An empty list is accepted even without a ratio source and brings the factor back to 1.0. A
// refused list leaves the earlier one in force.
bool DurationDecider::SpeedRatio::SetSpeedRatios(const std::vector<double>& ratios)
{
    if (!ratios.empty() && (ratio_ == nullptr || ratios.size() != ratio_->GetNumberOfRatios()))
        return false;
    speedRatios_ = ratios;
    return true;
}

DurationDecider::DurationDecider(IRandomAccessParameter<double>* stateSource, IInterpolationRatio* ratio,
                                 uint64_t statesPerPhoneme, bool allowSkippingStates,
                                 IRandomAccessParameter<double>* phonemeSource)
    : stateSource_(stateSource), speedRatio_(ratio), statesPerPhoneme_(statesPerPhoneme),
      allowSkippingStates_(allowSkippingStates), phonemeSource_(phonemeSource)
{
    if (stateSource == nullptr)
        throw std::invalid_argument("DurationDecider::DurationDecider() State source is nullptr.");
}

bool DurationDecider::Open(const ILabel& labels)
{
    if (labels_ != nullptr)
        Close();
    // labels_ is set only after the sources have opened, so a failed Open leaves the decider
    // closed for DecideDuration. The pointer is kept, so the labels must live until Close.
    if (!OpenUpper(labels, stateSource_, phonemeSource_))
        return false;
    labels_ = &labels;
    return true;
}

void DurationDecider::Close()
{
    CloseUpper(stateSource_, phonemeSource_);
    labels_ = nullptr;
}

// DecideDuration applies the speed only through FusePhoneme, that is, when there is a phoneme
// source. The lower bound keeps it above zero, as it becomes a divisor there.
void DurationDecider::SetSpeed(double speed)
{
    speed_ = std::clamp(speed, 0.01, 100.0);
}

bool DurationDecider::SetMaxVariance(double variance)
{
    // Written as a negation so that NaN is refused too.
    if (!(variance > 0.0))
        return false;
    maxVariance_ = variance;
    return true;
}

void DurationDecider::EnableShortenedSilence(const LabelContextExtractor& currentPhoneme)
{
    shortenedSilence_ = true;
    currentPhoneme_ = currentPhoneme;
}

// One frame of these sources is one phoneme. A state row holds n means and then n variances, a
// phoneme row one mean and one variance. A short read counts as failure.
bool DurationDecider::ReadStatistics(uint64_t firstPhoneme, uint64_t phonemes)
{
    const uint64_t n = statesPerPhoneme_;
    if (!SeekToFrame(*stateSource_, firstPhoneme))
        return false;
    if (phonemeSource_ != nullptr && !SeekToFrame(*phonemeSource_, firstPhoneme))
        return false;
    stateRows_.Resize(phonemes, 2 * n);
    if (stateSource_->Read(phonemes, stateRows_) < phonemes)
        return false;
    if (phonemeSource_ != nullptr)
    {
        phonemeRows_.Resize(phonemes, 2);
        if (phonemeSource_->Read(phonemes, phonemeRows_) < phonemes)
            return false;
    }
    return true;
}

// Reconciles two estimates of a phoneme's length. State means 4 and 6 with variances 1 and 3 sum
// to 10 and 4; a phoneme mean of 14 with variance 4 gives a target of (4*14 + 10*4) / 8 = 12. The
// 2 extra frames are shared by variance, 0.5 each unit, so the means become 4.5 and 7.5.
void DurationDecider::FusePhoneme(uint64_t phoneme, StateDuration* states, double mean, double variance)
{
    const uint64_t n = statesPerPhoneme_;
    const double phonemeMean = std::max(kMinimumMean * static_cast<double>(n), mean);
    double phonemeVariance = variance;
    if (maxVariance_ != kUnsetVariance)
        phonemeVariance = std::min(phonemeVariance, maxVariance_ * static_cast<double>(n));
    double sumMeans = 0.0;
    double sumVariances = 0.0;
    for (uint64_t s = 0; s < n; ++s)
    {
        states[s].mean = std::min(states[s].mean, phonemeMean);
        states[s].variance = std::min(states[s].variance, phonemeVariance);
        sumMeans += states[s].mean;
        sumVariances += states[s].variance;
    }
    // The product of the two Gaussian estimates; with no variance on either side the states decide.
    double target = sumVariances + phonemeVariance != 0.0
                        ? (sumVariances * phonemeMean + sumMeans * phonemeVariance) / (sumVariances + phonemeVariance)
                        : sumMeans;
    // A factor of 2 halves the target. A zero or negative factor is ignored, as it would give an
    // infinite or negative length.
    const double scale = speedRatio_.GetRatio(phoneme) * speed_;
    if (scale != 1.0 && scale > 0.0)
        target /= scale;

    uint64_t lengthened = 0;
    if (extensionType_ == 2)
    {
        double largest = 0.0;
        for (uint64_t s = 1; s < n; ++s)
        {
            if (states[s].variance > largest)
            {
                largest = states[s].variance;
                lengthened = s;
            }
        }
        // Only stretching is concentrated in one state. With 5 states and variances summing to 10,
        // that state gets 9.9995 and the others 0.0001, so 20 extra frames go almost wholly to it.
        if (target > sumMeans)
        {
            for (uint64_t s = 0; s < n; ++s)
                states[s].variance = kFloorVariance;
            states[lengthened].variance = sumVariances - static_cast<double>(n) * kFloorVariance;
            if (states[lengthened].variance < kFloorVariance)
            {
                states[lengthened].variance = kFloorVariance;
                // The sum is the divisor of the shift below, so it has to follow the floored
                // variances; the states then share the stretch equally.
                sumVariances = static_cast<double>(n) * kFloorVariance;
            }
        }
    }
    for (uint64_t s = 0; s < n; ++s)
    {
        const double shift = sumVariances != 0.0 ? (target - sumMeans) / sumVariances * states[s].variance : 0.0;
        // The floor of 1 can leave the means summing to more than the target when a phoneme is
        // shortened strongly.
        states[s].mean = std::max(1.0, states[s].mean + shift);
    }
    if (extensionType_ == 2)
    {
        for (uint64_t s = 0; s < n; ++s)
        {
            // Caps the other states at their rounded-up mean, 3.2 giving 4, so that frames added
            // later in SetSpecifiedDuration go to the lengthened state while its own maximum
            // allows.
            if (s != lengthened)
                states[s].maximum = std::min(states[s].maximum,
                                             std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(states[s].mean))));
        }
    }
}

// first and count are in states, not phonemes. A bad range or a closed decider throws, while a
// failed read returns false.
bool DurationDecider::DecideDuration(uint64_t first, uint64_t count, uint64_t total, std::vector<uint64_t>& out)
{
    RequireOpen(labels_ != nullptr, "DurationDecider::DecideDuration() Failed to read. Timing decider is not opened.");
    const uint64_t n = statesPerPhoneme_;
    const uint64_t labelCount = labels_->GetSize();
    // Subtracting first, already known to be in range, avoids the overflow that first + count
    // could have.
    if (n == 0 || first > labelCount * n || count > labelCount * n - first)
        throw SynthesizerException("DurationDecider::DecideDuration() Out of range.");
    if (count == 0)
        return true;

    // Whole phonemes are read even when the request cuts into them, since fusing needs all their
    // states. With n = 5, first = 7 and count = 6, phonemes 1 and 2 are read and the request
    // starts at record 2.
    const uint64_t firstPhoneme = first / n;
    const uint64_t endPhoneme = (first + count + n - 1) / n;
    const uint64_t phonemes = endPhoneme - firstPhoneme;
    if (!ReadStatistics(firstPhoneme, phonemes))
        return false;

    records_.assign(phonemes * n, StateDuration{});
    for (uint64_t k = 0; k < phonemes; ++k)
    {
        const double* row = stateRows_.GetVector(k);
        for (uint64_t s = 0; s < n; ++s)
        {
            StateDuration& state = records_[k * n + s];
            state.mean = std::max(kMinimumMean, row[s]);
            state.variance = row[n + s];
            if (maxVariance_ != kUnsetVariance)
                state.variance = std::min(state.variance, maxVariance_);
        }
    }
    // Only the state with the longest mean must keep a frame, so a phoneme can shrink to one frame
    // but not vanish. On a tie the earlier state wins.
    if (allowSkippingStates_)
    {
        for (uint64_t k = 0; k < phonemes; ++k)
        {
            StateDuration* states = &records_[k * n];
            uint64_t longest = 0;
            for (uint64_t s = 1; s < n; ++s)
            {
                if (states[s].mean > states[longest].mean)
                    longest = s;
            }
            for (uint64_t s = 0; s < n; ++s)
                states[s].minimum = s == longest ? 1 : 0;
        }
    }
    // Runs after the skipping rule because it replaces those minimums. A leading "sil" gets one
    // frame, in its last state; a closing one gets 1 to 5 frames per state. If one label is both,
    // the closing limits stand.
    if (shortenedSilence_)
    {
        if (firstPhoneme == 0 && currentPhoneme_.GetValue(labels_->GetContext(0)) == "sil")
        {
            for (uint64_t s = 0; s < n; ++s)
            {
                const uint64_t frames = s + 1 == n ? 1 : 0;
                records_[s].minimum = frames;
                records_[s].maximum = frames;
            }
        }
        if (endPhoneme == labelCount && currentPhoneme_.GetValue(labels_->GetContext(labelCount - 1)) == "sil")
        {
            for (uint64_t s = 0; s < n; ++s)
            {
                records_[(phonemes - 1) * n + s].minimum = 1;
                records_[(phonemes - 1) * n + s].maximum = 5;
            }
        }
    }
    if (phonemeSource_ != nullptr)
    {
        for (uint64_t k = 0; k < phonemes; ++k)
        {
            const double* row = phonemeRows_.GetVector(k);
            FusePhoneme(firstPhoneme + k, &records_[k * n], row[0], row[1]);
        }
    }

    StateDuration* requested = &records_[first - firstPhoneme * n];
    if (total == kFreeLength)
    {
        double natural = 0.0;
        for (uint64_t i = 0; i < count; ++i)
            natural += ClampMean(requested[i].mean, requested[i].minimum, requested[i].maximum);
        // Rounds to the nearest frame. Clamping each mean first keeps a state limited to 0 frames
        // from adding length that the others would have to take up.
        total = static_cast<uint64_t>(natural + 0.5);
    }
    SetSpecifiedDuration(requested, count, total);
    out.resize(count);
    for (uint64_t i = 0; i < count; ++i)
        out[i] = requested[i].frames;
    records_.clear();
    return true;
}

// Type 0 fits on the plain means; the other types first bring each mean within the limits its
// frames must obey.
double DurationDecider::FittingMean(const StateDuration& state) const
{
    return extensionType_ == 0 ? state.mean : ClampMean(state.mean, state.minimum, state.maximum);
}

// Spreads the target by variance, then corrects the rounding frame by frame. Means 4 and 6,
// variances 1 and 3 and target 12 give a ratio of 0.5 and frames 5 and 8, one too many. Taking a
// frame costs |0.5 - 0| = 0.5 in the first and |0.5 - 1/3| = 0.17 in the second, so the result is
// 5 and 7.
void DurationDecider::SetSpecifiedDuration(StateDuration* records, uint64_t n, uint64_t target) const
{
    double sumMeans = 0.0;
    double sumVariances = 0.0;
    for (uint64_t i = 0; i < n; ++i)
    {
        sumMeans += FittingMean(records[i]);
        sumVariances += records[i].variance;
    }
    // Without any variance there is no common ratio: every state starts at its minimum and the
    // correction below settles the rest.
    const bool noVariance = sumVariances == 0.0;
    const double ratio = noVariance ? 0.0 : (static_cast<double>(target) - sumMeans) / sumVariances;
    uint64_t sum = 0;
    for (uint64_t i = 0; i < n; ++i)
    {
        StateDuration& state = records[i];
        state.frames =
            noVariance ? state.minimum : Clamp(state.mean + ratio * state.variance + 0.5, state.minimum, state.maximum);
        sum += state.frames;
    }
    if (sum == target)
        return;
    // The direction is fixed once; each pass moves the sum by one frame, so it meets the target
    // without overshooting.
    const int64_t step = target > sum ? 1 : -1;
    auto cost = [&](const StateDuration& state)
    {
        // A state without variance has no ratio of its own: it is taken only when nothing else can be.
        if (state.variance == 0.0)
            return std::numeric_limits<double>::infinity();
        const double next = static_cast<double>(state.frames) + static_cast<double>(step);
        return std::fabs(ratio - (next - FittingMean(state)) / state.variance);
    };
    // Scratch member, written from a const method to avoid an allocation per call once it has
    // grown.
    std::vector<double>& costs = costs_;
    costs.resize(n);
    for (uint64_t i = 0; i < n; ++i)
        costs[i] = cost(records[i]);
    while (sum != target)
    {
        auto choose = [&](bool ignoreLimits) -> int64_t
        {
            int64_t chosen = -1;
            double bound = std::numeric_limits<double>::max();
            for (uint64_t i = 0; i < n; ++i)
            {
                const StateDuration& state = records[i];
                const bool eligible =
                    ignoreLimits || (step < 0 ? state.frames > state.minimum : state.frames < state.maximum);
                if (!eligible)
                    continue;
                // An infinite cost is never below bound, so this fallback is what lets a state
                // without variance be taken. On equal finite costs the earlier record wins.
                if (chosen < 0)
                    chosen = static_cast<int64_t>(i);
                if (costs[i] < bound)
                {
                    chosen = static_cast<int64_t>(i);
                    bound = costs[i];
                }
            }
            return chosen;
        };
        int64_t chosen = choose(false);
        if (chosen < 0)
        {
            // Minimums hold even against the target: five states with a minimum of 1 stay at 5
            // frames for a target of 3. Maximums give way, so a longer target is still met.
            if (step < 0)
                return;
            chosen = choose(true);
            if (chosen < 0)
                return;
        }
        StateDuration& state = records[chosen];
        state.frames = step > 0 ? state.frames + 1 : state.frames - 1;
        sum = step > 0 ? sum + 1 : sum - 1;
        // A cost depends only on its own record's frames, so the others stay valid.
        costs[chosen] = cost(state);
    }
}

} // namespace hvsinger2
