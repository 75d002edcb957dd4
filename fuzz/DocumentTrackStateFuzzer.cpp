// A song-track state as a binary property tree, given to the track-state reader's five operations in
// their order (global parameters, song, voice, parameters, freeze) on a track with a voice.
#include "fuzz/DocumentTrack.h"
#include "fuzz/FuzzInput.h"

#include <vector>

// The track's operations return booleans; nothing is documented to throw.
const std::vector<hvsinger2::fuzz::DocumentedFailure> hvsinger2::fuzz::kDocumentedFailures = {};

namespace
{

// Whether the bytes hold one property tree whose every count fits in the bytes left, so that the
// dependency's reader neither loops over nor reserves for counts no input could hold.
class TreeCheck
{
public:
    TreeCheck(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Tree(int depth)
    {
        if (depth > 64 || !String(true))
            return false;
        int properties = 0;
        if (!Count(properties))
            return false;
        for (int i = 0; i < properties; ++i)
            if (!String(true) || !Var(depth))
                return false;
        int children = 0;
        if (!Count(children))
            return false;
        for (int i = 0; i < children; ++i)
            if (!Tree(depth + 1))
                return false;
        return true;
    }

private:
    size_t Left() const { return size_ - at_; }

    bool String(bool nonEmpty)
    {
        const size_t start = at_;
        while (at_ < size_ && data_[at_] != 0)
            ++at_;
        if (at_ >= size_)
            return false;
        ++at_;
        return !nonEmpty || at_ - start > 1;
    }

    bool CompressedInt(int& value)
    {
        if (Left() < 1)
            return false;
        const uint8_t head = data_[at_++];
        const int bytes = head & 0x7f;
        if (bytes > 4 || Left() < static_cast<size_t>(bytes))
            return false;
        uint32_t number = 0;
        for (int i = 0; i < bytes; ++i)
            number |= static_cast<uint32_t>(data_[at_++]) << (8 * i);
        value = static_cast<int>(number);
        if (head & 0x80)
            value = -value;
        return true;
    }

    // Each counted item takes at least one byte.
    bool Count(int& count) { return CompressedInt(count) && count >= 0 && static_cast<size_t>(count) <= Left(); }

    bool Var(int depth)
    {
        int bytes = 0;
        if (!CompressedInt(bytes) || bytes < 0 || static_cast<size_t>(bytes) > Left())
            return false;
        if (bytes == 0)
            return true;
        const uint8_t marker = data_[at_];
        if (marker == 7)
        {
            ++at_;
            int items = 0;
            if (depth > 64 || !Count(items))
                return false;
            for (int i = 0; i < items; ++i)
                if (!Var(depth + 1))
                    return false;
            return true;
        }
        at_ += static_cast<size_t>(bytes);
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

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
    if (!TreeCheck(data, size).Tree(0))
        return 0;
    juce::ValueTree root = juce::ValueTree::readFromData(data, size);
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
