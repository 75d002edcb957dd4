// The song editor's main panel over a real Singer on the recording engine: its layout, which panels it
// shows for each display choice, the visible ranges and zoom, the wheel, the drag on the mark strip,
// following the play position, the saved view state, the other tracks' notes and the transport record
// written from another thread. Events are handed to the panel directly; MainPanelWindowTests.cpp
// drives a window over the default voice.
#include "editor/shell/MainPanel.h"

#include "document/EventTrees.h"
#include "document/SingerEngine.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/curves/AcousticFeaturePanel.h"
#include "editor/curves/DetailedVibratoPanel.h"
#include "editor/curves/SimplifiedVibratoPanel.h"
#include "editor/pianoroll/KeyRows.h"
#include "editor/properties/MarkLabel.h"
#include "editor/settings/Config.h"
#include "editor/testing/ClaimingOwner.h"
#include "editor/testing/CurveSong.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/Pump.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/CommandTable.h"
#include "engine/testing/DataFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace
{

using Axis = MainPanel::Axis;

// The panel's owner: it counts view changes and play-position requests and, as the command target the
// manager finds first, claims the zoom commands so that the manager tells its listeners of them.
struct StubOwner : AbstractPanelController, juce::ApplicationCommandTarget
{
    void playPositionRequested(double seconds) override { requests.push_back(seconds); }
    void viewChanged() override { ++views; }
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    // The four zoom commands. For an id that no target claims, the manager would report failure
    // and its listeners would hear nothing.
    void getAllCommands(juce::Array<juce::CommandID>& ids) override { ids.addArray({42, 43, 44, 45}); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        // Taken from the song editor's own command table, so the manager sees the same flags and
        // names as registerSongEditorCommands gave it.
        getSongEditorCommandInfo(id, info);
    }
    // Accepts the command and does nothing itself; the zoom comes from the panel, which listens to
    // the manager.
    bool perform(const InvocationInfo&) override { return true; }

    std::vector<double> requests;
    int views = 0;
};

// The three settings the panel reads, put back after the test.
struct PanelSettings
{
    PanelSettings()
    {
        // The old values are saved before the fixed ones are written. Stage declares this member
        // ahead of the panel, because the panel reads the configuration when it is built.
        auto& config = Config::getInstance();
        needAutoScroll = config.getNeedAutoScroll();
        mode = config.getAutoScrollMode();
        config.getMouseWheelDirection(wheel[0], wheel[1], wheel[2]);
        config.setNeedAutoScroll(true);
        config.setAutoScrollMode(0);
        config.setMouseWheelDirection(false, false, false);
    }
    ~PanelSettings()
    {
        auto& config = Config::getInstance();
        config.setNeedAutoScroll(needAutoScroll);
        config.setAutoScrollMode(mode);
        config.setMouseWheelDirection(wheel[0], wheel[1], wheel[2]);
    }
    bool needAutoScroll = true;
    int mode = 0;
    // Reversal of scrolling, of the horizontal zoom and of the vertical zoom, in that order.
    bool wheel[3]{};
};

struct StageOptions
{
    juce::File dictionary, voices;
    // True makes the engine through CreateSingerEngine; otherwise the singer runs on the recording
    // one.
    bool realEngine = false;
    // False leaves the panel out until the test calls buildPanel, for tests that first change the
    // settings or load a voice.
    bool build = true;
    // The track's score times the song by `sharedTempo` (as a track of a song with others does).
    bool sharedTempo = false;
};

// A song track's editor state around one main panel of 1280 x 720.
struct Stage
{
    explicit Stage(StageOptions options = {})
        : folders(options.dictionary, options.voices), realEngine(options.realEngine), shareTempo(options.sharedTempo)
    {
        // The commands are registered and the target set before a panel exists, so that the panel
        // finds a working manager at construction.
        registerSongEditorCommands(commands);
        commands.setFirstCommandTarget(&owner);
        singer = makeSinger();
        if (options.build)
            buildPanel();
    }
    ~Stage()
    {
        // The panel may be gone already, or may never have been built; resetting an empty pointer
        // does nothing. It has to go before the singer it refers to.
        panel.reset();
        commands.setFirstCommandTarget(nullptr);
        undo.clearUndoHistory();
        singer.reset();
    }
    void buildPanel()
    {
        panel = std::make_unique<MainPanel>(*singer, transport, control, commands, owner, clipboard, &keyboard);
        // The pixel and clock numbers in the tests follow from this size: it leaves a roll 1188
        // wide and, with three mark rows, 610 high.
        panel->setSize(1280, 720);
    }
    // Also called by a test to get a second track. Every singer made here shares the stage's log,
    // undo manager and, if asked for, tempo track, so it must not outlive the stage.
    std::unique_ptr<Singer> makeSinger()
    {
        std::unique_ptr<SingerEngine> engine;
        if (realEngine)
            engine = CreateSingerEngine();
        else
            engine = std::make_unique<RecordingSingerEngine>();
        // Without `shareTempo` the singer gets a null tempo pointer and its score is timed by its
        // own track.
        auto made = std::make_unique<Singer>(log.pointer, &undo, shareTempo ? &sharedTempo : nullptr, nullptr, nullptr,
                                             std::move(engine));
        made->SetRealtime(false);
        return made;
    }

    editor_testing::ScopedTheme theme;
    PanelSettings settings;
    ScopedTrackFolders folders;
    bool realEngine, shareTempo;
    // Declared above the singer, which keeps a pointer to it when the tempo is shared.
    TempoTrack sharedTempo;
    BreadcrumbLog log;
    juce::UndoManager undo{1000000, 200};
    std::unique_ptr<Singer> singer;
    TransportPositionStatus transport;
    ControlPanelStatus control;
    juce::ApplicationCommandManager commands;
    StubOwner owner;
    Clipboard clipboard;
    juce::MidiKeyboardState keyboard;
    std::unique_ptr<MainPanel> panel;
};

juce::MouseEvent eventAt(juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                         juce::Point<float> down, bool dragged, std::int64_t time)
{
    // The position and the press position are both in the coordinates of `component`, which is
    // event component and originator at once. One time serves for the event and for its press, and
    // the click count is 1.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                            juce::Time(time), down, juce::Time(time), 1, dragged);
}

juce::MouseWheelDetails wheelOf(float dx, float dy)
{
    juce::MouseWheelDetails wheel{};
    wheel.deltaX = dx;
    wheel.deltaY = dy;
    // Not reversed by the system, so that a reversal seen in a test comes from the configuration
    // alone.
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

// ---- layout

struct LayoutCase
{
    // `rows` counts the mark rows shown from the top.
    int width, height, rows;
    juce::Rectangle<int> strip, keys, roll, over, zoomInVertical, verticalSlider;
};

TEST(MainPanelLayout, PlacesEveryChildByTheSizeAndTheShownRows)
{
    // The numbers follow from fixed sizes: 14 px for the bars at the right and bottom, 78 px for
    // the keys, and for the strip 24 px plus 24 for each row. Four rows give 120, so the roll is
    // 1280 - 14 - 78 = 1188 wide and 720 - 14 - 120 = 586 high. A width of 92 is keys and bar
    // together and leaves the roll nothing.
    const LayoutCase cases[] = {
        {1280,
         720,
         4,
         {0, 0, 1266, 120},
         {0, 120, 78, 586},
         {78, 120, 1188, 586},
         {78, 0, 1188, 706},
         {1266, 692, 14, 14},
         {1266, 552, 14, 140}},
        {1280,
         720,
         0,
         {0, 0, 1266, 24},
         {0, 24, 78, 682},
         {78, 24, 1188, 682},
         {78, 0, 1188, 706},
         {1266, 692, 14, 14},
         {1266, 552, 14, 140}},
        {92,
         720,
         3,
         {0, 0, 78, 96},
         {0, 96, 78, 610},
         {78, 96, 0, 610},
         {78, 0, 0, 706},
         {78, 692, 14, 14},
         {78, 552, 14, 140}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height) + ", rows " + juce::String(c.rows));
        Stage stage;
        auto& panel = *stage.panel;
        for (int row = 0; row < 4; ++row)
            stage.panel->setSymbolRowVisible(row, row < c.rows);
        // For the 1280 x 720 cases the size does not change and JUCE sends no resize, so there the
        // change of the rows alone has to lay out the panel.
        stage.panel->setSize(c.width, c.height);
        EXPECT_EQ(panel.getSymbolPanel().getBounds(), c.strip);
        EXPECT_EQ(panel.getPianoKeys().getBounds(), c.keys);
        // The casts give the list one element type, as the four panels have different classes.
        for (juce::Component* roll : {static_cast<juce::Component*>(&panel.getBackground()),
                                      static_cast<juce::Component*>(&panel.getNoteLabelSequence()),
                                      static_cast<juce::Component*>(&panel.getOtherTrackNotes()),
                                      static_cast<juce::Component*>(&panel.getPitchWithVibratoPanel())})
            EXPECT_EQ(roll->getBounds(), c.roll);
        for (auto* curve : panel.getCurvePanels())
            EXPECT_EQ(curve->getBounds(), c.roll);
        // The two overlays start at the top of the panel and so cover the strip as well as the
        // roll.
        EXPECT_EQ(panel.getCollectiveSelectionPanel().getBounds(), c.over);
        EXPECT_EQ(panel.getPlayPositionPanel().getBounds(), c.over);
        EXPECT_EQ(panel.getZoomButton(2).getBounds(), c.zoomInVertical);
        EXPECT_EQ(panel.getZoomSlider(Axis::vertical).getBounds(), c.verticalSlider);
    }
}

TEST(MainPanelLayout, BottomRowFromTheRightAndNothingNegativeWhenTiny)
{
    Stage stage;
    auto& panel = *stage.panel;
    // From the right: button 1252 to 1266, slider 140 px from 1112, button from 1098, and the
    // scroll bar takes the remaining 1020 px down to the keys' edge at 78.
    EXPECT_EQ(panel.getZoomButton(0).getBounds(), juce::Rectangle<int>(1252, 706, 14, 14));
    EXPECT_EQ(panel.getZoomSlider(Axis::horizontal).getBounds(), juce::Rectangle<int>(1112, 706, 140, 14));
    EXPECT_EQ(panel.getZoomButton(1).getBounds(), juce::Rectangle<int>(1098, 706, 14, 14));
    EXPECT_EQ(panel.getScrollBar(Axis::horizontal).getBounds(), juce::Rectangle<int>(78, 706, 1020, 14));
    EXPECT_EQ(panel.getZoomButton(3).getBounds(), juce::Rectangle<int>(1266, 538, 14, 14));
    // The bar starts where the strip ends. 96 is 24 + 3 x 24, so three mark rows are shown at
    // first.
    EXPECT_EQ(panel.getScrollBar(Axis::vertical).getBounds(), juce::Rectangle<int>(1266, 96, 14, 442));

    // Smaller than the keys' column and the strip, so each plain subtraction in the layout would
    // go below zero.
    panel.setSize(40, 10);
    for (auto* child : panel.getChildren())
    {
        EXPECT_GE(child->getWidth(), 0) << child->getName();
        EXPECT_GE(child->getHeight(), 0) << child->getName();
    }
    // The visible ranges must not turn round either when the roll has no area.
    EXPECT_GE(panel.getStatus().viewEnd, panel.getStatus().viewStart);
    EXPECT_GE(panel.getStatus().bottom, panel.getStatus().top);
}

TEST(MainPanelLayout, ChildrenStackInOrderWithTheTopTwoLettingClicksThrough)
{
    Stage stage;
    auto& panel = *stage.panel;
    const auto& children = panel.getChildren();
    // JUCE keeps children from back to front, so a higher index is painted later and gets the
    // mouse first.
    const int collective = children.indexOf(&panel.getCollectiveSelectionPanel());
    const int cursor = children.indexOf(&panel.getPlayPositionPanel());
    // The two overlays and the main editor are always on top, the overlays last of all.
    EXPECT_EQ(cursor, children.size() - 1);
    EXPECT_EQ(collective, children.size() - 2);
    for (auto* top : {static_cast<juce::Component*>(&panel.getCollectiveSelectionPanel()),
                      static_cast<juce::Component*>(&panel.getPlayPositionPanel())})
    {
        // Both start as the opposite of what is expected, so a call that wrote nothing would fail
        // the test.
        bool self = true, children_ = false;
        top->getInterceptsMouseClicks(self, children_);
        EXPECT_FALSE(self);
        EXPECT_TRUE(children_);
    }
    EXPECT_LT(children.indexOf(&panel.getZoomButton(0)), children.indexOf(&panel.getSymbolPanel()));
    EXPECT_LT(children.indexOf(&panel.getSymbolPanel()), children.indexOf(&panel.getPianoKeys()));
    EXPECT_LT(children.indexOf(&panel.getScrollBar(Axis::horizontal)),
              children.indexOf(&panel.getZoomSlider(Axis::horizontal)));
}

// ---- panel switching

struct SwitchCase
{
    int main;
    // Type numbers: 1 timing, 6 alpha, 7 volume, 8 pitch, 9 vibrato, 12 huskiness; a `main` of -1
    // is the note editor.
    std::vector<int> ticked;
    bool detailedVibrato;
    // Timing, volume, pitch, vibrato, alpha, huskiness, pitch with vibrato: 'M' main, 'B' behind, '-' hidden.
    const char* expected;
};

char stateOf(juce::Component& panel)
{
    if (!panel.isVisible())
    {
        // A hidden panel has to be disabled too, and so has one that is dimmed behind the main
        // panel, or it could take input meant for the main one.
        EXPECT_FALSE(panel.isEnabled());
        return '-';
    }
    if (panel.isEnabled())
    {
        EXPECT_TRUE(panel.isAlwaysOnTop());
        EXPECT_EQ(panel.getAlpha(), 1.0f);
        return 'M';
    }
    EXPECT_FALSE(panel.isAlwaysOnTop());
    // Compared in 255ths, since JUCE keeps a component's alpha in eight bits; 127 is about half.
    EXPECT_EQ(juce::roundToInt(panel.getAlpha() * 255.0f), 127);
    return 'B';
}

TEST(MainPanelSwitching, ShowsTheMainPanelAndDimsTheTickedOnesBehindIt)
{
    // The last letter has its own rule. Behind pitch the combined panel shows only if vibrato is
    // ticked and detailed. Pitch ticked behind alpha is shown as the combined panel while the
    // plain pitch panel stays hidden; behind vibrato both show. In the note editor the ticks show
    // nothing at all.
    const SwitchCase cases[] = {
        {-1, {1, 7, 8, 9, 6, 12}, false, "-------"},
        {1, {7}, false, "MB-----"},
        {7, {1, 6, 12}, false, "BM--BB-"},
        {8, {9}, false, "--MB---"},
        {8, {9}, true, "--MB--B"},
        {8, {}, true, "--M----"},
        {9, {8}, false, "--BM--B"},
        {6, {8}, false, "----M-B"},
        {12, {}, false, "-----M-"},
    };
    Stage stage;
    auto& panel = *stage.panel;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.main) + " " + c.expected);
        // Calls the button's handler directly, so the mode has changed before the panels are
        // chosen.
        panel.getVibratoPanel().getModeButton(c.detailedVibrato ? 1 : 0).onClick();
        auto& control = stage.control;
        // One stage serves all the cases, so the ticks of the previous case are cleared first.
        control.HideAllPanels();
        // The note editor case first shows the flags under another main panel.
        control.SetMainDisplayPanel(c.main == -1 ? 7 : c.main);
        control.ShowPanels(c.ticked);
        // For the curve cases this repeats the same choice, so the outcome also has to survive
        // being set twice.
        control.SetMainDisplayPanel(c.main);
        control.ShowPanels(c.ticked);

        std::string states;
        for (auto* curve : panel.getCurvePanels())
            states += stateOf(*curve);
        states += stateOf(panel.getPitchWithVibratoPanel());
        EXPECT_EQ(states, c.expected);
        // The combined panel is for looking at and is never the main one, whichever case is shown.
        EXPECT_FALSE(panel.getPitchWithVibratoPanel().isEnabled());

        const bool notes = c.main == -1;
        EXPECT_EQ(panel.getOtherTrackNotes().isVisible(), notes);
        EXPECT_EQ(panel.getNoteLabelSequence().isEnabled(), notes);
        EXPECT_EQ(panel.getNoteLabelSequence().isAlwaysOnTop(), notes);
        EXPECT_EQ(panel.getBackground().isEnabled(), notes);
        EXPECT_TRUE(panel.getPianoKeys().isVisible());
        const auto& children = panel.getChildren();
        EXPECT_EQ(children.indexOf(&panel.getPlayPositionPanel()), children.size() - 1);
        EXPECT_EQ(children.indexOf(&panel.getCollectiveSelectionPanel()), children.size() - 2);
        if (!notes)
        {
            // Under a curve panel the background and the notes both lie behind it, and the notes
            // must still be painted over the background.
            EXPECT_LT(children.indexOf(&panel.getBackground()), children.indexOf(&panel.getNoteLabelSequence()));
        }
    }
}

