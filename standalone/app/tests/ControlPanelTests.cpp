// The strip at the top of the main window: its layout, the time display, the transport clicks through
// the window, undo and redo through the command manager, the tooltips with their keys, the icons in
// both themes, and the news that arrives from its own thread after the constructor has returned.
#include "AppStage.h"

#include "editor/shell/NewsComponent.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/Screenshots.h"
#include "editor/widgets/Artwork.h"
#include "services/web/testing/LoopbackHttpsService.h"
#include "standalone/app/ControlPanel.h"

#include <condition_variable>
#include <iostream>
#include <limits>
#include <mutex>
#include <thread>

namespace
{

using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// The transport calls the panel makes, in order, as text.
struct RecordingPlayControl : IPlayControl
{
    // Keeps the last value as well as the record, so IsPlaying answers the way a transport would
    // after the same calls. The clicks on Stop depend on that: they mean something else while
    // playing than while stopped.
    void TransportPlay(bool play, bool notify) override
    {
        record("TransportPlay", play, notify);
        playing = play;
    }
    void TransportLoop(bool loop, bool notify) override { record("TransportLoop", loop, notify); }
    // Setting and reading the range leave no entry in the calls. The tests compare the whole list,
    // so an entry here would break the loop comparison.
    void SetLoopRange(LoopRange r) override { range = r; }
    LoopRange GetLoopRange() const override { return range; }
    void MovePosition(Seconds) override { calls.add("MovePosition"); }
    void MoveToStartPosition() override { calls.add("MoveToStartPosition"); }
    void SetPlayPosition(Seconds) override { calls.add("SetPlayPosition"); }
    bool IsPlaying() const override { return playing; }

    // Gives texts such as "TransportPlay (true, false)". The tests compare them literally, so the
    // spacing is part of the contract.
    void record(const char* name, bool a, bool b)
    {
        calls.add(juce::String(name) + " (" + (a ? "true" : "false") + ", " + (b ? "true" : "false") + ")");
    }

    juce::StringArray calls;
    bool playing = false;
    LoopRange range;
};

// Answers with `answer` after `delay`, sooner when cancelled.
class DelayedNewsSource : public NewsSource
{
public:
    // The answer is filled before the source is handed to a panel, and afterwards it is only read,
    // so the fetching thread sees it complete.
    DelayedNewsSource(std::vector<int> ids, juce::RelativeTime wait) : delay(wait)
    {
        for (int id : ids)
        {
            NewsInformation entry;
            entry.id = id;
            answer.entries.push_back(entry);
        }
    }

    // Runs on the news thread. The predicate keeps a spurious wake-up from ending the wait early,
    // and a cancellation that came before the wait lets it return at once. With a delay of zero it
    // hardly waits at all. The entries are returned even after a cancellation, so discarding them
    // is left to the caller.
    NewsList fetchNews() override
    {
        std::unique_lock<std::mutex> hold(mutex);
        woken.wait_for(hold, std::chrono::milliseconds(delay.inMilliseconds()), [this] { return cancelled; });
        // Set on both ways out, after the delay and after a cancellation. It tells that the fetch
        // has ended, not that its result was used.
        answered = true;
        return answer;
    }
    void cancel() override
    {
        {
            // The flag changes under the mutex, so it cannot slip in between the fetch's check and
            // its sleep, which would lose the wake-up for the whole delay. The block ends before
            // the notification, so the woken thread does not run into a lock still held.
            const std::lock_guard<std::mutex> hold(mutex);
            cancelled = true;
        }
        woken.notify_all();
    }

    // Atomic because the test reads it on its own thread while the fetch writes it on another.
    std::atomic<bool> answered{false};

private:
    NewsList answer;
    juce::RelativeTime delay;
    std::mutex mutex;
    std::condition_variable woken;
    bool cancelled = false;
};

// A panel across the top of an 800 x 500 backdrop in the program's theme, over settings of its own.
struct PanelStage
{
    // Builds the panel but opens no window; tests that click or take pictures call show first.
    explicit PanelStage(std::shared_ptr<NewsSource> news = std::make_shared<EmptyNewsSource>(),
                        const juce::Array<int>& readIds = {}, bool dark = true)
        : theme(dark), root(TemporaryFolder().getChildFile("voxtrel-panel-" + juce::Uuid().toString())),
          config(root.getChildFile("settings"), root.getChildFile("old"))
    {
        root.createDirectory();
        // The language and the read ids are stored before the panel exists, so whatever it reads
        // from the settings while starting is already there.
        config.setDisplayLanguage("en");
        config.setAlreadyReadNewsList(readIds);
        // The source is moved in and the stage keeps no reference to it. The test of the destroyed
        // panel relies on this when it counts the remaining owners.
        panel.emplace(control, &commands, config, std::move(news));
        backdrop.setSize(800, 500);
        backdrop.addAndMakeVisible(*panel);
        panel->setBounds(0, 0, 800, 40);
    }
    // The driver goes first because it works on the backdrop, then the panel, whose settings lie
    // in the folder that is deleted last. The panel is an optional so that it can be ended here,
    // ahead of the other members.
    ~PanelStage()
    {
        driver.reset();
        panel.reset();
        root.deleteRecursively();
    }

