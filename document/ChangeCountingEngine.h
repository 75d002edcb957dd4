/*
 * Decorates an engine so that a reader can notice changes by comparing two counts. Calls that
 * alter the voice, score, parameters or run state go through one private helper, which raises the
 * count before and after the forwarded call. Analysis, getters and synthesis are forwarded without
 * touching it. The results of the wrapped engine come back unaltered, and the counter is the only
 * state added here.
 */
#pragma once
// An engine that forwards every call to another and counts the calls that can change what the
// singer sings (before and after each), so that samples made ahead of time can be told stale: a
// render that saw the count unchanged from its start to its end overlapped no change.
//
// Threads: as SingerEngine; GetChangeCount from any thread.

#include "document/SingerEngine.h"

#include <atomic>
#include <memory>
#include <utility>

class ChangeCountingEngine final : public SingerEngine
{
public:
    // The engine must not be null: the forwarding methods use the pointer unchecked.
    explicit ChangeCountingEngine(std::unique_ptr<SingerEngine> engine) : engine_(std::move(engine)) {}

    // Any thread.
    std::uint64_t GetChangeCount() const { return changes_.load(std::memory_order_acquire); }

    std::int64_t LoadVoice(const std::string& path, const std::vector<std::string>& folders) override
    {
        return Changing([&] { return engine_->LoadVoice(path, folders); });
    }
    void ClearVoice() override
    {
        // The helper returns an integer, so the lambda supplies a 0 that is then dropped.
        Changing(
            [&]
            {
                engine_->ClearVoice();
                return 0;
            });
    }
    std::shared_ptr<SharedVoice> GetSharedVoice() override { return engine_->GetSharedVoice(); }
    std::int64_t UseSharedVoice(std::shared_ptr<SharedVoice> voice) override
    {
        // The lambda moves out of the parameter, so it may run only once; the helper calls it
        // exactly once.
        return Changing([&] { return engine_->UseSharedVoice(std::move(voice)); });
    }
    std::int64_t LoadAnalyzer(const std::string& mode, const std::string& dictionaryFolder) override
    {
        return engine_->LoadAnalyzer(mode, dictionaryFolder);
    }
    void ClearAnalyzer() override { engine_->ClearAnalyzer(); }
    std::int64_t Analyze(hvsinger2::HVScore& score, Analysis& out) override { return engine_->Analyze(score, out); }
    std::int64_t Initialize(bool useGivenExcitation) override
    {
        return Changing([&] { return engine_->Initialize(useGivenExcitation); });
    }
    std::int64_t Finalize() override
    {
        return Changing([&] { return engine_->Finalize(); });
    }
    std::int64_t SetSamplingFrequency(std::uint64_t rate) override
    {
        return Changing([&] { return engine_->SetSamplingFrequency(rate); });
    }
    std::int64_t SetScore(const Analysis& analysis) override
    {
        return Changing([&] { return engine_->SetScore(analysis); });
    }
    std::int64_t GetParameter(std::uint64_t kind, std::vector<double>& out, double begin, double end,
                              bool flag) override
    {
        return engine_->GetParameter(kind, out, begin, end, flag);
    }
    std::int64_t SetParameter(std::uint64_t kind, const std::vector<double>& values) override
    {
        return Changing([&] { return engine_->SetParameter(kind, values); });
    }
    std::int64_t UnsetParameter(std::uint64_t kind) override
    {
        return Changing([&] { return engine_->UnsetParameter(kind); });
    }
    std::int64_t SetGlobalParameter(int j, double value) override
    {
        return Changing([&] { return engine_->SetGlobalParameter(j, value); });
    }
    double GetGlobalParameter(int j) override { return engine_->GetGlobalParameter(j); }
    std::int64_t SetVocoderLogF0Shift(double value) override
    {
        return Changing([&] { return engine_->SetVocoderLogF0Shift(value); });
    }
    std::int64_t SetGlobalInterpolationRatio(const std::vector<double>& ratios) override
    {
        return Changing([&] { return engine_->SetGlobalInterpolationRatio(ratios); });
    }
    std::int64_t GetGlobalInterpolationRatio(std::vector<double>& ratios) override
    {
        return engine_->GetGlobalInterpolationRatio(ratios);
    }
    // Left uncounted because a render reads the state: if it raised the count, each render would
    // mark its own samples stale.
    std::int64_t Synthesize(const Window& window, std::vector<double>& out) override
    {
        return engine_->Synthesize(window, out);
    }
    std::int64_t SynthesizeIfReady(const Window& window, std::vector<double>& out, bool& ready) override
    {
        return engine_->SynthesizeIfReady(window, out, ready);
    }
    std::int64_t RenderToFile(const std::string& path, hvsinger2::IHVNotifier& notifier) override
    {
        return Changing([&] { return engine_->RenderToFile(path, notifier); });
    }
    std::int64_t Stop() override
    {
        return Changing([&] { return engine_->Stop(); });
    }

private:
    // Runs the call between two increments and passes its result through. From a count of 6, the
    // reader sees 7 while the call runs and 8 afterwards. Both steps matter: without the first, a
    // render ending in the middle of a change would see no difference; without the second, neither
    // would one that started in the middle. The result isn't inspected, so a call that fails is
    // counted too.
    template <typename Call>
    std::int64_t Changing(Call&& call)
    {
        changes_.fetch_add(1, std::memory_order_acq_rel);
        // The second increment sits in a destructor so that it happens after the call has
        // finished, even when the call throws.
        struct After
        {
            std::atomic<std::uint64_t>& changes;
            ~After() { changes.fetch_add(1, std::memory_order_acq_rel); }
        } after{changes_};
        return call();
    }

    std::unique_ptr<SingerEngine> engine_;
    // Only grows, two steps per changing call, so it is a difference between two reads that tells
    // something, not the value itself.
    std::atomic<std::uint64_t> changes_{0};
};
