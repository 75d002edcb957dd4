/*
 * Holds the fixed table of adjust tools and the eye's pictures as function-local statics, so the
 * artwork is read on the first call, not at program start, and later calls return the same
 * objects.
 */
#include "editor/curves/AdjustToolInfo.h"

#include "editor/widgets/Artwork.h"

namespace
{

juce::String artwork(const char* fileName)
{
    return Artwork::getData(fileName).toString();
}

} // namespace

const std::vector<AdjustToolInfo>& adjustToolTable()
{
    // eyeShouldBeOn and eyeClicked compare these panel types with the main display panel, so they
    // must stay distinct; eyeClicked also tests for note editing's -1 literally.
    static const std::vector<AdjustToolInfo> table{
        {"NOTE", 1, artwork("AdjustNote.svg"), -1, 27, "Edit Score", false, true},
        {"TMG", 2, artwork("AdjustTiming.svg"), 1, 28, "Edit Timing", true, true},
        {"VOL", 3, artwork("AdjustVolume.svg"), 7, 29, "Edit Volume", true, true},
        {"PIT", 4, artwork("AdjustPitch.svg"), 8, 30, "Edit Pitch", true, false},
        {"VIB", 7, artwork("AdjustVibrato.svg"), 9, 31, "Edit Vibrato", true, false},
        {"ALP", 8, artwork("AdjustAlpha.svg"), 6, 32, "Edit Alpha Details", true, true},
        {"HUS", 9, artwork("AdjustHuskiness.svg"), 12, 33, "Edit Huskiness", true, false},
    };
    return table;
}

const juce::String& AdjustToolPictures::eye()
{
    static const juce::String text = artwork("AdjustEye.svg");
    return text;
}

const juce::String& AdjustToolPictures::emptySquare()
{
    static const juce::String text = artwork("AdjustEmptySquare.svg");
    return text;
}