    WindowDriver& show()
    {
        driver = std::make_unique<WindowDriver>(backdrop);
        editor_testing::waitForSplash(*driver);
        return *driver;
    }
    // Needs an earlier call of show, which creates the driver.
    void click(juce::Component& c)
    {
        driver->click(driver->centreOf(c));
        // A command button invokes its command by a posted message.
        editor_testing::pumpPosted();
    }

    // The order of the members matters. The root is set before the config that uses its path, and
    // the control, commands and config come before the panel that is built over them, so they also
    // outlive it.
    editor_testing::ScopedTheme theme;
    juce::File root;
    Config config;
    RecordingPlayControl control;
    juce::ApplicationCommandManager commands;
    editor_testing::Backdrop backdrop;
    std::optional<ControlPanel> panel;
    std::unique_ptr<WindowDriver> driver;
};

juce::Rectangle<int> boundsOf(const juce::Component& c)
{
    return c.getBounds();
}

} // namespace

// Compares exact rectangles at a height of 40, then at a size where the squares no longer fit, and
// last the texts and fonts, which do not depend on the size.
TEST(ControlPanel, CentresTheTransportGroupAndLetsItRunPastANarrowEdge)
{
    PanelStage stage;
    auto& panel = *stage.panel;
    // At height 40 the group is 4 * 40 + 100 = 260 wide. Width 300 leaves 40, half of it on each
    // side. Width 200 gives -60 / 2 = -30, so the group starts left of the panel's edge. Width 801
    // gives 541 / 2, cut to 270.
    struct Case
    {
        int width;
        int d;
    };
    // d = (w - 4h - 100) / 2 in whole pixels, unclamped.
    for (const auto& c : {Case{300, 20}, Case{200, -30}, Case{801, 270}})
    {
        SCOPED_TRACE(c.width);
        panel.setSize(c.width, 40);
        EXPECT_EQ(boundsOf(panel.getUndoButton()), juce::Rectangle<int>(0, 0, 40, 40));
        EXPECT_EQ(boundsOf(panel.getRedoButton()), juce::Rectangle<int>(40, 0, 40, 40));
        EXPECT_EQ(boundsOf(panel.getToStartButton()), juce::Rectangle<int>(c.d, 0, 40, 40));
        EXPECT_EQ(boundsOf(panel.getStopButton()), juce::Rectangle<int>(c.d + 40, 0, 40, 40));
        EXPECT_EQ(boundsOf(panel.getPlayButton()), juce::Rectangle<int>(c.d + 80, 0, 40, 40));
        EXPECT_EQ(boundsOf(panel.getLoopButton()), juce::Rectangle<int>(c.d + 120, 0, 40, 40));
        // The label's 10 and the text's 30 pixels share the height of 40 in a column 100 wide.
        EXPECT_EQ(boundsOf(panel.getTimeLabel()), juce::Rectangle<int>(c.d + 160, 0, 100, 10));
        EXPECT_EQ(boundsOf(panel.getTimeText()), juce::Rectangle<int>(c.d + 160, 10, 100, 30));
        EXPECT_EQ(boundsOf(panel.getNewsButton()), juce::Rectangle<int>(c.width - 40, 0, 40, 40));
    }
    // Lower than 40 and narrower than high: the squares shrink to the smaller side.
    panel.setSize(30, 36);
    // The smaller side is 30, so each square becomes 30 wide and keeps the full height of 36. Undo
    // uses up the whole width, Redo is left with a width of 0 at x = 30, and News, placed from the
    // right at 30 - 30 = 0, covers Undo.
    EXPECT_EQ(boundsOf(panel.getUndoButton()), juce::Rectangle<int>(0, 0, 30, 36));
    EXPECT_EQ(boundsOf(panel.getRedoButton()), juce::Rectangle<int>(30, 0, 0, 36));
    EXPECT_EQ(boundsOf(panel.getNewsButton()), juce::Rectangle<int>(0, 0, 30, 36));

    EXPECT_EQ(panel.getTimeLabel().getText(), "SECONDS");
    EXPECT_EQ(panel.getTimeText().getText(), "00:00.000");
    EXPECT_FALSE(panel.getTimeText().isEditable());
    EXPECT_EQ(panel.getTimeText().findColour(juce::Label::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ(panel.getTimeLabel().getJustificationType(), juce::Justification::centredTop);
    EXPECT_EQ(panel.getTimeLabel().getFont().getHeight(), 10.0f);
    EXPECT_EQ(panel.getTimeText().getFont().getHeight(), 18.0f);
}

// Pins the static formatter first, then one value on its way through the panel into the label.
TEST(ControlPanel, TimeShowsWholeMilliseconds)
{
    struct Case
    {
        double seconds;
        const char* text;
    };
    // Milliseconds are cut off, not rounded, so 59.9996 stays below the full minute. Values such
    // as 1.001 are stored slightly below their decimal form, and 1.001 * 1000 comes out just under
    // 1001, so cutting the bare product would lose a millisecond. Minutes run on past 59 without
    // an hours field. Negative times and NaN show as zero.
    for (const auto& c : {Case{0.0, "00:00.000"}, Case{59.9996, "00:59.999"}, Case{61.5, "01:01.500"},
                          Case{3600.0, "60:00.000"}, Case{6000.0, "100:00.000"}, Case{1.001, "00:01.001"},
                          Case{4.35, "00:04.350"}, Case{48048.0 / 48000.0, "00:01.001"}, Case{-0.5, "00:00.000"},
                          Case{std::numeric_limits<double>::quiet_NaN(), "00:00.000"}})
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ControlPanel::formatTime(c.seconds), c.text);
    }
    PanelStage stage;
    stage.panel->setTime(4.35);
    EXPECT_EQ(stage.panel->getTimeText().getText(), "00:04.350");
}

