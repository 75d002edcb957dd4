// The song track's panel controller over a real Singer on the recording engine: its layout as a table,
// the tool buttons with their tooltips and the rows and side panels they show, the saved flags with
// their fallback, the processor's notices (the 40 ms coalescing, editability, the failure message), the
// spinner and the voice notices, and the stored voice error reported once there is a status bar.
#include "standalone/songtrack/SingerPanelController.h"

#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/shell/widgets/CommandTable.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/PropertySong.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

using editor_testing::pumpFor;
using editor_testing::pumpUntil;
using editor_testing::saveScreenshot;
using editor_testing::WindowDriver;
using Ctl = SingerPanelController;
using R = juce::Rectangle<int>;

// A transport that never plays and ignores each request except SetPlayPosition, whose times it
// keeps in order of arrival, so a test can see what the controller passed on.
struct RecordingPlayControl : IPlayControl
{
    void TransportPlay(bool, bool) override {}
    void TransportLoop(bool, bool) override {}
    void SetLoopRange(LoopRange) override {}
    LoopRange GetLoopRange() const override { return {}; }
    void MovePosition(Seconds) override {}
    void MoveToStartPosition() override {}
    void SetPlayPosition(Seconds time) override { positions.push_back(time.value); }
    bool IsPlaying() const override { return false; }
    std::vector<double> positions;
};

// One song track's editor state around its controller, the controller inside a status-bar stand-in.
struct Track
{
    // With `build` false the controller is left out, so that a test can bring the Singer into a
    // certain state before a controller first sees it; the test then calls buildController itself.
    explicit Track(bool dark = true, bool build = true) : theme(dark)
    {
        registerSongEditorCommands(commands);
        // Command 14 gets a key so that one tooltip has a shortcut to show. The order matters:
        // registering a command resets its keys to the defaults, and a key added for an unknown
        // command is ignored.
        juce::ApplicationCommandInfo tempo(14);
        tempo.setInfo("Show/Hide Tempo Panel", "", "Panel", 0);
        commands.registerCommand(tempo);
        commands.getKeyMappings()->addKeyPress(14, tempoKey);
        singer = std::make_unique<Singer>(log.pointer, &undo, nullptr, nullptr, nullptr,
                                          std::make_unique<RecordingSingerEngine>());
        singer->SetRealtime(false);
        if (build)
            buildController();
    }
    // The controller holds a reference to the Singer and has to go first. The undo manager is
    // declared before the Singer and so outlives it; its history is emptied while the Singer still
    // exists. A test may have reset the controller already, which does no harm here.
    ~Track()
    {
        controller.reset();
        undo.clearUndoHistory();
        singer.reset();
    }
    // Also used to build a second controller over the same Singer. Reset the old one first: the
    // assignment would otherwise destroy it only after the new one is constructed, and both would
    // exist for a moment.
    void buildController()
    {
        controller = std::make_unique<Ctl>(*singer, transport, commands, playControl, clipboard, &keyboard);
        controller->onViewChanged = [this] { ++viewChanges; };
    }
    // The ending a tooltip gets for the tempo key, built from the KeyPress itself so that the
    // expected text follows JUCE's own wording.
    juce::String keyText() const { return " [" + tempoKey.getTextDescription() + "]"; }

    const juce::KeyPress tempoKey{'t', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0};
    editor_testing::ScopedTheme theme;
    ScopedTrackFolders folders;
    BreadcrumbLog log;
    juce::UndoManager undo{1000000, 200};
    std::unique_ptr<Singer> singer;
    TransportPositionStatus transport;
    juce::ApplicationCommandManager commands;
    RecordingPlayControl playControl;
    Clipboard clipboard;
    juce::MidiKeyboardState keyboard;
    int viewChanges = 0;
    // Declared last because it is built from references to the members above.
    std::unique_ptr<Ctl> controller;
};

// Sets the three side buttons without a notification, so no click handling runs and the layout
// does not follow by itself. The caller has to bring it about, by resized() or by a real change of
// size.
void setSidePanels(Ctl& c, bool lyric, bool global, bool property)
{
    c.getButton(Ctl::lyricButton).setToggleState(lyric, juce::dontSendNotification);
    c.getButton(Ctl::globalParameterButton).setToggleState(global, juce::dontSendNotification);
    c.getButton(Ctl::propertyButton).setToggleState(property, juce::dontSendNotification);
}

