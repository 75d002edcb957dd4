// The main component in the window: the new project and its singing, the audio callback block by
// block, the notifications, the editor panel's hand-over, the translated messages, the device state,
// and the start-up pieces of the application (command line, splash, instance lock, default voice).
#include "AppStage.h"

#include "document/EventTrees.h"
#include "editor/settings/Translations.h"
#include "standalone/app/DefaultVoiceInstaller.h"
#include "standalone/app/HostAppApplication.h"
#include "standalone/app/InstanceLock.h"
#include "standalone/songtrackview/SingerEditor.h"

namespace
{

// At 48000 Hz a block of 512 samples lasts about 10.67 ms; the expected positions and block counts
// below are derived from these two values.
constexpr int kBlock = 512;
constexpr double kRate = 48000.0;

// One block through the main component as the device's source player asks for it.
float renderBlock(MainComponent& main, juce::AudioBuffer<float>& buffer)
{
    juce::AudioSourceChannelInfo info(&buffer, 0, buffer.getNumSamples());
    main.getNextAudioBlock(info);
    // The result is the peak over both channels, so the buffer must have at least two. It covers
    // whatever the callback left in the buffer, not just what it added.
    return juce::jmax(buffer.getMagnitude(0, 0, buffer.getNumSamples()),
                      buffer.getMagnitude(1, 0, buffer.getNumSamples()));
}

double position(app_testing::Stage& stage)
{
    return stage.controller().GetPlayHead().GetPositionSeconds().value;
}

// Pumps the message loop for up to 60 s until the processor's state is clean, the singer is ready
// and its voice hash check has ended. The track must be a song track, because its processor is
// dereferenced. Call it before touching the score or the voice information.
Singer& readySinger(app_testing::Stage& stage, int track)
{
    auto* processor = stage.controller().GetSingerProcessor(track);
    EXPECT_NE(processor, nullptr);
    auto& singer = *processor->GetSinger();
    editor_testing::pumpUntil(
        [processor, &singer]
        { return !processor->IsStateDirty() && singer.IsReady() && !singer.IsVoiceHashCheckRunning(); },
        "the default voice", juce::RelativeTime::seconds(60));
    return singer;
}

} // namespace

TEST(MainComponent, TheNewProjectSongTrackSingsItsNotes)
{
    app_testing::Stage stage;
    stage.open();
    auto& controller = stage.controller();
    auto& singer = readySinger(stage, 0);

    // Notes from 0.25 s to 10.25 s at 120 a minute, so that the song is still sounding once its ring
    // has caught up with playback.
    auto& notes = singer.GetScore().GetNoteTrack();
    // Note k starts at tick 480 + 960k and lasts 960 ticks, so the notes follow each other without
    // a gap. At 120 a minute 1920 ticks make a second: k = 0 starts at 0.25 s, and k = 19 starts
    // at tick 18720 and ends at 19680, which is 10.25 s.
    for (int k = 0; k < 20; ++k)
        notes.AddEvent(CreateNoteTree(480 + 960 * k, 960, k % 2 == 0 ? "\xe3\x81\x95" : "\xe3\x81\x8f", 60 + k % 5, 0,
                                      0, false, false, false, false),
                       nullptr);
    // The notes go to the singer before the track is connected. Both steps are asserted, as a
    // failure in either would otherwise show up much later as plain silence.
    ASSERT_TRUE(singer.SetScoreToHVSinger());
    ASSERT_TRUE(controller.ConnectTrack(0, false));

    // Blocks at a third of the device's pace: the song track plays from samples its Singer renders
    // ahead on a thread of its own, and a block that is not ready yet is silent (a sanitised build
    // sings slower than real time).
    auto& main = stage.main();
    // The component is told the block size and rate before the first block is asked for.
    main.prepareToPlay(kBlock, kRate);
    juce::AudioBuffer<float> buffer(2, kBlock);
    float loudest = 0.0f;
    controller.TransportPlay(true, false);
    // At most 937 blocks are rendered (10 s of song), and the loop ends at the first peak above
    // 0.001. With 30 ms of pumping per block, a song that stays silent fails after roughly half a
    // minute instead of hanging.
    for (int block = 0; block < static_cast<int>(10.0 * kRate / kBlock) && loudest <= 0.001f; ++block)
    {
        loudest = juce::jmax(loudest, renderBlock(main, buffer));
        editor_testing::pumpFor(juce::RelativeTime::milliseconds(30));
    }
    controller.TransportPlay(false, false);
    EXPECT_GT(loudest, 0.001f);
}