// Every expected transport call carries false as its second argument: for its own clicks the panel
// sets the buttons itself and asks for no report back. The scenes follow one another, each
// starting from the state the last one left.
TEST(ControlPanel, TransportClicksDriveTheControllerWithoutItsReports)
{
    PanelStage stage;
    auto& panel = *stage.panel;
    // A reference to the live list, which is cleared before each scene because the comparisons
    // cover all calls since then.
    auto& calls = stage.control.calls;
    stage.show();
    EXPECT_TRUE(panel.getStopButton().getToggleState());
    EXPECT_FALSE(panel.getPlayButton().getToggleState());
    EXPECT_FALSE(panel.getLoopButton().getToggleState());

    // Stop while stopped: back to the start; stop stays on.
    stage.click(panel.getStopButton());
    EXPECT_EQ(calls, juce::StringArray("MoveToStartPosition"));
    EXPECT_TRUE(panel.getStopButton().getToggleState());
    EXPECT_FALSE(panel.getPlayButton().getToggleState());

    // Play, and play again while playing: the controller hears it twice, the buttons keep their states.
    calls.clear();
    stage.click(panel.getPlayButton());
    stage.click(panel.getPlayButton());
    EXPECT_EQ(calls, juce::StringArray({"TransportPlay (true, false)", "TransportPlay (true, false)"}));
    EXPECT_TRUE(panel.getPlayButton().getToggleState());
    EXPECT_FALSE(panel.getStopButton().getToggleState());

    // Stop while playing stops the transport; to start moves the position whatever the state.
    calls.clear();
    stage.click(panel.getStopButton());
    stage.click(panel.getToStartButton());
    EXPECT_EQ(calls, juce::StringArray({"TransportPlay (false, false)", "MoveToStartPosition"}));
    EXPECT_TRUE(panel.getStopButton().getToggleState());
    EXPECT_FALSE(panel.getToStartButton().getToggleState());

    // Loop without a range ends off and switches looping off; with one it toggles and says so.
    calls.clear();
    // The range is still the default one here, which counts as none, so the first click sends
    // false. After a range of 2 to 4 seconds is set, the next two clicks send true and false, and
    // together they give the three expected entries.
    stage.click(panel.getLoopButton());
    EXPECT_FALSE(panel.getLoopButton().getToggleState());
    stage.control.range = {Seconds{2.0}, Seconds{4.0}};
    stage.click(panel.getLoopButton());
    EXPECT_TRUE(panel.getLoopButton().getToggleState());
    stage.click(panel.getLoopButton());
    EXPECT_FALSE(panel.getLoopButton().getToggleState());
    EXPECT_EQ(calls, juce::StringArray({"TransportLoop (false, false)", "TransportLoop (true, false)",
                                        "TransportLoop (false, false)"}));

    // The transport's own reports set the buttons and run no handler.
    calls.clear();
    // A handler running here would send the transport's own report back to it as a new command.
    // The list of calls therefore has to stay empty while the buttons change.
    panel.setPlayingState(true);
    EXPECT_TRUE(panel.getPlayButton().getToggleState());
    EXPECT_FALSE(panel.getStopButton().getToggleState());
    panel.setPlayingState(false);
    EXPECT_FALSE(panel.getPlayButton().getToggleState());
    EXPECT_TRUE(panel.getStopButton().getToggleState());
    panel.setLoopState(true);
    EXPECT_TRUE(panel.getLoopButton().getToggleState());
    EXPECT_TRUE(calls.isEmpty()) << calls.joinIntoString(", ");
}