TEST(SingerPanelController, LayoutTable)
{
    Track track;
    auto& c = *track.controller;
    // The width at which the bars change over is computed from seven tabs, so another count would
    // make the widths 655 and 656 below meaningless.
    ASSERT_EQ(c.getAdjustToolBar().getNumTabs(), 7);
    struct Case
    {
        int w, h;
        bool lyric, global, property;
        std::vector<std::pair<juce::Component*, R>> expected;
    };
    // The control column takes 100 pixels at the left. The tool row runs from y = 8 to 34, which
    // leaves 576 - 34 = 542 for the main panel. A side column is 270 wide, so it starts at 1024 -
    // 270 = 754 and leaves the main panel 654. Three open panels share the height: (334 - 34) / 3
    // = 100 each. At width 655 the adjust bar's space runs from 204 to 564, and the 126 pixel bar
    // is centred at 204 + (360 - 126) / 2 = 321.
    const Case cases[]{
        {1024,
         576,
         false,
         false,
         false,
         {{&c.getControlPanel(), {0, 8, 100, 568}},
          {&c.getMainPanel(), {100, 34, 924, 542}},
          {&c.getButton(Ctl::tempoButton), {100, 8, 26, 26}},
          {&c.getButton(Ctl::dynamicsButton), {178, 8, 26, 26}},
          {&c.getButton(Ctl::globalParameterButton), {933, 8, 26, 26}},
          {&c.getButton(Ctl::propertyButton), {985, 8, 26, 26}},
          {&c.getSpinner(), {0, 0, 1024, 576}}}},
        {1024,
         576,
         false,
         false,
         true,
         {{&c.getPropertyPanel(), {754, 34, 270, 542}}, {&c.getMainPanel(), {100, 34, 654, 542}}}},
        {1024,
         334,
         true,
         true,
         true,
         {{&c.getGlobalParameterPanel(), {754, 34, 270, 100}},
          {&c.getLyricEditor(), {754, 134, 270, 100}},
          {&c.getPropertyPanel(), {754, 234, 270, 100}},
          {&c.getMainPanel(), {100, 34, 654, 300}}}},
        // Free width 360 = 50 x 7 + 10: the simplified bar, centred; one pixel more: the full one.
        {655, 576, false, false, false, {{&c.getSimplifiedAdjustToolBar(), {321, 8, 126, 26}}}},
        {656, 576, false, false, false, {{&c.getAdjustToolBar(), {204, 8, 361, 26}}}},
        {110,
         576,
         false,
         false,
         false,
         {{&c.getButton(Ctl::tempoButton), {100, 8, 0, 26}},
          {&c.getButton(Ctl::propertyButton), {100, 8, 0, 26}},
          {&c.getControlPanel(), {0, 8, 100, 568}}}},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(juce::String(k.w) + " x " + juce::String(k.h));
        setSidePanels(c, k.lyric, k.global, k.property);
        c.setSize(k.w, k.h);
        // Called directly as well, since setSize does nothing when the size is the same as before,
        // and then the changed buttons would not reach the layout.
        c.resized();
        for (const auto& [component, rect] : k.expected)
        {
            EXPECT_EQ(component->getBounds(), rect) << component->getName();
            // The spinner has its bounds in advance but stays hidden while no voice is being
            // checked, so only its rectangle is compared.
            EXPECT_TRUE(component == &c.getSpinner() || component->isVisible()) << component->getName();
        }
    }
    // Either side of the changeover, the bar that is not in use must be hidden and not just
    // covered by the other.
    c.setSize(655, 576);
    EXPECT_FALSE(c.getAdjustToolBar().isVisible());
    c.setSize(656, 576);
    EXPECT_FALSE(c.getSimplifiedAdjustToolBar().isVisible());
    setSidePanels(c, false, false, true);
    // The size is still 656 x 576, so the layout has to be asked for.
    c.resized();
    EXPECT_FALSE(c.getLyricEditor().isVisible());
    EXPECT_FALSE(c.getGlobalParameterPanel().isVisible());
    c.setSize(110, 576);
    // Only 10 pixels are left beside the control column, and the buttons shrink to nothing instead
    // of lying over it.
    for (int b = 0; b < Ctl::buttonCount; ++b)
        EXPECT_EQ(c.getButton(static_cast<Ctl::Button>(b)).getWidth(), 0) << b;

    setSidePanels(c, true, true, true);
    // The sizes run across the limits of the layout, with widths below and above the 100 pixel
    // column and heights below and above the 34 pixels over the main panel, while all three side
    // panels are open. Each step changes the size, so setSize lays out anew each time.
    for (int w = 10; w <= 130; w += 7)
        for (int h = 10; h <= 60; h += 5)
        {
            c.setSize(w, h);
            for (auto* child : c.getChildren())
                EXPECT_TRUE(child->getWidth() >= 0 && child->getHeight() >= 0)
                    << w << " x " << h << " " << child->getName();
        }
}

