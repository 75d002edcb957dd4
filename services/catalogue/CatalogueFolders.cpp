/*
 * Turns catalogue records into paths below a voices folder, or into nothing when a record does not
 * fit. Name parts are first tested as text, then joined, and the joined path is tested again with
 * its links resolved. The voice's folder is the base for its file and its library, and the
 * speaker's folder is the base for the picture. The VoiceInformation_V2 methods at the end build
 * on these checks, and only isInstalled asks whether the files exist.
 */
#include "services/catalogue/CatalogueFolders.h"

#include "document/ParameterTrees.h"

#include <filesystem>
#include <system_error>

namespace CatalogueFolders
{

bool isSingleSegment(const juce::String& part)
{
    // Only the exact names "." and ".." are refused here, so "1..2" passes.
    if (part.isEmpty() || part == "." || part == "..")
        return false;
    for (auto c : part)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    return true;
}

bool liesStrictlyInside(const juce::File& file, const juce::File& folder)
{
    // weakly_canonical resolves the part of the path that exists and accepts a missing rest, so a
    // voice can be checked before it is installed. The second call overwrites `error`, hence the
    // test between the two.
    std::error_code error;
    const auto base = std::filesystem::weakly_canonical(folder.getFullPathName().toStdString(), error);
    if (error || base.empty())
        return false;
    const auto path = std::filesystem::weakly_canonical(file.getFullPathName().toStdString(), error);
    if (error)
        return false;
    // The comparison goes by path components, not by characters. Against "/v", the path "/v/a/1"
    // gives "a/1", "/v" gives ".", and "/v2" gives "../v2", which a plain prefix test would have
    // accepted.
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
    // The stem needs its own test, because removing the extension can spoil a valid name: "...bin"
    // is a plain segment, but its stem is "..".
    if (!isSingleSegment(folderName) || !isSingleSegment(voice.version))
        return std::nullopt;
    return inside(voicesFolder.getChildFile(folderName).getChildFile(voice.version), voicesFolder);
}

std::optional<juce::File> voiceFile(const VoiceInformation_V2& voice, const juce::File& voicesFolder)
{
    // voiceFolder tests only the name without its extension, so the whole name is tested here.
    if (!isSingleSegment(voice.name))
        return std::nullopt;
    const auto folder = voiceFolder(voice, voicesFolder);
    if (!folder)
        return std::nullopt;
    // The file itself may be a link that leads elsewhere, even when its folder lies inside.
    return inside(folder->getChildFile(voice.name), voicesFolder);
}

std::optional<juce::File> libraryFile(const VoiceInformation_V2& voice, const juce::File& voicesFolder)
{
    if (voice.libraryName.isEmpty() || !isSingleSegment(voice.libraryName))
        return std::nullopt;
    const auto folder = voiceFolder(voice, voicesFolder);
    if (!folder)
        return std::nullopt;
    return inside(folder->getChildFile(voice.libraryName), voicesFolder);
}

bool isInstallable(const VoiceInformation_V2& voice, const juce::File& voicesFolder)
{
    // A digest or version without a name is a library that cannot be found, not a voice without one.
    const auto wholeLibrary = [](const juce::String& name, const juce::String& version, const juce::String& hash)
    { return name.isEmpty() ? version.isEmpty() && hash.isEmpty() : isSingleSegment(name); };
    if (!voiceFile(voice, voicesFolder) || !wholeLibrary(voice.libraryName, voice.libraryVersion, voice.libraryHash))
        return false;
    // libraryFile also gives nothing for a voice without a library, so it is asked only when a
    // library is named.
    if (voice.libraryName.isNotEmpty() && !libraryFile(voice, voicesFolder))
        return false;
    // Vocoder names are tested as text only; no path is built for them here. An empty vocoder name
    // fails the whole voice.
    for (const auto& vocoder : voice.vocoders)
        if (!isSingleSegment(vocoder.name) ||
            !wholeLibrary(vocoder.libraryName, vocoder.libraryVersion, vocoder.libraryHash))
            return false;
    return true;
}

// Gives the parent of the version folders: a last voice "Mia.bin" of version "2" leads to "Mia"
// under the voices folder. The version is not part of the result, yet an unusable one still
// refuses the speaker.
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
    // The address is split before it is decoded, so an encoded slash survives the split and is
    // caught by the next test: "x/a%2Fb.png" gives "a%2Fb.png", then "a/b.png", which is refused.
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

// Stricter than CatalogueFolders::voiceFolder: a bad library or vocoder name also gives an empty
// File, which callers must test for.
juce::File VoiceInformation_V2::getVoiceFolder(const juce::File& base) const
{
    if (!CatalogueFolders::isInstallable(*this, base))
        return {};
    return base.getChildFile(juce::String(RemoveFileExtension(name.toStdString()))).getChildFile(version);
}

bool VoiceInformation_V2::isInstallable(int kind) const
{
    const juce::File base = folders.voicesOfKind(kind);
    return base != juce::File() && CatalogueFolders::isInstallable(*this, base);
}

// Goes by the presence of the files alone; their digests are not compared here.
bool VoiceInformation_V2::isInstalled(int kind) const
{
    if (!isInstallable(kind))
        return false;
    const juce::File base = folders.voicesOfKind(kind);
    const auto file = CatalogueFolders::voiceFile(*this, base);
    if (!file || !file->existsAsFile())
        return false;
    // isInstallable has already refused a digest or version without a name, so an empty name here
    // means that the voice file is enough.
    if (libraryName.isEmpty())
        return true;
    const auto library = CatalogueFolders::libraryFile(*this, base);
    return library && library->existsAsFile();
}
