/*
 * Keeps the tables of one stage graph: the stages and caches it owns, and raw, non-owning pointers
 * entered under names, release levels and reach values. A build hands objects over through
 * OwnStage and OwnCache and registers them; later calls look them up, cancel generators or release
 * caches from a level downwards in the list. Since the tables hold raw pointers, none taken from
 * them may be used after Clear, which the destructor runs too.
 */
#include "engine/synthesis/SynthesisGraph.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

void SynthesisGraph::Clear()
{
    for (auto& level : releaseLevels_)
        level.clear();
    namedStages_.clear();
    reach_.clear();
    // Popping from the back fixes the order of destruction, which vector::clear() does not
    // promise, so a stage goes before the ones created ahead of it.
    while (!ownedStages_.empty())
        ownedStages_.pop_back();
    while (!ownedCaches_.empty())
        ownedCaches_.pop_back();
    fullCaches_.clear();
    asyncGenerators_.clear();
}

void SynthesisGraph::SetReach(const IRandomAccessParameter<double>* stage, uint64_t frames)
{
    // A null stage is ignored; setting a stage again replaces its earlier value.
    if (stage != nullptr)
        reach_[stage] = frames;
}

uint64_t SynthesisGraph::GetReach(const IRandomAccessParameter<double>* stage) const
{
    auto found = reach_.find(stage);
    return found == reach_.end() ? kUnknownReach : found->second;
}

uint64_t SynthesisGraph::ReachThrough(std::initializer_list<uint64_t> inputs, uint64_t lookAhead)
{
    uint64_t reach = 0;
    for (uint64_t input : inputs)
        reach = std::max(reach, input);
    // Comparing against the difference keeps reach + lookAhead from wrapping around. Inputs 3 and
    // 10 with a look-ahead of 5 give 15, and no inputs give the look-ahead alone.
    if (reach == kUnknownReach || lookAhead >= kUnknownReach - reach)
        return kUnknownReach;
    return reach + lookAhead;
}

bool SynthesisGraph::RegisterStage(const std::string& name, IRandomAccessParameter<double>* stage)
{
    return namedStages_.emplace(name, stage).second;
}

IRandomAccessParameter<double>* SynthesisGraph::FindStage(const std::string& name) const
{
    auto found = namedStages_.find(name);
    return found == namedStages_.end() ? nullptr : found->second;
}

bool SynthesisGraph::RegisterFullCache(const std::string& name, IParameterCache<double>* cache)
{
    return fullCaches_.emplace(name, cache).second;
}

IParameterCache<double>* SynthesisGraph::FindFullCache(const std::string& name) const
{
    auto found = fullCaches_.find(name);
    return found == fullCaches_.end() ? nullptr : found->second;
}

void SynthesisGraph::RegisterReleaser(int level, IParameterCacheReleaser* releaser)
{
    if (level < 0 || level >= kReleaseLevels || releaser == nullptr)
        throw std::invalid_argument("DnnSynthesizer::RegisterReleaser() Invalid release level or null pointer.");
    // Nothing filters duplicates: a releaser entered twice is called twice.
    releaseLevels_[static_cast<size_t>(level)].push_back(releaser);
}

void SynthesisGraph::RegisterAsyncGenerator(IAsyncGenerator* generator)
{
    if (generator == nullptr)
        throw std::invalid_argument("DnnSynthesizer::RegisterAsyncGenerator() Null pointer.");
    asyncGenerators_.push_back(generator);
}

void SynthesisGraph::CancelTask()
{
    for (auto generator = asyncGenerators_.rbegin(); generator != asyncGenerators_.rend(); ++generator)
        (*generator)->CancelTask();
}

void SynthesisGraph::ReleaseLevel(int level)
{
    // Level k releases k and every level after it, each in registration order.
    if (level < 0)
        return;
    for (int k = level; k < kReleaseLevels; ++k)
        for (IParameterCacheReleaser* releaser : releaseLevels_[static_cast<size_t>(k)])
            releaser->ReleaseCache();
}

} // namespace hvsinger2