TEST(SingerPanelController, ToolButtonsShowTheirRowsAndSayWhatAClickDoes)
{
    Track track;
    editor_testing::Backdrop backdrop;
    auto& c = *track.controller;
    backdrop.addAndMakeVisible(c);
    backdrop.setSize(1024, 576);
    c.setBounds(backdrop.getLocalBounds());
    WindowDriver driver(backdrop);
    editor_testing::waitForSplash(driver);

    // The state of a new controller with nothing restored. The round-trip test below depends on
    // these defaults, because it saves values that differ from them.
    for (auto [which, on] : {std::pair{Ctl::tempoButton, true},
                             {Ctl::beatButton, false},
                             {Ctl::keyButton, true},
                             {Ctl::dynamicsButton, true},
                             {Ctl::lyricButton, false},
                             {Ctl::globalParameterButton, false},
                             {Ctl::propertyButton, false}})
        EXPECT_EQ(c.getButton(which).getToggleState(), on) << which;
    auto& tempo = c.getButton(Ctl::tempoButton);
    auto& symbols = c.getMainPanel().getSymbolPanel();
    // The tooltip names what the next click does, so a button that is on says "Hide". The beat
    // button's text has no ending in brackets, as no key was added for it here.
    EXPECT_EQ(tempo.getTooltip(), "Hide Tempo" + track.keyText());
    EXPECT_EQ(c.getButton(Ctl::beatButton).getTooltip(), "Show Time Signature");
    // One row for each of tempo, key and dynamics, the buttons that start switched on.
    EXPECT_EQ(symbols.countVisibleRows(), 3);

    driver.click(driver.centreOf(tempo));
    EXPECT_FALSE(tempo.getToggleState());
    EXPECT_EQ(tempo.getTooltip(), "Show Tempo" + track.keyText());
    EXPECT_EQ(symbols.countVisibleRows(), 2);
    // Each click on a row button reports one change of the view. The side button further down
    // leaves the count at 2, so opening a side panel is not reported this way.
    EXPECT_EQ(track.viewChanges, 1);
    driver.click(driver.centreOf(tempo));
    EXPECT_TRUE(tempo.getToggleState());
    EXPECT_EQ(tempo.getTooltip(), "Hide Tempo" + track.keyText());
    EXPECT_EQ(symbols.countVisibleRows(), 3);
    EXPECT_EQ(track.viewChanges, 2);

    // A side button opens its panel in the column at the right and narrows the main panel.
    driver.click(driver.centreOf(c.getButton(Ctl::lyricButton)));
    EXPECT_TRUE(c.getLyricEditor().isVisible());
    EXPECT_EQ(c.getLyricEditor().getBounds(), R(754, 34, 270, 542));
    // 1024 less the 100 of the control column and the 270 of the side column.
    EXPECT_EQ(c.getMainPanel().getWidth(), 654);
    EXPECT_EQ(track.viewChanges, 2);
    saveScreenshot(driver.snapshot());
}

