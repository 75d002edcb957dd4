/*
 * Converts a project between the live controller, a property tree, bytes and a file. Saving goes
 * through Build, Encode and the atomic writer; opening goes through Read and Decode, which checks
 * the whole tree before handing it out. An invalid tree is the one failure signal on the way in,
 * so callers test isValid() before they replace anything.
 */
#include "standalone/app/SolutionFile.h"

#include "document/BinaryTreeReader.h"
#include "document/StoredRanges.h"
#include "standalone/app/AtomicFileWriter.h"
#include "standalone/tracks/AudioController.h"

namespace SolutionFile
{

juce::ValueTree Build(const AudioController* controller, const juce::String& folder, const juce::ValueTree& guiStatus)
{
    juce::ValueTree root("HVSolution");
    root.setProperty("VersionOfAppFileSaved", kVersion, nullptr);
    if (controller != nullptr)
        controller->WriteSolutionTree(root, folder);
    // A ValueTree node has a single parent, so a copy is appended and the caller's tree stays
    // where it is.
    root.appendChild(guiStatus.isValid() ? guiStatus.createCopy() : juce::ValueTree("GUIStatus"), nullptr);
    return root;
}

juce::ValueTree DefaultGUIStatus()
{
    juce::ValueTree status("GUIStatus");
    status.setProperty("ScaleX", 100.0, nullptr);
    status.setProperty("ScaleY", 0.5, nullptr);
    status.setProperty("GridMode", 1, nullptr);
    return status;
}

juce::MemoryBlock Encode(const juce::ValueTree& root)
{
    juce::MemoryOutputStream out;
    root.writeToStream(out);
    return out.getMemoryBlock();
}

juce::ValueTree Decode(const void* data, size_t size)
{
    size_t used = 0;
    juce::ValueTree root = readBinaryTree(data, size, &used);
    // The reader reports how many bytes it used; anything short of the full size means trailing
    // data, and the file is refused.
    if (!root.isValid() || used != size || !root.hasType("HVSolution") || !StoredRanges::IsSolutionInRange(root))
        return {};
    // Every song track must decode now: the load would otherwise find out only after the current
    // project is gone.
    for (const auto& track : root.getChildWithName("Tracks"))
    {
        if (!track.hasType("Track"))
            continue;
        const juce::var& type = track.getProperty("Type");
        // Only a track whose "Type" is the integer 0 has its state checked. One with type 1, or
        // with no type, is passed over and does not make the file invalid.
        if (!(type.isInt() || type.isInt64()) || static_cast<int>(type) != 0)
            continue;
        const juce::var& state = track.getProperty("PluginData");
        if (!state.isBinaryData() || state.getBinaryData() == nullptr)
            return {};
        // The decoded state serves the check alone; the returned root still holds the binary
        // "PluginData".
        const juce::ValueTree decoded = AudioController::DecodeTrackState(*state.getBinaryData());
        if (!decoded.hasType("StateInformation") || !StoredRanges::IsTrackStateInRange(decoded))
            return {};
    }
    return root;
}

juce::ValueTree Read(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !file.loadFileAsData(bytes))
        return {};
    return Decode(bytes.getData(), bytes.getSize());
}

bool Write(const juce::File& target, const juce::ValueTree& root)
{
    const auto bytes = Encode(root);
    return AtomicFileWriter::writeBytes(target, bytes.getData(), bytes.getSize());
}

bool HasExtension(const juce::File& file)
{
    // The text from the last dot of the name, dot included.
    const auto name = file.getFileName();
    const int dot = name.lastIndexOfChar('.');
    return dot >= 0 && name.substring(dot) == kExtension;
}

juce::File WithExtension(const juce::File& chosen)
{
    // The test is exact, so "song.HVSLN" becomes "song.HVSLN.hvsln" and "song.hvsln" stays as it
    // is.
    return HasExtension(chosen) ? chosen : juce::File(chosen.getFullPathName() + kExtension);
}

} // namespace SolutionFile
