/*
 * Implements the SingerEngine interface on top of the analyzer, voice and synthesizer classes of
 * the engine library. A voice is loaded or taken over first, and Initialize then builds the
 * synthesizer from it; Analyze produces the score object that SetScore later hands to the
 * synthesizer. The voice chosen last and the voice the synthesizer uses are held separately, so
 * changing the first does not disturb the second until Initialize runs again. Most calls pass the
 * library's result code through.
 */
#include "document/SingerEngine.h"

#include "engine/voice/HVNeuralVoice.h"
#include "engine/voice/HVSinger.h"
#include "engine/voice/HVSynthCondition.h"
#include "engine/voicebase/HVAnalyzedScore.h"
#include "engine/voicebase/HVAnalyzer.h"

#include <exception>
#include <utility>

namespace
{

// Returned by this class itself when it turns a request down before reaching the library.
constexpr std::int64_t kInvalidArgument = 5;

// The voice data together with whether its load succeeded. It is held by shared pointer, so
// several engines can use one voice and the last holder frees it.
struct RealVoice : SingerEngine::SharedVoice
{
    hvsinger2::HVNeuralVoice voice;
    bool loaded = false;
};

class RealSingerEngine : public SingerEngine
{
public:
    std::int64_t LoadVoice(const std::string& path, const std::vector<std::string>& folders) override
    {
        // Never into the voice a singer (this one or another engine's) may be using.
        auto fresh = std::make_shared<RealVoice>();
        const std::int64_t code = fresh->voice.Load(path, folders);
        fresh->loaded = code == 0;
        // The new voice replaces the old one even when loading failed. `loaded` is then false, and
        // GetSharedVoice returns null until another voice is loaded or taken.
        voice_ = std::move(fresh);
        return code;
    }
    // Puts an empty voice in place instead of clearing the present one, which other engines or
    // this synthesizer may still hold. It also keeps voice_ from being null, as GetSharedVoice and
    // Initialize dereference it.
    void ClearVoice() override { voice_ = std::make_shared<RealVoice>(); }
    std::shared_ptr<SharedVoice> GetSharedVoice() override { return voice_->loaded ? voice_ : nullptr; }
    std::int64_t UseSharedVoice(std::shared_ptr<SharedVoice> voice) override
    {
        // The cast yields null for a null pointer or for a voice of another implementation. The
        // request is then refused and the present voice stays.
        auto real = std::dynamic_pointer_cast<RealVoice>(std::move(voice));
        if (!real)
            return kInvalidArgument;
        voice_ = std::move(real);
        return 0;
    }
    std::int64_t LoadAnalyzer(const std::string& mode, const std::string& dictionaryFolder) override
    {
        return analyzer_.Load(mode, dictionaryFolder, "");
    }
    void ClearAnalyzer() override { analyzer_.Clear(); }
    std::int64_t Analyze(hvsinger2::HVScore& score, Analysis& out) override
    {
        // The result is built apart from `out`, so a failed analysis leaves the caller's previous
        // one as it was. On success `out` shares ownership of the analysed score, which keeps it
        // alive for SetScore.
        auto analysed = std::make_shared<hvsinger2::HVAnalyzedScore>();
        const std::int64_t code = analyzer_.Analyze(score, *analysed);
        if (code != 0)
            return code;
        out.phonemes.clear();
        out.flags.clear();
        analysed->GetLabels(out.phonemes, false);
        analysed->GetLabelFlags(out.flags);
        out.engineScore = analysed;
        return 0;
    }
    std::int64_t Initialize(bool useGivenExcitation) override
    {
        // The voice of the synthesizer being replaced stays alive until the new one is made.
        const auto previous = std::exchange(singerVoice_, voice_);
        // The synthesizer is given the voice held in singerVoice_, not voice_, so a later
        // LoadVoice or ClearVoice cannot free it while in use.
        return singer_.Initialize(singerVoice_->voice, useGivenExcitation);
    }
    std::int64_t Finalize() override
    {
        const std::int64_t code = singer_.Finalize();
        // The voice is released after the synthesizer has been finalised, whatever code that
        // returned.
        singerVoice_.reset();
        return code;
    }
    std::int64_t SetSamplingFrequency(std::uint64_t rate) override { return singer_.SetSamplingFrequency(rate); }
    std::int64_t SetScore(const Analysis& analysis) override
    {
        // The cast is unchecked, so the analysis must come from this class's Analyze. One without
        // an engine score is refused.
        const auto* analysed = static_cast<const hvsinger2::HVAnalyzedScore*>(analysis.engineScore.get());
        return analysed ? singer_.SetScore(*analysed) : kInvalidArgument;
    }
    std::int64_t GetParameter(std::uint64_t kind, std::vector<double>& out, double begin, double end,
                              bool flag) override
    {
        return singer_.GetParameter(kind, out, begin, end, flag);
    }
    std::int64_t SetParameter(std::uint64_t kind, const std::vector<double>& values) override
    {
        return singer_.SetParameter(kind, values);
    }
    std::int64_t UnsetParameter(std::uint64_t kind) override { return singer_.UnsetParameter(kind); }
    std::int64_t SetGlobalParameter(int j, double value) override
    {
        // The indices must stay the same as in GetGlobalParameter below.
        switch (j)
        {
        case 0:
            return singer_.SetGlobalPitchTune(value);
        case 1:
            return singer_.SetGlobalVibratoAmplitude(value);
        case 2:
            return singer_.SetGlobalVibratoFrequency(value);
        case 3:
            return singer_.SetGlobalAlpha(value);
        case 4:
            return singer_.SetGlobalHusky(value);
        default:
            return kInvalidArgument;
        }
    }
    double GetGlobalParameter(int j) override
    {
        // An exception from the library ends here and reads as 0.0, the same answer as for an
        // unknown index.
        try
        {
            switch (j)
            {
            case 0:
                return singer_.GetGlobalPitchTune();
            case 1:
                return singer_.GetGlobalVibratoAmplitude();
            case 2:
                return singer_.GetGlobalVibratoFrequency();
            case 3:
                return singer_.GetGlobalAlpha();
            case 4:
                return singer_.GetGlobalHusky();
            default:
                return 0.0;
            }
        }
        catch (const std::exception&)
        {
            return 0.0;
        }
    }
    std::int64_t SetVocoderLogF0Shift(double value) override { return singer_.SetVocoderLogF0Shift(value); }
    std::int64_t SetGlobalInterpolationRatio(const std::vector<double>& ratios) override
    {
        return singer_.SetGlobalInterpolationRatio(ratios, false);
    }
    std::int64_t GetGlobalInterpolationRatio(std::vector<double>& ratios) override
    {
        return singer_.GetGlobalInterpolationRatio(ratios, false);
    }
    std::int64_t Synthesize(const Window& window, std::vector<double>& out) override
    {
        // The condition is reused, so it is reset first. Otherwise settings that Describe makes
        // only for some windows, such as no prefetch or a given excitation, would carry over to
        // the next block.
        blockCondition_.Reset();
        if (!Describe(window, out, blockCondition_))
            return kInvalidArgument;
        return singer_.Synthesize(blockCondition_, false);
    }
    std::int64_t SynthesizeIfReady(const Window& window, std::vector<double>& out, bool& ready) override
    {
        // Cleared before anything can fail, so a refused window is reported as not ready.
        ready = false;
        blockCondition_.Reset();
        if (!Describe(window, out, blockCondition_))
            return kInvalidArgument;
        return singer_.SynthesizeIfReady(blockCondition_, ready);
    }
    std::int64_t RenderToFile(const std::string& path, hvsinger2::IHVNotifier& notifier) override
    {
        // A render has its own condition, so the file name and notifier do not get into the block
        // reads.
        hvsinger2::HVSynthCondition condition;
        condition.SetSavingFile(path, 0);
        condition.SetNotifier(&notifier);
        return singer_.Synthesize(condition, true);
    }
    std::int64_t Stop() override { return singer_.Stop(); }

private:
    static bool Describe(const Window& window, std::vector<double>& out, hvsinger2::HVSynthCondition& condition)
    {
        // The time setters may throw. That becomes a false result, which the callers turn into
        // kInvalidArgument; the half-filled condition is reset before its next use.
        try
        {
            condition.SetBeginTime(window.begin);
            condition.SetEndTime(window.end);
        }
        catch (const std::exception&)
        {
            return false;
        }
        if (window.noPrefetch)
            condition.SetNoPrefetch();
        // The condition receives the address of `out`, so the vector has to outlive the synthesis
        // call that follows.
        condition.SetWaveformBuffer(&out);
        if (window.excitation)
            condition.SetGivenExcitation(window.excitation);
        return true;
    }

    // Declared in this order so that the singer goes before the voice it was initialised from.
    // The voice loaded or taken last (never null; empty before a load).
    std::shared_ptr<RealVoice> voice_ = std::make_shared<RealVoice>();
    // The voice the singer's synthesizer was made from, held until it is finalised or made again.
    std::shared_ptr<RealVoice> singerVoice_;
    hvsinger2::HVAnalyzer analyzer_;
    hvsinger2::HVSinger singer_;
    // The block reads' condition, made once: they run one at a time (the caller's lock).
    hvsinger2::HVSynthCondition blockCondition_;
};

} // namespace

// The implementing class is local to its source, so callers get an engine through this function
// and see only the interface.
std::unique_ptr<SingerEngine> CreateSingerEngine()
{
    return std::make_unique<RealSingerEngine>();
}