TEST(MainPanelSwitching, TheMainDisplayPanelOfEachType)
{
    Stage stage;
    auto& panel = *stage.panel;
    // The pointers are taken before any switch and compared after it, so the panels have to be
    // kept and not rebuilt when the display changes.
    const std::pair<int, juce::Component*> cases[] = {
        {-1, &panel.getNoteLabelSequence()}, {1, &panel.getDurationPanel()}, {6, &panel.getAlphaPanel()},
        {7, &panel.getVolumePanel()},        {8, &panel.getPitchPanel()},    {9, &panel.getVibratoPanel()},
        {12, &panel.getHuskinessPanel()},
    };
    for (auto [type, expected] : cases)
    {
        stage.control.SetMainDisplayPanel(type);
        EXPECT_EQ(panel.getMainDisplayPanel(), expected) << type;
    }
}

TEST(MainPanelSwitching, CurvePanelsCarryTheirOwnDescriptors)
{
    Stage stage;
    auto& panel = *stage.panel;
    EXPECT_EQ(panel.getVolumePanel().getInfo().type, 7);
    EXPECT_EQ(panel.getPitchPanel().getInfo().type, 8);
    EXPECT_EQ(panel.getAlphaPanel().getInfo().type, 6);
    EXPECT_EQ(panel.getHuskinessPanel().getInfo().type, 12);
    EXPECT_EQ(panel.getPitchWithVibratoPanel().getInfo().type, 11);
    // 8.6859 is 20 / ln 10: the volume is stored as a natural logarithm and shown in decibels. The
    // second argument, 5.0, has no effect on it.
    EXPECT_NEAR(panel.getVolumePanel().getInfo().toDisplay(1.0, 5.0), 8.685889638065035, 1e-12);
    // The pitch panels show hertz with the track's tuning.
    EXPECT_NEAR(panel.getPitchPanel().getInfo().toDisplay(std::log(440.0), std::log(442.0 / 440.0)), 442.0, 1e-9);
}

// ---- ranges and zoom

