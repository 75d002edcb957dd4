#include "standalone/app/DefaultVoiceInstaller.h"

#include <unistd.h>

namespace
{

// Copies `source` to `target` unless `target` exists; a file that appears meanwhile is kept.
bool copyWithoutReplacing(const juce::File& source, const juce::File& target)
{
    if (target.exists() || !source.existsAsFile() || !target.getParentDirectory().createDirectory())
        return false;
    const auto temporary = target.getSiblingFile("." + target.getFileName() + "." + juce::Uuid().toString() + ".tmp");
    if (!source.copyFileTo(temporary))
    {
        temporary.deleteFile();
        return false;
    }
    // link() fails when the target exists, where a rename would replace it.
    const bool linked = ::link(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    temporary.deleteFile();
    return linked;
}

} // namespace

namespace DefaultVoiceInstaller
{

int install(const juce::File& installedVoices, const juce::File& voicesFolder, const juce::String& version)
{
    if (installedVoices == juce::File() || voicesFolder == juce::File() || version.isEmpty())
        return 0;
    const auto from = installedVoices.getChildFile("Default").getChildFile(version);
    const auto to = voicesFolder.getChildFile("Default").getChildFile(version);
    int copied = 0;
    for (const char* name : {"Default.voice", "VoiceInformation.xml"})
        if (copyWithoutReplacing(from.getChildFile(name), to.getChildFile(name)))
            ++copied;
    return copied;
}

juce::File installationVoicesFolder()
{
    // An installed program finds the voice in <prefix>/share/voxtrel beside its bin folder.
    const auto installed = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                               .getParentDirectory()
                               .getSiblingFile("share/voxtrel/installed-voices");
    if (installed.isDirectory())
        return installed;
#ifdef VOXTREL_INSTALLED_VOICES
    return juce::File(VOXTREL_INSTALLED_VOICES);
#else
    return {};
#endif
}

juce::String defaultVoiceVersion()
{
#ifdef VOXTREL_DEFAULT_VOICE_VERSION
    return VOXTREL_DEFAULT_VOICE_VERSION;
#else
    return {};
#endif
}

} // namespace DefaultVoiceInstaller