TEST(Icons, ThePlayIconTakesTheIconColourWhileOffAndItsOwnWhiteWhileOn)
{
    for (const bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        PanelStage stage(std::make_shared<EmptyNewsSource>(), {}, dark);
        auto& theme = stage.theme;
        auto& panel = *stage.panel;
        auto& driver = stage.show();
        // Moves the pointer below the 40 pixel high panel, so no hover effect changes the colour
        // that is sampled.
        stage.driver->moveTo({400.0f, 300.0f});
        editor_testing::pumpPosted();
        // The centre is in the panel's coordinates. It can be used on the picture directly because
        // the panel lies at the origin of the backdrop.
        const auto centre = panel.getPlayButton().getBounds().getCentre();
        auto shot = driver.snapshot();
        EXPECT_EQ(shot.getPixelAt(centre.x, centre.y), theme.lookAndFeel.findColour(33));
        editor_testing::saveScreenshot(shot.getClippedImage({0, 0, 800, 40}), dark ? "dark" : "light");

        panel.setPlayingState(true);
        editor_testing::pumpPosted();
        // A snapshot is a finished picture, so a new one is needed after the state has changed and
        // the repaint has run.
        shot = driver.snapshot();
        EXPECT_EQ(shot.getPixelAt(centre.x, centre.y), juce::Colours::white);
        editor_testing::saveScreenshot(shot.getClippedImage({0, 0, 800, 40}), dark ? "dark-playing" : "light-playing");
        for (auto* button : {&panel.getUndoButton(), &panel.getRedoButton(), &panel.getStopButton(),
                             &panel.getToStartButton(), &panel.getLoopButton()})
        {
            SCOPED_TRACE(button->getName());
            // An icon that could not be read would leave this image null, so the check covers the
            // other transport and history icons without sampling their pixels.
            EXPECT_NE(button->getNormalImage(), nullptr);
            EXPECT_EQ(button->findColour(juce::TextButton::buttonColourId), theme.lookAndFeel.findColour(15));
        }
    }
}

// Runs the panel's own set-up on a separate button with markup that is not SVG, with text that is
// not XML and with nothing at all.
TEST(Icons, ATextThatIsNoSvgLeavesTheButtonWithoutImagesButWithItsTooltipAndColour)
{
    // Uses the whole application because the tooltip takes its name from a registered command; the
    // bare panel stage has a command manager with nothing registered.
    app_testing::Stage stage;
    stage.open();
    auto& panel = *stage.main().getControlPanel();
    for (const char* text : {"<html><body/></html>", "not xml at all", ""})
    {
        SCOPED_TRACE(text);
        juce::DrawableButton button("probe", juce::DrawableButton::ImageOnButtonBackground);
        panel.setUpTransportButton(button, 0x2006, text);
        EXPECT_EQ(button.getNormalImage(), nullptr);
        // Cuts the tooltip before its first key, as the keys follow the name in square brackets.
        // Without any key the whole text is compared.
        EXPECT_EQ(button.getTooltip().upToFirstOccurrenceOf(" [", false, false), "Stop");
        EXPECT_EQ(button.findColour(juce::TextButton::buttonColourId), panel.getLookAndFeel().findColour(15));
    }
}

// Covers both directions in the real window: the controller's reports change the panel, and a
// click on the panel ends as a command in the manager.
TEST(ControlPanel, InTheMainWindowItFollowsTheTransportAndTheUndoHistory)
{
    app_testing::Stage stage;
    stage.withTestDevice = true;
    auto& window = stage.open();
    ASSERT_EQ(OpenTestDevice(stage.main().deviceManager, 48000.0, 512), "");
    auto& main = stage.main();
    auto* panel = main.getControlPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(0, 0, main.getWidth(), 40));
    auto driver = WindowDriver::forDesktopWindow(window);
    editor_testing::waitForSplash(window);

    // The controller's reports reach the display.
    auto& controller = stage.controller();
    // Checked without running the message loop, so the report has to reach the label within the
    // call itself.
    controller.SetPlayPosition(Seconds{61.5});
    EXPECT_EQ(panel->getTimeText().getText(), "01:01.500");
    controller.SetLoopRange({Seconds{1.0}, Seconds{3.0}});
    // Here the second argument is true, unlike in the panel's own calls, so the controller reports
    // the change and the panel's buttons follow.
    controller.TransportLoop(true, true);
    EXPECT_TRUE(panel->getLoopButton().getToggleState());
    controller.TransportPlay(true, true);
    EXPECT_TRUE(panel->getPlayButton().getToggleState());
    EXPECT_FALSE(panel->getStopButton().getToggleState());
    controller.TransportPlay(false, true);
    EXPECT_FALSE(panel->getPlayButton().getToggleState());
    EXPECT_TRUE(panel->getStopButton().getToggleState());
    controller.TransportLoop(false, true);

    // Undo and redo follow the history and invoke their commands through the command manager.
    editor_testing::pumpPosted();
    EXPECT_FALSE(panel->getUndoButton().isEnabled());
    EXPECT_FALSE(panel->getRedoButton().isEnabled());
    // A button that took the keyboard focus on a click would draw later key presses away from the
    // editor being worked in.
    EXPECT_FALSE(panel->getUndoButton().getWantsKeyboardFocus());
    // Renaming a track adds a step to the undo history. The button follows through the message
    // loop, hence the wait.
    controller.SetTrackName(0, "Renamed");
    ASSERT_TRUE(pumpUntil([&] { return panel->getUndoButton().isEnabled(); }, "undo enabled"));
    EXPECT_FALSE(panel->getRedoButton().isEnabled());

    // Collects the id of each command the manager invokes while it is registered as a listener.
    struct Invocations : juce::ApplicationCommandManagerListener
    {
        void applicationCommandInvoked(const juce::ApplicationCommandTarget::InvocationInfo& info) override
        {
            ids.add(info.commandID);
        }
        void applicationCommandListChanged() override {}
        juce::Array<juce::CommandID> ids;
    } invocations;
    stage.commands.addListener(&invocations);
    driver->click(driver->centreOf(panel->getUndoButton()));
    ASSERT_TRUE(pumpUntil([&] { return !invocations.ids.isEmpty(); }, "the undo command"));
    // The loop runs once more after the first invocation. A second one would then be in the list
    // as well, and the comparison below would fail.
    editor_testing::pumpPosted();
    // The listener is a local object declared after the stage and so dies before it. It has to be
    // taken off the manager, which would otherwise keep a pointer to it.
    stage.commands.removeListener(&invocations);
    EXPECT_EQ(invocations.ids, juce::Array<juce::CommandID>(juce::StandardApplicationCommandIDs::undo));
}

