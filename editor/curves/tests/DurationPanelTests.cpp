// The phoneme timing strip in a real window: mouse moves, presses and drags arrive through the window's
// peer, the timing interface (the recording fake, or the real wrapper with the default voice) is checked
// afterwards. The wrapper's change message is emulated by calling clearTimingCaches, as the main panel
// does.
#include "editor/curves/DurationPanel.h"

#include "editor/settings/Config.h"
#include "editor/testing/Pump.h"
#include "editor/testing/RecordingPanelParameters.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include "document/Clipboard.h"
#include "document/EventTrees.h"
#include "document/HVSingerWrapper.h"
#include "document/testing/WrapperTestSupport.h"

#include "engine/testing/DataFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using editor_testing::pumpDisplayEvents;
using editor_testing::pumpRepaintRound;
using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// Boundaries in seconds, five per phoneme ("sil", "k", "a", "sil") at 120 BPM: 1920 clocks a second.
const std::vector<double> kTimes{0.1, 0.2, 0.3, 0.4, 0.5, 0.52, 0.54, 0.56, 0.58, 0.60,
                                 0.7, 0.8, 0.9, 1.0, 1.1, 1.2,  1.3,  1.4,  1.5,  1.6};
// The strip is 120 pixels high, so the lower zone starts at y 80. The split holds while state
// lines are shown; with them switched off, y 30 counts as phoneme zone too, which the hover cases
// check.
constexpr int kStateZoneY = 30;    // above the bottom 40 pixels of the 120-pixel strip
constexpr int kPhonemeZoneY = 100; // inside them

// Counts its paints, so that a test can tell a finished repaint from a requested one: it notes the
// count, calls repaint and pumps until the count has grown, or checks that it stayed the same.
struct CountingPanel : DurationPanel
{
    using DurationPanel::DurationPanel;
    void paint(juce::Graphics& g) override
    {
        ++paints;
        DurationPanel::paint(g);
    }
    int paints = 0;
};

// The strip in a window: the panel is 800 x 120 at (10, 10) over the deepest background.
struct TimingStrip : juce::Component
{
    // The theme, both Config settings, the fake's lists and the view are in place before the panel
    // is built, so its first paint already shows the wanted state. Config is a singleton whose
    // values outlast a strip, hence both settings are written here instead of being left at what
    // an earlier test chose.
    TimingStrip(bool dark, int viewEnd, bool stateLines, int displayMode = 1) : lookAndFeel(dark)
    {
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        setLookAndFeel(&lookAndFeel);
        Config::getInstance().setDisplayStateLine(stateLines);
        Config::getInstance().setDisplayModeOfNumericalValues(displayMode);
        fake.elapsedTimes = kTimes;
        // Edited and unedited times start equal, so no boundary counts as moved until a test
        // changes one of the lists.
        fake.generatedElapsedTimes = kTimes;
        fake.phonemes = {"sil", "k", "a", "sil"};
        // With five states, phoneme p (from 0) ends at entry 5p + 4: entries 4, 9, 14 and 19,
        // which are 0.5, 0.6, 1.1 and 1.6 s.
        fake.statesPerPhoneme = 5;
        view.viewStart = 0;
        view.viewEnd = viewEnd;
        panel = std::make_unique<CountingPanel>(&fake, &score, true, &control, &view);
        addAndMakeVisible(*panel);
        setSize(820, 140);
        panel->setBounds(10, 10, 800, 120);
        driver = std::make_unique<WindowDriver>(*this);
        // The display's events about the new window are handled and the panel has painted; then the pointer
        // comes in, below the panel.
        pumpUntil([this] { return panel->paints > 0; }, "the first paint");
        pumpDisplayEvents();
        driver->moveTo(driver->toWindow(*this, {3.0f, 137.0f}));
        driver->moveTo(driver->toWindow(*this, {4.0f, 136.0f}));
    }
    // The window goes before the panel it shows. The look and feel must be detached in this body:
    // it is a member, so it is destroyed before the Component base, which would otherwise still
    // refer to it.
    ~TimingStrip() override
    {
        driver.reset();
        panel.reset();
        setLookAndFeel(nullptr);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(16)); }

    // The window position of a song time (clocks) at a height of the panel.
    juce::Point<float> atClock(double clock, int y) const
    {
        // Maps a clock to x across the visible range: with 0 to 3200 in view, clock 960 lies at
        // 960 * 800 / 3200 = 240. The clock is a double, so the sum keeps fractions of a pixel.
        // Clocks outside the view give positions outside the panel, which is allowed.
        const double x = (clock - view.viewStart) * panel->getWidth() / (view.viewEnd - view.viewStart);
        return driver->toWindow(*panel, {static_cast<float>(x), static_cast<float>(y)});
    }
    // The factor fits a song at a constant 120 BPM. A negative time is valid and lands left of
    // clock 0.
    juce::Point<float> at(double seconds, int y) const { return atClock(seconds * 1920.0, y); }
    // Press at `from`, move through `to` in a few steps, and release there unless asked not to.
    void drag(juce::Point<float> from, juce::Point<float> to, bool release = true,
              juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
    {
        // JUCE sends no move for a pointer that stays where the last window left it: arrive from aside.
        driver->moveTo(from + juce::Point<float>(0.0f, 3.0f));
        // The pointer rests on the start before the button goes down, so the panel has found the
        // boundary under it by the time of the press.
        driver->moveTo(from);
        driver->press(from, buttons);
        // Quarter steps; the fourth lands exactly on `to`. With `release` false the button stays
        // down, so the caller can look at the panel in mid-drag and has to release it itself.
        for (int step = 1; step <= 4; ++step)
            driver->moveTo(from + (to - from) * (static_cast<float>(step) / 4.0f));
        if (release)
            driver->release(to);
    }
    // The recorded writes as text, the number of values first and then the first entry:
    // "ChangeElapsedTimeParameter 2 at 11" covers entries 11 and 12. The record grows until a test
    // clears it.
    std::vector<std::string> changes() const { return fake.callsStartingWith("ChangeElapsedTimeParameter"); }
    void expectTimes(int from, const std::vector<double>& expected) const
    {
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(fake.elapsedTimes[static_cast<size_t>(from) + i], expected[i], 1e-9) << from + i;
    }
    // Panel coordinates to those of the window's snapshot: the panel sits at (10, 10), so (245,
    // 81) becomes (255, 91).
    juce::Rectangle<int> inImage(juce::Rectangle<int> panelArea) const { return getLocalArea(panel.get(), panelArea); }

    LookAndFeel_HV lookAndFeel;
    editor_testing::RecordingPanelParameters fake;
    Score score;
    ControlPanelStatus control;
    MainPanelStatus view;
    std::unique_ptr<CountingPanel> panel;
    std::unique_ptr<WindowDriver> driver;
};

