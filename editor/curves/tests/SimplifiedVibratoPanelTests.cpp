// The simplified vibrato editor in a window, 1000 x 200 px over a song of 1000 cells viewed whole (one
// cell per pixel), zoomed onto the sung pitch; the engine sings vibrato in three regions. Lines, blocks
// and selections are made with the mouse through the window's peer, and the writes read back.
#include "editor/curves/SimplifiedVibratoPanel.h"
#include "editor/curves/VibratoValues.h"

#include "document/Clipboard.h"
#include "editor/testing/CurveSong.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace VibratoValues;
using editor_testing::CurveSong;
using editor_testing::WindowDriver;
using Values = std::vector<double>;

const double minLog = std::log(20.0), maxLog = 8.77271977008;
const double pitch = std::log(440.0);
// One cent as a step of the natural logarithm, the unit of the panel's vertical axis: an octave is
// log 2 and has 1200 cents.
const double cent = std::log(2.0) / 1200.0;

// The engine's vibrato regions: [200, 300), [400, 450), [600, 700).
const std::pair<int, int> regions[] = {{200, 300}, {400, 450}, {600, 700}};

struct SimplifiedFixture
{
    // `halfWindow`: the log-Hz distance from the pitch to the panel's top and bottom.
    explicit SimplifiedFixture(double halfWindow = 0.1, bool withPitch = true)
    {
        // 10000 clocks over 1000 cells: 10 clocks make a cell, and on a panel 1000 pixels wide
        // also a pixel.
        view.viewStart = 0;
        view.viewEnd = 10000;
        const double span = maxLog - minLog;
        // Both edges are 0.5 minus the edge's share of the full range, so the values grow
        // downwards: 0.5 at minLog, -0.5 at maxLog. With a half window of 0.1 the bottom is about
        // -0.018 and the top about -0.052.
        view.bottom = 0.5 - (pitch - halfWindow - minLog) / span;
        view.top = (maxLog - pitch - halfWindow) / span - 0.5;
        Values amplitude(1000, kOff), frequency(1000, kOff), sung(1000, pitch);
        for (const auto& [start, end] : regions)
            for (int i = start; i < end; ++i)
            {
                amplitude[static_cast<size_t>(i)] = 100.0;
                frequency[static_cast<size_t>(i)] = 5.0;
                // The ripple of 0.03 around the pitch stays well inside the smallest window used,
                // 0.1 to either side.
                sung[static_cast<size_t>(i)] = pitch + 0.03 * std::sin(i * 0.3);
            }
        song.setEngineCurve(kAmplitudeType, amplitude);
        song.setEngineCurve(kFrequencyType, frequency);
        song.setEngineCurve(kPitchType, Values(1000, pitch));
        // Without this curve the panel keeps waiting for the engine and does not finish loading,
        // which the test of refused strokes uses.
        if (withPitch)
            song.setEngineCurve(kPitchWithVibratoType, sung);
        panel = std::make_unique<SimplifiedVibratoPanel>(&song.frames(), &song.score(), true, &status, &view, minLog,
                                                         maxLog);
        panel->setSize(1000, 200);
        driver = std::make_unique<WindowDriver>(*panel);
        editor_testing::waitForSplash(*driver);
        if (withPitch)
            waitForBlocks(3);
        // Tests count writes from zero, whatever was recorded during the set-up.
        song.frames().writes.clear();
    }
    ~SimplifiedFixture()
    {
        driver.reset();
        panel.reset();
    }
    // Waits for the end of loading and for the count together, because block() then indexes the
    // list without a check.
    void waitForBlocks(size_t count)
    {
        panel->repaint();
        editor_testing::pumpUntil([&] { return panel->isLoaded() && panel->getBlocks().size() == count; },
                                  "the blocks of the vibrato regions");
    }
    // What the editor does on the wrapper's change message: a reload, later.
    void reloadLater()
    {
        // The reload runs from the message loop, after the handler that caused it has returned.
        // The SafePointer becomes null if the panel is gone by then.
        juce::MessageManager::callAsync(
            [p = juce::Component::SafePointer<SimplifiedVibratoPanel>(panel.get())]
            {
                if (p != nullptr)
                    p->reset();
            });
    }
    // The reference holds until a reload replaces the blocks, so tests ask again after each one
    // instead of keeping it.
    VibratoBlock& block(size_t i) { return *panel->getBlocks()[i]; }
    juce::Point<float> at(float x, float y) const { return driver->toWindow(*panel, {x, y}); }
    juce::Point<float> centreOf(size_t i) { return driver->centreOf(block(i)); }

