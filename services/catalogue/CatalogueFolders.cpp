#include "services/catalogue/CatalogueFolders.h"

#include "document/ParameterTrees.h"

#include <filesystem>
#include <system_error>

namespace CatalogueFolders
{

bool isSingleSegment(const juce::String& part)
{
    if (part.isEmpty() || part == "." || part == "..")
        return false;
    for (auto c : part)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    return true;
}

bool liesStrictlyInside(const juce::File& file, const juce::File& folder)
{
    std::error_code error;
    const auto base = std::filesystem::weakly_canonical(folder.getFullPathName().toStdString(), error);
    if (error || base.empty())
        return false;
    const auto path = std::filesystem::weakly_canonical(file.getFullPathName().toStdString(), error);
    if (error)
        return false;
    const auto relative = path.lexically_relative(base);
    if (relative.empty() || relative == ".")
        return false;
    return *relative.begin() != "..";
}

namespace
{

juce::String stem(const juce::String& name)
{
    return juce::String(RemoveFileExtension(name.toStdString()));
}

std::optional<juce::File> inside(const juce::File& file, const juce::File& voicesFolder)
{
    if (!liesStrictlyInside(file, voicesFolder))
        return std::nullopt;
    return file;
}

} // namespace

std::optional<juce::File> voiceFolder(const VoiceInformation_V2& voice, const juce::File& voicesFolder)
{
    const auto folderName = stem(voice.name);
    if (!isSingleSegment(folderName) || !isSingleSegment(voice.version))
        return std::nullopt;
    return inside(voicesFolder.getChildFile(folderName).getChildFile(voice.version), voicesFolder);
}

std::optional<juce::File> voiceFile(const VoiceInformation_V2& voice, const juce::File& voicesFolder)
{
    if (!isSingleSegment(voice.name))
        return std::nullopt;
    const auto folder = voiceFolder(voice, voicesFolder);
    if (!folder)
        return std::nullopt;
    return inside(folder->getChildFile(voice.name), voicesFolder);
}

std::optional<juce::File> speakerFolder(const SpeakerInformation_V2& speaker, const juce::File& voicesFolder)
{
    if (speaker.voices.empty())
        return std::nullopt;
    // The folder of a speaker whose last voice has no folder of its own is not trusted either.
    const auto& last = speaker.voices.back();
    const auto folderName = stem(last.name);
    if (!isSingleSegment(folderName) || !voiceFolder(last, voicesFolder))
        return std::nullopt;
    return inside(voicesFolder.getChildFile(folderName), voicesFolder);
}

std::optional<juce::File> speakerPictureFile(const SpeakerInformation_V2& speaker, const juce::File& voicesFolder)
{
    // The query goes, as the address would be read; the last segment may be percent-encoded.
    const auto path = speaker.image.upToFirstOccurrenceOf("?", false, false);
    const auto segment = juce::URL::removeEscapeChars(path.fromLastOccurrenceOf("/", false, false));
    if (!isSingleSegment(segment))
        return std::nullopt;
    const auto extension = segment.fromLastOccurrenceOf(".", true, false).toLowerCase();
    if (!segment.containsChar('.') ||
        !(extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".svg"))
        return std::nullopt;
    const auto folder = speakerFolder(speaker, voicesFolder);
    if (!folder)
        return std::nullopt;
    return inside(folder->getChildFile(segment), voicesFolder);
}

} // namespace CatalogueFolders

bool VoiceInformation_V2::isInstalled(int kind, const juce::File& kindFolder) const
{
    if (kind != 1 && kind != 2)
        return false;
    const auto file = CatalogueFolders::voiceFile(*this, kindFolder);
    return file && file->existsAsFile();
}

bool VoiceInformation_V2::operator==(const VoiceInformation_V2& other) const
{
    return name == other.name && version == other.version && hash == other.hash &&
           active_after_this_version == other.active_after_this_version;
}