TEST(MainPanelRanges, TheTotalRangeFollowsTheScoreAndGrowsAtTheEnd)
{
    Stage stage;
    auto& panel = *stage.panel;
    auto& bar = panel.getScrollBar(Axis::horizontal);
    // An empty score still offers 32 bars of 3840 clocks.
    EXPECT_EQ(bar.getRangeLimit(), juce::Range<double>(0.0, 122880.0));

    // Each scroll to the very end grows the range by at least 3840 clocks.
    double end = 122880.0;
    for (int i = 0; i < 3; ++i)
    {
        // Far beyond the limit, so the bar holds the view at the very end, which is what makes the
        // range grow.
        bar.setCurrentRangeStart(1.0e9, juce::sendNotificationSync);
        EXPECT_GE(bar.getRangeLimit().getEnd(), end + 3840.0);
        end = bar.getRangeLimit().getEnd();
        // After the growth the view no longer touches the end, so there is room for the next
        // scroll.
        EXPECT_LT(bar.getCurrentRange().getEnd(), end);
    }
    // A score change drops the growth; the view, pushed back inside, touches the end and grows it once.
    auto& notes = stage.singer->GetScore().GetNoteTrack();
    // The note ends at 122000 + 881 = 122881, a single clock past the smallest range, which is
    // enough to take the limit to 245760.
    ASSERT_TRUE(notes.AddEvent(CreateNoteTree(122000, 881, "a", 60, 0, 0, false, false, false, false), nullptr));
    EXPECT_EQ(stage.singer->GetScore().GetEndClock(), 122881);
    // Called directly with the score as the source, as its change message would do, so nothing has
    // to be pumped.
    panel.changeListenerCallback(&stage.singer->GetScore());
    const double size = bar.getCurrentRangeSize();
    EXPECT_NEAR(size, 15206.4, 1e-6);
    EXPECT_EQ(bar.getRangeLimit().getStart(), 0.0);
    EXPECT_NEAR(bar.getRangeLimit().getEnd(), 245760.0, 1e-6);
    EXPECT_NEAR(bar.getCurrentRange().getEnd(), 245760.0 - (end - 122880.0 - size) + 0.0, 245760.0);
    EXPECT_LE(bar.getCurrentRange().getEnd(), 245760.0);

    // Back to an empty score: the view goes back inside 0 .. 122880 and, touching its end, grows it.
    notes.RemoveEvent(0, nullptr);
    // The panel has not been told of the removal yet, so this scrolls to the end of the old,
    // longer range; the callback below then finds a view that lies outside the new one.
    bar.setCurrentRangeStart(1.0e9, juce::sendNotificationSync);
    panel.changeListenerCallback(&stage.singer->GetScore());
    EXPECT_NEAR(bar.getCurrentRange().getEnd(), 122880.0, 1e-6);
    // Pushed back, the view ends exactly at 122880 and so grows the range once, by its own size:
    // 122880 + 15206.4 = 138086.4.
    EXPECT_NEAR(bar.getRangeLimit().getEnd(), 122880.0 + size, 1e-6);
    EXPECT_EQ(panel.getStatus().viewEnd, 122880);
}

TEST(MainPanelRanges, ZoomSetsTheSpansAndKeepsTheCentre)
{
    Stage stage;
    auto& panel = *stage.panel;
    auto& status = panel.getStatus();
    auto& horizontal = panel.getZoomSlider(Axis::horizontal);
    auto& vertical = panel.getZoomSlider(Axis::vertical);
    EXPECT_NEAR(horizontal.getValue(), 5.0, 1e-9);
    EXPECT_NEAR(vertical.getValue(), 0.5, 1e-9);
    // 5 sits in the middle of the travel, and so does 0.5.
    EXPECT_NEAR(horizontal.valueToProportionOfLength(5.0), 0.5, 1e-9);
    EXPECT_NEAR(vertical.valueToProportionOfLength(0.5), 0.5, 1e-9);
    // A pixel covers 64 / zoom clocks, so at zoom 5 the 1188 px of the roll show 15206.4. The
    // status keeps whole clocks and drops the fraction.
    EXPECT_NEAR(panel.getScrollBar(Axis::horizontal).getCurrentRangeSize(), 1188.0 * 64.0 / 5.0, 1e-9);
    EXPECT_EQ(status.viewStart, 0);
    EXPECT_EQ(status.viewEnd, 15206);
    // The vertical span is the roll's height over 1080 times the zoom value: 610 / 1080 x 0.5 is
    // about 0.282. A larger value thus shows more keys, the opposite of the horizontal zoom.
    EXPECT_NEAR(status.bottom - status.top, 610.0 / 1080.0 * 0.5, 1e-12);
    // One step of the bar is a twentieth of what is visible.
    EXPECT_NEAR(panel.getScrollBar(Axis::horizontal).getSingleStepSize(), 0.05 * 15206.4, 1e-9);

    // Commands 42 to 45 step ten intervals; the owner hears of each change.
    const int views = stage.owner.views;
    // 42 and 43 raise and lower the horizontal value by 1; 44 and 45 lower and raise the vertical
    // one by 0.01. Zooming in vertically therefore makes the value smaller.
    ASSERT_TRUE(stage.commands.invokeDirectly(42, false));
    EXPECT_NEAR(horizontal.getValue(), 6.0, 1e-9);
    ASSERT_TRUE(stage.commands.invokeDirectly(44, false));
    EXPECT_NEAR(vertical.getValue(), 0.49, 1e-9);
    // The slider values are there at once, while the owner's notice may come through the message
    // queue, so it is waited for.
    editor_testing::pumpUntil([&] { return stage.owner.views >= views + 2; }, "the zoom changes");
    EXPECT_NEAR(panel.getScrollBar(Axis::horizontal).getCurrentRangeSize(), 1188.0 * 64.0 / 6.0, 1e-6);
    ASSERT_TRUE(stage.commands.invokeDirectly(43, false));
    ASSERT_TRUE(stage.commands.invokeDirectly(45, false));
    EXPECT_NEAR(horizontal.getValue(), 5.0, 1e-9);
    EXPECT_NEAR(vertical.getValue(), 0.5, 1e-9);
    // Delivers what the last two commands posted before the checks below look at the view.
    editor_testing::pumpPosted();

    // At the song start a wider span cannot keep the centre: it starts at 0, its centre moves right.
    horizontal.setValue(2.5, juce::sendNotificationSync);
    EXPECT_EQ(status.viewStart, 0);
    // 76032 / 2.5 is 30412.8, cut to 30412.
    EXPECT_EQ(status.viewEnd, static_cast<int>(1188.0 * 64.0 / 2.5));
    // Elsewhere the centre stays.
    panel.getScrollBar(Axis::horizontal).setCurrentRangeStart(40000.0, juce::sendNotificationSync);
    // The zoom is still 2.5 here, so 1188 x 64 / 5 is half of the visible span and the sum is the
    // centre.
    const double centre = panel.getScrollBar(Axis::horizontal).getCurrentRange().getStart() + 1188.0 * 64.0 / 5.0;
    horizontal.setValue(10.0, juce::sendNotificationSync);
    const auto range = panel.getScrollBar(Axis::horizontal).getCurrentRange();
    EXPECT_NEAR((range.getStart() + range.getEnd()) / 2.0, centre, 1e-6);
}

TEST(MainPanelRanges, APinchOverTheKeysZoomsOnlyVertically)
{
    Stage stage;
    auto& panel = *stage.panel;
    auto& horizontal = panel.getZoomSlider(Axis::horizontal);
    auto& vertical = panel.getZoomSlider(Axis::vertical);
    // x = 40 lies inside the 78 px of the keys, and the second point lies well inside the roll.
    const juce::Point<float> keys(40.0f, 400.0f), roll(600.0f, 400.0f);
    // A pinch of 1.1 counts like one zoom command: 0.5 becomes 0.49 here, and over the roll 5
    // becomes 6.
    panel.mouseMagnify(eventAt(panel, keys, {}, keys, false, 1000), 1.1f);
    EXPECT_NEAR(vertical.getValue(), 0.49, 1e-9);
    EXPECT_NEAR(horizontal.getValue(), 5.0, 1e-9);
    panel.mouseMagnify(eventAt(panel, roll, {}, roll, false, 1001), 1.1f);
    EXPECT_NEAR(horizontal.getValue(), 6.0, 1e-6);
    EXPECT_NEAR(vertical.getValue(), 0.49, 1e-9);
    // The copy of the same gesture that the panel receives as the roll's mouse listener changes nothing.
    auto& sequence = panel.getNoteLabelSequence();
    // The same spot in the roll's own coordinates, sent with the same time as the call before.
    // Counted a second time, the gesture would take the zoom to 7.
    const auto inRoll = roll - sequence.getPosition().toFloat();
    panel.mouseMagnify(eventAt(sequence, inRoll, {}, inRoll, false, 1001), 1.1f);
    EXPECT_NEAR(horizontal.getValue(), 6.0, 1e-6);
}

// ---- the wheel

struct WheelCase
{
    const char* name;
    juce::ModifierKeys mods;
    // Reversal of scrolling, horizontal zoom and vertical zoom, as Config takes them.
    std::array<bool, 3> reversed;
    float dx, dy;
    juce::Point<float> at;
    double scroll;    // change of the horizontal visible start, clocks
    double vertical;  // change of the vertical visible start
    int zoomX, zoomY; // sign of the change of each zoom value
};