TEST(SingerPanelController, FlagsRoundTripWithFallbackAndIgnoreOtherTypes)
{
    Track track;
    auto& c = *track.controller;
    // Three buttons are moved away from their defaults, so that a controller built later can show
    // these values only by restoring them.
    c.getButton(Ctl::beatButton).setToggleState(true, juce::dontSendNotification);
    c.getButton(Ctl::keyButton).setToggleState(false, juce::dontSendNotification);
    c.getButton(Ctl::propertyButton).setToggleState(true, juce::dontSendNotification);
    juce::ValueTree state("StateInformation");
    c.savePanelState(state);
    // Saving a second time must replace the children of the first save; if it appended, the count
    // below would be 8 instead of 4.
    c.savePanelState(state);
    const auto flags = state.getChildWithName("PanelControllerStatus");
    ASSERT_TRUE(flags.isValid());
    EXPECT_EQ(state.getNumChildren(), 1 + 3); // the flags, the control column, the adjust bar, the view
    const char* const order[]{"TempoPanel",       "BeatPanel",  "KeyPanel",     "DynamicsPanel",
                              "GlobalParamPanel", "LyricPanel", "PropertyPanel"};
    // In the order of the names above: tempo and dynamics keep their default true, beat and
    // property were switched on, key was switched off, and the lyric and global panels stay off.
    const bool values[]{true, true, false, true, false, false, true};
    ASSERT_EQ(flags.getNumProperties(), 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(flags.getPropertyName(i).toString(), order[i]);
        EXPECT_TRUE(flags[order[i]].isBool());
        EXPECT_EQ(static_cast<bool>(flags[order[i]]), values[i]) << order[i];
    }

    // The old controller is destroyed before the new one is built, so nothing but the state tree
    // carries the flags over.
    track.controller.reset();
    track.buildController();
    auto& again = *track.controller;
    again.setSize(1024, 576);
    again.restorePanelState(state);
    EXPECT_TRUE(again.getButton(Ctl::beatButton).getToggleState());
    EXPECT_FALSE(again.getButton(Ctl::keyButton).getToggleState());
    EXPECT_TRUE(again.getPropertyPanel().isVisible());
    // Tempo, beat and dynamics now; the key row is gone and the beat row has taken its place in
    // the count.
    EXPECT_EQ(again.getMainPanel().getSymbolPanel().countVisibleRows(), 3);

    // Without the controller's child the flags come from "MainPanelStatus"; an int is no flag.
    juce::ValueTree old("StateInformation");
    juce::ValueTree mainStatus("MainPanelStatus");
    mainStatus.setProperty("TempoPanel", false, nullptr);
    mainStatus.setProperty("LyricPanel", true, nullptr);
    // The key button is off at this point, so accepting the int 1 would switch it on and the check
    // below would see it.
    mainStatus.setProperty("KeyPanel", 1, nullptr);
    old.appendChild(mainStatus, nullptr);
    again.restorePanelState(old);
    EXPECT_FALSE(again.getButton(Ctl::tempoButton).getToggleState());
    EXPECT_TRUE(again.getButton(Ctl::lyricButton).getToggleState());
    EXPECT_TRUE(again.getLyricEditor().isVisible());
    EXPECT_FALSE(again.getButton(Ctl::keyButton).getToggleState());
    // The old tree has no flag for the beat panel: a missing flag leaves the button as the restore
    // before it had set it.
    EXPECT_TRUE(again.getButton(Ctl::beatButton).getToggleState());
}

TEST(SingerPanelController, ProcessorNoticesCoalesceRefuseEditsAndReportFailures)
{
    Track track;
    editor_testing::StatusHost host;
    auto& c = *track.controller;
    host.addAndMakeVisible(c);

    // Twenty play-position notices at once: one update, 40 ms later.
    for (int i = 0; i < 20; ++i)
        c.handleCommandMessage(Ctl::playPositionCommand);
    // Nothing may run inside the call itself: the update is left to the message loop, which has
    // not run yet.
    EXPECT_EQ(c.getPositionUpdateCount(), 0);
    pumpUntil([&] { return c.getPositionUpdateCount() > 0; }, "the play-position update");
    // Waits well beyond the 40 ms, so that a second update would have had time to arrive before
    // the count is compared.
    pumpFor(juce::RelativeTime::milliseconds(150));
    EXPECT_EQ(c.getPositionUpdateCount(), 1);

    struct Page : juce::Component
    {
        // The child lets the test see that disabling reaches the controls inside a page: a JUCE
        // component counts as disabled while its parent is.
        Page() { addAndMakeVisible(child); }
        juce::TextButton child{"child"};
    };
    auto* page = new Page();
    page->setSize(100, 40);
    c.getPropertyPanel().setContent(page);
    struct Case
    {
        std::int64_t state;
        bool editable, tempoEditable;
    };
    // State 2 comes first so that editing is refused and then given back by state 0. State 1 tells
    // the two flags apart: notes and parameters can be edited, the tempo text cannot.
    for (const auto& k : {Case{2, false, false}, Case{0, true, true}, Case{1, true, false}})
    {
        // The notice carries only its number and the controller reads the state from the
        // transport, so the state has to be set before the notice is sent.
        track.transport.SetPlayingState(k.state);
        c.handleCommandMessage(Ctl::transportCommand);
        EXPECT_EQ(page->isEnabled(), k.editable) << k.state;
        EXPECT_EQ(page->getChildComponent(0)->isEnabled(), k.editable) << k.state;
        EXPECT_EQ(c.getMainPanel().getVolumePanel().isEditable(), k.editable) << k.state;
        EXPECT_EQ(c.getControlPanel().getTempoText().isEditableOnDoubleClick(), k.tempoEditable) << k.state;
        EXPECT_FALSE(c.getControlPanel().getTempoText().isEditableOnSingleClick());
    }

    c.handleCommandMessage(Ctl::synthesisFailedCommand);
    // Another notice must add no message, so the list below still has the one entry from the
    // failed synthesis.
    c.handleCommandMessage(3);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], std::make_pair(1, juce::String("Failed to synthesize.")));

    // A play position asked for by a panel goes to the transport unchanged.
    c.playPositionRequested(2.5);
    EXPECT_EQ(track.playControl.positions, std::vector<double>{2.5});
}

