#pragma once
// Beam search over positions with a few candidate symbols each, scored by an n-gram model: every
// step extends each hypothesis by each candidate, optionally merging hypotheses that share their last
// N-1 symbols first. Hypotheses share their histories and come from a pool owned by the decoder.
// One thread only: the hypotheses' use counters are plain integers.

#include "engine/foundation/INgrammar.h"
#include "engine/foundation/NonThreadSafeSharedPointer.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace hvsinger2
{

class NgramDecoder
{
public:
    struct Hypothesis
    {
        uint64_t id = 0;
        double score = 0; // sum of all terms along the chain
        NonThreadSafeSharedPointer<Hypothesis> previous;
    };
    using HypothesisPointer = NonThreadSafeSharedPointer<Hypothesis>;
    // (symbol ID, score added unchanged)
    using Candidate = std::pair<uint64_t, double>;

    // The model must outlive the decoder and stay unchanged while it is used.
    explicit NgramDecoder(const INgrammar& model);
    virtual ~NgramDecoder();
    NgramDecoder(const NgramDecoder&) = delete;
    NgramDecoder& operator=(const NgramDecoder&) = delete;

    // One position; false (and no change) when the model has no order or there are no candidates.
    bool AddCandidates(const std::vector<Candidate>& candidates);
    uint64_t GetResultCount() const { return hypotheses_.size(); }
    // The chain's IDs, first position first, and its score; index 0 is the best.
    double GetResult(uint64_t index, std::vector<uint64_t>& ids) const;
    void ClearHypotheses() { hypotheses_.clear(); }

    // Settings the owner assigns after construction.
    uint64_t beamWidth = std::numeric_limits<uint64_t>::max();
    bool recombination = false;

private:
    // Serves hypotheses and their counters from chunks, and takes them back when the last pointer
    // goes; chains are released iteratively, so long histories cannot exhaust the stack.
    class HypothesisPool : public ISharedPointerRecycler<Hypothesis>
    {
    public:
        HypothesisPointer Acquire(uint64_t id, double score, const HypothesisPointer& previous);
        void Recycle(Hypothesis* hypothesis, uint64_t* counter) override;

    private:
        struct Node
        {
            uint64_t counter = 0;
            Hypothesis hypothesis;
        };
        std::vector<std::unique_ptr<Node[]>> chunks_;
        uint64_t chunkSize_ = 0;
        uint64_t usedInChunk_ = 0;
        std::vector<std::pair<Hypothesis*, uint64_t*>> spare_;
        std::vector<std::pair<Hypothesis*, uint64_t*>> pending_;
        bool draining_ = false;
    };

    // Appends the last min(N-1, chain length) IDs of the chain, oldest first.
    static void AppendHistory(const Hypothesis& head, uint64_t order, std::vector<uint64_t>& ids);
    // Scores every candidate after current hypothesis `parent` (history in history_).
    void Score(uint64_t parent, const std::vector<Candidate>& candidates);
    void ScoreMerged(const std::vector<Candidate>& candidates);
    // Sorts the scored extensions, keeps the best beam-width ones and makes them the current hypotheses.
    void KeepBest();

    const INgrammar& model_;
    HypothesisPool pool_; // before every pointer array, so that it is destroyed after them
    std::vector<HypothesisPointer> hypotheses_;
    std::vector<HypothesisPointer> kept_;
    // Extensions of one step, scored before any of them is made into a hypothesis, so that the pruned
    // ones never are; a parent is an index into hypotheses_ (none for the first position).
    std::vector<double> nextScores_;
    std::vector<uint64_t> nextIds_;
    std::vector<uint64_t> nextParents_;
    std::vector<uint64_t> history_;
    std::vector<uint64_t> keys_;
    std::vector<uint64_t> keyStarts_;
    std::vector<uint64_t> order_;
    std::vector<uint64_t> representatives_;
};

} // namespace hvsinger2