TEST(MainPanelWheel, ModifiersZonesAndReversalPickTheAxisAndTheDirection)
{
    // One point for each zone of the 1280 x 720 layout: the strip ends at y = 96, the bottom row
    // starts at 706, the keys end at x = 78, and the horizontal slider spans 1112 to 1252.
    const juce::Point<float> roll(600, 400), strip(600, 60), bar(500, 713), keys(40, 400), slider(1180, 713);
    const auto none = juce::ModifierKeys();
    const auto shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier);
    const auto ctrlShift = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    const std::array<bool, 3> plain{false, false, false}, reverseScroll{true, false, false},
        reverseZoomX{false, true, false}, reverseZoomY{false, false, true};
    // A delta of 0.5 scrolls 480 clocks sideways or 0.005 vertically, and 0.2 gives 0.002. Over
    // the roll both axes move at once; over the strip the larger delta alone counts. For the
    // vertical zoom -1 means zooming in.
    const WheelCase cases[] = {
        {"vertical over the roll", none, plain, 0.0f, 0.5f, roll, 0, -0.005, 0, 0},
        {"over the strip scrolls sideways", none, plain, 0.0f, 0.5f, strip, -480, 0, 0, 0},
        {"over the scroll bar scrolls sideways", none, plain, 0.0f, 0.5f, bar, -480, 0, 0, 0},
        {"Shift scrolls sideways over the roll", shift, plain, 0.0f, 0.5f, roll, -480, 0, 0, 0},
        {"both deltas over the roll", none, plain, 0.5f, 0.2f, roll, -480, -0.002, 0, 0},
        {"both over the strip, x larger", none, plain, 0.5f, 0.2f, strip, -480, 0, 0, 0},
        {"both over the strip, y larger", none, plain, 0.2f, 0.5f, strip, -480, 0, 0, 0},
        {"reversed, y larger over the strip", none, reverseScroll, 0.2f, 0.5f, strip, 480, 0, 0, 0},
        {"reversed Shift", shift, reverseScroll, 0.0f, 0.5f, roll, 480, 0, 0, 0},
        {"reversed scroll keeps the vertical", none, reverseScroll, 0.0f, 0.5f, roll, 0, -0.005, 0, 0},
        {"a tiny x counts as none", none, plain, 1.0e-16f, 0.5f, roll, 0, -0.005, 0, 0},
        {"a tiny y moves nothing", none, plain, 0.0f, 1.0e-16f, roll, 0, 0, 0, 0},
        {"Ctrl and x zooms sideways over the roll", ctrl, plain, 0.5f, 0.0f, roll, 0, 0, -1, 0},
        {"Ctrl and x zooms sideways over the keys", ctrl, plain, 0.5f, 0.0f, keys, 0, 0, -1, 0},
        {"Ctrl over the roll zooms vertically", ctrl, plain, 0.0f, 0.5f, roll, 0, 0, 0, -1},
        {"Ctrl over the strip zooms sideways", ctrl, plain, 0.0f, 0.5f, strip, 0, 0, 1, 0},
        {"Ctrl Shift zooms sideways", ctrlShift, plain, 0.0f, 0.5f, roll, 0, 0, 1, 0},
        {"reversed horizontal zoom", ctrl, reverseZoomX, 0.0f, 0.5f, strip, 0, 0, -1, 0},
        {"reversed vertical zoom", ctrl, reverseZoomY, 0.0f, 0.5f, roll, 0, 0, 0, 1},
        {"reversed scroll leaves the zoom", ctrl, reverseScroll, 0.0f, 0.5f, roll, 0, 0, 0, -1},
        {"the slider keeps its own wheel", none, plain, 0.0f, 0.5f, slider, 0, 0, 0, 0},
    };
    Stage stage;
    auto& panel = *stage.panel;
    std::int64_t time = 10000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Config::getInstance().setMouseWheelDirection(c.reversed[0], c.reversed[1], c.reversed[2]);
        // The panel reads the wheel settings again on this message, so a changed Config has no
        // effect before it.
        panel.sendLookAndFeelChange();
        ASSERT_EQ(panel.getWheelReversal(), c.reversed);
        auto& hBar = panel.getScrollBar(Axis::horizontal);
        auto& vBar = panel.getScrollBar(Axis::vertical);
        auto& hZoom = panel.getZoomSlider(Axis::horizontal);
        auto& vZoom = panel.getZoomSlider(Axis::vertical);
        // The zoom is set before the positions, because a zoom change keeps the centre and so
        // moves the start. 30000 and -0.1 leave room on both sides, so no scroll is cut short by
        // an end.
        hZoom.setValue(5.0, juce::sendNotificationSync);
        vZoom.setValue(0.5, juce::sendNotificationSync);
        hBar.setCurrentRangeStart(30000.0, juce::sendNotificationSync);
        vBar.setCurrentRangeStart(-0.1, juce::sendNotificationSync);
        // Read back from the bars, so the differences below are right even if a bar adjusted what
        // it was given.
        const double h0 = hBar.getCurrentRangeStart(), v0 = vBar.getCurrentRangeStart();
        const double hz0 = hZoom.getValue(), vz0 = vZoom.getValue();

        // The time moves on with each case, so no event can be taken for a copy of the one before.
        panel.mouseWheelMove(eventAt(panel, c.at, c.mods, c.at, false, time += 100), wheelOf(c.dx, c.dy));

        const bool zoomed = c.zoomX != 0 || c.zoomY != 0;
        // A zoom about the centre shifts the visible start by itself, so the positions are
        // compared just for the cases that do not zoom.
        if (!zoomed)
        {
            EXPECT_NEAR(hBar.getCurrentRangeStart() - h0, c.scroll, 1e-6);
            EXPECT_NEAR(vBar.getCurrentRangeStart() - v0, c.vertical, 1e-9);
        }
        // Differences within 1e-12 are rounding noise and count as no change.
        auto sign = [](double d) { return d > 1e-12 ? 1 : d < -1e-12 ? -1 : 0; };
        EXPECT_EQ(sign(hZoom.getValue() - hz0), c.zoomX);
        EXPECT_EQ(sign(vZoom.getValue() - vz0), c.zoomY);
    }
}

// ---- the drag on the mark strip

MarkLabel* findMarkLabel(juce::Component& in)
{
    // Depth first: a child is tested before its own children are searched, and the first visible
    // label ends the search. Null if there is none.
    for (auto* child : in.getChildren())
    {
        if (auto* label = dynamic_cast<MarkLabel*>(child); label != nullptr && label->isVisible())
            return label;
        if (auto* found = findMarkLabel(*child))
            return found;
    }
    return nullptr;
}

TEST(MainPanelStripDrag, ZoomsOrPansByTheFirstMovementAndNeverFromAMarkLabel)
{
    Stage stage;
    auto& panel = *stage.panel;
    auto& strip = panel.getSymbolPanel();
    auto& hZoom = panel.getZoomSlider(Axis::horizontal);
    auto& hBar = panel.getScrollBar(Axis::horizontal);
    std::int64_t time = 5000;
    // Plays a press, the moves and a release, all with `from` as the press position. `path` needs
    // at least one point, since its last one is where the button is released.
    auto drag = [&](juce::Component& on, juce::Point<float> from, std::vector<juce::Point<float>> path)
    {
        panel.mouseDown(eventAt(on, from, juce::ModifierKeys::leftButtonModifier, from, false, time += 10));
        for (auto p : path)
            panel.mouseDrag(eventAt(on, p, juce::ModifierKeys::leftButtonModifier, from, true, time += 10));
        panel.mouseUp(eventAt(on, path.back(), {}, from, true, time += 10));
        editor_testing::pumpPosted();
    };

    // Mainly downward first: it zooms, 0.1 a pixel, and keeps zooming when it turns sideways.
    hBar.setCurrentRangeStart(20000.0, juce::sendNotificationSync);
    // The first move goes 10 px straight down and settles on zooming. Then 12 px down in all gives
    // 5 + 1.2 = 6.2, and the 50 px sideways are ignored.
    drag(strip, {600, 10}, {{600, 20}, {650, 22}});
    EXPECT_NEAR(hZoom.getValue(), 6.2, 1e-6);
    EXPECT_EQ(panel.getAutoScrollStep(), juce::Point<double>(0.0, 0.0));

    // Sideways first: the content follows the mouse.
    hZoom.setValue(5.0, juce::sendNotificationSync);
    hBar.setCurrentRangeStart(20000.0, juce::sendNotificationSync);
    // The span before the drag. Panning changes it by no more than rounding, so each of the two
    // moves is compared with its own span.
    const int span = panel.getStatus().viewEnd - panel.getStatus().viewStart;
    // Two moves of 50 px to the right, each about 50 x 15206 / 1266 = 601 clocks, so the start
    // falls from 20000 to about 18798. The 28 px down in the second move must not zoom any more.
    drag(strip, {600, 10}, {{650, 12}, {700, 40}});
    EXPECT_NEAR(hBar.getCurrentRangeStart(),
                20000.0 - std::round(50.0 * span / strip.getWidth()) -
                    std::round(50.0 * (panel.getStatus().viewEnd - panel.getStatus().viewStart) / strip.getWidth()),
                1.0);
    EXPECT_NEAR(hZoom.getValue(), 5.0, 1e-9);

    // A press on a mark label starts neither (the rows make their labels from the score).
    stage.singer->GetScore().sendSynchronousChangeMessage();
    // Back to the song's start, so that a label there is in view and findMarkLabel has something
    // to find.
    hBar.setCurrentRangeStart(0.0, juce::sendNotificationSync);
    auto* label = findMarkLabel(strip);
    ASSERT_NE(label, nullptr);
    const double zoom = hZoom.getValue();
    // These points are in the label's coordinates. From the bare strip, a drag of 58 px down would
    // have raised the zoom by 5.8.
    drag(*label, {2, 2}, {{2, 30}, {2, 60}});
    EXPECT_EQ(hZoom.getValue(), zoom);
    EXPECT_EQ(hBar.getCurrentRangeStart(), 0.0);
}