// Other tests build on this layout: they take track 0 as the song track, and expect two tracks
// when a path cannot be opened.
TEST(MainComponent, TheNewProjectHasASongTrackWithTheDefaultVoiceAndAnAudioTrack)
{
    app_testing::Stage stage;
    stage.open();
    auto& controller = stage.controller();
    ASSERT_EQ(controller.GetNumTracks(), 2);
    EXPECT_EQ(controller.GetTrackRecords()[0].type, TrackRecord::SongTrack);
    EXPECT_EQ(controller.GetTrackRecords()[1].type, TrackRecord::AudioTrack);
    auto& singer = readySinger(stage, 0);
    // The expected name is read from the default voice's own record, so a renamed default voice
    // needs no change here.
    EXPECT_EQ(singer.GetVoiceInformation().getProperty("CharacterName").toString(),
              DefaultVoiceRecord().getProperty("CharacterName").toString());
}

TEST(MainComponent, TheAudioCallbackWrapsAtTheLoopEndAndStaysSilentWhileAnExportRenders)
{
    app_testing::Stage stage;
    stage.open();
    auto& controller = stage.controller();
    auto& main = stage.main();
    main.prepareToPlay(kBlock, kRate);
    juce::AudioBuffer<float> buffer(2, kBlock);

    // The range is set before looping is turned on, because an empty range keeps the loop off.
    controller.SetLoopRange({Seconds{1.0}, Seconds{2.0}});
    controller.TransportLoop(true, false);
    controller.SetPlayPosition(Seconds{2.5});
    controller.TransportPlay(true, false);
    renderBlock(main, buffer);
    // Playback starts at 2.5 s, already past the loop end at 2.0 s. The first block must land
    // exactly on the loop start, without adding its own length to it.
    EXPECT_DOUBLE_EQ(position(stage), 1.0);
    renderBlock(main, buffer);
    renderBlock(main, buffer);
    // The two blocks after the wrap advance normally: 1.0 + 1024 / 48000 is about 1.0213 s.
    EXPECT_NEAR(position(stage), 1.0 + 2.0 * kBlock / kRate, 1e-9);

    // Non-real-time: silence, and the transport stays where it is.
    controller.GetGraph().setNonRealtime(true);
    // The transport is still playing here, so an unchanged position shows that the callback held
    // it, not that playback had stopped.
    const double before = position(stage);
    for (int i = 0; i < 8; ++i)
    {
        // The buffer is cleared and then given one full-scale sample. A callback that returned
        // without writing would leave a peak of 1.0, so a result of 0 proves that it overwrote the
        // buffer with silence.
        buffer.applyGain(0.0f);
        buffer.setSample(0, 0, 1.0f);
        EXPECT_EQ(renderBlock(main, buffer), 0.0f);
    }
    EXPECT_DOUBLE_EQ(position(stage), before);
    // Back in real time the same transport goes on without a new play command, and one block is
    // enough to move it.
    controller.GetGraph().setNonRealtime(false);
    renderBlock(main, buffer);
    EXPECT_GT(position(stage), before);
    controller.TransportPlay(false, false);
}