const char* theme(bool dark)
{
    return dark ? "dark" : "light";
}

} // namespace

// One strip serves all the cases, so each case sets the state line setting, the lists and the view
// again before it moves the pointer.
TEST(DurationPanel, HoverFindsTheBoundaryThatMayBeGrabbed)
{
    struct Case
    {
        const char* what;
        int viewStart, viewEnd;
        bool stateLines;
        int boundaries; // of kTimes
        double clock;
        int y;
        bool near;
        // Compared when `near` is true; the -1 of the other rows just marks that nothing is
        // grabbed.
        int index;
        bool phonemeMode;
    };
    // Clocks come from seconds times 1920: end 4 is 0.5 s or 960, state 2 is 0.3 s or 576.
    // Distance in clocks alone does not decide: the pointer at 233 is 41 clocks past boundary 0
    // (192) and grabs it at 3.75 clocks per pixel, but not at one clock per pixel. At 288 it is 96
    // clocks from both 192 and 384, 12 pixels each way, and the tie goes to the lower index.
    const Case cases[]{
        {"end 4 in the phoneme zone", 0, 3200, true, 20, 960, kPhonemeZoneY, true, 4, true},
        {"end 9", 0, 3200, true, 20, 1152 + 10, kPhonemeZoneY, true, 9, true},
        {"end 14", 0, 3200, true, 20, 2112 - 10, kPhonemeZoneY, true, 14, true},
        {"never the song's last end", 0, 3200, true, 20, 3072, kPhonemeZoneY, false, -1, false},
        {"a state boundary is not in the phoneme zone", 0, 3200, true, 20, 576, kPhonemeZoneY, false, -1, false},
        {"halfway grabs the earlier", 0, 6400, true, 20, 288, kStateZoneY, true, 0, false},
        {"41 clocks, 10.9 px", 8, 3008, true, 20, 233, kStateZoneY, true, 0, false},
        {"41 clocks, 41 px", 8, 808, true, 20, 233, kStateZoneY, false, -1, false},
        {"30 clocks, 8 px", 8, 3008, true, 20, 222, kStateZoneY, true, 0, false},
        {"30 clocks, 30 px", 8, 808, true, 20, 222, kStateZoneY, true, 0, false},
        {"one phoneme: nothing in the phoneme zone", 0, 3200, true, 5, 960, kPhonemeZoneY, false, -1, false},
        {"one phoneme: its states above", 0, 3200, true, 5, 576, kStateZoneY, true, 2, false},
        {"state lines off: all is phoneme zone", 0, 3200, false, 20, 960, kStateZoneY, true, 4, true},
        {"state lines off: no state boundary", 0, 3200, false, 20, 576, kStateZoneY, false, -1, false},
    };
    TimingStrip strip(true, 3200, true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Config::getInstance().setDisplayStateLine(c.stateLines);
        // The setting changes under a panel that already exists, so the panel is sent a
        // look-and-feel change before the pointer moves over it.
        strip.panel->sendLookAndFeelChange();
        strip.fake.elapsedTimes.assign(kTimes.begin(), kTimes.begin() + c.boundaries);
        strip.fake.generatedElapsedTimes = strip.fake.elapsedTimes;
        // The panel holds on to the lists it fetched; without this it would go on working with
        // those of the previous case.
        strip.panel->clearTimingCaches();
        strip.view.viewStart = c.viewStart;
        strip.view.viewEnd = c.viewEnd;
        // Three pixels lower is still the same zone (33 or 103), and it makes the next move a real
        // one even if the pointer already stood at the target.
        strip.driver->moveTo(strip.atClock(c.clock, c.y + 3));
        strip.driver->moveTo(strip.atClock(c.clock, c.y));
        EXPECT_EQ(strip.panel->isNearBoundary(), c.near);
        if (c.near)
        {
            EXPECT_EQ(strip.panel->getHoverIndex(), c.index);
            EXPECT_EQ(strip.panel->isPhonemeMode(), c.phonemeMode);
        }
    }
    // The tooltip of a grabbable boundary is its read-out.
    strip.view.viewStart = 0;
    // The last case left the state lines off and the full list in place, so from here on the whole
    // height is phoneme zone.
    strip.view.viewEnd = 3200;
    strip.driver->moveTo(strip.at(0.5, kPhonemeZoneY));
    EXPECT_EQ(strip.panel->getTooltip(), "0.50sec");
    // The cursor by the role: a resize arrow over a boundary to draw, the eraser, the arrow to select.
    EXPECT_TRUE(strip.panel->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::LeftRightResizeCursor));
    // 0.45 s is clock 864, 96 clocks or 24 pixels before phoneme end 4: out of reach, so the
    // cursor is that of the tool. A fresh ControlPanelStatus has the drawing tool, on which the
    // drag tests rely as well.
    strip.driver->moveTo(strip.at(0.45, kStateZoneY));
    EXPECT_TRUE(strip.panel->getMouseCursor() == strip.panel->pencilCursor);
    strip.control.editTool = 4;
    // The pointer has not moved since the last check, so the cursor has to follow the tool at the
    // moment it is asked for.
    EXPECT_TRUE(strip.panel->getMouseCursor() == strip.panel->eraserCursor);
    strip.control.editTool = 0;
    EXPECT_TRUE(strip.panel->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

// Boundary 10 is pulled from 0.7 s past boundary 9 at 0.60 s. It stops 5 ms after it, at 0.605 s,
// and the neighbour itself is not pushed.
TEST(DurationPanel, ABoundaryDragStopsShortOfItsNeighbourAndCommitsOnce)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(theme(dark));
        TimingStrip strip(dark, 3200, true);
        strip.drag(strip.at(0.7, kStateZoneY), strip.at(0.5, kStateZoneY), false);
        EXPECT_TRUE(strip.changes().empty()); // nothing is written before the release
        EXPECT_TRUE(strip.panel->getReadoutLabel().isVisible());
        // 0.605 has no exact binary form, so whether two decimals give 0.60 or 0.61 depends on the
        // formatting; the expected text is therefore made by the same JUCE conversion.
        EXPECT_EQ(strip.panel->getReadoutLabel().getText(), juce::String(0.605, 2) + "sec");
        EXPECT_EQ(strip.panel->getReadoutLabel().getWidth(), 100);
        EXPECT_EQ(strip.panel->getReadoutLabel().getHeight(), 15);
        strip.driver->release(strip.at(0.5, kStateZoneY));
        EXPECT_FALSE(strip.panel->getReadoutLabel().isVisible());
        EXPECT_EQ(strip.changes(), std::vector<std::string>{"ChangeElapsedTimeParameter 1 at 10"});
        strip.expectTimes(10, {0.605});
        strip.expectTimes(9, {0.60});
        strip.expectTimes(11, {0.8});
        // A press without a move writes nothing.
        strip.panel->clearTimingCaches();
        // Boundary 11 is at 0.8 s, so the press does grab something. The record still holds the
        // write of the drag, so a count of one means that the click added nothing.
        strip.driver->moveTo(strip.at(0.8, kStateZoneY + 3));
        strip.driver->click(strip.at(0.8, kStateZoneY));
        EXPECT_EQ(strip.changes().size(), 1u);
    }
}