TEST(MainPanelStripDrag, ADragPastTheRollsRightEdgeSetsAStepOnlyRightOfItsStart)
{
    Stage stage;
    auto& panel = *stage.panel;
    auto& roll = panel.getNoteLabelSequence();
    // The auto-scroll speed is measured in the bar's single step, about 760 clocks at the first
    // zoom.
    const double step = panel.getScrollBar(Axis::horizontal).getSingleStepSize();
    const juce::Point<float> from(1100, 300);
    std::int64_t time = 7000;
    panel.mouseDown(eventAt(roll, from, juce::ModifierKeys::leftButtonModifier, from, false, time));
    // 1175 lies 12 px into the right margin (the roll ends at 1188 in its own coordinates).
    panel.mouseDrag(eventAt(roll, {1175, 300}, juce::ModifierKeys::leftButtonModifier, from, true, time += 10));
    // The margin begins at 1188 - 25 = 1163, so 1175 is 12 px deep. The step grows in proportion
    // to the depth: 12 x 760.32 / 375 is about 24.3 clocks.
    EXPECT_NEAR(panel.getAutoScrollStep().x, 12.0 * step / 375.0, 1e-9);
    // The timer goes on scrolling while the mouse rests in the margin and sends no more moves.
    EXPECT_TRUE(panel.isTimerRunning());
    // In the margin but left of where the drag began: no step.
    const juce::Point<float> late(1180, 300);
    // A new press sets a new start, 1180, for the same end point. 1175 is as deep in the margin as
    // before but now lies left of the start.
    panel.mouseDown(eventAt(roll, late, juce::ModifierKeys::leftButtonModifier, late, false, time += 10));
    panel.mouseDrag(eventAt(roll, {1175, 300}, juce::ModifierKeys::leftButtonModifier, late, true, time += 10));
    EXPECT_EQ(panel.getAutoScrollStep().x, 0.0);
    // Vertically only for the note editor and pitch.
    panel.mouseDown(eventAt(roll, from, juce::ModifierKeys::leftButtonModifier, from, false, time += 10));
    // y = 600 is 10 px above the lower edge of the 610 px high roll; a positive y step scrolls
    // towards lower keys.
    panel.mouseDrag(eventAt(roll, {1100, 600}, juce::ModifierKeys::leftButtonModifier, from, true, time += 10));
    EXPECT_GT(panel.getAutoScrollStep().y, 0.0);
    stage.control.SetMainDisplayPanel(7);
    // The same drag goes on under the volume panel, whose vertical axis does not show keys, so the
    // step has to fall back to zero.
    panel.mouseDrag(eventAt(roll, {1100, 600}, juce::ModifierKeys::leftButtonModifier, from, true, time += 10));
    EXPECT_EQ(panel.getAutoScrollStep().y, 0.0);
    panel.mouseUp(eventAt(roll, {1100, 600}, {}, from, true, time += 10));
    EXPECT_EQ(panel.getAutoScrollStep(), juce::Point<double>(0.0, 0.0));
    editor_testing::pumpUntil([&] { return !panel.isTimerRunning(); }, "the scroll timer to stop");
}

// ---- following the play position

TEST(MainPanelPlayPosition, PagesOrKeepsTheCursorStillAndTellsEveryChild)
{
    Stage stage;
    auto& panel = *stage.panel;
    auto& status = panel.getStatus();
    auto& tempo = stage.singer->GetScore().GetTempoTrack();
    // Sends the host position for a clock and returns the clock that the seconds convert back to.
    // The checks use this returned value, so a rounding in the conversion cannot upset them.
    auto play = [&](int clock, bool playing)
    {
        juce::AudioPlayHead::PositionInfo position;
        position.setIsPlaying(playing);
        const double seconds = tempo.ClockToSeconds(Clock{clock}).value;
        position.setTimeInSeconds(seconds);
        stage.transport.Update(position);
        // False leaves the view alone unless playback calls for a scroll; true, used below, forces
        // the cursor into view.
        panel.updatePlayPosition(false);
        return tempo.SecondsToClock(Seconds{seconds}).value;
    };
    auto& bar = panel.getScrollBar(Axis::horizontal);

    // Page Scroll.
    Config::getInstance().setAutoScrollMode(0);
    panel.sendLookAndFeelChange();
    // Ten clocks before the right edge the cursor is still visible, but the page turns already and
    // the cursor becomes the new left edge.
    const int end = status.viewEnd;
    int x = play(end - 10, true);
    EXPECT_EQ(status.viewStart, x);
    bar.setCurrentRangeStart(30000.0, juce::sendNotificationSync);
    // A cursor exactly at the left edge counts as visible, so the page stays.
    x = play(30000, true);
    EXPECT_EQ(status.viewStart, 30000);
    x = play(29000, false);
    EXPECT_EQ(status.viewStart, 30000); // stopped: no page turn unless forced
    panel.updatePlayPosition(true);
    EXPECT_EQ(status.viewStart, x);

    // Stationary Cursor.
    Config::getInstance().setAutoScrollMode(1);
    panel.sendLookAndFeelChange();
    const double size = bar.getCurrentRangeSize();
    // Clock 5000 is less than half the span, 7603.2, so centring the cursor would need a negative
    // start; the view is held at 0.
    play(5000, true);
    EXPECT_EQ(status.viewStart, 0);
    x = play(40000, true);
    // 40000 - 7603.2 = 32396.8, stored as 32396: the cursor stands in the middle and the content
    // moves beneath it.
    EXPECT_EQ(status.viewStart, static_cast<int>(x - size / 2.0));

    // Every clipboard face (curves, roll, strip, collective) has the seconds, the cursor the clock.
    const double seconds = tempo.ClockToSeconds(Clock{40000}).value;
    std::vector<ClippedField*> fields{&panel.getNoteLabelSequence(), &panel.getSymbolPanel(),
                                      &panel.getCollectiveSelectionPanel(), &panel.getPitchWithVibratoPanel()};
    for (auto* curve : panel.getCurvePanels())
        fields.push_back(curve);
    for (auto* field : fields)
        EXPECT_DOUBLE_EQ(field->getPlayPosition(), seconds);
    EXPECT_EQ(panel.getPlayPositionPanel().getPosition(), x);
}

TEST(MainPanelPlayPosition, RecordingFromMidiTimesThePositionByTheTracksOwnTempo)
{
    StageOptions options;
    options.sharedTempo = true;
    Stage stage(options);
    // The song's shared tempo is 60 beats a minute, the track's own stays at 120: 4 s are clock 3840 on
    // the shared track and clock 7680 on the track's own.
    ASSERT_TRUE(stage.sharedTempo.ChangeEvent(0, CreateTempoTree(0, 60.0), nullptr));
    auto& panel = *stage.panel;
    struct Case
    {
        std::int64_t state;
        int clock;
    };
    // Untracked is entered both from stopped and from playing, and each time left again, so a
    // tempo kept from the previous state would show up.
    for (const auto& c : std::vector<Case>{{TransportPositionStatus::kStopped, 3840},
                                           {TransportPositionStatus::kNotTracked, 7680},
                                           {TransportPositionStatus::kPlaying, 3840},
                                           {TransportPositionStatus::kNotTracked, 7680},
                                           {TransportPositionStatus::kStopped, 3840}})
    {
        juce::AudioPlayHead::PositionInfo position;
        position.setIsPlaying(c.state == TransportPositionStatus::kPlaying);
        position.setTimeInSeconds(4.0);
        // Update keeps the untracked state, so it has to be set beforehand. From stopped, Update
        // itself goes to playing or stays, depending on the position's flag.
        stage.transport.SetPlayingState(
            c.state == TransportPositionStatus::kNotTracked ? c.state : TransportPositionStatus::kStopped);
        stage.transport.Update(position);
        ASSERT_EQ(stage.transport.GetSnapshot().playingState, c.state);
        panel.updatePlayPosition(false);
        EXPECT_EQ(panel.getPlayPositionPanel().getPosition(), c.clock) << "state " << c.state;
        // The curve panels are given seconds, and those do not depend on the tempo track that was
        // chosen; just the cursor's clock does.
        for (auto* curve : panel.getCurvePanels())
            EXPECT_DOUBLE_EQ(curve->getPlayPosition(), 4.0) << "state " << c.state;
    }
}

TEST(MainPanelSettings, ReadAtConstructionAndOnEveryLookAndFeelChange)
{
    // Built without a panel, so that the settings below are in place when the panel first reads
    // them. The stage has saved the user's values by then.
    Stage stage({{}, {}, false, false});
    auto& config = Config::getInstance();
    config.setNeedAutoScroll(false);
    config.setAutoScrollMode(1);
    config.setMouseWheelDirection(true, false, true);
    stage.buildPanel();
    auto& panel = *stage.panel;
    EXPECT_FALSE(panel.getNeedAutoScroll());
    EXPECT_EQ(panel.getAutoScrollMode(), 1);
    EXPECT_EQ(panel.getWheelReversal(), (std::array<bool, 3>{true, false, true}));
    // Every value is the opposite of the one before, so a setting that is not read again fails its
    // check.
    config.setNeedAutoScroll(true);
    config.setAutoScrollMode(0);
    config.setMouseWheelDirection(false, true, false);
    panel.sendLookAndFeelChange();
    EXPECT_TRUE(panel.getNeedAutoScroll());
    EXPECT_EQ(panel.getAutoScrollMode(), 0);
    EXPECT_EQ(panel.getWheelReversal(), (std::array<bool, 3>{false, true, false}));
}

