// The vibrato strip in a window, 1000 x 200 px over a song of 1000 cells viewed whole: the mode buttons
// clicked through the window's peer, the choice read back from "config.json", the clipboard commands
// and the strokes left open when the strip goes, and pictures of both views in both looks.
#include "editor/curves/VibratoPanel.h"
#include "editor/curves/VibratoValues.h"

#include "document/Clipboard.h"
#include "editor/settings/Config.h"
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

juce::File configFile()
{
    return Config::getInstance().getSettingsFolder().getChildFile("config.json");
}

// The stored "vibrato_edit_mode", void when the file or the key is missing.
juce::var storedMode()
{
    if (!configFile().existsAsFile())
        return {};
    return juce::JSON::parse(configFile()).getProperty("vibrato_edit_mode", {});
}

// The strip is handed addresses in `song`, `status` and `view`, so these are declared before it
// and outlive it. Only cells 200 to 299 carry vibrato, which gives the simplified view a single
// block. The view spans 10000 units over 1000 px and 1000 cells, so a cell is 1 px wide and 10
// units long.
struct StripFixture
{
    explicit StripFixture(bool dark = true) : look(dark)
    {
        view.viewStart = 0;
        view.viewEnd = 10000;
        const double span = maxLog - minLog;
        // Chooses the part of the log-frequency range on show: 0.5 - `bottom` is the share of the
        // span below pitch - 0.1, and 0.5 + `top` the share above pitch + 0.1. The 200 px are left
        // with 0.1 on either side of the pitch, room for the sung curve's swing of 0.03.
        view.bottom = 0.5 - (pitch - 0.1 - minLog) / span;
        view.top = (maxLog - pitch - 0.1) / span - 0.5;
        Values amplitude(1000, kOff), frequency(1000, kOff), sung(1000, pitch);
        for (int i = 200; i < 300; ++i)
        {
            amplitude[static_cast<size_t>(i)] = 100.0;
            frequency[static_cast<size_t>(i)] = 5.0;
            sung[static_cast<size_t>(i)] = pitch + 0.03 * std::sin(i * 0.3);
        }
        song.setEngineCurve(kAmplitudeType, amplitude);
        song.setEngineCurve(kFrequencyType, frequency);
        song.setEngineCurve(kPitchType, Values(1000, pitch));
        song.setEngineCurve(kPitchWithVibratoType, sung);
        backdrop.setSize(1000, 200);
        open();
        driver = std::make_unique<WindowDriver>(backdrop);
        editor_testing::waitForSplash(*driver);
    }
    // The window driver goes first, then the strip, whose destructor may still commit a stroke and
    // store the view mode. A test may have reset the strip already; a second reset does nothing.
    ~StripFixture()
    {
        driver.reset();
        panel.reset();
    }
    // Reset a living strip before calling this again: the assignment builds the new strip, which
    // reads the stored mode, before it destroys the old one, which writes it.
    void open()
    {
        panel = std::make_unique<VibratoPanel>(&song.frames(), &song.wrapper(), &song.score(), true, &status, &view,
                                               minLog, maxLog);
        backdrop.addAndMakeVisible(*panel);
        panel->setBounds(0, 0, 1000, 200);
    }
    // Waits for the one block over cells 200 to 299. The simplified view must be showing, as JUCE
    // ignores a repaint of a hidden component.
    void waitForBlocks()
    {
        panel->getSimplifiedPanel().repaint();
        editor_testing::pumpUntil(
            [&]
            { return panel->getSimplifiedPanel().isLoaded() && panel->getSimplifiedPanel().getBlocks().size() == 1; },
            "the block");
    }
    // The curves count as loaded once neither row holds a `kNotLoaded` value. The detailed view
    // must be showing for the repaint to have any effect.
    void waitForCurves()
    {
        auto& detailed = panel->getDetailedPanel();
        detailed.repaint();
        editor_testing::pumpUntil(
            [&]
            {
                for (int row = 0; row < 2; ++row)
                    for (double v : detailed.getEngineValues(row))
                        if (v == kNotLoaded)
                            return false;
                return true;
            },
            "the curves");
    }
    void click(int button) { driver->click(driver->centreOf(panel->getModeButton(button))); }
    // The strip fills the backdrop from (0, 0), so x is also the cell number at the full width of
    // 1000 px.
    juce::Point<float> at(float x, float y) const { return driver->toWindow(backdrop, {x, y}); }
    // Call waitForBlocks() first: front() on an empty list is undefined.
    VibratoBlock& block() { return *panel->getSimplifiedPanel().getBlocks().front(); }

