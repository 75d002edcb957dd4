#pragma once
// Where every deliverable finds and keeps its files: the installation (dictionaries, reporter, licence
// documents, the user-interface font), the per-user settings and voices, and the user's documents
// (frozen tracks, downloads). Built once from three base folders and the settings word, which is the
// one difference between the deliverables: "Host" in the standalone program, "Singer" in the plug-ins.
//
// Computing a layout creates nothing. A base the system does not give (or gives as a relative path)
// falls back to the home folder; without a usable home, every folder built on it is the empty
// juce::File(), so features that need it fail instead of writing into the current folder.

#include <juce_core/juce_core.h>

enum class SettingsWord
{
    host,  // the standalone program
    singer // the plug-ins
};

struct FolderBases
{
    // Full paths; empty or relative ones count as missing.
    juce::String programFiles;    // the installation's data folder
    juce::String applicationData; // the per-user settings folder of the desktop ($XDG_CONFIG_HOME)
    juce::String documents;
    juce::String home; // the fallback of the three

    // The bases of this process: the build's installation folder (the environment variable
    // VOXTREL_PROGRAM_FILES overrides it), $XDG_CONFIG_HOME or else JUCE's application data folder, JUCE's
    // documents folder, and $HOME. Any thread.
    static FolderBases ofSystem();
    // The documents base alone, asked of the system again.
    static juce::String systemDocuments();
};

struct FolderLayout
{
    static FolderLayout make(const FolderBases& bases, SettingsWord word);

    // The layout of this process, computed on first use from FolderBases::ofSystem() and the settings
    // word fixed by fixSettingsWord(). Any thread.
    static const FolderLayout& process();
    // Fixes the settings word of this process; it must be called before the first use of process().
    // Returns false (and changes nothing) once the word is fixed to another one.
    static bool fixSettingsWord(SettingsWord word);
    static SettingsWord processSettingsWord();

    static juce::String wordText(SettingsWord word) { return word == SettingsWord::host ? "Host" : "Singer"; }

    SettingsWord word = SettingsWord::host;

    // Under (program files)/Halvern/Voxtrel.
    juce::File InstallFolder;
    juce::File SingerDictionaryFolder; // dic/Singer
    juce::File ReporterFolder;         // reporter
    juce::File ThirdPartyDocsFolder;   // docs/third-party
    juce::File UiFontFile;             // font: the regular CJK collection
    juce::File UiBoldFontFile;         // font: its bold collection

    // Under (application data)/Halvern.
    juce::File AppDataFolder;
    juce::File SettingsFolder;     // Voxtrel/(settings word)
    juce::File OldSettingsFolder;  // (settings word)
    juce::File SingerVoicesFolder; // Voxtrel/voices/Singer
    juce::File SingerVocoderFolder;
    juce::File TalkerVoicesFolder; // Voxtrel/voices/Talker
    juce::File TalkerVocoderFolder;
    juce::File HostFolder; // Voxtrel/Host

    // Under the documents folder.
    juce::File DocumentsFolder;
    juce::File FreezeFolder;   // Halvern/Freeze
    juce::File DownloadFolder; // Halvern/Voxtrel

    // (documents)/Halvern/(settings word) for the given documents base (empty File when unusable).
    static juce::File deliverableDocumentsFolder(const juce::String& documents, const juce::String& home,
                                                 SettingsWord word);
};