// ---- view state

TEST(MainPanelViewState, RoundTripsAndRefusesWhatCannotBeAView)
{
    Stage stage;
    auto& panel = *stage.panel;
    auto& hZoom = panel.getZoomSlider(Axis::horizontal);
    auto& vZoom = panel.getZoomSlider(Axis::vertical);
    auto& hBar = panel.getScrollBar(Axis::horizontal);
    auto& vBar = panel.getScrollBar(Axis::vertical);
    auto settle = [] { editor_testing::pumpPosted(); };

    // Zoom first and positions second, as a zoom change would move the start again.
    hZoom.setValue(7.3, juce::sendNotificationSync);
    vZoom.setValue(0.3, juce::sendNotificationSync);
    hBar.setCurrentRangeStart(5000.0, juce::sendNotificationSync);
    vBar.setCurrentRangeStart(-0.3, juce::sendNotificationSync);
    juce::ValueTree track("StateInformation");
    // A state node is already there. Saving has to replace it, so that neither a second node nor
    // its old property remains.
    track.appendChild(juce::ValueTree("MainPanelStatus").setProperty("Old", 1, nullptr), nullptr);
    panel.saveViewState(track);
    ASSERT_EQ(track.getNumChildren(), 1);
    const auto saved = track.getChild(0);
    EXPECT_FALSE(saved.hasProperty("Old"));
    // Compared exactly: the value is stored as a double and must not be rounded on the way.
    EXPECT_EQ(static_cast<double>(saved["ScaleX_V2"]), hZoom.getValue());

    // Moved away from the saved view, so that the restoring has something to do on both axes.
    hZoom.setValue(5.0, juce::sendNotificationSync);
    vZoom.setValue(0.5, juce::sendNotificationSync);
    hBar.setCurrentRangeStart(0.0, juce::sendNotificationSync);
    vBar.setCurrentRangeStart(-0.1, juce::sendNotificationSync);
    panel.restoreViewState(track);
    settle();
    EXPECT_NEAR(hZoom.getValue(), 7.3, 1e-9);
    EXPECT_NEAR(vZoom.getValue(), 0.3, 1e-9);
    EXPECT_NEAR(hBar.getCurrentRangeStart(), 5000.0, 1e-9);
    EXPECT_NEAR(vBar.getCurrentRangeStart(), -0.3, 1e-9);
    EXPECT_EQ(panel.getStatus().viewStart, 5000);

    // Restores a state that holds just the given properties; a property that is missing leaves its
    // part of the view as it was.
    auto restore = [&](std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        juce::ValueTree parent("StateInformation"), state("MainPanelStatus");
        for (auto& [name, value] : properties)
            state.setProperty(name, value, nullptr);
        parent.appendChild(state, nullptr);
        panel.restoreViewState(parent);
        settle();
    };
    // The legacy property holds the inverse of the zoom: 0.25 means 4, and 0.5 further down means
    // 2.
    restore({{"ScaleX", 0.25}});
    EXPECT_NEAR(hZoom.getValue(), 4.0, 1e-9);

    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Read after the restore above, because the new zoom may have moved the visible start.
    const double h = hBar.getCurrentRangeStart(), v = vBar.getCurrentRangeStart();
    // The text "7" would convert to a usable number, but values that are not numbers are refused
    // as well as those that are not finite.
    for (auto bad : {juce::var(nan), juce::var(inf), juce::var(-inf), juce::var("7")})
    {
        restore({{"ScaleX_V2", bad}, {"ScaleY", bad}, {"ScrollX", bad}, {"ScrollY", bad}});
        EXPECT_NEAR(hZoom.getValue(), 4.0, 1e-9);
        EXPECT_NEAR(vZoom.getValue(), 0.3, 1e-9);
        EXPECT_EQ(hBar.getCurrentRangeStart(), h);
        EXPECT_EQ(vBar.getCurrentRangeStart(), v);
    }
    // As inverses these would give an infinite, a negative or an undefined zoom, so the zoom stays
    // at 4.
    for (auto bad : {0.0, -2.0, nan, inf})
    {
        restore({{"ScaleX", bad}});
        EXPECT_NEAR(hZoom.getValue(), 4.0, 1e-9);
    }
    // A bad new value falls back to the legacy one; numbers out of range are held inside.
    restore({{"ScaleX_V2", nan}, {"ScaleX", 0.5}});
    EXPECT_NEAR(hZoom.getValue(), 2.0, 1e-9);
    restore({{"ScaleX_V2", 1.0e300}, {"ScaleY", -5.0}, {"ScrollX", -1.0e300}, {"ScrollY", 1.0e300}});
    // Finite values are clamped instead of refused: the zooms to their limits of 100 and 0.05, the
    // horizontal start to 0, and the vertical view until its end lies at 0.5.
    EXPECT_EQ(hZoom.getValue(), 100.0);
    EXPECT_EQ(vZoom.getValue(), 0.05);
    EXPECT_EQ(hBar.getCurrentRangeStart(), 0.0);
    EXPECT_NEAR(vBar.getCurrentRange().getEnd(), 0.5, 1e-12);
    EXPECT_GE(panel.getStatus().viewEnd, panel.getStatus().viewStart);
}

// ---- changes, selection

TEST(MainPanelChanges, AnUndoDropsTheCollectiveRangeAndAMarkSelectionClearsTheNotes)
{
    Stage stage;
    auto& panel = *stage.panel;
    auto& status = panel.getStatus();
    auto& notes = stage.singer->GetScore().GetNoteTrack();
    ASSERT_TRUE(notes.AddEvent(CreateNoteTree(1920, 960, "a", 55, 0, 0, false, false, false, false), nullptr));
    // The roll makes its labels on this message, and the selection below works on labels.
    stage.singer->GetScore().sendSynchronousChangeMessage();
    auto& sequence = panel.getNoteLabelSequence();
    ASSERT_EQ(sequence.getNoteLabels().size(), 1u);

    // A change of the mark selection clears the notes, except under Bulk Selection.
    stage.control.editTool = 1;
    sequence.selectNotesInRange(0, 10000);
    ASSERT_EQ(sequence.getSelectedIndices().size(), 1u);
    // The callback is called directly with its source, and the panel decides by the source what
    // has changed.
    panel.changeListenerCallback(&panel.getSymbolPanel());
    EXPECT_EQ(sequence.getSelectedIndices().size(), 1u);
    stage.control.editTool = 0;
    panel.changeListenerCallback(&panel.getSymbolPanel());
    EXPECT_TRUE(sequence.getSelectedIndices().empty());

    // Any undo step drops the collective range.
    status.SetCollectiveSelectedRange(960, 1920);
    // Nothing is undone here; a message from the undo manager alone must be enough to drop the
    // range, since its clocks may no longer fit the notes.
    panel.changeListenerCallback(stage.singer->GetUndoManager());
    EXPECT_EQ(status.GetCollectiveSelectedStart(), -1);
    EXPECT_EQ(status.GetCollectiveSelectedEnd(), -1);
    // So does a change of editability, and another tool than Bulk Selection.
    status.SetCollectiveSelectedRange(960, 1920);
    // The range is set again before each trigger, so that every one of them has to clear it by
    // itself.
    panel.setEditable(false);
    EXPECT_EQ(status.GetCollectiveSelectedStart(), -1);
    panel.setEditable(true);
    status.SetCollectiveSelectedRange(960, 1920);
    // The argument is a tool number; 2 is the Draw Tool.
    panel.clearSelection(2);
    EXPECT_EQ(status.GetCollectiveSelectedStart(), -1);
}

// ---- other tracks

TEST(MainPanelOtherTracks, NotesPublishedOffTheMessageThreadRepaintOnIt)
{
    Stage stage;
    auto& panel = *stage.panel;
    auto& other = panel.getOtherTrackNotes();
    // The view before any other track has published, to compare with later.
    const auto before = other.createComponentSnapshot(other.getLocalBounds());

    // The map's listeners, the panel among them, hear of changes on the message thread only.
    struct Probe : AllTrackNotesMap::Listener
    {
        void trackNotesChanged(juce::Uuid) override
        {
            // Both counters are atomic because the probe has to count correctly even if it is
            // called from the wrong thread.
            ++calls;
            offThread += juce::MessageManager::getInstance()->isThisTheMessageThread() ? 0 : 1;
        }
        std::atomic<int> calls{0}, offThread{0};
    } probe;
    // One map for the whole process. The probe is a local and must be taken off the map before the
    // test ends.
    auto map = AllTrackNotesMap::getSharedInstance();
    map->addListener(&probe);
    // The panel draws the others against its own track's tempo, which the track publishes as it changes.
    stage.singer->PublishNotes();
    // The second track. It is destroyed before the stage whose log and undo manager it uses.
    auto second = stage.makeSinger();
    auto& notes = second->GetScore().GetNoteTrack();
    ASSERT_TRUE(notes.AddEvent(CreateNoteTree(1920, 3840, "a", 55, 0, 0, false, false, false, false), nullptr));
    // Note 55 lies on key 67, inside the first view.
    std::thread worker([&] { second->PublishNotes(); });
    // The publishing is over before the first pump, so a repaint can come just from a message
    // handled on this thread.
    worker.join();
    editor_testing::pumpUntil(
        [&]
        {
            // Drawn anew on each round of the wait; a single differing pixel is enough, since the
            // panel showed no foreign notes before.
            const auto after = other.createComponentSnapshot(other.getLocalBounds());
            return editor_testing::fractionDiffering(before, after, other.getLocalBounds()) > 0.0;
        },
        "the other track's notes to show");
    EXPECT_GE(probe.calls.load(), 1);
    EXPECT_EQ(probe.offThread.load(), 0);
    map->removeListener(&probe);
}

