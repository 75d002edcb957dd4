/*
 * Works out the folders of this process in three steps: FolderBases::ofSystem() gathers base paths
 * from the environment, the executable's location, the build and JUCE, make() appends the fixed
 * subfolders, and process() keeps the result for the rest of the run. An atomic word records which
 * deliverable is running; whichever call sets it first wins, including the default taken by
 * processSettingsWord(). A plug-in therefore has to call fixSettingsWord() before anything asks
 * for the layout.
 */
#include "editor/settings/FolderLayout.h"

#include <atomic>
#include <cstdlib>

#ifndef VOXTREL_PROGRAM_FILES_DIR
#error "the build names the installation's data folder"
#endif

namespace
{

// An unset variable and an empty one come out alike, and usable() rejects both.
juce::String environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? juce::String::fromUTF8(value) : juce::String();
}

// The test for "~" is needed because JUCE counts such a path as absolute on POSIX systems and
// expands it to a home folder.
bool usable(const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath(path) && !path.startsWithChar('~');
}

// The base, else the home folder, else nothing.
juce::File baseOr(const juce::String& base, const juce::String& home)
{
    if (usable(base))
        return juce::File(base);
    if (usable(home))
        return juce::File(home);
    return {};
}

// Children of the empty File() would be built on the root folder: they stay empty too.
juce::File child(const juce::File& parent, const char* relative)
{
    return parent == juce::File() ? juce::File() : parent.getChildFile(relative);
}

// An installed program's data folder: <prefix>/share beside its bin folder, when it holds the
// installation's folder; else empty (a program of the build tree).
juce::String installedProgramFiles()
{
    // For a program at /opt/app/bin/voxtrel this is /opt/app/share, accepted only if
    // Halvern/Voxtrel exists below it.
    const auto share =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory().getSiblingFile("share");
    return share.getChildFile("Halvern/Voxtrel").isDirectory() ? share.getFullPathName() : juce::String();
}

// -1 means not fixed yet; it can't clash with the enum, whose values are 0 and 1.
std::atomic<int> processWord{-1};

} // namespace

FolderBases FolderBases::ofSystem()
{
    FolderBases bases;
    bases.programFiles = environment("VOXTREL_PROGRAM_FILES");
    // Each later source is asked only when the one before gave no usable path: the environment,
    // then the installed share folder, then the folder set at build time.
    if (!usable(bases.programFiles))
        bases.programFiles = installedProgramFiles();
    if (!usable(bases.programFiles))
        bases.programFiles = VOXTREL_PROGRAM_FILES_DIR;
    bases.home = environment("HOME");
    bases.applicationData = environment("XDG_CONFIG_HOME");
    // JUCE's own lookup expands "~" with the password database when HOME is unset; only a usable home
    // lets it stand.
    if (!usable(bases.applicationData) && usable(bases.home))
        bases.applicationData =
            juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getFullPathName();
    bases.documents = systemDocuments();
    return bases;
}

juce::String FolderBases::systemDocuments()
{
    // Same guard as for the application data: without a usable HOME the answer stays empty, and
    // JUCE is not asked.
    if (!usable(environment("HOME")))
        return {};
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getFullPathName();
}

FolderLayout FolderLayout::make(const FolderBases& bases, SettingsWord word)
{
    FolderLayout layout;
    layout.word = word;
    // Held in a local because toRawUTF8() returns a pointer into the string, which has to stay
    // alive during the calls below.
    const auto wordName = wordText(word);

    // With no usable program folder and a home of /home/me, this becomes /home/me/Halvern/Voxtrel;
    // with neither, child() passes the empty File on to the folders derived from it.
    layout.InstallFolder = child(child(baseOr(bases.programFiles, bases.home), "Halvern"), "Voxtrel");
    layout.SingerDictionaryFolder = child(layout.InstallFolder, "dic/Singer");
    layout.ReporterFolder = child(layout.InstallFolder, "reporter");
    layout.ThirdPartyDocsFolder = child(layout.InstallFolder, "docs/third-party");
    layout.UiFontFile = child(layout.InstallFolder, "font/NotoSansCJK-Regular.ttc");
    layout.UiBoldFontFile = child(layout.InstallFolder, "font/NotoSansCJK-Bold.ttc");

    layout.AppDataFolder = child(baseOr(bases.applicationData, bases.home), "Halvern");
    layout.SettingsFolder = child(child(layout.AppDataFolder, "Voxtrel"), wordName.toRawUTF8());
    layout.OldSettingsFolder = child(layout.AppDataFolder, wordName.toRawUTF8());
    layout.SingerVoicesFolder = child(layout.AppDataFolder, "Voxtrel/voices/Singer");
    layout.SingerVocoderFolder = child(layout.SingerVoicesFolder, "vocoder");
    layout.TalkerVoicesFolder = child(layout.AppDataFolder, "Voxtrel/voices/Talker");
    layout.TalkerVocoderFolder = child(layout.TalkerVoicesFolder, "vocoder");
    layout.HostFolder = child(layout.AppDataFolder, "Voxtrel/Host");

    layout.DocumentsFolder = baseOr(bases.documents, bases.home);
    layout.FreezeFolder = child(layout.DocumentsFolder, "Halvern/Freeze");
    layout.DownloadFolder = child(layout.DocumentsFolder, "Halvern/Voxtrel");
    return layout;
}

juce::File FolderLayout::deliverableDocumentsFolder(const juce::String& documents, const juce::String& home,
                                                    SettingsWord word)
{
    return child(child(baseOr(documents, home), "Halvern"), wordText(word).toRawUTF8());
}

bool FolderLayout::fixSettingsWord(SettingsWord word)
{
    // A failed exchange writes the stored word into expected. With host (0) fixed, asking for
    // singer (1) leaves expected at 0 and returns false, while asking for host again returns true.
    int expected = -1;
    if (processWord.compare_exchange_strong(expected, static_cast<int>(word)))
        return true;
    return expected == static_cast<int>(word);
}

SettingsWord FolderLayout::processSettingsWord()
{
    // Unfixed, the word becomes the standalone program's on first use.
    fixSettingsWord(SettingsWord::host);
    // Loaded afresh, since the call above changes nothing when a word was fixed earlier.
    return static_cast<SettingsWord>(processWord.load());
}

const FolderLayout& FolderLayout::process()
{
    // The environment is read once here, so later changes to it do not move the folders.
    static const FolderLayout layout = make(FolderBases::ofSystem(), processSettingsWord());
    return layout;
}
