/*
 * Looks up embedded files by their original name and hands them out as bytes or drawables.
 * createDrawable goes through getData, so an unknown name and an empty file both end as nullptr.
 */
#include "editor/widgets/Artwork.h"

#include <VoxtrelArtwork.h>

namespace Artwork
{

juce::MemoryBlock getData(const juce::String& fileName)
{
    for (int i = 0; i < VoxtrelArtwork::namedResourceListSize; ++i)
    {
        // Both lists share one index: the file name found here selects the resource name that
        // getNamedResource needs. The comparison is case-sensitive.
        if (fileName == VoxtrelArtwork::originalFilenames[i])
        {
            int size = 0;
            const char* data = VoxtrelArtwork::getNamedResource(VoxtrelArtwork::namedResourceList[i], size);
            return {data, static_cast<size_t>(size)};
        }
    }
    return {};
}

std::unique_ptr<juce::Drawable> createDrawable(const juce::String& fileName)
{
    const auto data = getData(fileName);
    if (data.isEmpty())
        return nullptr;
    return juce::Drawable::createFromImageData(data.getData(), data.getSize());
}

juce::StringArray getFileNames()
{
    juce::StringArray names;
    for (int i = 0; i < VoxtrelArtwork::namedResourceListSize; ++i)
        names.add(VoxtrelArtwork::originalFilenames[i]);
    return names;
}

} // namespace Artwork
