// The detailed vibrato editor in a window, 1000 x 200 px over a song of 1000 cells viewed whole (one
// cell per pixel), driven with the mouse and keys through the window's peer; what it wrote is read back
// from the wrapper over the recording engine and from the recorder of its writes.
#include "editor/curves/DetailedVibratoPanel.h"
#include "editor/curves/VibratoValues.h"

#include "document/Clipboard.h"
#include "editor/settings/Config.h"
#include "editor/testing/CurveSong.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/Pump.h"
#include "editor/testing/RecordingPanelParameters.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"

#include <gtest/gtest.h>

namespace
{

using namespace VibratoValues;
using editor_testing::CurveSong;
using editor_testing::WindowDriver;
using Values = std::vector<double>;

// y of a value in a 200-px panel: row 0 from y 1 (400 cents) over 98 px, row 1 from y 101 (10 Hz).
float amplitudeY(double cents)
{
    // The scale is linear and its zero end is y 99: 300 cents gives 1 + 100 / 400 * 98 = 25.5 and
    // 200 cents gives 50. Both are exact in a float, which lets the tests compare written values
    // to within 1e-9.
    return static_cast<float>(1.0 + (400.0 - cents) / 400.0 * 98.0);
}
// The row spans only 8 Hz, so its bottom at y 199 stands for 2 Hz and not for 0. 7 Hz gives 101 +
// 3 / 8 * 98 = 137.75.
float frequencyY(double hz)
{
    return static_cast<float>(101.0 + (10.0 - hz) / 8.0 * 98.0);
}

// Each test, and each case within a test, builds its own fixture, so edits and undo history start
// fresh. The view of 10000 clocks over 1000 px makes one pixel one cell of 10 clocks, so an x
// coordinate in a test is also a cell index. The engine starts flat at 200 cents and 5 Hz.
struct DetailedFixture
{
    explicit DetailedFixture(bool dark = true) : look(dark)
    {
        view.viewStart = 0;
        view.viewEnd = 10000;
        view.top = -0.5;
        view.bottom = 0.5;
        song.setEngineCurve(kAmplitudeType, Values(1000, 200.0));
        song.setEngineCurve(kFrequencyType, Values(1000, 5.0));
        panel = std::make_unique<DetailedVibratoPanel>(&song.frames(), &globals, &song.score(), true, &status, &view);
        panel->setSize(1000, 200);
        driver = std::make_unique<WindowDriver>(*panel);
        editor_testing::waitForSplash(*driver);
        waitLoaded();
        // The recorder is emptied last, so the write counts in the tests cover only their own
        // gestures.
        song.frames().writes.clear();
    }
    // The driver works on the panel by reference, so it goes first. The panel goes next, while the
    // song, status and view it points to still exist.
    ~DetailedFixture()
    {
        driver.reset();
        panel.reset();
    }
    // Loading happens on the panel's timer, so the message loop has to run until neither row holds
    // a kNotLoaded cell. Call it again after resetValueBuffers, or the gesture that follows meets
    // cells without engine values.
    void waitLoaded()
    {
        panel->repaint();
        editor_testing::pumpUntil(
            [&]
            {
                for (int row = 0; row < 2; ++row)
                    for (double v : panel->getEngineValues(row))
                        if (v == kNotLoaded)
                            return false;
                return true;
            },
            "the engine's vibrato curves");
    }
    // Takes panel coordinates, with x as the cell and y from amplitudeY or frequencyY, and gives
    // the window coordinates that the driver expects.
    juce::Point<float> at(float x, float y) const { return driver->toWindow(*panel, {x, y}); }