// Boundary 18 is sung at 1.5 s but has an unedited time of 1.38 s, which gives the difference of
// +0.12 in the text.
TEST(DurationPanel, TheReadoutShowsTheDifferenceInDisplayModeTwo)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(theme(dark));
        TimingStrip strip(dark, 3200, true, 2);
        strip.fake.generatedElapsedTimes[18] = 1.38;
        // The first paint has already fetched the old unedited list, so the change above shows up
        // only after this.
        strip.panel->clearTimingCaches();
        strip.drag(strip.at(1.5, kStateZoneY), strip.at(1.45, kStateZoneY), false);
        // Back to where the drag began, for a round read-out. It still counts as a drag: the
        // release writes 1.5 s although the value is the old one, unlike a press without a move.
        strip.driver->moveTo(strip.at(1.5, kStateZoneY));
        const auto& label = strip.panel->getReadoutLabel();
        EXPECT_TRUE(label.isVisible());
        EXPECT_EQ(label.getText(), "(+0.12)1.50sec");
        editor_testing::saveScreenshot(strip.driver->snapshot(), theme(dark));
        strip.driver->release(strip.at(1.5, kStateZoneY));
        EXPECT_EQ(strip.changes(), std::vector<std::string>{"ChangeElapsedTimeParameter 1 at 18"});
        strip.expectTimes(18, {1.5});
    }
    // The other modes, as the tooltip and read-out write them.
    struct Case
    {
        int mode;
        double unedited, current;
        const char* text;
    };
    // Mode 0 writes nothing, 1 the time, 2 the signed difference in brackets before the time, 3
    // the difference alone. With no difference, mode 2 drops the brackets and mode 3 writes 0.00
    // without a sign.
    const Case cases[]{{0, 1.38, 1.5, ""},       {1, 1.38, 1.5, "1.50sec"},  {2, 1.5, 1.38, "(-0.12)1.38sec"},
                       {2, 1.5, 1.5, "1.50sec"}, {3, 1.38, 1.5, "+0.12sec"}, {3, 1.5, 1.38, "-0.12sec"},
                       {3, 1.5, 1.5, "0.00sec"}};
    TimingStrip strip(true, 3200, true);
    for (const auto& c : cases)
    {
        Config::getInstance().setDisplayModeOfNumericalValues(c.mode);
        strip.panel->sendLookAndFeelChange();
        EXPECT_EQ(strip.panel->formatTiming(c.unedited, c.current), c.text) << c.mode;
    }
}