TEST(MainComponent, ShowsTheControllersNoticesThroughItsModalSeamAndStopsAsItsSettingSays)
{
    app_testing::Stage stage;
    stage.open();
    // The notice goes in through the interface that the controller uses, which the main component
    // implements.
    ControllerOwner& owner = stage.main();
    struct Case
    {
        ControllerOwner::Notice notice;
        juce::MessageBoxIconType icon;
    };
    const Case cases[] = {
        {{ControllerOwner::Notice::Icon::Warning, "Warning", "Newer file.", "OK"},
         juce::MessageBoxIconType::WarningIcon},
        {{ControllerOwner::Notice::Icon::Info, "Voxtrel", "Voices replaced.\n\n\"Singer2\"\n", "OK"},
         juce::MessageBoxIconType::InfoIcon},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.notice.title.toStdString());
        // The recorded boxes are cleared so that the size check counts this notice alone, and the
        // reply is queued before the box is asked for.
        stage.dialogs.messageBoxes.clear();
        stage.dialogs.replyToNextMessageBox(0);
        owner.ShowNotice(c.notice);
        ASSERT_EQ(stage.dialogs.messageBoxes.size(), 1u);
        const juce::MessageBoxOptions& box = stage.dialogs.messageBoxes[0];
        EXPECT_EQ(box.getIconType(), c.icon);
        EXPECT_EQ(box.getTitle(), c.notice.title);
        EXPECT_EQ(box.getMessage(), c.notice.message);
        ASSERT_EQ(box.getNumButtons(), 1);
        EXPECT_EQ(box.getButtonText(0), c.notice.button);
    }

    // The component's own settings decide, not the process's.
    auto& controller = stage.controller();
    auto& main = stage.main();
    main.prepareToPlay(kBlock, kRate);
    juce::AudioBuffer<float> buffer(2, kBlock);
    for (const bool returns : {true, false})
    {
        SCOPED_TRACE(returns ? "returns to start" : "stays");
        // The setting changes while the component is open and must take effect at the next stop,
        // without a restart.
        stage.config->setReturnToStartPosition(returns);
        controller.SetPlayPosition(Seconds{1.0});
        controller.TransportPlay(true, false);
        for (int i = 0; i < 4; ++i)
            renderBlock(main, buffer);
        controller.TransportPlay(false, false);
        // Four blocks are 2048 samples, about 0.0427 s. The stop therefore leaves the position at
        // 1.0 s with the setting on, and at about 1.0427 s with it off.
        EXPECT_NEAR(position(stage), returns ? 1.0 : 1.0 + 4.0 * kBlock / kRate, 1e-9);
    }
}