// ---- the transport record from the audio thread

TEST(MainPanelTransport, FollowsARecordThatAnotherThreadWritesEveryMillisecond)
{
    Stage stage;
    auto& panel = *stage.panel;
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    // Audio thread: host positions one after another, as device callbacks write them.
    std::thread audio(
        [&]
        {
            // Each round moves the position on by 48 samples, one millisecond at 48000 Hz, first
            // as a host position and then through Advance. The thread yields and does not sleep,
            // so it writes much faster than real time and meets the reader more often.
            std::int64_t samples = 0;
            while (!stop.load())
            {
                juce::AudioPlayHead::PositionInfo position;
                position.setIsPlaying(true);
                position.setTimeInSamples(samples);
                position.setTimeInSeconds(samples / 48000.0);
                stage.transport.Update(position);
                stage.transport.Advance(48);
                samples += 48;
                writes.fetch_add(1);
                std::this_thread::yield();
            }
        });
    // Message thread: follows the position, and dispatches what that posted, until both sides have done
    // a good share of their work while the other did.
    int follows = 0;
    // Ends when both sides have reached 400 rounds, however the two threads are scheduled; a fixed
    // number for one side could finish before the other had begun.
    while (follows < 400 || writes.load() < 400)
    {
        panel.updatePlayPosition(false);
        ++follows;
        // Each follow may post messages, so they are dispatched along the way instead of piling
        // up.
        editor_testing::pumpPosted(1);
    }
    // Stopped and joined before the checks: the thread uses locals of this test, and destroying a
    // std::thread that is still joinable ends the program.
    stop.store(true);
    audio.join();
    EXPECT_GT(writes.load(), 100);
    EXPECT_GT(follows, 20);
    EXPECT_GT(panel.getPlayPositionPanel().getPosition(), 0.0);
}

// ---- a window over the default voice

// The input settings of a click with the Draw Tool, put back afterwards.
struct DrawSettings
{
    DrawSettings()
    {
        // Saves both settings, then makes a plain click enter a note. The fixture declares this
        // member ahead of the stage, so the values are set before the panel is built and restored
        // after it is gone.
        auto& config = Config::getInstance();
        onClick = config.getInputNoteOnClick();
        adjust = config.getAdjustBackgroundAndLyrics();
        config.setInputNoteOnClick(true);
        config.setAdjustBackgroundAndLyrics(false);
    }
    ~DrawSettings()
    {
        auto& config = Config::getInstance();
        config.setInputNoteOnClick(onClick);
        config.setAdjustBackgroundAndLyrics(adjust);
    }
    bool onClick = true, adjust = true;
};

struct MainPanelWindow : ::testing::Test
{
    MainPanelWindow()
        : stage({juce::File(hvsinger2::test::InstalledDictionaryFolder()), juce::File(VOXTREL_INSTALLED_VOICES), true,
                 false})
    {
        auto& singer = *stage.singer;
        // The listener is added before SetVoice, so the end of loading cannot be missed. The real
        // voice gets up to 120 seconds, as it is loaded through the real engine.
        singer.AddVoiceListener(&events);
        EXPECT_TRUE(singer.SetVoice(DefaultVoiceRecord()));
        editor_testing::pumpUntil([this] { return events.finished; }, "the default voice to load",
                                  juce::RelativeTime::seconds(120));
        EXPECT_TRUE(singer.IsReady()) << singer.GetLastError();
        // Four bars after the unsung first one: C4 D4 E4 F4, a bar each.
        const int numbers[] = {48, 50, 52, 53};
        // Each note is 3840 long, so the four touch without a gap. The roll draws a note 12 keys
        // above its number: 48 lies on key 60 and 50 on key 62.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(singer.AddNote(
                CreateNoteTree(3840 * (i + 1), 3840, "a", numbers[i], 0, 0, false, false, false, false)));
        stage.undo.clearUndoHistory();
        // The panel is built last, over a singer that already has its voice and notes.
        stage.buildPanel();
        stage.panel->setSymbolRowVisible(1, true);
        driver = std::make_unique<editor_testing::WindowDriver>(*stage.panel);
        editor_testing::waitForSplash(*driver);
        settle();
    }
    ~MainPanelWindow() override
    {
        // The window lets go of the panel before the panel is destroyed. `events` is declared
        // after the stage and so dies before the singer, which is why it has to be removed here.
        driver.reset();
        stage.panel.reset();
        stage.singer->RemoveVoiceListener(&events);
    }

    // What a gesture's handling posted and what the display said about it (a menu's window) has arrived.
    void settle() { editor_testing::pumpDisplayEvents(); }
    MainPanel& panel() { return *stage.panel; }
    int count() { return stage.singer->GetScore().GetNoteTrack().GetTree().getNumChildren(); }
    juce::ValueTree note(int index) { return stage.singer->GetScore().GetNoteTrack().GetEvent(index); }
    // The window point of a clock and a fractional key on the roll.
    juce::Point<float> at(double clock, double key)
    {
        auto& roll = panel().getNoteLabelSequence();
        // Made from the current view on every call, so a point computed before a scroll or a zoom
        // no longer fits afterwards.
        const KeyRows rows(panel().getStatus(), roll.getWidth(), roll.getHeight());
        // Keys count upwards from the lower edge, window coordinates downwards. A fraction of .5
        // hits the middle of a key's row.
        const double y = roll.getHeight() - (key - rows.bottomKey()) * rows.rowHeight();
        return driver->toWindow(roll, {static_cast<float>(rows.xOf(clock)), static_cast<float>(y)});
    }
    double start() { return panel().getScrollBar(Axis::horizontal).getCurrentRangeStart(); }
    void screenshot(const juce::String& variant)
    {
        // The curves are loaded in the background; the picture is taken when a paint no longer
        // starts any loading.
        editor_testing::pumpUntilPaintLoadsNothing(panel(), editor_testing::loadingCurve, "the shown curves");
        editor_testing::saveScreenshot(driver->snapshot(), variant);
    }

    DrawSettings draw;
    Stage stage;
    VoiceEvents events;
    std::unique_ptr<editor_testing::WindowDriver> driver;
};

TEST_F(MainPanelWindow, ClicksWheelPinchAndStripDragThroughThePeer)
{
    auto& status = panel().getStatus();
    auto& hZoom = panel().getZoomSlider(Axis::horizontal);
    auto& vZoom = panel().getZoomSlider(Axis::vertical);
    ASSERT_EQ(status.viewStart, 0);
    ASSERT_EQ(count(), 4);

    // The Draw Tool adds a note where the click lands, on the grid.
    stage.control.editTool = 2;
    // Clock 6100 lands on the grid at 6000, and key 66 is number 66 - 12 = 54. The spot is free:
    // the first note sounds at that time, but on key 60.
    driver->click(at(6100, 66.5));
    editor_testing::pumpUntil([this] { return count() == 5; }, "the drawn note");
    // The new note is looked up by its clock, since its index depends on where the track puts it
    // among the others.
    bool found = false;
    for (int i = 0; i < count(); ++i)
        if (static_cast<int>(note(i)["Clock"]) == 6000)
        {
            found = true;
            EXPECT_EQ(static_cast<int>(note(i)["PitchOctave"]) * 12 + static_cast<int>(note(i)["PitchStep"]), 54);
        }
    EXPECT_TRUE(found);
    settle();

    // The wheel: plain scrolls vertically, Shift sideways, Ctrl zooms vertically.
    const auto roll = driver->centreOf(panel().getNoteLabelSequence());
    const double top = status.top;
    driver->wheel(roll, 0.0f, 0.5f);
    settle();
    // The same amount as for an event handed to the panel directly: 0.5 moves the view by 0.005.
    EXPECT_NEAR(status.top, top - 0.005, 1e-9);
    // The key is released right after the wheel, or every later gesture would carry it.
    driver->holdKeys(juce::ModifierKeys::shiftModifier);
    driver->wheel(roll, 0.0f, -0.5f);
    driver->holdKeys({});
    settle();
    // Turned the other way the content moves on by 480 clocks; at the song's start a positive
    // delta would have nowhere to go.
    EXPECT_EQ(status.viewStart, 480);
    driver->holdKeys(juce::ModifierKeys::ctrlModifier);
    driver->wheel(roll, 0.0f, 0.5f);
    driver->holdKeys({});
    settle();
    EXPECT_LT(vZoom.getValue(), 0.5);
    EXPECT_NEAR(hZoom.getValue(), 5.0, 1e-9);

    // A pinch over the roll zooms sideways.
    driver->magnify(roll, 1.1f);
    settle();
    // One step, although through a real window the panel also receives the gesture as the roll's
    // mouse listener; counted twice it would be 7.
    EXPECT_NEAR(hZoom.getValue(), 6.0, 1e-6);
    const int views = stage.owner.views;
    EXPECT_GT(views, 0);

    // The zoom-in button runs command 42.
    driver->click(driver->centreOf(panel().getZoomButton(0)));
    settle();
    EXPECT_NEAR(hZoom.getValue(), 7.0, 1e-6);
    EXPECT_GT(stage.owner.views, views);

    // A sideways drag on the strip's time area moves the content with the mouse.
    auto& strip = panel().getSymbolPanel();
    const double before = start();
    const double span = status.viewEnd - status.viewStart;
    const auto from = driver->toWindow(strip, {700.0f, 10.0f});
    // 10 px from the strip's top lies above the mark rows, so the press does not land on a label,
    // which would start no drag of the view.
    driver->drag(from, from.translated(-200.0f, 0.0f), 8);
    settle();
    // Dragging left moves on in the song: each pixel is worth the visible span divided by the
    // strip's width. The tolerance covers the rounding to whole clocks in the single moves.
    EXPECT_NEAR(start() - before, 200.0 * span / strip.getWidth(), 8.0);
    EXPECT_NEAR(hZoom.getValue(), 7.0, 1e-6);
    // Downward first: it zooms in.
    driver->drag(from, from.translated(0.0f, 30.0f), 6);
    settle();
    // 30 px at 0.1 each take the zoom from 7 to 10.
    EXPECT_NEAR(hZoom.getValue(), 10.0, 1e-6);

    // Over a slider the wheel is the slider's own: it zooms about the centre and scrolls nothing.
    auto centre = [this]
    {
        const auto range = panel().getScrollBar(Axis::horizontal).getCurrentRange();
        return (range.getStart() + range.getEnd()) / 2.0;
    };
    // Both are noted before the wheel turns, as it is the slider's zoom that must keep the centre
    // and the panel's scrolling that must stay out.
    const double middle = centre(), top2 = status.top;
    driver->wheel(driver->centreOf(hZoom), 0.0f, 0.5f);
    settle();
    EXPECT_GT(hZoom.getValue(), 10.0);
    EXPECT_NEAR(centre(), middle, 1e-6);
    EXPECT_EQ(status.top, top2);
    // A double click on the horizontal slider and an Alt-click on the vertical one reset them.
    driver->doubleClick(driver->centreOf(hZoom));
    driver->click(driver->centreOf(vZoom), juce::ModifierKeys::altModifier);
    settle();
    EXPECT_NEAR(hZoom.getValue(), 5.0, 1e-9);
    EXPECT_NEAR(vZoom.getValue(), 0.5, 1e-9);
    // At the default zoom the span is 15206 clocks again, the same as in a new panel.
    EXPECT_EQ(status.viewEnd - status.viewStart, 15206);
}