// Moving a phoneme end rewrites the states of the phonemes on both sides of it: 2 * 5 - 1 = 9
// entries, from the first state of the left phoneme to the last but one of the right. The far end
// of the right phoneme stays where it is.
TEST(DurationPanel, APhonemeEndMovesWithItsStatesRescaled)
{
    struct Case
    {
        const char* what;
        int viewEnd;
        // Pairs of entry and new time in seconds; the unedited list keeps kTimes.
        std::vector<std::pair<int, double>> edits; // of the edited times before the drag
        double from, to;                           // seconds, in the phoneme zone
        int expectedStart;
        std::vector<double> expected; // empty: nothing written
    };
    // A state keeps at least 5 ms, so a phoneme needs 25 ms. First case: end 14 stays at 1.1 s, so
    // end 9 stops at 1.075 s instead of 2.0 s; the left phoneme spreads 0.575 s from 0.5 s in
    // steps of 0.115, the right one is squeezed to 5 ms steps. Second case: end 4 stops at 0.025
    // s; scaled by 1/20 the 5 ms state would last 0.25 ms, but it gets the full 5 ms.
    const Case cases[]{
        {"end 9 to 2.0 s", 4000, {}, 0.6, 2.0, 5, {0.615, 0.73, 0.845, 0.96, 1.075, 1.08, 1.085, 1.09, 1.095}},
        {"a 5 ms state, end 4 to before the start",
         4000,
         {{1, 0.105}},
         0.5,
         -0.05,
         0,
         {0.005, 0.01, 0.015, 0.02, 0.025, 0.14, 0.255, 0.37, 0.485}},
        {"a phoneme of no length", 4000, {{5, 0.5}, {6, 0.5}, {7, 0.5}, {8, 0.5}, {9, 0.5}}, 0.5, 0.3, 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The view reaches to clock 4000 because the target of 2.0 s is clock 3840, beyond the
        // 3200 of the other tests.
        TimingStrip strip(true, c.viewEnd, false);
        for (const auto& [index, seconds] : c.edits)
            strip.fake.elapsedTimes[static_cast<size_t>(index)] = seconds;
        strip.panel->clearTimingCaches();
        strip.drag(strip.at(c.from, kPhonemeZoneY), strip.at(c.to, kPhonemeZoneY), false);
        EXPECT_TRUE(strip.panel->isPhonemeMode());
        // The read-out belongs to the drag of a single boundary; a phoneme drag shows none.
        EXPECT_FALSE(strip.panel->getReadoutLabel().isVisible());
        strip.driver->release(strip.at(c.to, kPhonemeZoneY));
        // A phoneme without length has no proportions to scale by, so the whole drag is dropped,
        // not just its half.
        if (c.expected.empty())
        {
            EXPECT_TRUE(strip.changes().empty());
            continue;
        }
        EXPECT_EQ(strip.changes(),
                  std::vector<std::string>{"ChangeElapsedTimeParameter 9 at " + std::to_string(c.expectedStart)});
        strip.expectTimes(c.expectedStart, c.expected);
        // The second drag ends at -0.05 s, clock -96, left of the song's start; no time may follow
        // the pointer there.
        for (double t : strip.fake.elapsedTimes)
            EXPECT_GE(t, 0.0);
    }
}

// Tools 2, 4 and 0 draw, erase and select. For each, the same drag with the left button would have
// had an effect.
TEST(DurationPanel, ARightButtonPressStartsNothing)
{
    for (int tool : {2, 4, 0})
    {
        SCOPED_TRACE(tool);
        TimingStrip strip(true, 3200, true);
        // Differs from the unedited 0.9 s, which gives the eraser something it could reset.
        strip.fake.elapsedTimes[12] = 0.95;
        strip.panel->clearTimingCaches();
        strip.control.editTool = tool;
        if (tool == 0)
        {
            // A selection has to exist first, so that the check below can show it was neither
            // replaced nor cleared. Both ends lie on the 240-clock grid and are kept as they are.
            strip.drag(strip.atClock(240, kStateZoneY), strip.atClock(960, kStateZoneY));
            ASSERT_EQ(strip.panel->getSelectedRange(), juce::Range<int>(240, 960));
        }
        const auto before = strip.panel->getSelectedRange();
        // Starts on moved boundary 12 and passes over boundary 11 at 0.8 s.
        strip.drag(strip.at(0.95, kStateZoneY), strip.at(0.75, kStateZoneY), true,
                   juce::ModifierKeys::rightButtonModifier);
        EXPECT_TRUE(strip.changes().empty());
        EXPECT_EQ(strip.panel->getSelectedRange(), before);
        // A right-button press shows no menu here, but one may open elsewhere: close whatever it left.
        juce::PopupMenu::dismissAllActiveMenus();
    }
}

// Resetting one boundary can bring it too close to a neighbour that was moved as well, so the
// eraser takes such neighbours along even if the sweep did not touch them.
TEST(DurationPanel, TheEraserResetsWhatItSweptAndTheNeighboursThatWouldCollide)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(theme(dark));
        TimingStrip strip(dark, 3200, true);
        // Boundary 12 moved 90 ms later; 11 now lies within 25 ms before 12's unedited time, 10 does not.
        strip.fake.elapsedTimes[10] = 0.7;
        strip.fake.elapsedTimes[11] = 0.89;
        strip.fake.elapsedTimes[12] = 0.99;
        strip.panel->clearTimingCaches();
        strip.control.editTool = 4;
        // Over 0.99 s only (1880 to 1920 clocks).
        strip.drag(strip.atClock(1880, kStateZoneY), strip.atClock(1920, kStateZoneY), false);
        EXPECT_TRUE(strip.changes().empty());
        editor_testing::saveScreenshot(strip.driver->snapshot(), theme(dark));
        strip.driver->release(strip.atClock(1920, kStateZoneY));
        // Entry 12 goes back to 0.9 s, only 10 ms after entry 11 at 0.89 s, so 11 returns to 0.8 s
        // with it. Entry 10 at 0.7 s is 200 ms away and is not part of the write.
        EXPECT_EQ(strip.changes(), std::vector<std::string>{"ChangeElapsedTimeParameter 2 at 11"});
        strip.expectTimes(10, {0.7, 0.8, 0.9, 1.0});

        // In the phoneme zone only phoneme ends count: the moved state boundary stays.
        strip.fake.calls.clear();
        strip.panel->clearTimingCaches();
        strip.fake.elapsedTimes[12] = 0.99;
        // The nearest phoneme ends are at clocks 1152 and 2112, both outside the sweep.
        strip.drag(strip.atClock(1880, kPhonemeZoneY), strip.atClock(1920, kPhonemeZoneY));
        EXPECT_TRUE(strip.changes().empty());
    }
}