    CurveSong song;
    ControlPanelStatus status;
    MainPanelStatus view;
    editor_testing::ScopedTheme look;
    editor_testing::Backdrop backdrop;
    std::unique_ptr<VibratoPanel> panel;
    std::unique_ptr<WindowDriver> driver;
};

TEST(VibratoPanel, FirstStartShowsTheSimplifiedView)
{
    // The test needs settings without a stored mode, and checks for void rather than 0, since a
    // stored 0 would open the same view. The strip lives in an inner scope because its mode is
    // written, if at all, by its destructor, which must have run before the last check.
    ASSERT_TRUE(storedMode().isVoid());
    {
        StripFixture f;
        EXPECT_EQ(f.panel->getEditMode(), 0);
        EXPECT_FALSE(f.panel->isDetailedMode());
        EXPECT_TRUE(f.panel->getSimplifiedPanel().isVisible());
        EXPECT_FALSE(f.panel->getDetailedPanel().isVisible());
        EXPECT_TRUE(f.panel->getModeButton(0).getToggleState());
        EXPECT_FALSE(f.panel->getModeButton(1).getToggleState());
        const juce::Colour c0 = f.look.lookAndFeel.findColour(0), c15 = f.look.lookAndFeel.findColour(15);
        for (int i = 0; i < 2; ++i)
        {
            auto& button = f.panel->getModeButton(i);
            EXPECT_EQ(button.getRadioGroupId(), 12345);
            EXPECT_EQ(button.findColour(juce::TextButton::buttonColourId), c15);
            // The chosen button's background is the panel colour moved 15 percent towards colour
            // 0.
            EXPECT_EQ(button.findColour(juce::TextButton::buttonOnColourId), c15.interpolatedWith(c0, 0.15f));
            EXPECT_EQ(button.findColour(juce::TextButton::textColourOnId), c0);
        }
        EXPECT_EQ(f.panel->getModeButton(0).getButtonText(), "Simplified");
        EXPECT_EQ(f.panel->getModeButton(1).getButtonText(), "Detailed");
        EXPECT_EQ(f.panel->getModeButton(0).getTooltip(), "Switch to Simple Edit View");
        EXPECT_EQ(f.panel->getModeButton(1).getTooltip(), "Switch to Detailed Edit View");
        editor_testing::saveScreenshot(f.driver->snapshot());
    }
    // Opening and closing changed nothing: nothing is written.
    EXPECT_TRUE(storedMode().isVoid());
}

TEST(VibratoPanel, TheChosenViewIsWrittenAtDestructionOnlyWhenItDiffers)
{
    {
        StripFixture f;
        f.click(1);
        EXPECT_TRUE(f.panel->isDetailedMode());
        EXPECT_TRUE(f.panel->getDetailedPanel().isVisible());
        EXPECT_FALSE(f.panel->getSimplifiedPanel().isVisible());
        EXPECT_FALSE(f.panel->getModeButton(0).getToggleState());
        EXPECT_TRUE(f.panel->getModeButton(1).getToggleState());
        // The click does not write the settings.
        EXPECT_TRUE(storedMode().isVoid());
        // Destroys the strip alone, keeping the song and the window, so that the file can be read
        // and a second strip opened on the same backdrop.
        f.panel.reset();
        EXPECT_EQ(storedMode(), juce::var(1));
        // The file's time set a minute back, in whole seconds as the file system keeps it: a write, however
        // soon, would move it to now.
        const juce::Time written((juce::Time::currentTimeMillis() / 1000 - 60) * 1000);
        ASSERT_TRUE(configFile().setLastModificationTime(written));
        const auto writtenText = configFile().loadFileAsString();
        // A new strip opens detailed; closing it leaves the file alone.
        f.open();
        EXPECT_TRUE(f.panel->isDetailedMode());
        EXPECT_TRUE(f.panel->getModeButton(1).getToggleState());
        EXPECT_TRUE(f.panel->getDetailedPanel().isVisible());
        editor_testing::saveScreenshot(f.driver->snapshot());
        f.panel.reset();
        EXPECT_EQ(configFile().loadFileAsString(), writtenText);
        EXPECT_EQ(configFile().getLastModificationTime(), written);
    }
    // A stored mode other than 0 or 1 is read as 0 and rewritten so.
    Config::getInstance().setVibratoEditMode(5);
    {
        // The strip takes the stored 5 as 0; as 0 differs from what is stored, closing it without
        // a click still writes.
        StripFixture f;
        EXPECT_EQ(f.panel->getEditMode(), 0);
        EXPECT_TRUE(f.panel->getModeButton(0).getToggleState());
    }
    EXPECT_EQ(storedMode(), juce::var(0));
}