    CurveSong song;
    ControlPanelStatus status;
    MainPanelStatus view;
    editor_testing::ScopedTheme look{true};
    std::unique_ptr<SimplifiedVibratoPanel> panel;
    std::unique_ptr<WindowDriver> driver;
};

TEST(SimplifiedVibratoPanel, BlocksFramePlacedRegions)
{
    SimplifiedFixture f;
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(f.block(i).getStartCell(), regions[i].first);
        EXPECT_EQ(f.block(i).getLengthCells(), regions[i].second - regions[i].first);
    }
    // The region's rectangle grown by 4 px: cells 200-300 are x 200-300.
    const auto bounds = f.block(0).getBounds();
    EXPECT_EQ(bounds.getX(), 196);
    EXPECT_EQ(bounds.getRight(), 304);
    const double top = f.panel->yOfValue(f.block(0).getMaxValue());
    // The upper edge comes from the region's highest sung value, again with the 4 pixels of
    // margin.
    EXPECT_EQ(bounds.getY(), juce::roundToInt(top) - 4);
    // Unchanged regions keep their blocks.
    const VibratoBlock* first = &f.block(0);
    f.panel->updateBlocks();
    // Compares addresses: the block must be the same object, not an equal new one, or a block held
    // by the mouse would vanish during an update.
    EXPECT_EQ(&f.block(0), first);
    EXPECT_EQ(f.panel->getBlocks().size(), 3u);
    editor_testing::saveScreenshot(f.driver->snapshot());
}

// The engine is read by the timer alone, one chunk per curve per tick; painting reads nothing of it,
// and a panel without a visible window takes no gesture.
TEST(SimplifiedVibratoPanel, EngineReadsComeOnlyFromTheTimer)
{
    SimplifiedFixture f;
    f.song.frames().engineReads.clear();
    // Snapshots paint at once, without the message loop, so the loading timer has no chance to run
    // in between.
    for (int i = 0; i < 100; ++i)
        f.panel->createComponentSnapshot(f.panel->getLocalBounds());
    EXPECT_TRUE(f.song.frames().engineReads.empty());

    f.panel->reset();
    // Called by hand for exactly one tick. It makes three reads, one per curve, and leaves no
    // blocks yet; the pumped wait below finishes the loading.
    f.panel->timerCallback();
    const auto& reads = f.song.frames().engineReads;
    ASSERT_EQ(reads.size(), 3u);
    const int types[] = {kAmplitudeType, kFrequencyType, kPitchWithVibratoType};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(reads[i].type, types[i]);
        EXPECT_EQ(reads[i].count, -1);
        EXPECT_TRUE(reads[i].fetch);
    }
    EXPECT_TRUE(f.panel->getBlocks().empty());
    f.waitForBlocks(3);

    // An empty range stands for a panel without a visible window. The drag uses a drawing tool on
    // loaded values, so the range is what stops the stroke.
    f.view.viewEnd = f.view.viewStart;
    f.status.editTool = 2;
    f.driver->drag(f.at(750, 50), f.at(900, 60), 4);
    EXPECT_FALSE(f.panel->hasStroke());
    EXPECT_TRUE(f.song.frames().writes.empty());
    editor_testing::saveScreenshot(f.driver->snapshot());
}

