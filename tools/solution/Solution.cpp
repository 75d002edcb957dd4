// voxtrel-solution SONG.musicxml OUT.hvsln: reads a MusicXML song (plain or compressed) into one song
// track named after the file, sung by the default voice, and writes it as a solution file with a new
// project's view, through the same tree and file writers as the program's Save As. Every failure is
// one line on standard error: status 2 for the usage, 1 otherwise, and no output file.
//
// The user's settings are neither read nor written: the run keeps its settings in a private temporary
// folder that it removes at the end, so the same song gives the same bytes in any home.

#include "document/DocumentSettings.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/app/SolutionFile.h"
#include "standalone/tracks/AudioController.h"
#include "standalone/tracks/TrackImport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#if !defined(VOXTREL_INSTALLED_VOICES) || !defined(VOXTREL_DICTIONARY_FOLDER)
#error "the build names the installed voices and the dictionaries"
#endif

namespace
{

constexpr int kUsage = 2;
constexpr int kFailure = 1;
// The voice loads and checks itself on threads of its own; a sanitised build is slow at it.
constexpr int kSettleMilliseconds = 120000;

int fail(const juce::String& text)
{
    std::fprintf(stderr, "voxtrel-solution: %s\n", text.toRawUTF8());
    return kFailure;
}

// Message thread: until the song track has its voice and nothing pending.
bool settle(SingerProcessor& track)
{
    const auto until = juce::Time::getMillisecondCounter() + kSettleMilliseconds;
    while (juce::Time::getMillisecondCounter() < until)
    {
        const Singer* singer = track.GetSinger();
        if (!track.IsStateDirty() && singer != nullptr && singer->IsReady() && !singer->IsVoiceHashCheckRunning())
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return false;
}

int run(const juce::File& song, const juce::File& out)
{
    if (!song.existsAsFile())
        return fail("cannot read " + song.getFullPathName());
    if (!out.getParentDirectory().isDirectory())
        return fail("no folder for " + out.getFullPathName());

    // The build's voices and dictionaries; no frozen track is made.
    const auto previous = DocumentSettings::install(std::make_shared<FixedDocumentSettings>(
        juce::File(VOXTREL_INSTALLED_VOICES), juce::File(VOXTREL_DICTIONARY_FOLDER), juce::File(), false));
    struct Restore
    {
        std::shared_ptr<const DocumentSettings> settings;
        ~Restore() { DocumentSettings::install(settings); }
    } restore{previous};

    juce::AudioDeviceManager devices;
    VoiceCatalog catalog{juce::File(VOXTREL_INSTALLED_VOICES)};
    SentryWrapper* sentry = nullptr;
    AudioController controller(devices, nullptr, &sentry, &catalog, nullptr, nullptr);
    if (!controller.AddTrack(TrackRecord::SongTrack, -1, {}) || controller.GetSingerProcessor(0) == nullptr)
        return fail("cannot make a song track");
    auto& track = *controller.GetSingerProcessor(0);
    if (!settle(track))
        return fail("the default voice did not load from " + juce::String(VOXTREL_INSTALLED_VOICES));
    if (!track.LoadFromMusicXML(song, false, false, false, {}, false))
        return fail("cannot read the song " + song.getFullPathName());
    controller.SetTrackName(0, TrackNameFromPath(song.getFullPathName()));
    if (!settle(track))
        return fail("the song track did not settle");

    const auto tree =
        SolutionFile::Build(&controller, out.getParentDirectory().getFullPathName(), SolutionFile::DefaultGUIStatus());
    if (!SolutionFile::Write(out, tree))
        return fail("cannot write " + out.getFullPathName());
    return 0;
}

} // namespace

// A new folder only this user can enter, for settings that end with the run; empty when none can be made.
std::string makeSettingsFolder()
{
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    if (error)
        return {};
    std::string pattern = (base / "voxtrel-solution-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    return pattern;
}

int main(int argc, char* argv[])
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: voxtrel-solution SONG.musicxml OUT.hvsln\n");
        return kUsage;
    }
    // Before anything asks where the settings live.
    const std::string settings = makeSettingsFolder();
    if (settings.empty() || ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1) != 0)
    {
        std::fprintf(stderr, "voxtrel-solution: cannot make a temporary settings folder\n");
        return kFailure;
    }
    struct RemoveSettings
    {
        std::string folder;
        ~RemoveSettings()
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } removeSettings{settings};
    juce::ScopedJuceInitialiser_GUI juce;
    const auto here = juce::File::getCurrentWorkingDirectory();
    const int status =
        run(here.getChildFile(juce::String::fromUTF8(argv[1])), here.getChildFile(juce::String::fromUTF8(argv[2])));
    juce::DeletedAtShutdown::deleteAll();
    return status;
}
