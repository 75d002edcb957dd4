#pragma once
// Per-frame timing records and per-state durations from the timing decider's state boundaries,
// generated one phoneme at a time on first demand. TimingManager serves one thread;
// ExclusiveTimingManager is shared by the reader and the cache tasks: one lock serialises the use of
// the decider, one guards the record pool, one the state records (taken in that order).

#include "engine/analysis/ILabel.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/IParameterCache.h"
#include "engine/stages/ITimingInfoGetter.h"
#include "engine/stages/StaticAddressVector.h"
#include "engine/synthesis/TimingDecider.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace hvsinger2
{

namespace detail
{

// The lock of the single-threaded manager: nothing to hold.
struct NoLock
{
    void lock() {}
    void unlock() {}
};

template <typename Mutex>
class BasicTimingManager : public ITimingGenerator, public IParameterCacheReleaser
{
public:
    // The decider must outlive the manager.
    BasicTimingManager(TimingDecider* decider, uint64_t statesPerPhoneme);

    bool Open(const ILabel& labels) override;
    void Close() override;
    void ReleaseCache() override;

    // Raises SynthesizerException before Open. Frames no phoneme covers get the empty record.
    const TimingInfo* GetTimingInfo(uint64_t frame) override;
    // Frames of one state; kUnfixed when its phoneme cannot be generated. Raises SynthesizerException
    // for a state index not below N.
    uint64_t GetPdfDuration(uint64_t phoneme, uint64_t state) override;
    // Describes the frames of one phoneme; false when the decider delivers nothing for it. The caller
    // holds the generation lock.
    bool GeneratePhonemeTimingInfo(uint64_t phoneme);

private:
    using Guard = std::lock_guard<Mutex>;
    static constexpr uint64_t kUnfixed = ITimingDecider::kUnfixed;

    bool IsGenerated(uint64_t phoneme);
    // First frame of the phoneme's first state and end of its last, from the state records.
    std::pair<uint64_t, uint64_t> PhonemeSpan(uint64_t phoneme);
    const TimingInfo* Described(uint64_t frame);

    TimingDecider* decider_;
    uint64_t states_;
    GeneratedParameters<uint64_t> buffer_;
    const ILabelWithTime* timedLabels_ = nullptr;
    const ILabel* labels_ = nullptr;
    StaticAddressVector<TimingInfo> pool_;
    std::vector<std::pair<uint64_t, uint64_t>> records_;
    Mutex generation_;
    Mutex poolLock_;
    Mutex recordsLock_;
};

extern template class BasicTimingManager<NoLock>;
extern template class BasicTimingManager<std::mutex>;

} // namespace detail

class TimingManager : public detail::BasicTimingManager<detail::NoLock>
{
public:
    using BasicTimingManager::BasicTimingManager;
};

class ExclusiveTimingManager : public detail::BasicTimingManager<std::mutex>
{
public:
    using BasicTimingManager::BasicTimingManager;
};

} // namespace hvsinger2