TEST(MainComponent, TheTestDeviceDrivesTheGraphAndItsStateComesBack)
{
    app_testing::Stage stage;
    // Set before open, since the stage builds its main component there.
    stage.withTestDevice = true;
    stage.open();
    auto& devices = stage.main().deviceManager;
    ASSERT_EQ(OpenTestDevice(devices, kRate, kBlock), "");
    auto& controller = stage.controller();
    controller.TransportPlay(true, false);
    // No block is rendered by hand here: the test just pumps messages, so the position can pass
    // 0.5 s only if the opened device calls the audio callback.
    editor_testing::pumpUntil([&] { return position(stage) > 0.5; }, "the transport advancing");
    controller.TransportPlay(false, false);
    // The stage is closed before the settings file is read, and the same stage is then opened
    // again, so that the second run starts from the device state the first one left.
    stage.close();

    const auto file = stage.settingsFile("device_settings.xml");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_TRUE(file.loadFileAsString().contains(TestAudioDeviceType::kTypeName));
    stage.open();
    ASSERT_NE(stage.main().deviceManager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ(stage.main().deviceManager.getCurrentAudioDevice()->getName(), TestAudioDeviceType::kDeviceName);
}

TEST(MainComponent, RemovingTheShownSongTrackEmptiesThePanelAndKeepsItsLayout)
{
    app_testing::Stage stage;
    stage.open();
    auto& controller = stage.controller();
    auto& panel = *stage.main().getEditorPanel();
    // The tracks are now song, audio, song. After track 0 is deleted, the remaining song track is
    // at index 1.
    ASSERT_TRUE(controller.AddTrack(TrackRecord::SongTrack, -1, {}));
    controller.SetSelected(0, true);
    editor_testing::pumpUntil([&] { return dynamic_cast<SingerEditor*>(panel.getCurrentEditor()) != nullptr; },
                              "the first song track's editor");
    // Kept for comparing addresses: the track is deleted below, so this pointer must not be
    // dereferenced afterwards.
    auto* shownProcessor = panel.getCurrentNode()->getProcessor();

    ASSERT_TRUE(controller.DeleteTrack(0));
    editor_testing::pumpPosted();
    // The panel may be empty or may already show another node; what must not remain is the deleted
    // track's processor.
    EXPECT_NE(panel.getCurrentNode() != nullptr ? panel.getCurrentNode()->getProcessor() : nullptr, shownProcessor);
    // The layout counts as kept if the saved state holds at least one child or one property; its
    // content is not compared.
    EXPECT_TRUE(stage.main().getLastEditorState().getNumChildren() > 0 ||
                stage.main().getLastEditorState().getNumProperties() > 0);

    // The other song track (now at 1) shows its editor from the kept layout.
    for (int i = 0; i < controller.GetNumTracks(); ++i)
        if (controller.GetTrackRecords()[static_cast<size_t>(i)].type == TrackRecord::SongTrack)
            controller.SetSelected(i, true);
    editor_testing::pumpUntil([&] { return dynamic_cast<SingerEditor*>(panel.getCurrentEditor()) != nullptr; },
                              "the next song track's editor");
    // The editor that replaces the old one must fill the panel, whatever layout it took over.
    EXPECT_EQ(panel.getCurrentEditor()->getBounds(), panel.getLocalBounds());
}

TEST(MainComponent, MessagesShowTranslatedOnTheStatusBar)
{
    struct Case
    {
        const char* language;
        const char* unlocked;
    };
    // French expects the English text, so this message has to come through unchanged in that
    // language, while Chinese has its own.
    const Case cases[]{{"en", "Track was unlocked."}, {"fr", "Track was unlocked."}, {"zh", "音轨已解锁。"}};
    for (const auto& c : cases)
    {
        app_testing::Stage stage;
        // The language is chosen before the window opens, and each case gets a stage of its own,
        // so no message or setting carries over from the one before.
        stage.config->setDisplayLanguage(c.language);
        stage.open();
        auto& bar = *stage.main().getStatusBar();
        stage.main().postCommandMessage(MainComponent::kTrackUnfrozenMessage);
        editor_testing::pumpUntil([&] { return bar.getMessage().first == 3; }, "the unlock message");
        EXPECT_EQ(bar.getMessage().second, juce::CharPointer_UTF8(c.unlocked)) << c.language;
        stage.close();
    }
    // The display language is set by a free function and outlives the stages above. It goes back
    // to English because the rest of the test compares an English message.
    setDisplayLanguage("en");

    app_testing::Stage stage;
    stage.open();
    auto& bar = *stage.main().getStatusBar();
    juce::PopupMenu menu;
    menu.addItem(1, "one");
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(stage.main()));
    editor_testing::pumpUntil([] { return (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0); },
                              "the pop-up menu");
    // A modal menu is open when the download ends. The status text is compared without pumping in
    // between, so it must be set within this call, while the menu is given time to close.
    stage.main().voiceDownloadFinished("Default");
    EXPECT_EQ(bar.getMessage(), std::make_pair(3, juce::String("Voice downloaded : Default")));
    editor_testing::pumpUntil([] { return !(juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0); },
                              "the menu closed");
}

