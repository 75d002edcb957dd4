#include "engine/foundation/WfstDecoder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace hvsinger2
{

WfstDecoder::HypothesisPtr WfstDecoder::HypothesisPool::Acquire()
{
    if (spares_.empty())
        return std::make_unique<Hypothesis>();
    HypothesisPtr hypothesis = std::move(spares_.back());
    spares_.pop_back();
    hypothesis->states.clear();
    hypothesis->outputLabels.clear();
    hypothesis->score = 0;
    return hypothesis;
}

void WfstDecoder::HypothesisPool::Return(HypothesisPtr hypothesis)
{
    if (hypothesis != nullptr)
        spares_.push_back(std::move(hypothesis));
}

WfstDecoder::WfstDecoder(const WfstNetwork& network) : network_(network)
{
    table_.pool = &pool_;
}

void WfstDecoder::SetPolicy(uint8_t policy)
{
    if (policy != kHighScoreFirst && policy != kLowScoreFirst)
        throw std::logic_error("WfstDecoder::SetPolicy() Unknown policy.");
    policy_ = policy;
    ResetStateTable(policy);
}

void WfstDecoder::SetSearchBandWidth(uint64_t width)
{
    if (width == 0)
        throw std::logic_error("WfstDecoder::SetSearchBandWidth(). Zero is not allowed.");
    bandWidth_ = width;
}

void WfstDecoder::ReturnAll(std::vector<HypothesisPtr>& list)
{
    for (HypothesisPtr& hypothesis : list)
        pool_.Return(std::move(hypothesis));
    list.clear();
}

void WfstDecoder::ResetStateTable(uint8_t policy)
{
    for (const uint64_t state : table_.touched)
        pool_.Return(std::move(table_.slots[state]));
    table_.touched.clear();
    table_.slots.clear();
    table_.slots.resize(network_.GetStateCount());
    table_.policy = policy;
    if (table_.slots.empty())
        return; // no start state: nothing can be decoded
    HypothesisPtr start = pool_.Acquire();
    start->states.push_back(0);
    start->outputLabels.push_back(0);
    table_.slots[0] = std::move(start);
    table_.touched.push_back(0);
}

WfstDecoder::Hypothesis* WfstDecoder::Relax(const Hypothesis& from, const WfstArc& arc)
{
    const double score = from.score + arc.GetWeight();
    const uint64_t target = arc.GetNextState();
    if (target >= table_.slots.size())
        return nullptr;
    HypothesisPtr& slot = table_.slots[target];
    if (slot == nullptr)
    {
        slot = pool_.Acquire();
        table_.touched.push_back(target);
    }
    else if (table_.policy == kHighScoreFirst ? !(score > slot->score) : !(score < slot->score))
    {
        return nullptr;
    }
    if (slot.get() != &from)
    {
        slot->states = from.states;
        slot->outputLabels = from.outputLabels;
    }
    slot->states.push_back(target);
    slot->outputLabels.push_back(arc.GetOutputLabel());
    slot->score = score;
    return slot.get();
}

bool WfstDecoder::CloseOverEpsilon()
{
    // Depth first from every state touched so far, with an explicit stack. Epsilon arcs come first
    // among a state's arcs. The stack is one path, each hypothesis on it made from the one below, so
    // improving a state that is still on the stack closes an epsilon cycle that improves the score;
    // it would never end, and such a network cannot be decoded. Seen at once, not only once the path
    // has grown past the state count, whose copies would cost the square of it.
    struct Frame
    {
        Hypothesis* hypothesis;
        uint64_t next; // index of the next arc to try
    };
    std::vector<Frame> stack;
    // Every flag is clear between closures, so only a new size needs filling.
    if (onStack_.size() != table_.slots.size())
        onStack_.assign(table_.slots.size(), 0);
    const auto push = [&](Hypothesis* hypothesis)
    {
        stack.push_back({hypothesis, 0});
        onStack_[hypothesis->states.back()] = 1;
    };
    const uint64_t touchedAtStart = table_.touched.size();
    // Depth first goes over a state again each time a later path improves it; weights made for it
    // can make that exponential in the number of states. Real networks improve each state a few
    // times; past this many improvements the input fails rather than hanging.
    const uint64_t allowance = 64 * (touchedAtStart + network_.GetArcCount());
    uint64_t improvements = 0;
    for (uint64_t t = 0; t < touchedAtStart; ++t)
    {
        push(table_.slots[table_.touched[t]].get());
        while (!stack.empty())
        {
            Frame& frame = stack.back();
            const WfstArcList arcs = network_.GetArcList(frame.hypothesis->states.back());
            if (frame.next >= arcs.GetCount() || arcs.GetArc(frame.next).GetInputLabel() != 0)
            {
                onStack_[frame.hypothesis->states.back()] = 0;
                stack.pop_back();
                continue;
            }
            const WfstArc arc = arcs.GetArc(frame.next++);
            if (Hypothesis* changed = Relax(*frame.hypothesis, arc))
            {
                if (onStack_[changed->states.back()] != 0 || ++improvements > allowance)
                {
                    for (const Frame& open : stack)
                        onStack_[open.hypothesis->states.back()] = 0;
                    std::vector<HypothesisPtr> dropped;
                    Collect(dropped);
                    ReturnAll(dropped);
                    return false;
                }
                push(changed);
            }
        }
    }
    return true;
}

void WfstDecoder::Collect(std::vector<HypothesisPtr>& list)
{
    ReturnAll(list);
    for (const uint64_t state : table_.touched)
        list.push_back(std::move(table_.slots[state]));
    table_.touched.clear();
}

void WfstDecoder::SortHypothesisList(std::vector<HypothesisPtr>& list) const
{
    if (policy_ != kHighScoreFirst && policy_ != kLowScoreFirst)
        throw std::logic_error("WfstDecoder::SortHypothesisList() Unknown policy.");
    const bool high = policy_ == kHighScoreFirst;
    // NaN scores go last, so the order stays strict.
    std::stable_sort(list.begin(), list.end(),
                     [high](const HypothesisPtr& a, const HypothesisPtr& b)
                     {
                         if (std::isnan(a->score))
                             return false;
                         if (std::isnan(b->score))
                             return true;
                         return high ? a->score > b->score : a->score < b->score;
                     });
}

bool WfstDecoder::Input(uint64_t symbol)
{
    if (symbol == 0)
        return false;
    if (hypotheses_.empty())
    {
        ResetStateTable(policy_);
        if (!CloseOverEpsilon())
            return false;
        Collect(hypotheses_);
    }
    for (HypothesisPtr& hypothesis : hypotheses_)
    {
        const WfstArcList arcs = network_.GetArcList(hypothesis->states.back());
        for (uint64_t i = arcs.FindFirst(symbol); i < arcs.GetCount(); ++i)
        {
            const WfstArc arc = arcs.GetArc(i);
            if (arc.GetInputLabel() != symbol)
                break;
            Relax(*hypothesis, arc);
        }
        pool_.Return(std::move(hypothesis));
    }
    hypotheses_.clear();
    if (!CloseOverEpsilon())
        return false;
    Collect(hypotheses_);
    if (bandWidth_ < hypotheses_.size())
    {
        SortHypothesisList(hypotheses_);
        for (uint64_t i = bandWidth_; i < hypotheses_.size(); ++i)
            pool_.Return(std::move(hypotheses_[i]));
        hypotheses_.resize(bandWidth_);
    }
    return !hypotheses_.empty();
}

bool WfstDecoder::Finish()
{
    ReturnAll(finishing_);
    for (HypothesisPtr& hypothesis : hypotheses_)
    {
        const uint64_t state = hypothesis->states.back();
        if (network_.IsFinal(state))
        {
            hypothesis->score += network_.GetFinalWeight(state);
            finishing_.push_back(std::move(hypothesis));
        }
        else
        {
            pool_.Return(std::move(hypothesis));
        }
    }
    hypotheses_.clear();
    SortHypothesisList(finishing_);
    hypotheses_.swap(finishing_);
    return !hypotheses_.empty();
}

double WfstDecoder::GetResult(uint64_t index, std::vector<uint64_t>& labels) const
{
    if (index >= hypotheses_.size())
        throw std::logic_error("Failed to get WFST result. Hypothesis index is too large.");
    labels.clear();
    const Hypothesis& hypothesis = *hypotheses_[index];
    for (const uint64_t label : hypothesis.outputLabels)
    {
        if (label != 0)
            labels.push_back(label);
    }
    return hypothesis.score;
}

} // namespace hvsinger2
