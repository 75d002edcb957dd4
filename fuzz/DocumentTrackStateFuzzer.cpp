// A song-track state as a binary property tree, given to the track-state reader's five operations in
// their order (global parameters, song, voice, parameters, freeze) on a track with a voice.
#include "document/BinaryTreeReader.h"
#include "fuzz/DocumentTrack.h"
#include "fuzz/FuzzInput.h"

#include <vector>

// The track's operations return booleans; nothing is documented to throw.
const std::vector<hvsinger2::fuzz::DocumentedFailure> hvsinger2::fuzz::kDocumentedFailures = {};

namespace
{

// Stored lists may be ten hours long; converting such a list only takes time, so the target keeps to
// shorter ones.
bool HasLongList(const juce::ValueTree& tree)
{
    if (static_cast<int>(tree.getProperty("Length", 0)) > (1 << 16))
        return true;
    for (int i = 0; i < tree.getNumChildren(); ++i)
        if (HasLongList(tree.getChild(i)))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    juce::ValueTree root = readBinaryTree(data, size);
    if (!root.isValid() || HasLongList(root))
        return 0;
    Singer& track = hvsinger2::fuzz::DocumentTrack::Ready();
    track.SetGlobalParametersFromTree(root.getChildWithName("GlobalParameters"));
    track.SetSongFromTree(root);
    track.LoadVoice(root.getChildWithName("VoiceInformation"));
    track.SetParametersFromTree(root.getChildWithName("Parameter"));
    track.RestoreFreeze(root);
    juce::ValueTree written("Track");
    track.WriteStateTree(written, true);
    track.ReleaseFreeze();
    return 0;
}
