// voxtrel-preview SONG OUT.png: draws the song editor's whole main panel for a MusicXML song, sung by
// the default voice, into a PNG file, without putting anything on the screen. A development tool.
#include "editor/settings/Translations.h"
#include "editor/shell/MainPanel.h"
#include "editor/widgets/CommandTable.h"
#include "editor/widgets/LookAndFeel_HV.h"
#include "tools/preview/PreviewView.h"

#include "document/DocumentSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

#ifndef VOXTREL_INSTALLED_VOICES
#error "VOXTREL_INSTALLED_VOICES must name the build tree's installed voices folder"
#endif
#ifndef VOXTREL_DEFAULT_VOICE_VERSION
#error "VOXTREL_DEFAULT_VOICE_VERSION must name the default voice's version"
#endif
#ifndef VOXTREL_DICTIONARY_FOLDER
#error "VOXTREL_DICTIONARY_FOLDER must name the dictionary folder"
#endif

namespace
{
struct Owner : AbstractPanelController, juce::ApplicationCommandTarget
{
    void playPositionRequested(double) override {}
    void viewChanged() override {}
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override { getAllSongEditorCommands(ids); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        getSongEditorCommandInfo(id, info);
    }
    bool perform(const InvocationInfo&) override { return true; }
};

struct VoiceWait : HVSingerWrapper::VoiceListener
{
    void voiceChanged(const juce::ValueTree&, const juce::ValueTree&) override {}
    void voiceCheckStarted() override {}
    void voiceCheckFinished(bool ok) override
    {
        finished = true;
        ready = ok;
    }
    void emotionListChanged(const juce::ValueTree&) override {}
    bool finished = false, ready = false;
};

void pumpFor(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    do
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    while (juce::Time::getMillisecondCounterHiRes() < end);
}

int fail(const juce::String& text)
{
    std::cerr << "voxtrel-preview: " << text << std::endl;
    return 1;
}

// Settings of a fresh folder, so that the panel reads the defaults and nothing reaches the user's own.
juce::File useFreshSettings()
{
    const auto folder = juce::File::createTempFile("voxtrel-preview");
    folder.createDirectory();
    setenv("XDG_CONFIG_HOME", folder.getChildFile("config").getFullPathName().toRawUTF8(), 1);
    setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
    return folder;
}

int run(const juce::File& song, const juce::File& output, const juce::File& scratch)
{
    if (!song.existsAsFile())
        return fail("no such song file: " + song.getFullPathName());
    const juce::File voices(VOXTREL_INSTALLED_VOICES);
    const juce::File record =
        voices.getChildFile("Default").getChildFile(VOXTREL_DEFAULT_VOICE_VERSION).getChildFile("VoiceInformation.xml");
    const auto information = juce::ValueTree::fromXml(record.loadFileAsString());
    if (!information.isValid())
        return fail("the default voice is missing: " + record.getFullPathName());
    DocumentSettings::install(std::make_shared<FixedDocumentSettings>(voices, juce::File(VOXTREL_DICTIONARY_FOLDER),
                                                                      scratch.getChildFile("freeze"), false));

    LookAndFeel_HV lookAndFeel(true);
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    setDisplayLanguage("en");

    SentryWrapper* sentry = nullptr;
    juce::UndoManager undo;
    Singer singer(sentry, &undo, nullptr, nullptr, nullptr);
    singer.SetRealtime(false);
    VoiceWait wait;
    singer.AddVoiceListener(&wait);
    const bool started = singer.SetVoice(information);
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 120000.0;
    while (started && !wait.finished && juce::Time::getMillisecondCounterHiRes() < deadline)
        pumpFor(10);
    singer.RemoveVoiceListener(&wait);
    if (!started || !wait.ready || !singer.IsReady())
        return fail("the default voice could not be loaded: " + singer.GetLastError());
    if (!singer.LoadFromMusicXML(song, false, false, false, {}, false))
        return fail("the song could not be loaded: " + singer.GetLastError());

    int exitCode = 0;
    {
        TransportPositionStatus transport;
        ControlPanelStatus control;
        juce::ApplicationCommandManager commands;
        Owner owner;
        commands.setFirstCommandTarget(&owner);
        Clipboard clipboard;
        MainPanel panel(singer, transport, control, commands, owner, clipboard, nullptr);
        panel.setSize(preview::width, preview::height);
        pumpFor(200);

        preview::showSongStart(panel, singer.GetScore());
        pumpFor(300);
        const auto image = panel.createComponentSnapshot(panel.getLocalBounds(), true, 1.0f);

        output.deleteFile();
        juce::FileOutputStream stream(output);
        juce::PNGImageFormat png;
        if (!stream.openedOk() || !png.writeImageToStream(image, stream))
            exitCode = fail("cannot write " + output.getFullPathName());
        else
            stream.flush();
        if (exitCode != 0 || stream.getStatus().failed())
        {
            output.deleteFile();
            exitCode = exitCode != 0 ? exitCode : fail("cannot write " + output.getFullPathName());
        }
        commands.setFirstCommandTarget(nullptr);
    }
    undo.clearUndoHistory();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    juce::LocalisedStrings::setCurrentMappings(nullptr);
    return exitCode;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: voxtrel-preview SONG OUT.png" << std::endl;
        return 1;
    }
    const auto here = juce::File::getCurrentWorkingDirectory();
    const juce::File song = here.getChildFile(juce::String::fromUTF8(argv[1]));
    const juce::File output = here.getChildFile(juce::String::fromUTF8(argv[2]));
    const auto scratch = useFreshSettings();
    int code = 1;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        code = run(song, output, scratch);
        DocumentSettings::install(nullptr);
    }
    scratch.deleteRecursively();
    return code;
}