// The buttons share the strip's width less 3 px on each side, and the detailed one takes its 70 px
// first, from the right. At 1000 px it spans 927 to 997 and the other 857 to 927. At 100 px only
// 94 are free, so the other gets 24. At 5 px nothing is left and both widths are 0, never
// negative. The two views fill the whole strip behind the buttons.
TEST(VibratoPanel, ButtonsSitInTheTopRightCorner)
{
    StripFixture f;
    const struct
    {
        int width;
        juce::Rectangle<int> simplified, detailed;
    } cases[] = {
        {100, {3, 3, 24, 25}, {27, 3, 70, 25}},
        {1000, {857, 3, 70, 25}, {927, 3, 70, 25}},
        {5, {3, 3, 0, 25}, {3, 3, 0, 25}},
    };
    for (const auto& c : cases)
    {
        f.panel->setSize(c.width, 200);
        EXPECT_EQ(f.panel->getModeButton(0).getBounds(), c.simplified) << c.width;
        EXPECT_EQ(f.panel->getModeButton(1).getBounds(), c.detailed) << c.width;
        EXPECT_EQ(f.panel->getSimplifiedPanel().getBounds(), juce::Rectangle<int>(0, 0, c.width, 200));
        EXPECT_EQ(f.panel->getDetailedPanel().getBounds(), juce::Rectangle<int>(0, 0, c.width, 200));
    }
    f.panel->setSize(100, 200);
    editor_testing::saveScreenshot(f.driver->snapshot());
}

// Hiding the strip hides both views, and showing it again must bring back the chosen one only.
// Disabling it takes away the mode buttons but must not lose the choice.
TEST(VibratoPanel, HidingAndDisabling)
{
    StripFixture f;
    f.panel->setVisible(false);
    EXPECT_FALSE(f.panel->getSimplifiedPanel().isVisible());
    EXPECT_FALSE(f.panel->getDetailedPanel().isVisible());
    f.panel->setVisible(true);
    EXPECT_TRUE(f.panel->getSimplifiedPanel().isVisible());
    EXPECT_FALSE(f.panel->getDetailedPanel().isVisible());

    f.panel->setEnabled(false);
    EXPECT_FALSE(f.panel->getModeButton(0).isVisible());
    EXPECT_FALSE(f.panel->getModeButton(1).isVisible());
    editor_testing::saveScreenshot(f.driver->snapshot(), "disabled");
    // The selection changes in the shared view status while the strip is disabled; once enabled
    // again the strip must report the new range.
    f.view.secondRangeStart = 1200;
    f.view.secondRangeEnd = 2400;
    f.panel->setEnabled(true);
    EXPECT_TRUE(f.panel->getModeButton(0).isVisible());
    EXPECT_TRUE(f.panel->getModeButton(1).isVisible());
    EXPECT_TRUE(f.panel->getModeButton(0).getToggleState());
    EXPECT_EQ(f.panel->getSelectedRange(), juce::Range<int>(1200, 2400));
}

// Each view has its own kind of clipboard content: 9 for a block cut in the simplified view, 8 for
// a range cut in the detailed one. A command goes to the view that is showing, and the other keeps
// its state.
TEST(VibratoPanel, ClipboardCommandsReachOnlyTheActiveEditor)
{
    StripFixture f;
    f.waitForBlocks();
    Clipboard clipboard;
    clipboard.Set(8, juce::ValueTree("ClipboardValue"), {{4, Values(10, 50.0)}, {5, Values(10, 4.0)}});
    // Simplified: select-all does nothing and the detailed kind is not pasted.
    f.panel->selectAll();
    EXPECT_EQ(f.panel->getDetailedPanel().getSelectedRange(), juce::Range<int>(-1, -1));
    f.panel->pasteAt(clipboard, 1.0);
    EXPECT_TRUE(f.song.frames().writes.empty());
    // Cut copies the selected block, then deletes it.
    f.status.editTool = 0;
    // The click selects the block; the cut that follows acts on the selected block.
    f.driver->click(f.driver->centreOf(f.block()));
    f.panel->cutSelection(clipboard);
    EXPECT_TRUE(clipboard.IsSource(9));
    ASSERT_EQ(f.song.frames().writes.size(), 1u);
    // Cutting a block switches vibrato off over its 100 cells, whereas the detailed cut further
    // down puts its cells back to unedited.
    EXPECT_EQ(f.song.frames().writes.front().values, Values(100, kOff));

    f.click(1);
    f.waitForCurves();
    // Forgets the block's cut, so that the counts of 1 and 2 below belong to the detailed view
    // alone.
    f.song.frames().writes.clear();
    f.panel->selectAll();
    EXPECT_EQ(f.panel->getDetailedPanel().getSelectedRange(), juce::Range<int>(0, 10000));
    f.panel->cutSelection(clipboard);
    EXPECT_TRUE(clipboard.IsSource(8));
    ASSERT_EQ(f.song.frames().writes.size(), 1u);
    EXPECT_EQ(f.song.frames().writes.front().values, Values(1000, kUnedited));
    f.panel->pasteAt(clipboard, 4.0);
    ASSERT_EQ(f.song.frames().writes.size(), 2u);
    // Time 4.0 falls on cell 800, at 200 cells to the unit. The clipboard holds the 1000 cells
    // just cut, but only 200 fit before the song's end and the rest is dropped.
    EXPECT_EQ(f.song.frames().writes.back().start, 800);
    EXPECT_EQ(f.song.frames().writes.back().values.size(), 200u);
    editor_testing::saveScreenshot(f.driver->snapshot());
}

