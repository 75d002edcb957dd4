/*
 * Gives tests throwaway surroundings on disk: folders with settings that point at them, a log
 * file, and voice files with matching records. Constructors set these up and destructors undo
 * them, so such an object must outlive the code under test that uses it.
 */
#include "document/testing/WrapperTestSupport.h"

#include "document/DocumentSettings.h"
#include "document/Md5.h"
#include "engine/testing/DataFolders.h"

ScopedTrackFolders::ScopedTrackFolders(const juce::File& dictionaryFolder, const juce::File& voicesFolder)
{
    root = TemporaryFolder().getChildFile("voxtrel-wrapper-" + juce::Uuid().toString());
    // A voices folder passed in lies outside the fresh root, so the destructor's recursive delete
    // leaves it alone.
    voices = voicesFolder == juce::File() ? root.getChildFile("voices") : voicesFolder;
    freeze = root.getChildFile("freeze");
    voices.createDirectory();
    freeze.createDirectory();
    previous_ =
        DocumentSettings::install(std::make_shared<FixedDocumentSettings>(voices, dictionaryFolder, freeze, false));
}

ScopedTrackFolders::~ScopedTrackFolders()
{
    // The earlier settings return before the folders go, so the installed ones don't name deleted
    // folders. Nested scopes must end in reverse order, or the wrong settings are put back.
    DocumentSettings::install(previous_);
    root.deleteRecursively();
}

juce::File TemporaryFolder()
{
    return juce::File(juce::SystemStats::getEnvironmentVariable("TMPDIR", "/tmp"));
}

BreadcrumbLog::BreadcrumbLog()
    : file(TemporaryFolder().getChildFile("voxtrel-log-" + juce::Uuid().toString() + ".txt")),
      sentry(std::make_unique<SentryWrapper>(file)), pointer(sentry.get())
{
}

BreadcrumbLog::~BreadcrumbLog()
{
    pointer = nullptr;
    // The wrapper goes before the file it was made with is deleted.
    sentry.reset();
    file.deleteFile();
}

std::vector<std::string> BreadcrumbLog::Lines() const
{
    juce::StringArray lines;
    lines.addLines(file.loadFileAsString());
    lines.removeEmptyStrings();
    std::vector<std::string> result;
    for (const juce::String& line : lines)
        result.push_back(line.toStdString());
    return result;
}

// Keeps the lines that start with "Problem : " and cuts off those 10 characters, so "Problem : x"
// gives "x"; the same text further inside a line doesn't count.
std::vector<std::string> BreadcrumbLog::Problems() const
{
    std::vector<std::string> result;
    for (const std::string& line : Lines())
        if (line.rfind("Problem : ", 0) == 0)
            result.push_back(line.substr(10));
    return result;
}

juce::ValueTree InstallVoice(const juce::File& voices, const juce::String& fileName, const juce::String& version,
                             const std::string& bytes, const juce::String& language)
{
    // "Test.voice" with version "1.0" lands in voices/Test/1.0/Test.voice; just the last extension
    // is cut for the folder name.
    const juce::File file = voices.getChildFile(fileName.upToLastOccurrenceOf(".", false, false))
                                .getChildFile(version)
                                .getChildFile(fileName);
    file.getParentDirectory().createDirectory();
    file.replaceWithData(bytes.data(), bytes.size());
    juce::ValueTree record("VoiceInformation");
    record.setProperty("VoiceFileName", fileName, nullptr);
    record.setProperty("VoiceVersion", version, nullptr);
    record.setProperty("CharacterName", "Test", nullptr);
    record.setProperty("Language", language, nullptr);
    // Hashed from the file on disk, so this must follow the write above.
    record.setProperty("VoiceHash", Md5::OfFile(file), nullptr);
    return record;
}

void VoiceEvents::voiceChanged(const juce::ValueTree&, const juce::ValueTree& emotions)
{
    calls.push_back("changed");
    lastEmotions = emotions;
}

void VoiceEvents::voiceCheckStarted()
{
    calls.push_back("started");
}

void VoiceEvents::voiceCheckFinished(bool ok)
{
    calls.push_back(ok ? "finished ok" : "finished failed");
    // Set for either result; the outcome itself is in calls.
    finished = true;
}

juce::File InstalledVoicesFolder()
{
    return juce::File(VOXTREL_INSTALLED_VOICES);
}

juce::ValueTree DefaultVoiceRecord()
{
    const juce::File xml = InstalledVoicesFolder()
                               .getChildFile("Default")
                               .getChildFile(VOXTREL_DEFAULT_VOICE_VERSION)
                               .getChildFile("VoiceInformation.xml");
    return juce::ValueTree::fromXml(xml.loadFileAsString());
}

DefaultVoiceFolders::DefaultVoiceFolders()
    : ScopedTrackFolders(juce::File(hvsinger2::test::InstalledDictionaryFolder()), InstalledVoicesFolder())
{
}