// The clipboard carries differences from the unedited times, not the times, so that a copied
// timing can be laid on phonemes elsewhere in the song.
TEST(DurationPanel, CopyPasteAndDeleteWorkOnTheOffsetsFromTheUneditedTiming)
{
    TimingStrip strip(true, 3200, true);
    const double offsets[]{0.02, 0.05, -0.01, 0.0};
    // Entries 10 to 13 become 0.72, 0.85, 0.89 and 1.0 s; the unedited list stays as it was.
    for (int i = 0; i < 4; ++i)
        strip.fake.elapsedTimes[static_cast<size_t>(10 + i)] += offsets[i];
    strip.panel->clearTimingCaches();
    strip.control.editTool = 0;
    // From 0.625 s to 1.0 s, on the 240-clock grid: boundaries 10 to 13.
    strip.drag(strip.atClock(1200, kStateZoneY), strip.atClock(1920, kStateZoneY));
    // Entry 13 lies exactly on the end, clock 1920, and is still covered: four values are copied
    // below. Entry 9 at clock 1152 is outside.
    ASSERT_EQ(strip.panel->getSelectedRange(), juce::Range<int>(1200, 1920));

    Clipboard clipboard;
    strip.panel->copySelection(clipboard);
    int kind = -1;
    juce::ValueTree tree;
    Clipboard::Values values;
    clipboard.Get(kind, tree, values);
    EXPECT_EQ(kind, 1);
    EXPECT_TRUE(tree.hasType("ClipboardValue"));
    // Entry 10 is the first state of its phoneme (10 = 2 * 5 + 0), and the paste below starts at a
    // first state too.
    EXPECT_EQ(static_cast<int>(tree["DurationIndex"]), 0);
    ASSERT_EQ(values[1].size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(values[1][i], offsets[i], 1e-9);

    // Laid on the phoneme whose first state ends at or after 0.51 s, from boundary 5: an offset that would
    // cross an unedited neighbour leaves that boundary as it is.
    strip.panel->pasteAt(clipboard, 0.51);
    EXPECT_EQ(strip.changes(), std::vector<std::string>{"ChangeElapsedTimeParameter 4 at 5"});
    // The unedited times are 0.52, 0.54, 0.56, 0.58 and 0.60. Entry 5 plus 0.02 would meet 0.54
    // and entry 6 plus 0.05 would pass 0.56, so both stay; entry 7 minus 0.01 fits and becomes
    // 0.55; entry 8 has an offset of 0.
    strip.expectTimes(5, {0.52, 0.54, 0.55, 0.58});
    // Once the wrapper's change arrived, the same paste changes nothing and writes nothing.
    strip.panel->clearTimingCaches();
    strip.panel->pasteAt(clipboard, 0.51);
    // After the last unedited time there is nowhere to paste.
    strip.panel->pasteAt(clipboard, 5.0);
    // Still the write of the first paste: neither the repeated one nor the one at 5.0 s, past the
    // last time of 1.6 s, added another.
    EXPECT_EQ(strip.changes().size(), 1u);

    // Delete puts the covered boundaries back to the unedited timing.
    strip.panel->deleteSelection();
    // Pasting left the selection alone, so it still covers entries 10 to 13.
    EXPECT_EQ(strip.changes().back(), "ChangeElapsedTimeParameter 4 at 10");
    strip.expectTimes(10, {0.7, 0.8, 0.9, 1.0});
}

TEST(DurationPanel, SelectAllCoversTheSongAndAnEmptyListSelectsNothing)
{
    TimingStrip strip(true, 3200, true);
    strip.fake.elapsedTimes.clear();
    strip.fake.generatedElapsedTimes.clear();
    strip.panel->clearTimingCaches();
    const int before = strip.panel->paints;
    strip.panel->repaint();
    // The paint caused by the emptied lists has to be over before the count is taken, or it would
    // be put down to selectAll.
    pumpUntil([&] { return strip.panel->paints > before; }, "the repaint");
    const int paints = strip.panel->paints;
    strip.panel->selectAll();
    // Gives a repaint that selectAll might have asked for the chance to arrive; without it the
    // unchanged count would prove nothing.
    pumpRepaintRound();
    EXPECT_EQ(strip.panel->getSelectedRange(), juce::Range<int>(-1, -1));
    EXPECT_EQ(strip.panel->paints, paints);

    strip.fake.elapsedTimes = kTimes;
    strip.fake.generatedElapsedTimes = kTimes;
    // No clearTimingCaches after filling the lists: having seen empty lists must not keep the
    // panel from looking again. The range then ends at the last time, 1.6 * 1920 = 3072.
    strip.panel->selectAll();
    EXPECT_EQ(strip.panel->getSelectedRange(), juce::Range<int>(0, 3072));
    pumpUntil([&] { return strip.panel->paints > paints; }, "the repaint");

    // Many paints, one fetch of each list.
    strip.fake.calls.clear();
    strip.panel->clearTimingCaches();
    for (int i = 0; i < 20; ++i)
    {
        const int painted = strip.panel->paints;
        strip.panel->repaint();
        // Waiting inside the loop keeps JUCE from merging the twenty requests into fewer paints.
        pumpUntil([&] { return strip.panel->paints > painted; }, "the repaint");
    }
    EXPECT_EQ(strip.fake.count("GetElapsedTimeParameter"), 2);
}

TEST(DurationPanel, PaintsBoundariesMovedLinesAndLabelsButNotPauses)
{
    struct Case
    {
        const char* first;
        const char* second;
        bool firstBoxed, secondBoxed;
    };
    // Pauses are matched by the exact name, case included: "sil", "pau" and "br" get no box, while
    // "sil2" and "Br" do.
    const Case cases[]{
        {"sil", "sil2", false, true}, {"pau", "Br", false, true}, {"br", "k", false, true}, {"k", "a", true, true}};
    for (bool dark : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(theme(dark)) + " " + c.first + " " + c.second);
            TimingStrip strip(dark, 3200, false);
            // The names change after the first paint and without clearTimingCaches, so the next
            // paint has to pick them up.
            strip.fake.phonemes = {"sil", c.first, c.second, "sil"};
            const int painted = strip.panel->paints;
            strip.panel->repaint();
            pumpUntil([&] { return strip.panel->paints > painted; }, "the repaint");
            const auto image = strip.driver->snapshot();
            const auto background = strip.findColour(16);
            // The top rows of each phoneme's box, away from its lines and its text: phoneme 1 spans x 240
            // to 288, phoneme 2 288 to 528.
            EXPECT_EQ(editor_testing::fractionDiffering(image, strip.inImage({245, 81, 30, 3}), background) > 0.9,
                      c.firstBoxed);
            EXPECT_EQ(editor_testing::fractionDiffering(image, strip.inImage({300, 81, 200, 3}), background) > 0.9,
                      c.secondBoxed);
            // The first and last phonemes are never labelled.
            EXPECT_EQ(editor_testing::fractionDiffering(image, strip.inImage({100, 81, 100, 3}), background), 0.0);
        }

    for (bool dark : {true, false})
    {
        SCOPED_TRACE(theme(dark));
        TimingStrip strip(dark, 3200, true);
        // Phoneme end 14 moved to clock 2162 (x 540.5) and state boundary 12 to clock 1742 (x 435.5), so that
        // each moved line fills one pixel column.
        strip.fake.elapsedTimes[14] = 2162.25 / 1920.0;
        strip.fake.elapsedTimes[12] = 1742.25 / 1920.0;
        strip.panel->clearTimingCaches();
        const int painted = strip.panel->paints;
        strip.panel->repaint();
        pumpUntil([&] { return strip.panel->paints > painted; }, "the repaint");
        const auto image = strip.driver->snapshot();
        editor_testing::saveScreenshot(image, theme(dark));
        const auto pixel = [&](int x, int y)
        {
            const auto p = strip.inImage({x, y, 1, 1}).getPosition();
            return image.getPixelAt(p.x, p.y);
        };
        EXPECT_EQ(pixel(540, 60), strip.findColour(30));
        EXPECT_EQ(pixel(435, 60), strip.findColour(31));
        // Unmoved: full-height lines in colours 28 (phoneme end 9 at x 288) and 29 (state 11 at x 384), each
        // half over the two pixel columns beside it.
        const auto halfLine = [&](int x, int y, juce::Colour line)
        {
            const auto background = strip.findColour(16);
            for (int column : {x - 1, x})
            {
                const auto p = pixel(column, y);
                if (std::abs(2 * p.getRed() - background.getRed() - line.getRed()) > 4 ||
                    std::abs(2 * p.getGreen() - background.getGreen() - line.getGreen()) > 4 ||
                    std::abs(2 * p.getBlue() - background.getBlue() - line.getBlue()) > 4)
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(halfLine(288, 5, strip.findColour(28)));
        EXPECT_TRUE(halfLine(288, 70, strip.findColour(28)));
        EXPECT_TRUE(halfLine(384, 60, strip.findColour(29)));
    }
}

TEST(DurationPanel, TheDefaultVoiceSingsWhatTheStripCommits)
{
    DefaultVoiceFolders folders;
    BreadcrumbLog log;
    VoiceEvents events;
    // Limits this large keep steps from being dropped from the history while the test counts them.
    juce::UndoManager undo{10000000, 200};
    HVSingerWrapper wrapper(log.pointer, juce::Identifier("SignerConfig"), &undo, nullptr, nullptr, nullptr);
    wrapper.AddVoiceListener(&events);
    wrapper.SetRealtime(false);
    ASSERT_TRUE(wrapper.SetVoice(DefaultVoiceRecord()));
    // The voice is not ready when SetVoice returns; the listener's `finished` arrives while
    // messages are pumped, and the time allowed is long.
    ASSERT_TRUE(pumpUntil([&] { return events.finished; }, "the default voice", juce::RelativeTime::minutes(4)));
    ASSERT_TRUE(wrapper.IsReady()) << wrapper.GetLastError();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(wrapper.GetScore().GetNoteTrack().AddEvent(
            CreateNoteTree(1920 + 1920 * i, 1920, "\xe3\x82\x89", 60, 0, 0, false, false, false, false), nullptr));
    ASSERT_TRUE(wrapper.SetScoreToHVSinger());
    const int s = wrapper.GetStatesPerPhoneme();
    ASSERT_EQ(s, 3);
    std::vector<double> before;
    wrapper.GetElapsedTimeParameter(before, false);
    ASSERT_GE(before.size(), 9u);

    LookAndFeel_HV lookAndFeel(true);
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    // Makes the whole height phoneme zone, so that y 60 below can grab a phoneme end.
    Config::getInstance().setDisplayStateLine(false);
    ControlPanelStatus control;
    MainPanelStatus view;
    view.viewStart = 0;
    view.viewEnd = 8000;
    struct Backdrop : juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(findColour(16)); }
    } holder;
    holder.setSize(820, 140);
    // Declared after the backdrop and so destroyed before it, which takes it out of its parent
    // while that still exists.
    DurationPanel panel(&wrapper, &wrapper.GetScore(), true, &control, &view);
    holder.addAndMakeVisible(panel);
    panel.setBounds(10, 10, 800, 120);
    {
        // The inner block closes the window while the panel and the backdrop are still there.
        WindowDriver driver(holder);
        editor_testing::pumpPosted();
        // The end of the first sung phoneme is entry 2S - 1; it moves 30 ms later.
        const int end = 2 * s - 1;
        const TempoTrack& tempo = wrapper.GetScore().GetTempoTrack();
        const auto xOf = [&](double seconds)
        {
            // The song's own tempo track does the conversion here, not a fixed factor. The view
            // shows 10 clocks per pixel.
            const double clock = tempo.SecondsToClock(Seconds{seconds}).value;
            return driver.toWindow(panel, {static_cast<float>(clock * 800.0 / 8000.0), 60.0f});
        };
        const auto from = xOf(before[static_cast<size_t>(end)]);
        const auto to = xOf(before[static_cast<size_t>(end)] + 0.03);
        driver.moveTo(from);
        ASSERT_TRUE(panel.isNearBoundary());
        ASSERT_EQ(panel.getHoverIndex(), end);
        const int steps = undo.getUndoDescriptions().size();
        driver.drag(from, to, 4);
        // The drag makes several moves but must leave one undo step.
        EXPECT_EQ(undo.getUndoDescriptions().size(), steps + 1);
        EXPECT_EQ(undo.getUndoDescription(), "Change Timing");
        editor_testing::saveScreenshot(driver.snapshot());
    }
    std::vector<double> edited, engine;
    wrapper.GetElapsedTimeParameter(edited, false);
    wrapper.GetEngineParameter(1, engine, true, -1e10, -1e10, true);
    ASSERT_EQ(edited.size(), before.size());
    ASSERT_GE(engine.size(), edited.size());
    // Asks for 10 of the 30 ms, which leaves room for the pointer's resolution.
    EXPECT_GT(edited[static_cast<size_t>(2 * s - 1)], before[static_cast<size_t>(2 * s - 1)] + 0.01);
    // The moved boundaries, as the engine reports them back: within one 5 ms frame.
    for (int i = s; i < 3 * s - 1; ++i)
        EXPECT_NEAR(engine[static_cast<size_t>(i)], edited[static_cast<size_t>(i)], 0.005) << i;
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    wrapper.RemoveVoiceListener(&events);
    // The undo manager is declared before the wrapper and outlives it, so its actions are dropped
    // while the wrapper still exists.
    undo.clearUndoHistory();
}

TEST(DurationPanel, BulkSelectionGoesToTheCollectiveStrip)
{
    TimingStrip strip(true, 3200, true);
    CollectiveSelectionPanel collective(&strip.fake, &strip.score, true, 0.0, &strip.control, &strip.view, false);
    collective.setSize(800, 10);
    strip.panel->setCollectiveSelectionPanel(&collective);
    strip.control.editTool = 1;
    // A song without notes: the range snaps to the 240-clock grid only.
    strip.drag(strip.atClock(1210, kStateZoneY), strip.atClock(1930, kStateZoneY));
    // 1210 and 1930 go to the nearest multiples of 240, 1200 and 1920. The range is kept in the
    // shared view status, and the panel's own selection stays empty.
    EXPECT_EQ(strip.view.GetCollectiveSelectedStart(), 1200);
    EXPECT_EQ(strip.view.GetCollectiveSelectedEnd(), 1920);
    EXPECT_EQ(strip.panel->getSelectedRange(), juce::Range<int>(-1, -1));
    EXPECT_TRUE(strip.changes().empty());
    // The collective strip is destroyed before the panel, which must not be left with a pointer to
    // it.
    strip.panel->setCollectiveSelectionPanel(nullptr);
}