TEST(Application, TheCommandLineGivesTheFirstTokenWithoutItsQuotes)
{
    const auto folder = TemporaryFolder().getChildFile("a b").getChildFile("s.hvsln").getFullPathName();
    // The folder name "a b" makes an unquoted path break at its space. The expected value is
    // computed rather than written out, because the temporary folder's own path may contain an
    // earlier space.
    const auto unquotedFirst = folder.upToFirstOccurrenceOf(" ", false, false);
    struct Case
    {
        juce::String commandLine;
        juce::String path;
    };
    // Quotes protect the space in a path, blanks alone give no path, and of two paths the first is
    // taken. A quote without its partner is kept as part of the token.
    const Case cases[]{
        {"", ""},
        {"   ", ""},
        {"\"" + folder + "\"", folder},
        {folder, unquotedFirst},
        {"/tmp/one.hvsln /tmp/two.hvsln", "/tmp/one.hvsln"},
        {"\"x", "\"x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostAppApplication::ParseCommandLine(c.commandLine), c.path) << c.commandLine;
}

TEST(Application, AMissingPathStillStartsTheNewProjectAndSaysSo)
{
    app_testing::Stage stage;
    stage.open(stage.root.getChildFile("missing.hvsln").getFullPathName());
    EXPECT_EQ(stage.controller().GetNumTracks(), 2);
    EXPECT_EQ(stage.main().getStatusBar()->getMessage(), std::make_pair(1, juce::String("File does not exist.")));
    stage.close();
    // This path exists but is a folder. It also leads to the new project, but with a different
    // message code from the missing file's.
    stage.open(stage.root.getFullPathName());
    EXPECT_EQ(stage.controller().GetNumTracks(), 2);
    EXPECT_EQ(stage.main().getStatusBar()->getMessage().first, 0);
}

TEST(Application, TheSplashIsOurOwnPicture)
{
    const auto image = HostAppApplication::LoadSplashImage();
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), 882);
    EXPECT_EQ(image.getHeight(), 256);
    EXPECT_TRUE(image.hasAlphaChannel());
}

TEST(Application, OneInstanceLockPerSettingsFolder)
{
    // The unique name keeps this run apart from other runs that use the same temporary folder.
    const auto root = TemporaryFolder().getChildFile("voxtrel-lock-" + juce::Uuid().toString());
    {
        InstanceLock first(root.getChildFile("one/.instance.lock"));
        // A second lock on the same file fails even within one process, while a lock in another
        // folder is independent of both.
        InstanceLock second(root.getChildFile("one/.instance.lock"));
        InstanceLock otherHome(root.getChildFile("two/.instance.lock"));
        EXPECT_TRUE(first.isHeld());
        EXPECT_FALSE(second.isHeld());
        EXPECT_TRUE(otherHome.isHeld());
    }
    // The locks above ended with their scope, so the same file can be locked again.
    InstanceLock afterwards(root.getChildFile("one/.instance.lock"));
    EXPECT_TRUE(afterwards.isHeld());
    root.deleteRecursively();
}

TEST(Application, TheDefaultVoiceIsCopiedOnceAndNeverReplaced)
{
    const auto voices = TemporaryFolder().getChildFile("voxtrel-voices-" + juce::Uuid().toString());
    const auto installed = DefaultVoiceInstaller::installationVoicesFolder();
    const auto version = DefaultVoiceInstaller::defaultVoiceVersion();
    const auto source = installed.getChildFile("Default").getChildFile(version).getChildFile("Default.voice");
    const auto target = voices.getChildFile("Default").getChildFile(version).getChildFile("Default.voice");
    ASSERT_TRUE(source.existsAsFile());

    // The first call returns 2 for the files it installs, and a repeat returns 0.
    EXPECT_EQ(DefaultVoiceInstaller::install(installed, voices, version), 2);
    juce::MemoryBlock copied, original;
    target.loadFileAsData(copied);
    source.loadFileAsData(original);
    EXPECT_TRUE(copied == original);
    // No temporary file may stay behind next to the voice, and the catalog must find exactly one
    // speaker in the folder.
    EXPECT_EQ(target.getParentDirectory().findChildFiles(juce::File::findFiles, false, "*.tmp").size(), 0);
    EXPECT_EQ(VoiceCatalog(voices).getSpeakers().size(), 1u);

    const auto modified = target.getLastModificationTime();
    EXPECT_EQ(DefaultVoiceInstaller::install(installed, voices, version), 0);
    // The unchanged modification time shows that the file was not rewritten, which an equal
    // content alone could not tell.
    EXPECT_EQ(target.getLastModificationTime(), modified);

    // Content that differs from the installed voice must survive another install: an existing file
    // is kept whatever it holds.
    target.replaceWithText("planted");
    DefaultVoiceInstaller::install(installed, voices, version);
    EXPECT_EQ(target.loadFileAsString(), "planted");
    voices.deleteRecursively();
}