TEST(ControlPanel, TheMainWindowShowsItAcrossTheTopInBothThemes)
{
    for (const bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        app_testing::Stage stage;
        // The colour mode is stored before the window opens, so the window is built in that theme.
        stage.config->setColorMode(dark ? 0 : 1);
        auto& window = stage.open();
        auto& main = stage.main();
        auto* panel = main.getControlPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(0, 0, main.getWidth(), 40));
        ASSERT_NE(main.getTrackPanel(), nullptr);
        EXPECT_EQ(main.getTrackPanel()->getY(), 40);
        auto driver = WindowDriver::forDesktopWindow(window);
        editor_testing::waitForSplash(window);
        panel->setTime(83.25);
        const auto shot = driver->snapshot();
        // The panel is nested inside the window here, so the button's centre has to be translated
        // into window coordinates before the picture is sampled.
        const auto centre = driver->toWindow(*panel, panel->getPlayButton().getBounds().getCentre().toFloat());
        EXPECT_EQ(shot.getPixelAt(juce::roundToInt(centre.x), juce::roundToInt(centre.y)),
                  main.getLookAndFeel().findColour(33));
        editor_testing::saveScreenshot(shot, dark ? "dark" : "light");
    }
}

TEST(ControlPanel, TooltipsNameTheCommandAndTheKeysOfItsMapping)
{
    app_testing::Stage stage;
    stage.open();
    auto& panel = *stage.main().getControlPanel();
    auto* mappings = stage.commands.getKeyMappings();
    // Builds the expected end of a tooltip from the mappings in force, one bracketed text for each
    // key in their order, so two keys give " [a] [b]" and none gives nothing.
    const auto keyTexts = [&](juce::CommandID id)
    {
        juce::String text;
        for (const auto& key : mappings->getKeyPressesAssignedToCommand(id))
            text << " [" << key.getTextDescription() << "]";
        return text;
    };
    const juce::KeyPress space(juce::KeyPress::spaceKey);
    // The id 0x2005 is 8197, "Play" in the command table. The rest of the test removes Space from
    // it, so the test stops here if Space was not assigned.
    ASSERT_TRUE(mappings->getKeyPressesAssignedToCommand(0x2005).contains(space));
    EXPECT_EQ(panel.getPlayButton().getTooltip(), TRANS("Play") + keyTexts(0x2005));
    EXPECT_TRUE(panel.getPlayButton().getTooltip().contains(" [" + space.getTextDescription() + "]"));
    EXPECT_EQ(panel.getLoopButton().getTooltip(), TRANS("Loop") + keyTexts(0x2009));

    // Space moves from Play to P; the next look-and-feel change shows it.
    mappings->removeKeyPress(space);
    mappings->addKeyPress(0x2005, juce::KeyPress('p'));
    panel.sendLookAndFeelChange();
    const auto tooltip = panel.getPlayButton().getTooltip();
    EXPECT_EQ(tooltip, TRANS("Play") + keyTexts(0x2005));
    EXPECT_FALSE(tooltip.contains(space.getTextDescription()));
    EXPECT_TRUE(tooltip.contains(" [" + juce::KeyPress('p').getTextDescription() + "]"));
}

TEST(News, TheConstructorReturnsBeforeTheAnswerAndTheBadgeFollowsIt)
{
    auto source = std::make_shared<DelayedNewsSource>(std::vector<int>{3, 5}, juce::RelativeTime::seconds(2));
    const auto started = juce::Time::getMillisecondCounterHiRes();
    PanelStage stage(source);
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    std::cout << "[ figure ] the panel's constructor took " << took << " ms with a 2 s news source\n";
    // The proof that the constructor did not wait is that the source has not answered yet. The
    // measured time is only printed, so no time limit on the constructor has to be chosen.
    EXPECT_FALSE(source->answered.load());
    // The list is empty at this point in any case, since the answer arrives through the message
    // loop, which the test has not run yet.
    EXPECT_TRUE(stage.panel->getNewsList().entries.empty());
    EXPECT_FALSE(stage.panel->getNewsButton().getUnreadMark());

    ASSERT_TRUE(pumpUntil([&] { return stage.panel->getNewsButton().getUnreadMark(); }, "the news badge"));
    EXPECT_TRUE(source->answered.load());
    EXPECT_EQ(stage.panel->getNewsList().entries.size(), 2u);
}

