#pragma once
// Transduces a sequence of input symbols through a WfstNetwork, breadth first: one input symbol per
// step, the best hypothesis per state only, epsilon arcs followed after every step, optional pruning
// to a band width, and at the end the hypotheses in final states sorted by the policy.
// Hypotheses are recycled through a pool, so a long input allocates only what is alive at one time.

#include "engine/foundation/WfstNetwork.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace hvsinger2
{

class WfstDecoder
{
public:
    struct Hypothesis
    {
        std::vector<uint64_t> states;       // the last one is the current state
        std::vector<uint64_t> outputLabels; // one per arc taken (0 for epsilon), and a 0 at the start
        double score = 0;
    };
    using HypothesisPtr = std::unique_ptr<Hypothesis>;

    class HypothesisPool
    {
    public:
        virtual ~HypothesisPool() = default;
        // An emptied spare, or a new hypothesis when there is none.
        HypothesisPtr Acquire();
        void Return(HypothesisPtr hypothesis);

    private:
        std::vector<HypothesisPtr> spares_;
    };

    struct StateTable
    {
        HypothesisPool* pool = nullptr;
        std::vector<HypothesisPtr> slots; // the best hypothesis per state
        uint8_t policy = 0;
        std::vector<uint64_t> touched; // states reached since the last collection, first reach first
    };

    static constexpr uint8_t kHighScoreFirst = 0;
    static constexpr uint8_t kLowScoreFirst = 1;

    // The network must outlive the decoder and stay unchanged.
    explicit WfstDecoder(const WfstNetwork& network);
    virtual ~WfstDecoder() = default;
    WfstDecoder(const WfstDecoder&) = delete;
    WfstDecoder& operator=(const WfstDecoder&) = delete;

    // 0 keeps the highest scores, 1 the lowest; raises std::logic_error for anything else.
    void SetPolicy(uint8_t policy);
    // Raises std::logic_error for 0.
    void SetSearchBandWidth(uint64_t width);

    // Consumes one symbol; false when it is 0, when no hypothesis survives, or when following the
    // epsilon arcs would not end or would take far more steps than the network's size warrants (an
    // epsilon cycle that improves the score, weights made to be explored exponentially often); the next
    // call then starts over.
    bool Input(uint64_t symbol);
    // Keeps the hypotheses in final states, with their final weights added; true when any remain.
    bool Finish();
    uint64_t GetResultCount() const { return hypotheses_.size(); }
    // The non-epsilon output labels of the hypothesis and its score.
    double GetResult(uint64_t index, std::vector<uint64_t>& labels) const;

private:
    void ResetStateTable(uint8_t policy);
    // The slot's hypothesis when relaxing the arc improved it, else null.
    Hypothesis* Relax(const Hypothesis& from, const WfstArc& arc);
    // False, with the touched states returned, when the closure would not end or would take too long.
    bool CloseOverEpsilon();
    void Collect(std::vector<HypothesisPtr>& list);
    void SortHypothesisList(std::vector<HypothesisPtr>& list) const;
    void ReturnAll(std::vector<HypothesisPtr>& list);

    const WfstNetwork& network_;
    std::vector<HypothesisPtr> hypotheses_;
    std::vector<HypothesisPtr> finishing_;
    HypothesisPool pool_;
    StateTable table_;
    std::vector<uint8_t> onStack_; // per state, during the epsilon closure
    uint8_t policy_ = kHighScoreFirst;
    uint64_t bandWidth_ = std::numeric_limits<uint64_t>::max();
};

} // namespace hvsinger2