TEST(SimplifiedVibratoPanel, LineNearThePitchCreatesVibrato)
{
    struct Case
    {
        double cents, halfWindow, depth;
    };
    // 500 cents are about 0.289 in log Hz, beyond a half window of 0.1, hence the wider view. The
    // depth is the line's distance from the pitch, capped at 400 cents.
    for (const Case& c : {Case{50, 0.1, 50}, Case{500, 0.35, 400}})
    {
        SCOPED_TRACE(c.cents);
        SimplifiedFixture f(c.halfWindow);
        f.status.editTool = 3;
        const auto y = static_cast<float>(f.panel->yOfValue(pitch + c.cents * cent));
        // From cell 744, a grid point (240 clocks), to cell 944.
        f.driver->drag(f.at(744, y), f.at(944, y), 5);
        ASSERT_EQ(f.song.frames().writes.size(), 1u);
        const auto& write = f.song.frames().writes.front();
        EXPECT_EQ(write.name, "ChangeVibrato");
        EXPECT_EQ(write.start, 744);
        // Both end cells belong to the line: 944 - 744 + 1 = 201.
        ASSERT_EQ(write.values.size(), 201u);
        for (size_t i = 0; i < write.values.size(); ++i)
        {
            // In the narrow window a pixel is 0.001 in log Hz or 1.7 cents, so this tolerance is
            // finer than a pixel.
            EXPECT_NEAR(write.values[i], c.depth, 0.5) << i;
            // The engine has no vibrato in these cells, so the new line brings its own frequency,
            // 3.0.
            EXPECT_EQ(write.otherValues[i], 3.0) << i;
        }
        EXPECT_EQ(f.song.history(), std::vector<juce::String>{"Change Vibrato"});
        f.reloadLater();
        f.waitForBlocks(4);
        // Blocks are in order of time: cell 744 comes after the region ending at 700, so the new
        // block is the fourth.
        EXPECT_EQ(f.block(3).getStartCell(), 744);
        EXPECT_EQ(f.block(3).getLengthCells(), 201);
        editor_testing::saveScreenshot(f.driver->snapshot(), juce::String(c.cents));
    }
}

