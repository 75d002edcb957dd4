// The wrapper's ring of samples rendered ahead of the play cursor, for hosts whose callback cannot
// afford the synthesis of every track within one block.

#include "document/ChangeCountingEngine.h"
#include "document/HVSingerWrapper.h"

void HVSingerWrapper::SetRenderAhead(std::size_t capacity)
{
    ahead_.reset();
    if (capacity > 0)
        ahead_ = CreateRenderAhead(capacity);
}

std::unique_ptr<SampleRingRenderer> HVSingerWrapper::CreateRenderAhead(std::size_t capacity)
{
    if (capacity == 0)
        return {};
    const auto* counted = static_cast<const ChangeCountingEngine*>(engine_.get());
    return std::make_unique<SampleRingRenderer>(
        capacity,
        [this](std::int64_t start, int count, double rate, std::vector<double>& out)
        { return RenderAhead(start, count, rate, out); },
        [counted] { return counted->GetChangeCount(); },
        [this] { return static_cast<std::int64_t>(GetLengthInSamples()); });
}

void HVSingerWrapper::KickRenderAhead()
{
    if (ahead_)
        ahead_->Kick();
    const std::lock_guard guard(freezeMutex_);
    if (frozenAhead_)
        frozenAhead_->Kick();
}

std::int64_t HVSingerWrapper::GetSamplesAhead() const
{
    return ahead_ ? ahead_->GetSamplesAhead(playCursor_.load()) : 0;
}

bool HVSingerWrapper::RenderAhead(std::int64_t start, int count, double rate, std::vector<double>& out)
{
    SingerEngine::Window window;
    window.begin = static_cast<double>(start) / rate;
    window.end = static_cast<double>(start + count) / rate;
    std::int64_t code = 0;
    {
        // A waiting read, block after block as an offline render reads.
        const juce::ScopedLock guard(lock_);
        // A render or export owns the singer's worker; a read would wait for all of it.
        if (exporting_ || rendering_ || renderState_.load() != 0)
            return false;
        code = engine_->Synthesize(window, out);
    }
    if (code != 0)
    {
        out.clear();
        NoteAudioFailure();
        return false;
    }
    inFailureRun_ = false;
    return true;
}