    // The panel keeps pointers to the members declared above it, so they must be constructed
    // before it and outlive it.
    CurveSong song;
    // Separate from the song's own frame recorder: the gap test sets the ready flag and the global
    // vibrato settings here, while writes are read from song.frames().
    editor_testing::RecordingPanelParameters globals;
    ControlPanelStatus status;
    MainPanelStatus view;
    editor_testing::ScopedTheme look;
    std::unique_ptr<DetailedVibratoPanel> panel;
    std::unique_ptr<WindowDriver> driver;
};

TEST(DetailedVibratoPanel, RowsOfA200PxPanel)
{
    DetailedFixture f;
    EXPECT_EQ(f.panel->row(0).area, juce::Rectangle<int>(0, 1, 1000, 98));
    EXPECT_EQ(f.panel->row(1).area, juce::Rectangle<int>(0, 101, 1000, 98));
    EXPECT_EQ(f.panel->row(0).a, 98);
    EXPECT_EQ(f.panel->row(0).badge, juce::Rectangle<int>(3, 3, 70, 25));
    EXPECT_EQ(f.panel->row(1).badge, juce::Rectangle<int>(3, 103, 70, 25));
    const struct
    {
        int row;
        double value, y;
    } mappings[] = {{0, 400, 1}, {0, 0, 99}, {1, 10, 101}, {1, 2, 199}};
    // The two conversions must be inverses at both ends of each row.
    for (const auto& m : mappings)
    {
        EXPECT_DOUBLE_EQ(f.panel->yOfValue(m.row, m.value), m.y);
        EXPECT_DOUBLE_EQ(f.panel->valueAtY(m.row, m.y), m.value);
    }
    // Rows are half open: 0 cents maps to y 99, but y 99 already belongs to no row, so the last
    // pixel that takes a press in row 0 is 98.
    const std::pair<float, int> rows[] = {{0.0f, -1},   {1.0f, 0},   {98.0f, 0},  {99.0f, -1},
                                          {100.0f, -1}, {101.0f, 1}, {198.0f, 1}, {199.0f, -1}};
    for (const auto& [y, row] : rows)
        EXPECT_EQ(f.panel->rowAt({500.0f, y}), row) << y;

    // A press on the border between the rows does nothing.
    for (float y : {99.0f, 100.0f})
    {
        f.driver->drag(f.at(300, y), f.at(400, y), 4);
        EXPECT_FALSE(f.panel->hasStroke());
    }
    EXPECT_TRUE(f.song.frames().writes.empty());
    editor_testing::saveScreenshot(f.driver->snapshot());
}

// The engine is read by the timer alone, one 2.5-second chunk per row per tick; painting reads nothing
// of it, and a panel without a visible window takes no gesture.
TEST(DetailedVibratoPanel, EngineReadsComeOnlyFromTheTimer)
{
    DetailedFixture f;
    // Drops the reads made while the fixture was loading, so whatever appears afterwards comes
    // from painting.
    f.song.frames().engineReads.clear();
    for (int i = 0; i < 100; ++i)
        f.panel->createComponentSnapshot(f.panel->getLocalBounds());
    EXPECT_TRUE(f.song.frames().engineReads.empty());

    // Forgetting the loaded values gives the tick work to do from cell 0. The tick is called
    // directly with no message loop running in between, so exactly one is counted.
    f.panel->resetValueBuffers();
    f.panel->timerCallback();
    const auto& reads = f.song.frames().engineReads;
    ASSERT_EQ(reads.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(reads[i].type, i == 0 ? kAmplitudeType : kFrequencyType);
        EXPECT_EQ(reads[i].start, 0);
        EXPECT_EQ(reads[i].count, -1);
        EXPECT_TRUE(reads[i].fetch);
    }
    // 2.5 s at 125 BPM is 500 cells.
    EXPECT_NE(f.panel->getEngineValues(0)[499], kNotLoaded);
    // The chunk ends at cell 499, so one tick must leave cell 500 unloaded.
    EXPECT_EQ(f.panel->getEngineValues(0)[500], kNotLoaded);
    // Both curves are complete again before the next drag, so its refusal comes from the empty
    // view and not from missing values.
    f.waitLoaded();

    f.view.viewEnd = f.view.viewStart;
    f.driver->drag(f.at(100, 50), f.at(300, 60), 4);
    EXPECT_FALSE(f.panel->hasStroke());
    EXPECT_TRUE(f.song.frames().writes.empty());
    editor_testing::saveScreenshot(f.driver->snapshot());
}

TEST(DetailedVibratoPanel, AmplitudeStrokeWritesTheEnginesFrequencyWithIt)
{
    DetailedFixture f;
    // Both end cells belong to the stroke, so dragging from 100 to 200 writes 101 values.
    f.driver->drag(f.at(100, amplitudeY(300)), f.at(200, amplitudeY(300)), 5);
    ASSERT_EQ(f.song.frames().writes.size(), 1u);
    const auto& write = f.song.frames().writes.front();
    EXPECT_EQ(write.name, "ChangeVibrato");
    EXPECT_EQ(write.type, kAmplitudeType);
    EXPECT_EQ(write.otherType, kFrequencyType);
    EXPECT_EQ(write.start, 100);
    EXPECT_EQ(write.otherStart, 100);
    EXPECT_EQ(write.values.size(), 101u);
    for (double v : write.values)
        EXPECT_NEAR(v, 300.0, 1e-9);
    for (double v : write.otherValues)
        EXPECT_EQ(v, 5.0);
    // The two curves travel in one ChangeVibrato call and make a single undo step.
    EXPECT_EQ(f.song.history(), std::vector<juce::String>{"Change Vibrato"});
    editor_testing::saveScreenshot(f.driver->snapshot());
}

// Where the engine gives no value of the other curve, the gap takes its neighbours' course, or the
// global vibrato (4 x frequency setting + 2 Hz, 40 x amplitude setting cents), or 6 Hz and 200 cents
// while the wrapper is not ready.
TEST(DetailedVibratoPanel, GapsOfTheOtherCurveAreFilled)
{
    struct Case
    {
        const char* name;
        int strokeRow;
        bool ready;
        bool wholeGap;
        double expected; // for a whole gap
    };
    // With both settings at 1.5 the whole-gap cases expect 4 * 1.5 + 2 = 8 Hz and 40 * 1.5 = 60
    // cents.
    const Case cases[] = {
        {"frequency between its neighbours", 0, true, false, 0.0},
        {"frequency from the settings", 0, true, true, 8.0},
        {"frequency without a ready wrapper", 0, false, true, 6.0},
        {"amplitude from the settings", 1, true, true, 60.0},
        {"amplitude without a ready wrapper", 1, false, true, 200.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DetailedFixture f;
        f.globals.ready = c.ready;
        f.globals.globalParameters[1] = 1.5;
        f.globals.globalParameters[2] = 1.5;
        const int other = c.strokeRow == 0 ? kFrequencyType : kAmplitudeType;
        Values curve(1000, other == kFrequencyType ? 4.0 : 100.0);
        // A partial gap covers cells 140 to 160, inside the stroke over 100 to 200, so it has real
        // neighbours on both sides. A whole gap leaves no neighbour anywhere, which forces the
        // fallback.
        for (size_t i = c.wholeGap ? 0 : 140; i < (c.wholeGap ? 1000u : 161u); ++i)
            curve[i] = kOff;
        if (!c.wholeGap)
            for (size_t i = 161; i < 1000; ++i)
                curve[i] = 8.0;
        // The curve changes after the panel has loaded and the buffers are not reset, yet the
        // partner values below must follow the new curve.
        f.song.setEngineCurve(other, curve);
        const float y = c.strokeRow == 0 ? amplitudeY(300) : frequencyY(7);
        f.driver->drag(f.at(100, y), f.at(200, y), 5);
        ASSERT_EQ(f.song.frames().writes.size(), 1u);
        const auto& partner = f.song.frames().writes.front().otherValues;
        ASSERT_EQ(partner.size(), 101u);
        if (c.wholeGap)
            for (double v : partner)
                EXPECT_NEAR(v, c.expected, 1e-9);
        else
        {
            // Cells 140-160 lie between 4 Hz at cell 139 and 8 Hz at cell 161: 21 steps of 4 / 22.
            for (int cell = 140; cell <= 160; ++cell)
                EXPECT_NEAR(partner[static_cast<size_t>(cell - 100)], 4.0 + (cell - 139) * 4.0 / 22.0, 1e-9) << cell;
            // Cells outside the gap keep the engine's own values exactly; only the gap is
            // interpolated.
            EXPECT_EQ(partner[0], 4.0);
            EXPECT_EQ(partner[100], 8.0);
        }
    }
}

TEST(DetailedVibratoPanel, ErasingResetsBothCurves)
{
    for (bool shift : {true, false})
    {
        SCOPED_TRACE(shift ? "with Shift" : "without Shift");
        DetailedFixture f;
        f.status.editTool = 4;
        // The drag stays in the amplitude row, and its slope from y 50 to 60 does not matter,
        // since markers are written instead of values. Shift writes kOff; without it the cells go
        // back to kUnedited.
        f.driver->drag(f.at(300, 50), f.at(400, 60), 5,
                       shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys());
        ASSERT_EQ(f.song.frames().writes.size(), 1u);
        const auto& write = f.song.frames().writes.front();
        const double marker = shift ? kOff : kUnedited;
        EXPECT_EQ(write.values, Values(101, marker));
        EXPECT_EQ(write.otherValues, Values(101, marker));
        // Read back from the frequency curve, the row that the mouse never touched.
        EXPECT_EQ(f.song.edited(kFrequencyType)[350], marker);
        editor_testing::saveScreenshot(f.driver->snapshot(), shift ? "shift" : "plain");
    }
}

TEST(DetailedVibratoPanel, ShiftIsClampedAtCommitAndTheMaximumIsNeverDrawn)
{
    DetailedFixture f;
    // The raised stretch lets one shift produce both outcomes: 200 + 163.27 stays in range at
    // 363.27, while 350 + 163.27 would be 513.27 and is held at 400.
    Values amplitude(1000, 200.0);
    for (size_t i = 350; i < 400; ++i)
        amplitude[i] = 350.0;
    f.song.setEngineCurve(kAmplitudeType, amplitude);
    f.panel->resetValueBuffers();
    f.waitLoaded();
    f.status.editTool = 0;
    // Select [3000, 4000) without snapping, then grab the curve inside it at 200 cents and lift it by
    // 40 px (163 cents): the cells at 350 cents go past 400.
    f.driver->drag(f.at(300, 90), f.at(400, 90), 4, juce::ModifierKeys::altModifier);
    // The range is in clocks and its end is exclusive: x 400 becomes clock 4000, so cells 300 to
    // 399 are selected and cell 400 is not.
    EXPECT_EQ(f.panel->getSelectedRange(), juce::Range<int>(3000, 4000));
    f.driver->press(f.at(320, amplitudeY(200)));
    f.driver->moveTo(f.at(320, amplitudeY(200) - 10));
    f.driver->moveTo(f.at(320, amplitudeY(200) - 40));
    // Taken before the release, so the picture shows the shift still in progress, before anything
    // is committed.
    const auto shot = f.driver->snapshot();
    f.driver->release(f.at(320, amplitudeY(200) - 40));
    ASSERT_EQ(f.song.frames().writes.size(), 1u);
    const auto edited = f.song.edited(kAmplitudeType);
    for (size_t i = 300; i < 400; ++i)
        EXPECT_NEAR(edited[i], i < 350 ? 200.0 + 40 * 400.0 / 98.0 : 400.0, 1e-9) << i;
    EXPECT_EQ(edited[299], kUnedited);
    editor_testing::saveScreenshot(shot);

    // A segment whose end lies exactly on 400 cents is dropped.
    f.status.editTool = 2;
    f.song.frames().writes.clear();
    f.driver->press(f.at(600, amplitudeY(200)));
    f.driver->moveTo(f.at(700, amplitudeY(400)));
    f.driver->release(f.at(700, amplitudeY(400)));
    // Unlike the shift, which commits cells held at 400, this segment writes nothing at all, not
    // even its lower cells.
    EXPECT_TRUE(f.song.frames().writes.empty());
}

TEST(DetailedVibratoPanel, AltDuringAStrokeCommitsThePartDrawnAndJoins)
{
    DetailedFixture f;
    f.driver->press(f.at(100, amplitudeY(300)));
    f.driver->moveTo(f.at(150, amplitudeY(300)));
    f.driver->moveTo(f.at(200, amplitudeY(300)));
    // The button is still down here: pressing Alt alone commits cells 100 to 200, and the moves
    // that follow continue as a join stroke without a new press.
    f.driver->holdKeys(juce::ModifierKeys::altModifier);
    EXPECT_EQ(f.song.history(), std::vector<juce::String>{"Change Vibrato"});
    ASSERT_EQ(f.song.frames().writes.size(), 1u);
    EXPECT_EQ(f.song.frames().writes.front().start, 100);
    EXPECT_EQ(f.song.frames().writes.front().values.size(), 101u);
    EXPECT_TRUE(f.panel->isJoinMode());
    f.driver->moveTo(f.at(250, amplitudeY(320)));
    f.driver->moveTo(f.at(300, amplitudeY(320)));
    const auto shot = f.driver->snapshot();
    editor_testing::saveScreenshot(shot);
    // The join stroke is drawn red over its cells.
    bool red = false;
    // 320 cents lies at y 20.6, between pixels, so the colour is searched for two pixels either
    // way. Column 280 lies between the last two mouse positions, 250 and 300.
    const int y = juce::roundToInt(amplitudeY(320));
    for (int dy = -2; dy <= 2; ++dy)
    {
        const auto pixel = shot.getPixelAt(280, y + dy);
        red = red || (pixel.getRed() > 200 && pixel.getGreen() < 60 && pixel.getBlue() < 60);
    }
    EXPECT_TRUE(red);
    // The button goes up while Alt is still held, so the join stroke ends as a join. It adds the
    // second undo step.
    f.driver->release(f.at(300, amplitudeY(320)));
    f.driver->holdKeys({});
    EXPECT_EQ(f.song.history().size(), 2u);
}

TEST(DetailedVibratoPanel, ReadOutAndTooltipTexts)
{
    struct Case
    {
        int mode;
        const char* readout;
        const char* tooltip;
    };
    // The stroke is drawn at 212.5 cents over an engine value of 200. Mode 2 shows the difference
    // and the value, mode 3 the difference alone, and mode 0 no text.
    const Case cases[] = {{2, "(+12.50)212.50Cent", "200.00Cent"}, {3, "+12.50Cent", "+0.00Cent"}, {0, "", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Config::getInstance().setDisplayModeOfNumericalValues(c.mode);
        DetailedFixture f;
        // Hovering over the unedited curve gives the tooltip its value of 200, or a difference of
        // zero in mode 3.
        f.driver->moveTo(f.at(500, amplitudeY(200)));
        EXPECT_EQ(f.panel->getTooltip(), juce::String(c.tooltip));
        f.driver->press(f.at(100, amplitudeY(212.5)));
        f.driver->moveTo(f.at(150, amplitudeY(212.5)));
        f.driver->moveTo(f.at(200, amplitudeY(212.5)));
        EXPECT_EQ(f.panel->getReadout().getText(), juce::String(c.readout));
        if (c.mode == 2)
            editor_testing::saveScreenshot(f.driver->snapshot());
        f.driver->release(f.at(200, amplitudeY(212.5)));
        EXPECT_FALSE(f.panel->getReadout().isVisible());
    }
}

TEST(DetailedVibratoPanel, CopyAndPaste)
{
    DetailedFixture f;
    f.driver->drag(f.at(100, amplitudeY(300)), f.at(200, amplitudeY(300)), 5);
    f.panel->selectAll();
    Clipboard clipboard;
    f.panel->copySelection(clipboard);
    // Starts at a value that the copy does not use, so a Get that fills in nothing fails the check
    // on the kind.
    int kind = -1;
    juce::ValueTree tree;
    Clipboard::Values values;
    clipboard.Get(kind, tree, values);
    EXPECT_EQ(kind, 8);
    EXPECT_TRUE(tree.hasType("ClipboardValue"));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[4].size(), 1000u);
    EXPECT_EQ(values[5].size(), 1000u);
    // Cell 150 lies in the stroke, so the copy carries the edited 300 cents and not the engine's
    // 200.
    EXPECT_NEAR(values[4][150], 300.0, 1e-9);

    // 25 cells before the song end: cell 975 is 4.875 s at 125 BPM.
    f.song.frames().writes.clear();
    // Cells last 5 ms here, so 4.875 s is cell 975. The clip holds 1000 cells, and the paste cuts
    // both curves to the 25 that remain.
    f.panel->pasteAt(clipboard, 4.875);
    ASSERT_EQ(f.song.frames().writes.size(), 1u);
    EXPECT_EQ(f.song.frames().writes.front().start, 975);
    EXPECT_EQ(f.song.frames().writes.front().values.size(), 25u);
    EXPECT_EQ(f.song.frames().writes.front().otherValues.size(), 25u);

    f.song.frames().writes.clear();
    // Only the kind changes; tree and values are those just pasted. The target of 1.0 s is cell
    // 200, well inside the song, so the refusal can only come from the kind.
    clipboard.Set(9, juce::ValueTree("ClipboardValue"), values);
    f.panel->pasteAt(clipboard, 1.0);
    EXPECT_TRUE(f.song.frames().writes.empty());
    editor_testing::saveScreenshot(f.driver->snapshot());
}

} // namespace