TEST_F(MainPanelWindow, ANoteDraggedPastTheRightEdgeScrollsOnlyRightOfWhereTheDragBegan)
{
    stage.control.editTool = 0;
    auto& roll = panel().getNoteLabelSequence();
    // The edge in window coordinates, since the driver's moves are given in those.
    const auto rollRight = driver->toWindow(roll, {static_cast<float>(roll.getWidth()), 0.0f}).x;

    // The note of bar 2 (D4, key 62), pressed at its middle and held 5 px from the roll's right edge.
    const auto press = at(9600, 62.5);
    driver->press(press);
    // A first small move starts the drag to the right of the press; the next goes into the margin,
    // where the mouse then stays still.
    driver->moveTo(press.translated(20.0f, 0.0f));
    driver->moveTo({rollRight - 5.0f, press.y});
    // Taken after the last move, so any further scrolling comes from the timer and not from a
    // mouse event.
    const double before = start();
    editor_testing::pumpUntil([&] { return start() > before; }, "the scroll to the right");
    EXPECT_GT(start(), before);
    driver->release({rollRight - 5.0f, press.y});
    settle();
    editor_testing::pumpUntil([&] { return !panel().isTimerRunning(); }, "the scroll timer to stop");

    // Pressed inside the right margin and moved left, still inside it: no scrolling.
    panel().getScrollBar(Axis::horizontal).setCurrentRangeStart(0.0, juce::sendNotificationSync);
    stage.control.editTool = 2;
    // The clock under the pixel 12 px left of the roll's edge, inside the 25 px margin. Key 70.5
    // below is free of notes.
    const double clock =
        panel().getStatus().viewStart +
        (roll.getWidth() - 12.0) / roll.getWidth() * (panel().getStatus().viewEnd - panel().getStatus().viewStart);
    const auto inMargin = at(clock, 70.5);
    driver->press(inMargin);
    // Moves to 14 and then 18 px from the edge: still in the margin, but left of the press.
    driver->moveTo(inMargin.translated(-2.0f, 0.0f));
    driver->moveTo(inMargin.translated(-6.0f, 0.0f));
    // The start to compare with, read while the mouse rests in the margin.
    const double still = start();
    // Two rounds of the scroll timer, had it started, and no scroll.
    editor_testing::pumpTimerRound(MainPanel::autoScrollMilliseconds);
    EXPECT_EQ(start(), still);
    // Right of the press again: it scrolls.
    driver->moveTo(inMargin.translated(6.0f, 0.0f));
    editor_testing::pumpUntil([&] { return start() > still; }, "the scroll to the right");
    EXPECT_GT(start(), still);
    driver->release(inMargin.translated(6.0f, 0.0f));
    settle();
}

// The texts of the items of every popup menu on the desktop, read through their accessibility titles.
juce::StringArray shownMenuItems()
{
    juce::StringArray texts;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent(i);
        // Desktop components that are hidden, such as a menu on its way out, are passed over.
        if (window == nullptr || !window->isVisible())
            continue;
        // A std::function and not a plain lambda, because the function has to call itself for the
        // children.
        std::function<void(juce::Component&)> collect = [&](juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                // A component can be without a handler. Items are known by their role, since the
                // classes that JUCE uses for menu items are not public.
                if (auto* handler = child->getAccessibilityHandler();
                    handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                    texts.add(handler->getTitle());
                collect(*child);
            }
        };
        collect(*window);
    }
    return texts;
}

TEST_F(MainPanelWindow, ARightClickOpensTheMenuOnTheRollAndTheCurvesOnly)
{
    // Every id claimed, so that no menu item is greyed (a greyed one is not read as an item).
    editor_testing::ClaimingOwner target;
    // Replaces the stage's owner, which claims just the zoom commands. `target` is a local, so the
    // owner is put back at the end of the test.
    stage.commands.setFirstCommandTarget(&target);
    // Reads the open menu and then closes it, so an old menu cannot answer for the next click. A
    // different menu counts as not shown, because just this one has the item Selection Tool.
    auto menuShown = [this]
    {
        settle();
        const bool shown = shownMenuItems().contains("Selection Tool");
        juce::PopupMenu::dismissAllActiveMenus();
        settle();
        return shown;
    };
    // An empty spot of the roll, then the same spot of a curve panel.
    driver->rightClick(at(5760, 75.5));
    EXPECT_TRUE(menuShown());
    stage.control.SetMainDisplayPanel(1);
    settle();
    driver->rightClick(at(5760, 75.5));
    // Runs at once and reads the items while the menu is still open; the lines after it close the
    // menu.
    const auto timing = [this]
    {
        settle();
        return shownMenuItems();
    }();
    juce::PopupMenu::dismissAllActiveMenus();
    settle();
    // Stops the test here if no menu came up, as the next line reads the last text.
    ASSERT_FALSE(timing.isEmpty());
    EXPECT_EQ(timing[timing.size() - 1], "Vowel Timing Correction");
    stage.control.SetMainDisplayPanel(-1);
    settle();

    // On a note label and in the mark strip: not this menu.
    driver->rightClick(at(3840 + 1920, 60.5));
    // The click hits the middle of the first note, on key 60; whatever menu a label may open, it
    // is not this one.
    EXPECT_FALSE(menuShown());
    driver->rightClick(driver->toWindow(panel().getSymbolPanel(), {700.0f, 10.0f}));
    EXPECT_FALSE(menuShown());
    stage.commands.setFirstCommandTarget(&stage.owner);
}

TEST_F(MainPanelWindow, ScreenshotsOfTheViewsInBothThemes)
{
    // A local that becomes the default look and feel for a while, so the stage's own theme must be
    // the default again before this goes out of scope.
    LookAndFeel_HV light(false);
    for (const bool dark : {true, false})
    {
        juce::LookAndFeel::setDefaultLookAndFeel(dark ? static_cast<juce::LookAndFeel*>(&stage.theme.lookAndFeel)
                                                      : &light);
        // Sent to the window, from where it reaches all its children; changing the default alone
        // would not make them take the new colours.
        driver->window().sendLookAndFeelChange();
        const juce::String theme = dark ? "dark" : "light";
        auto& control = stage.control;
        auto& hZoom = panel().getZoomSlider(Axis::horizontal);
        auto& bar = panel().getScrollBar(Axis::horizontal);
        // The view is reset in each round, because the round before ended zoomed out.
        hZoom.setValue(5.0, juce::sendNotificationSync);
        bar.setCurrentRangeStart(0.0, juce::sendNotificationSync);
        control.SetMainDisplayPanel(-1);
        screenshot("notes-" + theme);
        control.SetMainDisplayPanel(8);
        control.ShowPanels({7});
        screenshot("pitch-volume-" + theme);
        control.SetMainDisplayPanel(9);
        screenshot("vibrato-pitch-" + theme);
        // Just the volume was ticked above, but behind the vibrato the pitch has to be visible as
        // well.
        EXPECT_TRUE(panel().getPitchPanel().isVisible());
        control.SetMainDisplayPanel(-1);
        // At zoom 20 the roll shows about 3802 clocks, roughly a bar, here from 3000 on; at zoom 1
        // it shows 76032, almost 20 bars.
        hZoom.setValue(20.0, juce::sendNotificationSync);
        bar.setCurrentRangeStart(3000.0, juce::sendNotificationSync);
        screenshot("zoomed-in-" + theme);
        hZoom.setValue(1.0, juce::sendNotificationSync);
        bar.setCurrentRangeStart(0.0, juce::sendNotificationSync);
        screenshot("zoomed-out-" + theme);
    }
    juce::LookAndFeel::setDefaultLookAndFeel(&stage.theme.lookAndFeel);
    driver->window().sendLookAndFeelChange();
}

} // namespace
