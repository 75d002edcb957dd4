/*
 * Finds the record by path alone, as character/version/VoiceInformation.xml under the voices
 * folder; text that is not valid XML also gives an invalid tree.
 */
#include "editor/testing/InstalledVoice.h"

namespace editor_testing
{

juce::ValueTree installedVoiceRecord(const juce::File& voices, const juce::String& character,
                                     const juce::String& version)
{
    const juce::File xml = voices.getChildFile(character).getChildFile(version).getChildFile("VoiceInformation.xml");
    return juce::ValueTree::fromXml(xml.loadFileAsString());
}

} // namespace editor_testing
