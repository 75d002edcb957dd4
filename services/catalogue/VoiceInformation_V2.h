#pragma once
// One version of a speaker's voice, as the catalogue lists it: the voice file's name, version and
// digest, the lowest program version that may use it (empty for any), the native library it may come
// with, its emotions and their colours, the neural vocoders it needs, the singing expressions it
// supports, and a copy of the catalogue's folders. Plain data, copied as a value; any thread.
//
// The names come from the web service and become folder and file names: a voice is installable only
// when each of them is one plain path segment that lands strictly inside its folder, and when its
// library texts are whole (a digest without a library name is not a library). A voice that is not
// installable has no folder, is never installed, downloaded or resolved (CatalogueFolders.h).

#include "services/catalogue/SpecialSymbolInformation.h"
#include "services/catalogue/VocoderInformation_V2.h"
#include "services/catalogue/VoiceFolders.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class SentryWrapper;

class VoiceInformation_V2
{
public:
    VoiceInformation_V2() = default;
    explicit VoiceInformation_V2(VoiceFolders voiceFolders) : folders(std::move(voiceFolders)) {}
    VoiceInformation_V2(const VoiceInformation_V2&) = default;
    VoiceInformation_V2(VoiceInformation_V2&&) = default;
    VoiceInformation_V2& operator=(const VoiceInformation_V2&) = default;
    VoiceInformation_V2& operator=(VoiceInformation_V2&&) = default;
    virtual ~VoiceInformation_V2() = default;

    // One element of a speaker's "voicefiles", carrying a copy of `folders`; never fails. Any thread.
    static VoiceInformation_V2 readFromJson(const juce::var& entry, const VoiceFolders& folders);

    // Name, version, digest, lowest program version and the three library texts, compared exactly.
    // Any thread.
    bool operator==(const VoiceInformation_V2& other) const;
    bool operator!=(const VoiceInformation_V2& other) const { return !(*this == other); }

    // Whether a program of `programVersion` may use the voice. Any thread.
    bool isActive(const juce::String& programVersion) const;

    // <base>/<name before its last ".">/<version>; an empty file when the voice is not installable
    // under `base`. Any thread; reads the disk only to resolve links.
    juce::File getVoiceFolder(const juce::File& base) const;
    // The voice's names are safe under the voices folder of `kind` (1 singers, 2 talkers). Any thread.
    bool isInstallable(int kind) const;
    // Installable, its file lies in its folder under the voices folder of `kind` and, when it has a
    // library, so does the library's file. Any thread; reads the disk.
    bool isInstalled(int kind) const;

    // Refreshes a "VoiceInformation" tree that names this voice (VoiceCatalog.h): its digests, library,
    // lowest program version, vocoders and singing expressions, without an undo manager. An expression
    // the special-symbol table does not know is left out, with one breadcrumb to `report` when given.
    // Any thread that owns the tree.
    void updateVoiceTree(juce::ValueTree& tree, SentryWrapper* report = nullptr) const;

    juce::String name; // the voice file's name, such as "Voice.voice"
    juce::String version;
    juce::String hash;
    juce::String activeAfterThisVersion;
    juce::String libraryName;
    juce::String libraryVersion;
    juce::String libraryHash;
    std::vector<juce::String> emotions;
    std::vector<juce::String> emotionColours; // may be shorter than the emotions
    std::vector<VocoderInformation_V2> vocoders;
    std::vector<SpecialSymbolInformation> specialSymbols;
    VoiceFolders folders;
};