TEST(News, TheBadgeIsOnWhileSomeEntryIsUnread)
{
    // One unread entry is enough: with 3 and 5 listed and 3 read, 5 switches the badge on. A read
    // id that is no longer listed, as in the last case, does not.
    struct Case
    {
        std::vector<int> news;
        juce::Array<int> read;
        bool badge;
    };
    for (const auto& c : {Case{{3, 5}, {}, true}, Case{{3, 5}, {3, 5}, false}, Case{{3, 5}, {3}, true},
                          Case{{}, {}, false}, Case{{}, {3}, false}})
    {
        SCOPED_TRACE(juce::String(c.news.size()) + " entries, " + juce::String(c.read.size()) + " read");
        auto source = std::make_shared<DelayedNewsSource>(c.news, juce::RelativeTime());
        PanelStage stage(source, c.read);
        // Waits for the arrival and not for the badge, which stays off in three of the five cases
        // and would leave nothing to wait for.
        ASSERT_TRUE(pumpUntil([&] { return stage.panel->hasNewsArrived(); }, "the answer"));
        EXPECT_TRUE(source->answered.load());
        EXPECT_EQ(stage.panel->getNewsList().entries.size(), c.news.size());
        EXPECT_EQ(stage.panel->getNewsButton().getUnreadMark(), c.badge);
    }
}

// Follows one entry with the id 3 from the badge through the call-out to the stored settings,
// where it must appear only once the box has closed.
TEST(News, TheCallOutOpensInTheRightColumnAndClosingItStoresTheReadIds)
{
    auto source = std::make_shared<DelayedNewsSource>(std::vector<int>{3}, juce::RelativeTime());
    PanelStage stage(source);
    auto& panel = *stage.panel;

    // Without a parent a click opens nothing.
    stage.backdrop.removeChildComponent(&panel);
    panel.showNews();
    EXPECT_EQ(editor_testing::findOnDesktop<NewsComponent>(), nullptr);
    stage.backdrop.addAndMakeVisible(panel);

    auto& driver = stage.show();
    ASSERT_TRUE(pumpUntil([&] { return panel.getNewsButton().getUnreadMark(); }, "the news badge"));
    stage.click(panel.getNewsButton());
    // This pointer turns null when the box is deleted, which is how the test later notices that
    // closing is complete.
    juce::Component::SafePointer<juce::CallOutBox> box;
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            // The box is looked for among the backdrop's children because it opens inside the
            // panel's parent and not as a window of its own.
            for (auto* child : stage.backdrop.getChildren())
                if (auto* b = dynamic_cast<juce::CallOutBox*>(child))
                    box = b;
            return box != nullptr && box->isShowing();
        },
        "the call-out box"));
    // The right half of the 800 wide backdrop, from below the 40 high panel to the bottom: 800 / 2
    // = 400 wide and 500 - 40 = 460 high.
    const juce::Rectangle<int> column(400, 40, 400, 460);
    EXPECT_TRUE(column.contains(box->getBounds())) << box->getBounds().toString();
    auto* news = editor_testing::findOnDesktop<NewsComponent>();
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->getBounds().getWidth(), 400);
    EXPECT_EQ(news->getBounds().getHeight(), 460);
    // A picture taken during the fade would show the box half transparent.
    pumpUntil([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }, "the call-out's fade");
    editor_testing::pumpPosted();
    editor_testing::saveScreenshot(driver.snapshot());

    auto* content = news->getContent();
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->getNumItems(), 1);
    auto& item = content->getItem(0);
    EXPECT_FALSE(item.isRead());
    stage.click(item.getUnreadButton());
    ASSERT_TRUE(pumpUntil([&] { return item.isRead(); }, "the entry marked read"));
    // Marking the entry changes only the open list. Nothing reaches the settings before the box
    // closes.
    EXPECT_TRUE(stage.config.getAlreadyReadNewsList().isEmpty());

    box->dismiss();
    ASSERT_TRUE(pumpUntil([&] { return box == nullptr; }, "the call-out box to close"));
    // This constructor makes an array with the single value 3, not one of three elements.
    EXPECT_EQ(stage.config.getAlreadyReadNewsList(), juce::Array<int>(3));
    EXPECT_FALSE(panel.getNewsButton().getUnreadMark());
}

// Panel and backdrop are both 30 high, so there is no room below the panel. The box must still
// open, with content of height 0 rather than a negative one.
TEST(News, UnderAParentLowerThanThePanelTheCallOutIsEmpty)
{
    PanelStage stage;
    stage.backdrop.setSize(800, 30);
    stage.panel->setBounds(0, 0, 800, 30);
    stage.show();
    stage.panel->showNews();
    auto* news = editor_testing::findOnDesktop<NewsComponent>();
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->getHeight(), 0);
    // The news component's parent is the call-out box. It is held weakly because dismissing it
    // deletes it later, from the message loop.
    juce::Component::SafePointer<juce::Component> box(news->getParentComponent());
    ASSERT_NE(dynamic_cast<juce::CallOutBox*>(box.getComponent()), nullptr);
    dynamic_cast<juce::CallOutBox*>(box.getComponent())->dismiss();
    ASSERT_TRUE(pumpUntil([&] { return box == nullptr; }, "the call-out box to close"));
}

