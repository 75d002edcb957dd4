#pragma once
// The timing of a neural voice: its DURNN network, run once per phoneme over the compiled phoneme
// context (and the duration codes of the styles and speaker), predicts the N state-length means and
// variances and two more values per phoneme: the phoneme's own length statistics or, with realigned
// timing, the gap by which the phoneme starts before its note. The outputs stay in a full cache, so
// speed, timing tune and user timings re-decide durations without running the network again.

#include "engine/score/LabelAnalyzer.h"
#include "engine/stages/ExclusiveFullParameterCache.h"
#include "engine/stages/IInterpolationRatio.h"
#include "engine/synthesis/TimingGenerator.h"
#include "engine/voicemodel/DnnEngine.h"
#include "engine/voicemodel/DnnVoice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hvsinger2
{

class DnnTimingGenerator : public TimingGenerator
{
public:
    // Releases every listed releaser, in list order.
    class Cache : public IParameterCacheReleaser
    {
    public:
        explicit Cache(const std::vector<IParameterCacheReleaser*>& releasers) : releasers_(releasers) {}
        void ReleaseCache() override
        {
            for (IParameterCacheReleaser* releaser : releasers_)
                releaser->ReleaseCache();
        }

    private:
        const std::vector<IParameterCacheReleaser*>& releasers_;
    };

    // None is owned; all outlive the generator. The ratio gives each phoneme's style mix.
    DnnTimingGenerator(const DnnVoice& voice, const LabelAnalyzer& analyzer, IInterpolationRatio* ratio);
    ~DnnTimingGenerator() override;

    // 0; 5 for a voice without states, DURNN model or label compiler, whose DURNN widths do not fit
    // its phoneme context, duration codes and states, or whose duration codes are refused; the
    // engine's status when the model does not attach; 6 when the speed ratios, the maximum variance
    // or the maximum duration rate are refused; 2 when a core phoneme pattern is refused.
    StatusCode Construct(const SynthesisConfiguration& configuration) override;
    void Clear() override;
    // The model caches, then the timing caches.
    void ReleaseCache() override;

    void HoldModelCache(bool held) override;
    // The network runs over blocks of its segment length: a block with one changed phoneme goes whole.
    void ReleaseModelRows(const std::vector<bool>& unchanged) override;

    // False without a duration decider, and for type 2 ("one_state_dist") without phoneme statistics.
    bool SetExtensionType(int type);

    // Released when the network's inputs change, and when the durations are decided anew.
    IParameterCacheReleaser* GetModelCacheReleaser() { return &modelCache_; }
    IParameterCacheReleaser* GetTimingCacheReleaser() { return &timingCache_; }
    // The network's outputs, one row per phoneme; null before a construction.
    ExclusiveFullParameterCache<double>* GetDurationModelCache() const { return durationModelCache_; }

private:
    void ReleaseTimingCaches() override { timingCache_.ReleaseCache(); }
    void AfterClose() override { ReleaseCache(); }
    // The code stage of the network's duration codes over its own position controller; null when a
    // code is refused.
    IRandomAccessParameter<double>* BuildCodeStage(uint64_t emotionLength);

    const DnnVoice& voice_;
    const LabelAnalyzer& analyzer_;
    IInterpolationRatio* ratio_;
    DnnEngine engine_;
    ExclusiveFullParameterCache<double>* durationModelCache_ = nullptr;
    std::vector<std::unique_ptr<IParameterCacheReleaser>> ownedCaches_;
    std::vector<IParameterCacheReleaser*> modelReleasers_;
    std::vector<IParameterCacheReleaser*> timingReleasers_;
    Cache modelCache_{modelReleasers_};
    Cache timingCache_{timingReleasers_};
};

} // namespace hvsinger2
