// The main component's own commands from the window's keys where a person uses keys, and through
// perform where timing decides: the repeat filter, the wind timers, the transport, the measure steps,
// the zooms, Delete on the lanes, and undo and redo with their breadcrumbs and the graph suspended.
#include "AppStage.h"

#include "document/EventTrees.h"
#include "document/testing/MonoWav.h"
#include "editor/testing/ManualWidgetClock.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/WindowDriver.h"
#include "services/web/HttpsTransfer.h"
#include "standalone/trackview/AudioEventPanel.h"

#include <cmath>
#include <cstdlib>

namespace
{

using Invocation = juce::ApplicationCommandTarget::InvocationInfo;
constexpr int fastForwardId = 8202;
constexpr int rewindId = 8203;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int ctrl = juce::ModifierKeys::commandModifier;

Invocation invocation(juce::CommandID id, Invocation::InvocationMethod method = Invocation::direct,
                      bool keyDown = false)
{
    Invocation info(id);
    info.invocationMethod = method;
    info.isKeyDown = keyDown;
    return info;
}

Invocation keyDown(juce::CommandID id)
{
    return invocation(id, Invocation::fromKeyPress, true);
}

Invocation keyUp(juce::CommandID id)
{
    return invocation(id, Invocation::fromKeyPress, false);
}

double position(app_testing::Stage& stage)
{
    return stage.controller().GetPlayHead().GetPositionSeconds().value;
}

// The stage with its main component on a clock that the test moves: the repeat filter's 10 ms and the
// wind steps pass when the test says.
struct ClockedStage
{
    ClockedStage() { stage.clock = &clock; }
    editor_testing::ManualWidgetClock clock;
    app_testing::Stage stage;
};

// Past the repeat filter's window, so that the next command of the same id acts.
void outlastRepeatWindow(editor_testing::ManualWidgetClock& clock)
{
    clock.advance(10.0);
}

// The program's window driven through its peer, with the keyboard focus and the splash gone.
std::unique_ptr<editor_testing::WindowDriver> keyboard(app_testing::Stage& stage)
{
    auto& window = *stage.window;
    window.toFront(true);
    editor_testing::pumpUntil(
        [&]
        {
            auto* peer = window.getPeer();
            if (peer == nullptr || !window.isShowing())
                return false;
            if (!peer->isFocused())
                peer->grabFocus();
            return peer->isFocused();
        },
        "the main window with the keyboard focus");
    editor_testing::waitForSplash(window);
    return editor_testing::WindowDriver::forDesktopWindow(window);
}

void press(editor_testing::WindowDriver& driver, editor_testing::ManualWidgetClock& clock, const juce::KeyPress& key)
{
    driver.pressKey(key);
    outlastRepeatWindow(clock);
}

juce::KeyPress key(int code, int modifiers = 0)
{
    return juce::KeyPress(code, juce::ModifierKeys(modifiers), 0);
}

// An undo step that notes whether the graph was suspended while it ran, and may fail its undo.
struct ProbeAction : juce::UndoableAction
{
    ProbeAction(AudioController& c, std::vector<bool>& s, bool fail) : controller(c), seen(s), failUndo(fail) {}
    bool perform() override { return true; }
    bool undo() override
    {
        seen.push_back(controller.GetGraph().isSuspended());
        return !failUndo;
    }
    AudioController& controller;
    std::vector<bool>& seen;
    bool failUndo;
};

// HOME for one test, so that the log goes into the stage's folder.
class ScopedHome
{
public:
    explicit ScopedHome(const juce::File& home)
    {
        if (const char* old = std::getenv("HOME"))
            previous = old;
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome()
    {
        if (previous.empty())
            unsetenv("HOME");
        else
            setenv("HOME", previous.c_str(), 1);
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    std::string previous;
};

} // namespace

TEST(MainComponentCommands, TheSameCommandWithinTenMillisecondsActsOnceButAReleaseAlwaysActs)
{
    ClockedStage clocked;
    auto& stage = clocked.stage;
    stage.open();
    auto& main = stage.main();
    auto& controller = stage.controller();

    // Play twice within the window: one toggle.
    auto& clock = clocked.clock;
    outlastRepeatWindow(clock);
    EXPECT_TRUE(main.perform(invocation(8197, Invocation::fromMenu)));
    clock.advance(9.0);
    EXPECT_TRUE(main.perform(invocation(8197, Invocation::fromMenu)));
    EXPECT_TRUE(controller.IsPlaying());
    outlastRepeatWindow(clock);
    main.perform(invocation(8197, Invocation::fromMenu));
    EXPECT_FALSE(controller.IsPlaying()) << "Play toggles once the window has passed";

    // A tap shorter than the window: the release still stops the steps, and the position moved by
    // at most one tick.
    outlastRepeatWindow(clock);
    const auto before = clock.nowMilliseconds();
    main.perform(keyDown(fastForwardId));
    EXPECT_TRUE(main.isWinding(true));
    clock.advance(1.0);
    main.perform(keyUp(fastForwardId));
    EXPECT_LT(clock.nowMilliseconds() - before, MainComponent::kWindPeriodMs);
    EXPECT_FALSE(main.isWinding(true));
    clock.advance(50.0);
    editor_testing::pumpPosted();
    EXPECT_LE(position(stage), 0.02 + 1e-9);

    // The release is not the last key-down: a second press right after it is the repeat, and a
    // release that follows it acts all the same.
    main.perform(keyDown(rewindId));
    main.perform(keyUp(rewindId));
    main.perform(keyDown(rewindId));
    EXPECT_FALSE(main.isWinding(false)) << "the second press repeats the first";
    main.perform(keyUp(rewindId));
    EXPECT_FALSE(main.isWinding(false));

    // Any id counts as performed, also one nobody knows.
    EXPECT_TRUE(main.perform(invocation(12345)));
}

TEST(MainComponentCommands, FastForwardAndRewindWindTheStoppedTransportWhileHeld)
{
    ClockedStage clocked;
    auto& stage = clocked.stage;
    stage.open();
    auto& main = stage.main();
    auto& controller = stage.controller();

    auto& clock = clocked.clock;
    main.perform(keyDown(fastForwardId));
    clock.advance(5 * MainComponent::kWindPeriodMs);
    editor_testing::pumpUntil([&] { return position(stage) >= 0.1; }, "the position winding forward");
    main.perform(keyUp(fastForwardId));
    const double released = position(stage);
    // Whole ticks of 0.02 s.
    EXPECT_NEAR(std::remainder(released, 0.02), 0.0, 1e-6);
    clock.advance(50.0);
    editor_testing::pumpPosted();
    EXPECT_DOUBLE_EQ(position(stage), released) << "nothing moves after the release";

    // Rewind goes back to 0 and stays there.
    outlastRepeatWindow(clock);
    main.perform(keyDown(rewindId));
    editor_testing::pumpUntil(
        [&]
        {
            clock.advance(MainComponent::kWindPeriodMs);
            return position(stage) == 0.0;
        },
        "the position back at 0");
    clock.advance(30.0);
    editor_testing::pumpPosted();
    EXPECT_EQ(position(stage), 0.0);
    main.perform(keyUp(rewindId));
    EXPECT_FALSE(main.isWinding(false));

    // While playing the controller refuses to move (no device runs here, so only the winding could).
    controller.SetPlayPosition(Seconds{1.0});
    controller.TransportPlay(true, false);
    outlastRepeatWindow(clock);
    main.perform(keyDown(fastForwardId));
    clock.advance(60.0);
    editor_testing::pumpPosted();
    main.perform(keyUp(fastForwardId));
    EXPECT_DOUBLE_EQ(position(stage), 1.0);
    controller.TransportPlay(false, false);
}

TEST(MainComponentCommands, TransportKeysPlayStopLoopAndStep)
{
    ClockedStage clocked;
    auto& stage = clocked.stage;
    stage.open();
    auto& controller = stage.controller();
    auto driver = keyboard(stage);
    const auto space = key(juce::KeyPress::spaceKey);
    const auto stop = key(juce::KeyPress::numberPad0);

    // Play toggles; Stop stops, and while stopped goes to 0 s; '.' returns to zero.
    controller.SetPlayPosition(Seconds{2.0});
    press(*driver, clocked.clock, space);
    EXPECT_TRUE(controller.IsPlaying());
    press(*driver, clocked.clock, space);
    EXPECT_FALSE(controller.IsPlaying());
    press(*driver, clocked.clock, space);
    press(*driver, clocked.clock, stop);
    EXPECT_FALSE(controller.IsPlaying());
    controller.SetPlayPosition(Seconds{2.0});
    press(*driver, clocked.clock, stop);
    EXPECT_EQ(position(stage), 0.0);
    controller.SetPlayPosition(Seconds{2.0});
    press(*driver, clocked.clock, key('.'));
    EXPECT_EQ(position(stage), 0.0);

    // Loop: an empty range keeps it off; a range turns it on, and the key again turns it off.
    const auto loop = key('/');
    press(*driver, clocked.clock, loop);
    EXPECT_FALSE(controller.GetPlayHead().isLooping());
    controller.SetLoopRange({Seconds{2.0}, Seconds{6.0}});
    press(*driver, clocked.clock, loop);
    EXPECT_TRUE(controller.GetPlayHead().isLooping());
    press(*driver, clocked.clock, loop);
    EXPECT_FALSE(controller.GetPlayHead().isLooping());

    // Measure steps: 3/4 at 120 a minute in bars is 1.5 s; in seconds 1 s.
    ASSERT_TRUE(controller.GetTimeSignatureTrack().ChangeEvent(0, CreateTimeSignatureTree(0, 3, 4), nullptr));
    auto& area = stage.main().getTrackPanel()->getEventArea();
    ASSERT_EQ(area.getTimeDisplayMode(), 1);
    struct Step
    {
        int mode;
        juce::KeyPress press;
        double from, to;
    };
    const Step steps[]{
        {1, key('+', shift), 0.0, 1.5}, {1, key('-', shift), 3.0, 1.5}, {1, key('-', shift), 0.5, 0.0},
        {0, key('+', shift), 0.0, 1.0}, {0, key('-', shift), 3.0, 2.0},
    };
    for (const auto& s : steps)
    {
        area.setTimeDisplayMode(s.mode);
        controller.SetPlayPosition(Seconds{s.from});
        stage.main().PlayPositionChanged(Seconds{s.from});
        press(*driver, clocked.clock, s.press);
        EXPECT_NEAR(position(stage), s.to, 1e-6) << "mode " << s.mode << " from " << s.from;
    }
}

TEST(MainComponentCommands, ReturnToStartPositionKeyTogglesTheStoredSetting)
{
    ClockedStage clocked;
    auto& stage = clocked.stage;
    stage.open();
    auto driver = keyboard(stage);
    const auto stored = [&]
    {
        const auto json = juce::JSON::parse(stage.settingsFile("config.json"));
        return json.getProperty("return_to_start_position", juce::var());
    };
    const bool initial = stage.config->getReturnToStartPosition();
    press(*driver, clocked.clock, key('*'));
    EXPECT_EQ(stored(), juce::var(!initial));
    press(*driver, clocked.clock, key('*'));
    EXPECT_EQ(stored(), juce::var(initial));
}

TEST(MainComponentCommands, TimelineZoomsScaleByTheirFactorsAndStepTheVerticalSlider)
{
    ClockedStage clocked;
    auto& stage = clocked.stage;
    stage.open();
    auto& main = stage.main();
    auto& panel = *main.getTrackPanel();
    auto& horizontal = panel.getEventArea().getScaleSlider();
    auto& vertical = panel.getVerticalZoom();
    struct Case
    {
        juce::CommandID id;
        juce::Slider* slider;
        double start;
        double expected;
    };
    const double step = vertical.getInterval();
    ASSERT_GT(step, 0.0);
    const Case cases[]{
        {8206, &horizontal, 100.0, 120.0},
        {8207, &horizontal, 100.0, 80.0},
        {8208, &vertical, 0.5, 0.5 - step},
        {8209, &vertical, 0.5, 0.5 + step},
    };
    for (const auto& c : cases)
    {
        c.slider->setValue(c.start, juce::sendNotificationSync);
        outlastRepeatWindow(clocked.clock);
        main.perform(invocation(c.id, Invocation::fromMenu));
        EXPECT_NEAR(c.slider->getValue(), c.expected, 1e-9) << c.id;
    }
    // The views follow the asynchronous notification.
    editor_testing::pumpPosted();
    EXPECT_NEAR(panel.getRowHeight(), TrackPanel::rowHeightFor(0.5 + step), 1e-9);
}

TEST(MainComponentCommands, DeleteRemovesTheSelectedAudioEventsOfEveryLane)
{
    app_testing::Stage stage;
    stage.open();
    auto& controller = stage.controller();
    const auto wav = stage.root.getChildFile("tone.wav");
    ASSERT_TRUE(document_testing::WriteMonoWav16(wav.getFullPathName().toStdString(),
                                                 std::vector<std::int16_t>(48000, 1000), 48000));
    ASSERT_TRUE(controller.AddEvent(1, wav.getFullPathName(), 0.0));
    ASSERT_TRUE(controller.AddEvent(1, wav.getFullPathName(), 2.0));
    ASSERT_TRUE(controller.AddTrack(TrackRecord::AudioTrack, -1, wav.getFullPathName()));
    ASSERT_EQ(controller.GetNumEvents(2), 1);

    auto& lanes = stage.main().getTrackPanel()->getEventArea().getContent();
    const auto lane = [&](int index) { return dynamic_cast<AudioEventPanel*>(lanes.getLane(index)); };
    editor_testing::pumpUntil(
        [&]
        {
            return lanes.getNumLanes() == 3 && lane(1) != nullptr && lane(1)->getNumBlocks() == 2 &&
                   lane(2) != nullptr && lane(2)->getNumBlocks() == 1;
        },
        "the lanes with their events");
    editor_testing::pumpPosted();
    lane(1)->getBlock(1)->setSelected(true);
    lane(2)->getBlock(0)->setSelected(true);
    // As the lane's menu item does: through the command manager and the window.
    ASSERT_TRUE(stage.commands.invokeDirectly(juce::StandardApplicationCommandIDs::del, false));
    EXPECT_EQ(controller.GetNumEvents(1), 1);
    EXPECT_EQ(controller.GetNumEvents(2), 0);
    AudioEventInfo kept;
    ASSERT_TRUE(controller.GetEventInfo(1, 0, kept));
    EXPECT_DOUBLE_EQ(kept.offset, 0.0);
}

TEST(MainComponentCommands, UndoAndRedoLeaveBreadcrumbsAndRunWithTheGraphSuspended)
{
    ClockedStage clocked;
    auto& stage = clocked.stage;
    ScopedHome home(stage.root);
    stage.config->setSendReport(true);
    // The settings keep no copy in memory: the key written into the file is what the program reads.
    const auto settings = stage.settingsFile("config.json");
    auto json = juce::JSON::parse(settings);
    ASSERT_TRUE(json.isObject());
    json.getDynamicObject()->setProperty("generate_log_file", true);
    ASSERT_TRUE(settings.replaceWithText(juce::JSON::toString(json)));
    ASSERT_TRUE(stage.config->getGenerateLogFile());
    stage.open();
    auto& main = stage.main();
    auto& controller = stage.controller();
    ASSERT_NE(main.getSentry(), nullptr);
    const auto log = main.getSentry()->getLogFile();
    ASSERT_TRUE(log.isAChildOf(stage.root)) << log.getFullPathName();
    EXPECT_EQ(log.getFileName(), "log.txt");

    // The song track ready, so that priming reaches its engine.
    auto* processor = controller.GetSingerProcessor(0);
    ASSERT_NE(processor, nullptr);
    editor_testing::pumpUntil([&] { return processor->GetSinger()->IsReady(); }, "the default voice",
                              juce::RelativeTime::seconds(60));

    const int tracks = controller.GetNumTracks();
    ASSERT_TRUE(controller.AddTrack(TrackRecord::AudioTrack, -1, {}));
    auto driver = keyboard(stage);
    const auto linesAfter = [&](const juce::String& marker)
    {
        auto lines = juce::StringArray::fromLines(log.loadFileAsString());
        lines.removeEmptyStrings();
        int at = lines.size() - 1;
        while (at >= 0 && lines[at] != marker)
            --at;
        EXPECT_GE(at, 0) << marker;
        lines.removeRange(0, at + 1);
        return lines;
    };

    press(*driver, clocked.clock, key('z', ctrl));
    EXPECT_EQ(controller.GetNumTracks(), tracks);
    EXPECT_TRUE(linesAfter("Normal : Undo : Add Track").contains("Normal : GetElapsedTimeParameter"))
        << "every song track is primed after the undo";
    press(*driver, clocked.clock, key('y', ctrl));
    EXPECT_EQ(controller.GetNumTracks(), tracks + 1);
    linesAfter("Normal : Redo : Add Track");

    // An action's undo runs suspended, and the graph resumes after it, also when the undo fails.
    for (const bool fail : {false, true})
    {
        std::vector<bool> seen;
        controller.GetUndoManager().beginNewTransaction("Probe");
        controller.GetUndoManager().perform(new ProbeAction(controller, seen, fail));
        press(*driver, clocked.clock, key('z', ctrl));
        EXPECT_EQ(seen, std::vector<bool>{true}) << fail;
        EXPECT_FALSE(controller.GetGraph().isSuspended()) << fail;
        const auto after = linesAfter("Normal : Undo : Probe");
        EXPECT_EQ(after.contains("Problem : Failed to undo"), fail);
    }

    // Nothing to undo or redo: no breadcrumb.
    controller.GetUndoManager().clearUndoHistory();
    const auto commandLines = [&]
    {
        int count = 0;
        for (const auto& line : juce::StringArray::fromLines(log.loadFileAsString()))
            count += line.startsWith("Normal : Undo : ") || line.startsWith("Normal : Redo : ") ? 1 : 0;
        return count;
    };
    const int before = commandLines();
    press(*driver, clocked.clock, key('z', ctrl));
    press(*driver, clocked.clock, key('y', ctrl));
    EXPECT_EQ(commandLines(), before);
}

TEST(MainComponentCrashReports, WithoutADsnTheProgramLogsWorksAndExitsWithoutAConnection)
{
    app_testing::Stage stage;
    ScopedHome home(stage.root);
    ::unsetenv("VOXTREL_CRASH_REPORT_DSN");
    stage.config->setSendReport(true);
    const auto settings = stage.settingsFile("config.json");
    auto json = juce::JSON::parse(settings);
    ASSERT_TRUE(json.isObject());
    json.getDynamicObject()->setProperty("generate_log_file", true);
    ASSERT_TRUE(settings.replaceWithText(juce::JSON::toString(json)));
    const auto connections = HttpsTransfer::startedTransfers();

    stage.open();
    auto* sentry = stage.main().getSentry();
    ASSERT_NE(sentry, nullptr);
    editor_testing::pumpUntil([&] { return sentry->isInitialised(); }, "crash-report start-up",
                              juce::RelativeTime::seconds(20));
    EXPECT_EQ(sentry->getClient(), nullptr);
    const auto log = sentry->getLogFile();
    const int tracks = stage.controller().GetNumTracks();
    ASSERT_TRUE(stage.controller().AddTrack(TrackRecord::AudioTrack, -1, {}));
    EXPECT_EQ(stage.controller().GetNumTracks(), tracks + 1);
    stage.close();

    EXPECT_EQ(HttpsTransfer::startedTransfers(), connections);
    const auto lines = juce::StringArray::fromLines(log.loadFileAsString());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "App Start");
    EXPECT_TRUE(lines.contains("memory : " + SentryWrapper::memoryTag(SentryWrapper::installedMemoryBytes())));
}
