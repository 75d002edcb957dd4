// Any bytes given to the checked reader of binary property trees. What it accepts must write back to
// bytes it reads to the same tree again; and where the input is exactly what the writer writes,
// JUCE's own reader must read the same tree from it.
#include "document/BinaryTreeReader.h"
#include "fuzz/FuzzInput.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdlib>
#include <string>
#include <vector>

// The reader returns an invalid tree for what it refuses; nothing is documented to throw.
const std::vector<hvsinger2::fuzz::DocumentedFailure> hvsinger2::fuzz::kDocumentedFailures = {};

namespace
{

std::string Written(const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream(out);
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const juce::ValueTree tree = readBinaryTree(data, size);
    if (!tree.isValid())
        return 0;
    const std::string written = Written(tree);
    const juce::ValueTree again = readBinaryTree(written.data(), written.size());
    if (!again.isValid() || Written(again) != written)
        std::abort();
    if (written.size() <= size &&
        written.compare(0, written.size(), reinterpret_cast<const char*>(data), written.size()) == 0)
    {
        // Safe to hand to JUCE's reader: the bytes are a well-formed tree the reader checked.
        if (Written(juce::ValueTree::readFromData(data, size)) != written)
            std::abort();
    }
    return 0;
}