TEST(News, APanelDestroyedBeforeTheAnswerIsNotTouched)
{
    // Gone while the source still works: the request is cancelled and nothing is delivered.
    {
        // Two seconds are long enough for the panel to be destroyed while the fetch is still
        // waiting.
        auto source = std::make_shared<DelayedNewsSource>(std::vector<int>{3}, juce::RelativeTime::seconds(2));
        auto stage = std::make_unique<PanelStage>(source);
        stage.reset();
        // The flag being set right after the destruction shows that the panel cancelled the fetch
        // and that the fetch had ended by then.
        EXPECT_TRUE(source->answered.load());
        // Only the test's own pointer is left, so neither the panel nor its thread still holds the
        // source.
        EXPECT_EQ(source.use_count(), 1);
        // Had anything been posted, it would run before this marker.
        EXPECT_TRUE(editor_testing::pumpPosted());
    }
    // Gone with the answer already on its way to the message thread: the weak reference is empty.
    {
        auto source = std::make_shared<DelayedNewsSource>(std::vector<int>{3}, juce::RelativeTime());
        auto stage = std::make_unique<PanelStage>(source);
        // Not pumped: the answer must still be waiting in the queue when the panel goes.
        const auto giveUp = juce::Time::getMillisecondCounterHiRes() + 20000.0;
        // Polls without running the message loop. Any pumping here would deliver the answer to the
        // living panel and miss the case under test. The loop gives up after 20 seconds, and the
        // assertion below then reports it.
        while (!stage->panel->isNewsHandedOn() && juce::Time::getMillisecondCounterHiRes() < giveUp)
            std::this_thread::yield();
        ASSERT_TRUE(stage->panel->isNewsHandedOn());
        EXPECT_TRUE(source->answered.load());
        // Handed on but not arrived means that the answer is still in the queue, which is the
        // moment the panel has to vanish.
        EXPECT_FALSE(stage->panel->hasNewsArrived());
        stage.reset();
        // Running the queue now delivers the answer after its receiver has gone. A delivery
        // through a plain pointer would touch the destroyed panel here.
        EXPECT_TRUE(editor_testing::pumpPosted());
    }
}