// Each view's open stroke commits one step when the strip goes while the wrapper lives, and nothing
// at all (and no crash) once the wrapper has gone.
TEST(VibratoPanel, AnOpenStrokeCommitsWhenTheStripGoes)
{
    for (int mode : {0, 1})
        for (bool wrapperAlive : {true, false})
        {
            SCOPED_TRACE(juce::String(mode) + (wrapperAlive ? " alive" : " gone"));
            StripFixture f;
            // The mode is clicked in every round, as the previous round's strip stored its own
            // choice when it went and this one opens with it.
            f.click(mode);
            if (mode == 0)
            {
                f.waitForBlocks();
                f.status.editTool = 3;
            }
            else
                f.waitForCurves();
            // 0.02 above the pitch, well within the 0.1 on show. The stroke runs from x = 504 to
            // 620, clear of the engine's vibrato over cells 200 to 299.
            const float y =
                mode == 0 ? static_cast<float>(f.panel->getSimplifiedPanel().yOfValue(pitch + 0.02)) : 30.0f;
            f.driver->press(f.at(504, y));
            f.driver->moveTo(f.at(560, y));
            f.driver->moveTo(f.at(620, y));
            EXPECT_TRUE(mode == 0 ? f.panel->getSimplifiedPanel().hasStroke()
                                  : f.panel->getDetailedPanel().hasStroke());
            // The wrapper has to go between the open stroke and the strip's destruction: the strip
            // then finds it missing at the moment it would commit.
            if (!wrapperAlive)
                f.song.destroyWrapper();
            f.panel.reset();
            if (wrapperAlive)
            {
                EXPECT_EQ(f.song.history(), std::vector<juce::String>{"Change Vibrato"});
            }
            // The mouse button is still down when its target disappears; the window must take the
            // release without the strip.
            f.driver->release(f.at(620, y));
            editor_testing::saveScreenshot(f.driver->snapshot(),
                                           juce::String(mode) + (wrapperAlive ? "alive" : "gone"));
        }
}

TEST(VibratoPanel, BothViewsInDarkAndLight)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        // A juce::String rather than a plain literal, so that the screenshot names can be joined
        // with +.
        const juce::String look = dark ? "dark" : "light";
        StripFixture f(dark);
        f.click(0); // the first round left the detailed view chosen
        f.waitForBlocks();
        f.status.editTool = 0;
        // A selected block under the sine preview of a sideways drag inside it.
        const auto inside = f.driver->centreOf(f.block());
        f.driver->press(inside);
        f.driver->moveTo(inside.translated(20, 0));
        f.driver->moveTo(inside.translated(40, 0));
        EXPECT_TRUE(f.block().isSelected());
        // Taken with the button still down, while the drag's preview is on show.
        editor_testing::saveScreenshot(f.driver->snapshot(), "simplified-" + look);
        f.driver->release(inside.translated(40, 0));

        // A join stroke in the detailed view.
        f.click(1);
        f.waitForCurves();
        f.status.editTool = 2;
        f.driver->press(f.at(400, 40));
        f.driver->moveTo(f.at(450, 40));
        // Alt goes down in the middle of the stroke, so the first part up to x = 450 is drawn
        // without it and the rest with it.
        f.driver->holdKeys(juce::ModifierKeys::altModifier);
        f.driver->moveTo(f.at(500, 20));
        f.driver->moveTo(f.at(560, 60));
        editor_testing::saveScreenshot(f.driver->snapshot(), "detailed-" + look);
        f.driver->release(f.at(560, 60));
        // Lets Alt go, so that it is not still held in the next round.
        f.driver->holdKeys({});
    }
}

} // namespace
