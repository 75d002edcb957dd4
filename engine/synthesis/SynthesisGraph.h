#pragma once
// The stages of one synthesizer's graph: it owns every stage and cache a build creates, keeps the
// names they are read under, the release levels their caches are entered at and the generators
// whose pending work a change cancels. DnnSynthesizer::BuildGraph (or BuildAlternativeGraph) fills
// it in one pass; Clear empties it before the next.
//
// Threads: the synthesizer's caller only; the workers reach the stages, never these tables.

#include "engine/stages/IParameterCache.h"
#include "engine/stages/IRandomAccessParameter.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class SynthesisGraph
{
public:
    static constexpr int kReleaseLevels = 7;

    SynthesisGraph() = default;
    ~SynthesisGraph() { Clear(); }
    SynthesisGraph(const SynthesisGraph&) = delete;
    SynthesisGraph& operator=(const SynthesisGraph&) = delete;

    // Destroys the stages (the last created first), then the caches, and forgets every table.
    void Clear();

    template <typename Stage>
    Stage* OwnStage(std::unique_ptr<Stage> stage)
    {
        Stage* raw = stage.get();
        ownedStages_.push_back(std::move(stage));
        return raw;
    }
    template <typename Cache>
    Cache* OwnCache(std::unique_ptr<Cache> cache)
    {
        Cache* raw = cache.get();
        ownedCaches_.push_back(std::move(cache));
        return raw;
    }

    // False when the name is taken (the entry stays).
    bool RegisterStage(const std::string& name, IRandomAccessParameter<double>* stage);
    IRandomAccessParameter<double>* FindStage(const std::string& name) const;
    bool RegisterFullCache(const std::string& name, IParameterCache<double>* cache);
    IParameterCache<double>* FindFullCache(const std::string& name) const;
    const std::map<std::string, IParameterCache<double>*>& GetFullCaches() const { return fullCaches_; }
    const std::map<std::string, IRandomAccessParameter<double>*>& GetNamedStages() const { return namedStages_; }

    // How many frames after a frame a stage's output there may be changed by a change of what an
    // edit reaches (the model outputs, the labels and their timing), summed over its longest path
    // from them. kUnknownReach for a stage never entered, or one whose reach has no bound.
    static constexpr uint64_t kUnknownReach = UINT64_MAX;
    void SetReach(const IRandomAccessParameter<double>* stage, uint64_t frames);
    uint64_t GetReach(const IRandomAccessParameter<double>* stage) const;
    // The reach of a stage that reads all of `inputs` at its frame plus up to `lookAhead` frames
    // after it: the largest input's and its own; unknown when any of them is.
    static uint64_t ReachThrough(std::initializer_list<uint64_t> inputs, uint64_t lookAhead = 0);

    // std::invalid_argument for a level outside [0, 7) or a null releaser.
    void RegisterReleaser(int level, IParameterCacheReleaser* releaser);
    // std::invalid_argument for a null generator.
    void RegisterAsyncGenerator(IAsyncGenerator* generator);
    // Every registered generator, the last registered first.
    void CancelTask();
    // Level k releases k, k + 1, ..., 6, each in registration order (a level above 6 releases nothing).
    void ReleaseLevel(int level);

private:
    std::array<std::vector<IParameterCacheReleaser*>, kReleaseLevels> releaseLevels_;
    std::vector<IAsyncGenerator*> asyncGenerators_;
    std::vector<std::unique_ptr<IParameterOpener>> ownedStages_;
    std::vector<std::unique_ptr<IParameterCacheReleaser>> ownedCaches_;
    std::map<std::string, IParameterCache<double>*> fullCaches_;
    std::map<std::string, IRandomAccessParameter<double>*> namedStages_;
    std::map<const IRandomAccessParameter<double>*, uint64_t> reach_;
};

} // namespace hvsinger2
