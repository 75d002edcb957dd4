/*
 * Holds four duration models and two rule lists, and fills them in two ways: Load finds the models
 * by key in a stream, while FromStream restores models and rules from the image that ToStream
 * writes. Load does not touch the rule lists.
 */
#include "engine/hmm/HmmDuration.h"

#include "engine/foundation/BinaryImage.h"

#include <string>

namespace hvsinger2
{

namespace
{

// A pair with neither key is allowed and leaves the model empty. Having just one of the two, or
// several positions for a key, is an error.
bool LoadPair(HmmModel& model, IInputRandomAccessStream& stream, const PositionMap& positions, const std::string& name,
              uint32_t vectorLength)
{
    const auto pdf = positions.find(name + "_PDF");
    const auto tree = positions.find(name + "_TREE");
    if (pdf == positions.end() && tree == positions.end())
    {
        model.Clear();
        return true;
    }
    if (pdf == positions.end() || tree == positions.end() || pdf->second.size() != 1 || tree->second.size() != 1)
        return false;
    return model.Load(stream, pdf->second.front(), &tree->second.front(), vectorLength, 1, false);
}

} // namespace

HmmDuration::HmmDuration(LabelPatternPool* pool) : pool_(pool), state_(pool), phoneme_(pool), core_(pool), shift_(pool)
{
}

bool HmmDuration::Load(IInputRandomAccessStream& stream, const PositionMap& positions, uint32_t statesPerPhoneme)
{
    // Stops at the first failure, and the models loaded before it keep their new contents.
    return LoadPair(state_, stream, positions, "DURATION", statesPerPhoneme) &&
           LoadPair(phoneme_, stream, positions, "PDURATION", 1) &&
           LoadPair(core_, stream, positions, "REALIGNMENT_C", 1) &&
           LoadPair(shift_, stream, positions, "REALIGNMENT_S", 1);
}

void HmmDuration::Clear()
{
    state_.Clear();
    phoneme_.Clear();
    core_.Clear();
    shift_.Clear();
    stateRules_.clear();
    phonemeRules_.clear();
}

IInputStream& HmmDuration::FromStream(IInputStream& input)
{
    return ReadAllOrNothing(
        input,
        [&]
        {
            // Must read in exactly the order ToStream writes, as nothing written there names the
            // parts.
            input >> state_ >> phoneme_ >> core_ >> shift_;
            ReadModifiers(input, pool_, stateRules_);
            ReadModifiers(input, pool_, phonemeRules_);
        },
        [this] { Clear(); });
}

IOutputStream& HmmDuration::ToStream(IOutputStream& output) const
{
    output << state_ << phoneme_ << core_ << shift_;
    WriteModifiers(output, stateRules_);
    WriteModifiers(output, phonemeRules_);
    return output;
}

} // namespace hvsinger2