// Where the engine sang vibrato a removed block is switched off; where only an edit made it, the
// cells go back to unedited.
TEST(SimplifiedVibratoPanel, EraserDeleteAndCutRemoveBlocks)
{
    enum Way
    {
        eraserPress,
        eraserSweep,
        deleteCommand,
        cutCommand
    };
    for (Way way : {eraserPress, eraserSweep, deleteCommand, cutCommand})
    {
        SCOPED_TRACE(way);
        SimplifiedFixture f;
        // A fourth region made by an edit alone, over cells [800, 900).
        f.song.wrapper().ChangeVibrato(kAmplitudeType, Values(100, 60.0), 800, kFrequencyType, Values(100, 4.0), 800);
        // The sung pitch has to ripple over the new cells as well, as it would once the engine had
        // sung the edit.
        f.song.setEngineCurve(kPitchWithVibratoType,
                              [&]
                              {
                                  Values sung(1000, pitch);
                                  for (const auto& [start, end] : regions)
                                      for (int i = start; i < end; ++i)
                                          sung[static_cast<size_t>(i)] = pitch + 0.03 * std::sin(i * 0.3);
                                  for (int i = 800; i < 900; ++i)
                                      sung[static_cast<size_t>(i)] = pitch + 0.02 * std::sin(i * 0.3);
                                  return sung;
                              }());
        f.panel->reset();
        f.waitForBlocks(4);
        f.song.frames().writes.clear();
        Clipboard clipboard;
        switch (way)
        {
        case eraserPress:
            f.status.editTool = 4;
            f.driver->click(f.centreOf(0));
            f.driver->click(f.centreOf(3));
            break;
        case eraserSweep:
            f.status.editTool = 4;
            // 800 pixels in 40 steps are 20 pixels a step, less than the narrowest block of 50
            // cells, so no block is jumped over. Y 100 is the height of the pitch itself.
            f.driver->drag(f.at(150, 100), f.at(950, 100), 40);
            break;
        case deleteCommand:
        case cutCommand:
            f.status.editTool = 0;
            f.driver->click(f.centreOf(0));
            // Ctrl adds the fourth block to the first and leaves the two between them unselected.
            f.driver->click(f.centreOf(3), juce::ModifierKeys::ctrlModifier);
            if (way == deleteCommand)
                f.panel->deleteSelection();
            else
                f.panel->cutSelection(clipboard);
            break;
        }
        const auto amplitude = f.song.edited(kAmplitudeType), frequency = f.song.edited(kFrequencyType);
        for (int i = 200; i < 300; ++i)
        {
            // Going back to unedited would let the engine's vibrato return here, so the removal
            // has to write an explicit off.
            EXPECT_EQ(amplitude[static_cast<size_t>(i)], kOff) << i;
            EXPECT_EQ(frequency[static_cast<size_t>(i)], kOff) << i;
        }
        for (int i = 800; i < 900; ++i)
        {
            EXPECT_EQ(amplitude[static_cast<size_t>(i)], kUnedited) << i;
            EXPECT_EQ(frequency[static_cast<size_t>(i)], kUnedited) << i;
        }
        if (way == eraserSweep)
        {
            // The sweep crosses every block once.
            EXPECT_EQ(f.song.frames().writes.size(), 4u);
        }
        if (way == cutCommand)
        {
            EXPECT_TRUE(clipboard.IsSource(9));
            int kind = 0;
            juce::ValueTree tree;
            Clipboard::Values values;
            clipboard.Get(kind, tree, values);
            // The copy runs from the first selected cell to the last, 200 to 900, so entry 650 is
            // cell 850 with its edited 60. Entry 300 is cell 500, outside the selected blocks, and
            // is marked as unedited.
            ASSERT_EQ(values[4].size(), 700u);
            EXPECT_EQ(values[4][0], 100.0);
            EXPECT_EQ(values[4][650], 60.0);
            EXPECT_EQ(values[4][300], kUnedited);
        }
    }
}

TEST(SimplifiedVibratoPanel, ARegionStartingBeforeTheViewWaitsForItsStart)
{
    SimplifiedFixture f;
    // The view now begins at cell 250, inside the first region, so that region gets no block and
    // two remain.
    f.view.viewStart = 2500;
    f.view.viewEnd = 12500;
    f.panel->reset();
    f.waitForBlocks(2);
    EXPECT_EQ(f.block(0).getStartCell(), 400);
    f.view.viewStart = 0;
    f.view.viewEnd = 10000;
    // No reset here: moving the view back and updating is enough to bring the first region's block
    // in.
    f.panel->updateBlocks();
    f.waitForBlocks(3);
    EXPECT_EQ(f.block(0).getStartCell(), 200);
    editor_testing::saveScreenshot(f.driver->snapshot());
}

TEST(SimplifiedVibratoPanel, ClicksBandsAndTheCollectiveRangeSelectBlocks)
{
    SimplifiedFixture f;
    f.status.editTool = 0;
    const auto selected = [&]
    {
        std::vector<bool> out;
        for (const auto& block : f.panel->getBlocks())
            out.push_back(block->isSelected());
        return out;
    };
    f.driver->click(f.centreOf(0));
    EXPECT_EQ(selected(), (std::vector<bool>{true, false, false}));
    // Shift takes in everything between the last clicked block and this one, and Ctrl below flips
    // a single block.
    f.driver->click(f.centreOf(2), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(selected(), (std::vector<bool>{true, true, true}));
    f.driver->click(f.centreOf(1), juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(selected(), (std::vector<bool>{true, false, true}));
    f.driver->click(f.at(900, 20));
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, false}));

    // A rubber band from above the first block to below the second.
    f.driver->press(f.at(250, 5));
    f.driver->moveTo(f.at(350, 100));
    f.driver->moveTo(f.at(420, 195));
    editor_testing::saveScreenshot(f.driver->snapshot(), "band");
    f.driver->release(f.at(420, 195));
    EXPECT_EQ(selected(), (std::vector<bool>{true, true, false}));

    // Cells 290 to 410 overlap the first two regions by 10 cells each. The next range starts at
    // cell 699, the last one of the third region, and a single shared cell selects it. The blocks
    // follow at once, without any pumping.
    f.view.SetCollectiveSelectedRange(2900, 4100);
    EXPECT_EQ(selected(), (std::vector<bool>{true, true, false}));
    f.view.SetCollectiveSelectedRange(6990, 8000);
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, true}));
    editor_testing::saveScreenshot(f.driver->snapshot());
}

