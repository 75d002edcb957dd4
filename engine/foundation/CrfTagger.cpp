#include "engine/foundation/CrfTagger.h"

#include "engine/foundation/CrfModel.h"

namespace hvsinger2
{

void CrfTagger::Clear()
{
    rows_.clear();
    tags_.clear();
    error_.clear();
}

bool CrfTagger::Fail(const std::string& reason)
{
    error_ = reason;
    return false;
}

bool CrfTagger::Add(size_t columnCount, const char* const* columns)
{
    if (columnCount < model_.GetColumnCount())
        return Fail("# x is small: size=" + std::to_string(columnCount) +
                    " xsize=" + std::to_string(model_.GetColumnCount()));
    std::vector<std::string> row;
    row.reserve(columnCount);
    for (size_t i = 0; i < columnCount; ++i)
        row.emplace_back(columns[i] ? columns[i] : "");
    rows_.push_back(std::move(row));
    return true;
}

bool CrfTagger::Add(const std::vector<std::string>& columns)
{
    if (columns.size() < model_.GetColumnCount())
        return Fail("# x is small: size=" + std::to_string(columns.size()) +
                    " xsize=" + std::to_string(model_.GetColumnCount()));
    rows_.push_back(columns);
    return true;
}

const std::string& CrfTagger::GetTagName(size_t index) const
{
    return model_.GetLabel(tags_.at(index));
}

bool CrfTagger::Parse()
{
    tags_.clear();
    const size_t length = rows_.size();
    const size_t labels = model_.GetLabelCount();
    if (length == 0)
        return true;
    if (labels == 0)
        return Fail("model has no labels.");

    // Costs follow the model's sign: the best path has the largest total. Transition weights are
    // summed where they are used, so memory stays linear in the labels; a position without bigram
    // features costs a linear pass, and one with them at most what the model's weights can hold.
    const double factor = model_.GetCostFactor();
    const uint64_t weightCount = model_.GetWeightCount();
    std::vector<double> nodeCost(length * labels, 0.0);
    std::vector<std::vector<uint64_t>> bigramIds(length);
    std::string feature;
    for (size_t position = 0; position < length; ++position)
    {
        for (const CrfTemplate& unigram : model_.GetUnigramTemplates())
        {
            unigram.Expand(rows_, position, feature);
            const int64_t id = model_.FindFeature(feature);
            if (id < 0)
                continue;
            if (static_cast<uint64_t>(id) + labels > weightCount)
                return Fail("feature id is out of range: " + feature);
            for (size_t y = 0; y < labels; ++y)
                nodeCost[position * labels + y] += model_.GetWeight(static_cast<uint64_t>(id) + y);
        }
        if (position == 0)
            continue;
        for (const CrfTemplate& bigram : model_.GetBigramTemplates())
        {
            bigram.Expand(rows_, position, feature);
            const int64_t id = model_.FindFeature(feature);
            if (id < 0)
                continue;
            if (static_cast<uint64_t>(id) + static_cast<uint64_t>(labels) * labels > weightCount)
                return Fail("feature id is out of range: " + feature);
            bigramIds[position].push_back(static_cast<uint64_t>(id));
        }
    }

    std::vector<double> best(length * labels, 0.0);
    std::vector<size_t> previous(length * labels, 0);
    for (size_t y = 0; y < labels; ++y)
        best[y] = factor * nodeCost[y];
    for (size_t position = 1; position < length; ++position)
    {
        const double* before = &best[(position - 1) * labels];
        const std::vector<uint64_t>& ids = bigramIds[position];
        // Without transitions every label follows the best predecessor (the first of equals).
        size_t bestBefore = 0;
        for (size_t from = 1; from < labels; ++from)
        {
            if (before[from] > before[bestBefore])
                bestBefore = from;
        }
        for (size_t y = 0; y < labels; ++y)
        {
            size_t chosen = bestBefore;
            double chosenCost = before[bestBefore];
            if (!ids.empty())
            {
                for (size_t from = 0; from < labels; ++from)
                {
                    double transition = 0;
                    for (const uint64_t id : ids)
                        transition += model_.GetWeight(id + from * labels + y);
                    const double cost = before[from] + factor * transition;
                    if (from == 0 || cost > chosenCost)
                    {
                        chosen = from;
                        chosenCost = cost;
                    }
                }
            }
            best[position * labels + y] = chosenCost + factor * nodeCost[position * labels + y];
            previous[position * labels + y] = chosen;
        }
    }

    size_t last = 0;
    for (size_t y = 1; y < labels; ++y)
    {
        if (best[(length - 1) * labels + y] > best[(length - 1) * labels + last])
            last = y;
    }
    tags_.assign(length, 0);
    for (size_t position = length; position-- > 0;)
    {
        tags_[position] = last;
        last = previous[position * labels + last];
    }
    return true;
}

} // namespace hvsinger2