TEST(Icons, TheArtworkHasItsShapesWhereTheButtonsExpectThem)
{
    // Points in view-box units, drawn at 2 pixels a unit (4 for the small undo and redo arrows). The
    // drawable keeps the view box's own coordinates (the button fits its bounds), so the loop's centre
    // is its origin.
    struct Point
    {
        float x, y;
        bool white;
    };
    // The expected points have to lie clear of the outlines, since a pixel on a smoothed edge is
    // neither full white nor empty.
    struct Case
    {
        const char* file;
        juce::Point<float> size; // the drawing's width and height
        float scale;
        juce::Point<float> origin; // the view box's top left
        std::vector<Point> points;
    };
    const Case cases[]{
        {"TransportPlay.svg",
         {100, 100},
         2.0f,
         {0, 0},
         {{5, 50, true}, {90, 50, true}, {90, 10, false}, {50, 10, false}}},
        {"TransportStop.svg",
         {100, 100},
         2.0f,
         {0, 0},
         {{50, 50, true}, {12, 88, true}, {5, 5, false}, {95, 50, false}}},
        {"TransportToStart.svg",
         {100, 100},
         2.0f,
         {0, 0},
         {{5, 2, true}, {5, 98, true}, {50, 50, true}, {95, 50, true}, {50, 10, false}}},
        {"TransportLoop.svg",
         {200, 200},
         1.0f,
         {-100, -100},
         {{0, -75, true}, {0, 75, true}, {53, 53, true}, {0, 0, false}, {-90, -90, false}}},
        {"EditUndo.svg", {24.7f, 23.6f}, 4.0f, {0, 0}, {{2.5f, 8, true}, {18, 8, true}, {22.5f, 8, false}}},
        {"EditRedo.svg", {24.7f, 23.6f}, 4.0f, {0, 0}, {{22.2f, 8, true}, {6.7f, 8, true}, {2.2f, 8, false}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        auto icon = Artwork::createDrawable(c.file);
        ASSERT_NE(icon, nullptr);
        // Rounded to whole pixels, so the undo arrow's 24.7 by 23.6 units at scale 4 become an
        // image of 99 by 94.
        const auto width = juce::roundToInt(c.size.x * c.scale), height = juce::roundToInt(c.size.y * c.scale);
        // The image starts cleared, so a pixel the drawing leaves alone reads as 0, transparent
        // black.
        juce::Image image(juce::Image::ARGB, width, height, true);
        {
            // The graphics context ends with this block, before any pixel is read, so the drawing
            // is complete by then.
            juce::Graphics g(image);
            // Moves first and scales afterwards; the other way round the offset would not be
            // scaled. For the loop, whose view box starts at (-100, -100), the point (0, -75)
            // lands on pixel (100, 25), and the lookup below does the same sum.
            icon->draw(g, 1.0f, juce::AffineTransform::translation(-c.origin).scaled(c.scale));
        }
        for (const auto& p : c.points)
        {
            SCOPED_TRACE(juce::String(p.x) + ", " + juce::String(p.y));
            const auto pixel = image.getPixelAt(juce::roundToInt((p.x - c.origin.x) * c.scale),
                                                juce::roundToInt((p.y - c.origin.y) * c.scale));
            EXPECT_EQ(pixel.getARGB(), p.white ? 0xffffffffu : 0u);
        }
    }
}

// The merged list begins with the ids reported as read, followed by the stored ids the panel did
// not show. A shown id that was not reported is dropped even if it was stored.
TEST(News, TheStoredReadListKeepsWhatThePanelDidNotList)
{
    NewsList shown;
    for (const int id : {3, 5, 7})
    {
        NewsInformation entry;
        entry.id = id;
        shown.entries.push_back(entry);
    }
    struct Case
    {
        juce::Array<int> reported;
        juce::Array<int> stored;
        juce::Array<int> expected;
    };
    // With 3, 5 and 7 shown, the report {7} and the store {5, 7, 9} give {7, 9}: 5 was shown but
    // not reported, 7 is not repeated, and 9 was not shown and so is kept.
    for (const auto& c : {Case{{3}, {}, {3}}, Case{{3, 5}, {1, 2}, {3, 5, 1, 2}}, Case{{}, {3, 5, 9}, {9}},
                          Case{{7}, {5, 7, 9}, {7, 9}}})
        EXPECT_EQ(ControlPanel::mergeReadList(c.reported, c.stored, shown), c.expected);

    // These 1500 ids and the reported one exceed the limit. The cut falls on the end of the list:
    // the reported 3 stays first and the oldest position, 1000, directly after it.
    juce::Array<int> many;
    for (int id = 1000; id < 2500; ++id)
        many.add(id);
    const auto bounded = ControlPanel::mergeReadList({3}, many, shown);
    ASSERT_EQ(bounded.size(), ControlPanel::maxStoredReadIds);
    EXPECT_EQ(bounded[0], 3);
    EXPECT_EQ(bounded[1], 1000);
}

// The empty source gives the same result as a failed fetch, a panel that lists nothing. Closing it
// reports no ids, but 3 and 5 were not shown either, so the merge keeps both.
TEST(News, AFailedFetchLeavesTheStoredReadListWhole)
{
    PanelStage stage(std::make_shared<EmptyNewsSource>(), {3, 5});
    stage.show();
    stage.panel->showNews();
    auto* news = editor_testing::findOnDesktop<NewsComponent>();
    ASSERT_NE(news, nullptr);
    juce::Component::SafePointer<juce::CallOutBox> box(dynamic_cast<juce::CallOutBox*>(news->getParentComponent()));
    ASSERT_NE(box.getComponent(), nullptr);
    box->dismiss();
    ASSERT_TRUE(pumpUntil([&] { return box == nullptr; }, "the call-out box to close"));
    EXPECT_EQ(stage.config.getAlreadyReadNewsList(), juce::Array<int>({3, 5}));
}

TEST(News, TheServicesEntriesShowInTheDisplayLanguage)
{
    // Declared before the stage and so destroyed after it, because the panel's news request may
    // still be using the service until the panel ends.
    LoopbackHttpsService service(LoopbackHttpsService::WithApi{});
    NewsFetchOptions options;
    options.credential = LoopbackHttpsService::credential;
    options.caFile = service.certificate();
    PanelStage stage(std::make_shared<ServiceNewsSource>(service.apiBase(), options), {12, 99});
    // The stage is built with English and the language changes only now, before the news opens.
    // The Japanese texts below therefore show that the language is not fixed when the panel is
    // constructed.
    stage.config.setDisplayLanguage("ja");
    auto& driver = stage.show();
    ASSERT_TRUE(pumpUntil([&] { return stage.panel->getNewsButton().getUnreadMark(); }, "the news badge"));
    stage.click(stage.panel->getNewsButton());
    // Assigned inside the waiting condition, so it points to the component as soon as one is found
    // and stays null if none appears.
    NewsComponent* news = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (news = editor_testing::findOnDesktop<NewsComponent>()) != nullptr; },
                          "the news panel"));
    auto* content = news->getContent();
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->getNumItems(), 2);
    EXPECT_EQ(content->getItem(0).createTitleText().getText(), juce::String::fromUTF8("冬のリリース"));
    EXPECT_EQ(content->getItem(1).createSummaryText().getText(), juce::String::fromUTF8("日曜日に休みます。"));
    EXPECT_FALSE(content->getItem(0).isRead());
    // The second entry is read because its id 12 was stored from the start; the first is unread
    // and is what switched the badge on.
    EXPECT_TRUE(content->getItem(1).isRead());
    editor_testing::saveScreenshot(driver.snapshot());

    juce::Component::SafePointer<juce::CallOutBox> box(dynamic_cast<juce::CallOutBox*>(news->getParentComponent()));
    ASSERT_NE(box.getComponent(), nullptr);
    box->dismiss();
    ASSERT_TRUE(pumpUntil([&] { return box == nullptr; }, "the call-out box to close"));
    // 99 is listed no longer and stays read; 12 was reported read.
    EXPECT_EQ(stage.config.getAlreadyReadNewsList(), juce::Array<int>({12, 99}));
}