TEST(SimplifiedVibratoPanel, NoStrokeWhileValuesLoad)
{
    SimplifiedFixture f(0.1, false); // the engine never answers the sung pitch
    f.panel->repaint();
    // The running timer shows that loading has started, so the press below falls into the middle
    // of it.
    editor_testing::pumpUntil([&] { return f.panel->isTimerRunning(); }, "the loading timer");
    f.status.editTool = 2;
    f.driver->press(f.at(300, 50));
    EXPECT_FALSE(f.panel->hasStroke());
    f.driver->moveTo(f.at(400, 60));
    f.driver->release(f.at(400, 60));
    EXPECT_TRUE(f.song.frames().writes.empty());
    editor_testing::saveScreenshot(f.driver->snapshot());
}

TEST(SimplifiedVibratoPanel, PastesOnlyItsOwnKind)
{
    SimplifiedFixture f;
    f.driver->click(f.centreOf(0));
    Clipboard clipboard;
    f.panel->copySelection(clipboard);
    int kind = 0;
    juce::ValueTree tree;
    Clipboard::Values values;
    clipboard.Get(kind, tree, values);
    ASSERT_EQ(kind, 9);
    // 4.0 s is cell 800.
    f.panel->pasteAt(clipboard, 4.0);
    // One write in all also shows that selecting and copying wrote nothing.
    ASSERT_EQ(f.song.frames().writes.size(), 1u);
    EXPECT_EQ(f.song.frames().writes.front().start, 800);
    EXPECT_EQ(f.song.frames().writes.front().values, Values(100, 100.0));

    f.song.frames().writes.clear();
    // The same values under another kind: the kind decides, not whether the contents would fit.
    clipboard.Set(8, juce::ValueTree("ClipboardValue"), values);
    f.panel->pasteAt(clipboard, 4.0);
    EXPECT_TRUE(f.song.frames().writes.empty());
    editor_testing::saveScreenshot(f.driver->snapshot());
}

// The editor reloads from its change message, after the handler that wrote: the released block
// repaints and resets itself before the reload frees it (ASan would see a use after free otherwise).
TEST(SimplifiedVibratoPanel, AReleasedBlockLivesUntilItsHandlerReturns)
{
    SimplifiedFixture f;
    f.status.editTool = 0;
    int reloads = 0;
    // Called while the block is still handling the release. The reload is posted rather than run
    // here, because it deletes that very block.
    f.song.wrapper().onEditEnd = [&]
    {
        ++reloads;
        f.reloadLater();
    };
    juce::Component::SafePointer<VibratoBlock> released(&f.block(0));
    // Two pixels below the block's upper edge, inside the 4-pixel margin, where a drag changes the
    // amplitude.
    const auto top = f.driver->toWindow(f.block(0), {50.0f, 2.0f});
    f.driver->drag(top, top.translated(0, -10), 4);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(f.song.history(), std::vector<juce::String>{"Change Vibrato Amplitude"});
    f.waitForBlocks(3);
    // Null shows that the reload did replace the block, so the release handler was really put to
    // the test.
    EXPECT_EQ(released.getComponent(), nullptr);
    // The callback refers to locals of this test and must not be called once they are going away.
    f.song.wrapper().onEditEnd = nullptr;
    editor_testing::saveScreenshot(f.driver->snapshot());
}

} // namespace
