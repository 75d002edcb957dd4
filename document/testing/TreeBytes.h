#pragma once
// The binary form of a property tree (juce::ValueTree::writeToStream), for byte-by-byte comparisons.

#include <juce_data_structures/juce_data_structures.h>

#include <string>

inline std::string TreeBytes(const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream(out);
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}