TEST(SingerPanelController, VoiceNoticesDriveTheSpinnerAndAStoredErrorWaitsForAStatusBar)
{
    Track track(true, false);
    // The problem is stored in the Singer before any controller listens to it, so the controller
    // can only learn of it from the Singer's state.
    track.singer->ReportProblem("Voice file not found.", true);
    track.buildController();
    auto& c = *track.controller;
    editor_testing::StatusHost host;
    EXPECT_FALSE(c.getSpinner().isVisible());

    // The notice may come from the loading thread; it reaches the spinner on the message thread.
    std::thread loader([&] { c.voiceCheckStarted(); });
    // After the join the notice has certainly been given, yet the spinner is still hidden: the
    // change waits for the message loop, which the pump below runs.
    loader.join();
    EXPECT_FALSE(c.getSpinner().isVisible());
    pumpUntil([&] { return c.getSpinner().isVisible(); }, "the spinner");
    c.voiceCheckFinished(false);
    pumpUntil([&] { return !c.getSpinner().isVisible(); }, "the spinner to go");
    // Not in a window yet: nothing to report to.
    EXPECT_TRUE(host.messages.empty());

    // Added, taken out and added again: the stored error must be reported on the first arrival at
    // a status bar and not repeated on the second, so exactly one message is expected.
    host.addAndMakeVisible(c);
    host.removeChildComponent(&c);
    host.addAndMakeVisible(c);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], std::make_pair(1, juce::String("Voice file not found.")));

    // With a status bar in place a failed check is reported at once through the message loop, with
    // the general text and not the stored one.
    c.voiceCheckFinished(false);
    pumpUntil([&] { return host.messages.size() > 1; }, "the load failure");
    EXPECT_EQ(host.messages.back(), std::make_pair(1, juce::String("Failed to load selected voice.")));
    ASSERT_NE(c.getGlobalParameterPanel().getContent(), nullptr);
    // After the failure the panel still has content, but with no emotions listed.
    EXPECT_EQ(c.getGlobalParameterPanel().getContent()->getNumEmotions(), 0);

    // A notice posted just before the controller goes is dropped.
    c.voiceCheckStarted();
    // Both notices are still queued when the controller is destroyed. Pumping afterwards gives
    // them the chance to run, and they must neither touch the destroyed object nor add a third
    // message.
    c.voiceCheckFinished(false);
    host.removeChildComponent(&c);
    track.controller.reset();
    pumpFor(juce::RelativeTime::milliseconds(50));
    EXPECT_EQ(host.messages.size(), 2u);
}

// For a person to look at: the controller with no side panel, with all three, at 655 pixels wide with
// the simplified bar, and under its spinner, in both themes.
TEST(SingerPanelController, Screenshots)
{
    for (bool dark : {true, false})
    {
        const juce::String theme = dark ? "-dark" : "-light";
        // A new track for each theme, so the controller is built while that theme is in force.
        Track track(dark);
        auto& c = *track.controller;
        // The editor's own background under the controller.
        editor_testing::Backdrop backdrop;
        backdrop.addAndMakeVisible(c);
        backdrop.setSize(1024, 576);
        c.setSize(1024, 576);
        WindowDriver driver(backdrop);
        pumpFor(juce::RelativeTime::milliseconds(100));
        saveScreenshot(driver.snapshot(), "none" + theme);
        setSidePanels(c, true, true, true);
        // The size has not changed since the first picture, so the opened panels need an explicit
        // layout. Further down the change to 655 pixels brings it about.
        c.resized();
        pumpFor(juce::RelativeTime::milliseconds(50));
        saveScreenshot(driver.snapshot(), "three" + theme);
        setSidePanels(c, false, false, false);
        c.setSize(655, 576);
        pumpFor(juce::RelativeTime::milliseconds(50));
        // 655 is the widest size that still shows the simplified bar, as in the layout table.
        EXPECT_TRUE(c.getSimplifiedAdjustToolBar().isVisible());
        saveScreenshot(driver.snapshot(), "narrow" + theme);
        c.setSize(1024, 576);
        // Shown by hand, without a voice check, so that it stays on for the picture. The pump then
        // gives the animation time to start before it is checked.
        c.getSpinner().setVisible(true);
        pumpFor(juce::RelativeTime::milliseconds(120));
        EXPECT_TRUE(c.getSpinner().isAnimating());
        saveScreenshot(driver.snapshot(), "spinner" + theme);
    }
}

} // namespace
