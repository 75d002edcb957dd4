#include "engine/foundation/NgramDecoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace hvsinger2
{

namespace
{

// The log term of an n-gram that was never counted.
constexpr double kLogOfZero = -1e10;
constexpr uint64_t kFirstChunkSize = 1024;
constexpr uint64_t kLargestChunkSize = 65536;
constexpr uint64_t kNoParent = std::numeric_limits<uint64_t>::max();

} // namespace

NgramDecoder::HypothesisPointer NgramDecoder::HypothesisPool::Acquire(uint64_t id, double score,
                                                                      const HypothesisPointer& previous)
{
    Hypothesis* hypothesis = nullptr;
    uint64_t* counter = nullptr;
    if (!spare_.empty())
    {
        std::tie(hypothesis, counter) = spare_.back();
        spare_.pop_back();
    }
    else
    {
        if (chunks_.empty() || usedInChunk_ == chunkSize_)
        {
            chunkSize_ = chunks_.empty() ? kFirstChunkSize : std::min(chunkSize_ * 2, kLargestChunkSize);
            chunks_.push_back(std::make_unique<Node[]>(chunkSize_));
            usedInChunk_ = 0;
        }
        Node& node = chunks_.back()[usedInChunk_++];
        hypothesis = &node.hypothesis;
        counter = &node.counter;
    }
    hypothesis->id = id;
    hypothesis->score = score;
    hypothesis->previous = previous;
    return HypothesisPointer(hypothesis, counter, this);
}

void NgramDecoder::HypothesisPool::Recycle(Hypothesis* hypothesis, uint64_t* counter)
{
    pending_.emplace_back(hypothesis, counter);
    if (draining_)
        return; // released by the loop below, not by nesting
    draining_ = true;
    while (!pending_.empty())
    {
        const auto entry = pending_.back();
        pending_.pop_back();
        entry.first->previous.Reset();
        spare_.push_back(entry);
    }
    draining_ = false;
}

NgramDecoder::NgramDecoder(const INgrammar& model) : model_(model) {}

NgramDecoder::~NgramDecoder()
{
    ClearHypotheses();
}

void NgramDecoder::AppendHistory(const Hypothesis& head, uint64_t order, std::vector<uint64_t>& ids)
{
    const size_t start = ids.size();
    const Hypothesis* node = &head;
    for (uint64_t n = 0; n + 1 < order && node != nullptr; ++n)
    {
        ids.push_back(node->id);
        node = node->previous.Get();
    }
    std::reverse(ids.begin() + static_cast<std::ptrdiff_t>(start), ids.end());
}

void NgramDecoder::Score(uint64_t parent, const std::vector<Candidate>& candidates)
{
    // history_ holds the history; the candidate takes the last place.
    const uint64_t length = history_.size() + 1;
    const double parentScore = hypotheses_[parent]->score;
    history_.push_back(0);
    for (const Candidate& candidate : candidates)
    {
        history_.back() = candidate.first;
        const double p = model_.GetProbability(history_.data(), length);
        const double term = p <= 0.0 ? kLogOfZero : std::log(p);
        nextScores_.push_back(term + candidate.second + parentScore);
        nextIds_.push_back(candidate.first);
        nextParents_.push_back(parent);
    }
}

void NgramDecoder::ScoreMerged(const std::vector<Candidate>& candidates)
{
    const uint64_t order = model_.GetOrder();
    keys_.clear();
    keyStarts_.clear();
    for (const HypothesisPointer& hypothesis : hypotheses_)
    {
        keyStarts_.push_back(keys_.size());
        AppendHistory(*hypothesis, order, keys_);
    }
    keyStarts_.push_back(keys_.size());

    const auto keyLess = [this](uint64_t a, uint64_t b)
    {
        const auto aBegin = keys_.begin() + static_cast<std::ptrdiff_t>(keyStarts_[a]);
        const auto aEnd = keys_.begin() + static_cast<std::ptrdiff_t>(keyStarts_[a + 1]);
        const auto bBegin = keys_.begin() + static_cast<std::ptrdiff_t>(keyStarts_[b]);
        const auto bEnd = keys_.begin() + static_cast<std::ptrdiff_t>(keyStarts_[b + 1]);
        return std::lexicographical_compare(aBegin, aEnd, bBegin, bEnd);
    };
    order_.resize(hypotheses_.size());
    for (uint64_t i = 0; i < order_.size(); ++i)
        order_[i] = i;
    // Equal keys stay in current order, so that among equal scores the first one seen is kept.
    std::sort(order_.begin(), order_.end(),
              [&keyLess](uint64_t a, uint64_t b) { return keyLess(a, b) || (!keyLess(b, a) && a < b); });

    // One representative per history: the first of the highest score.
    representatives_.clear();
    for (size_t begin = 0; begin < order_.size();)
    {
        size_t end = begin + 1;
        uint64_t best = order_[begin];
        while (end < order_.size() && !keyLess(order_[begin], order_[end]))
        {
            if (hypotheses_[order_[end]]->score > hypotheses_[best]->score)
                best = order_[end];
            ++end;
        }
        representatives_.push_back(best);
        begin = end;
    }
    for (const uint64_t best : representatives_)
    {
        history_.assign(keys_.begin() + static_cast<std::ptrdiff_t>(keyStarts_[best]),
                        keys_.begin() + static_cast<std::ptrdiff_t>(keyStarts_[best + 1]));
        Score(best, candidates);
    }
}

void NgramDecoder::KeepBest()
{
    // A total order (NaN last, ties by creation) makes the result independent of the sort algorithm.
    const auto better = [this](uint64_t a, uint64_t b)
    {
        const double sa = nextScores_[a];
        const double sb = nextScores_[b];
        if (std::isnan(sa) || std::isnan(sb))
            return std::isnan(sa) == std::isnan(sb) ? a < b : std::isnan(sb);
        return sa != sb ? sa > sb : a < b;
    };
    order_.resize(nextScores_.size());
    for (uint64_t i = 0; i < order_.size(); ++i)
        order_[i] = i;
    const uint64_t keep = std::min<uint64_t>(beamWidth, order_.size());
    const auto keepEnd = order_.begin() + static_cast<std::ptrdiff_t>(keep);
    if (keep < order_.size())
        std::nth_element(order_.begin(), keepEnd, order_.end(), better);
    std::sort(order_.begin(), keepEnd, better);

    kept_.clear();
    for (auto i = order_.begin(); i != keepEnd; ++i)
    {
        const uint64_t parent = nextParents_[*i];
        kept_.push_back(pool_.Acquire(nextIds_[*i], nextScores_[*i],
                                      parent == kNoParent ? HypothesisPointer() : hypotheses_[parent]));
    }
    hypotheses_.swap(kept_);
    kept_.clear(); // releases the previous step's heads (their survivors live on as histories)
}

bool NgramDecoder::AddCandidates(const std::vector<Candidate>& candidates)
{
    const uint64_t order = model_.GetOrder();
    if (order == 0 || candidates.empty())
        return false;
    nextScores_.clear();
    nextIds_.clear();
    nextParents_.clear();
    if (hypotheses_.empty())
    {
        // No model term at the first position.
        for (const Candidate& candidate : candidates)
        {
            nextScores_.push_back(candidate.second);
            nextIds_.push_back(candidate.first);
            nextParents_.push_back(kNoParent);
        }
    }
    else if (recombination)
    {
        ScoreMerged(candidates);
    }
    else
    {
        for (uint64_t parent = 0; parent < hypotheses_.size(); ++parent)
        {
            history_.clear();
            AppendHistory(*hypotheses_[parent], order, history_);
            Score(parent, candidates);
        }
    }
    // A model error above leaves the current hypotheses as they were.
    KeepBest();
    return true;
}

double NgramDecoder::GetResult(uint64_t index, std::vector<uint64_t>& ids) const
{
    if (index >= hypotheses_.size())
        throw std::logic_error("NgramDecoder::GetResult() Index is too large.");
    const Hypothesis& head = *hypotheses_[index];
    uint64_t length = 0;
    for (const Hypothesis* node = &head; node != nullptr; node = node->previous.Get())
        ++length;
    ids.resize(length);
    uint64_t position = length;
    for (const Hypothesis* node = &head; node != nullptr; node = node->previous.Get())
        ids[--position] = node->id;
    return head.score;
}

} // namespace hvsinger2
