// Any bytes as the web service's voice catalogue reply, read the way the program reads it: the bounded
// JSON reader, the speaker records, the voice trees built from them and the folders they name. A
// reader never throws; a record never names a folder outside its voices folder; a tree never holds a
// property without a name; a range never ends below its start.
#include "fuzz/FuzzInput.h"
#include "services/catalogue/CatalogueFolders.h"
#include "services/catalogue/VoiceCatalog.h"
#include "services/web/BoundedJson.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdlib>
#include <vector>

// The readers document no failure: whatever the reply holds gives records.
const std::vector<hvsinger2::fuzz::DocumentedFailure> hvsinger2::fuzz::kDocumentedFailures = {};

namespace
{

const juce::File& Voices()
{
    static const juce::File folder("/nonexistent/voxtrel-fuzz/voices/Singer");
    return folder;
}

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

void CheckTree(const juce::ValueTree& tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
        Check(tree.getPropertyName(i).isValid() && tree.getPropertyName(i).toString().isNotEmpty());
    for (const auto& child : tree)
        CheckTree(child);
}

void CheckVoice(const VoiceInformation_V2& voice, const juce::String& speaker, const juce::String& language)
{
    if (const auto folder = CatalogueFolders::voiceFolder(voice, Voices()))
        Check(CatalogueFolders::liesStrictlyInside(*folder, Voices()));
    if (voice.isInstallable(1))
    {
        const juce::File folder = voice.getVoiceFolder(Voices());
        Check(CatalogueFolders::liesStrictlyInside(folder, Voices()));
        Check(CatalogueFolders::liesStrictlyInside(folder.getChildFile(voice.name), folder));
    }
    const juce::ValueTree tree = createVoiceTree(voice, speaker, language);
    Check(isValidVoiceTree(tree));
    CheckTree(tree);
    juce::ValueTree copy = tree.createCopy();
    voice.updateVoiceTree(copy);
    CheckTree(copy);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hvsinger2::fuzz::ExpectOnlyCleanFailures(
        [&]
        {
            const auto reply = boundedjson::parse(data, size);
            if (!reply)
                return;
            const VoiceFolders folders = VoiceFolders::forSingers(Voices());
            const auto speakers = readCatalogueReply(*reply, folders);
            for (const auto& speaker : speakers)
            {
                Check(speaker.noteRange.getEnd() >= speaker.noteRange.getStart());
                Check(speaker.tempoRange.getEnd() >= speaker.tempoRange.getStart());
                if (const auto picture = CatalogueFolders::speakerPictureFile(speaker, Voices()))
                    Check(CatalogueFolders::liesStrictlyInside(*picture, Voices()));
                for (const auto& voice : speaker.voices)
                    CheckVoice(voice, speaker.name, speaker.language);
            }
            // Every listed singer's voice, as a saved tree, resolves to its record or to nothing.
            const VoiceCatalog catalog(folders, speakers);
            for (const auto& speaker : speakers)
                for (const auto& voice : speaker.voices)
                {
                    const juce::ValueTree resolved =
                        catalog.resolveVoiceTree(createVoiceTree(voice, speaker.name, speaker.language));
                    if (resolved.isValid())
                        Check(resolved["VoiceFileName"].toString() == voice.name);
                }
            catalog.createDefaultVoiceTree();
        });
    return 0;
}
