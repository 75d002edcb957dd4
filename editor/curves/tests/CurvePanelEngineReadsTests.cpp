// How often and for what the curve panels ask the engine, over the recording fake of the panel
// interfaces: paint reads only edited values, the 100 ms timer loads one 2.5-second chunk per tick from
// the first visible cell not loaded, an engine that answers nothing keeps the timer asking, the bounded
// load of a selection move ends when a round brings nothing, and the pitch-with-vibrato panel draws the
// engine's curve alone and takes no edits.
#include "editor/curves/AcousticFeaturePanel.h"
#include "editor/curves/CurveMarkers.h"

#include "editor/testing/Pump.h"
#include "editor/testing/RecordingPanelParameters.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using editor_testing::RecordingPanelParameters;
using Values = std::vector<double>;

struct EngineReads : ::testing::Test
{
    EngineReads()
    {
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        view.viewStart = 0;
        view.viewEnd = 8000;
        view.top = -0.5;
        view.bottom = 0.5;
        fake.endPosition = 1000;
        fake.engineValues[8] = Values(1000, 5.5);
        fake.engineValues[11] = Values(1000, 5.0);
        fake.editedValues[11] = Values(1000, 6.5);
    }
    ~EngineReads() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
    std::unique_ptr<AcousticFeaturePanel> make(int type)
    {
        auto panel = std::make_unique<AcousticFeaturePanel>(&fake, &score, true, &control, &view,
                                                            AcousticFeatureInfo::forType(type), nullptr);
        panel->setBounds(0, 0, 800, 200);
        panel->setVisible(true);
        return panel;
    }
    juce::Image paint(juce::Component& panel)
    {
        juce::Image image(juce::Image::ARGB, 800, 200, true);
        juce::Graphics g(image);
        panel.paintEntireComponent(g, false);
        return image;
    }
    int engineReads() const
    {
        return fake.count("GetFrameParameter 8 engine") + fake.count("GetFrameParameterValue 8 engine") +
               fake.count("GetFrameParameter 11 engine") + fake.count("GetFrameParameterValue 11 engine");
    }
    int loaded(const AcousticFeaturePanel& panel) const
    {
        int n = 0;
        for (double v : panel.getValueCache())
            n += v != CurveMarkers::notLoaded;
        return n;
    }

    LookAndFeel_HV lookAndFeel{true};
    Score score;
    ControlPanelStatus control;
    MainPanelStatus view;
    RecordingPanelParameters fake;
};

TEST_F(EngineReads, PaintReadsOnlyTheEditedValuesOfTheVisibleCells)
{
    auto panel = make(8);
    juce::Image image;
    for (int i = 0; i < 100; ++i)
        image = paint(*panel);
    editor_testing::saveScreenshot(image);
    EXPECT_EQ(engineReads(), 0);
    EXPECT_EQ(fake.count("GetFrameParameter 8 edited 0 800"), 100);
    EXPECT_TRUE(panel->isTimerRunning());
}

TEST_F(EngineReads, OneTickLoadsOneChunkFromTheFirstUnloadedVisibleCell)
{
    auto panel = make(8);
    paint(*panel);
    panel->timerCallback();
    EXPECT_EQ(fake.callsStartingWith("GetFrameParameter 8 engine"),
              std::vector<std::string>{"GetFrameParameter 8 engine 0 -1 fetch"});
    EXPECT_EQ(loaded(*panel), 480);
    view.viewStart = 3000;
    view.viewEnd = 10000;
    panel->timerCallback();
    EXPECT_EQ(fake.callsStartingWith("GetFrameParameter 8 engine").back(), "GetFrameParameter 8 engine 480 -1 fetch");
    panel->timerCallback();
    EXPECT_EQ(fake.callsStartingWith("GetFrameParameter 8 engine").back(), "GetFrameParameter 8 engine 960 -1 fetch");
    EXPECT_EQ(loaded(*panel), 1000);
    editor_testing::saveScreenshot(paint(*panel));
    EXPECT_FALSE(panel->isTimerRunning());
    panel->timerCallback(); // everything in view is loaded
    EXPECT_EQ(fake.count("GetFrameParameter 8 engine"), 3);
    panel->reload();
    EXPECT_EQ(loaded(*panel), 0);
}

TEST_F(EngineReads, AnEngineThatAnswersNothingKeepsTheTimerAskingAndDrawsNothing)
{
    fake.answerEngine = false;
    auto panel = make(8);
    juce::Image image = paint(*panel);
    for (int i = 0; i < 3; ++i)
        panel->timerCallback();
    EXPECT_EQ(fake.count("GetFrameParameter 8 engine 0 -1 fetch"), 3);
    EXPECT_TRUE(panel->isTimerRunning());
    EXPECT_EQ(loaded(*panel), 0);
    image = paint(*panel);
    editor_testing::saveScreenshot(image);
    EXPECT_EQ(editor_testing::fractionDiffering(image, {0, 0, 800, 200}, juce::Colours::transparentBlack), 0.0);
}

TEST_F(EngineReads, ASelectionMoveLoadsItsCellsUntilARoundBringsNothing)
{
    // The engine knows only the first 600 cells; the selection reaches beyond them.
    fake.engineValues[8] = Values(600, 5.5);
    control.editTool = 0;
    auto panel = make(8);
    // Shown with nothing in view, so that its timer waits for the test's own first tick.
    view.viewStart = 20000;
    view.viewEnd = 28000;
    editor_testing::WindowDriver driver(*panel);
    EXPECT_FALSE(panel->isTimerRunning());
    view.viewStart = 0;
    view.viewEnd = 8000;
    panel->selectAll();
    panel->timerCallback();
    ASSERT_EQ(loaded(*panel), 480);
    fake.answerFetch = false; // from now on only the move's own loads bring values
    fake.calls.clear();
    const float y = static_cast<float>(panel->yOfValue(5.5));
    driver.press(driver.toWindow(*panel, {100.0f, y}));
    driver.moveTo(driver.toWindow(*panel, {100.0f, y - 10.0f}));
    driver.release(driver.toWindow(*panel, {100.0f, y - 10.0f}));
    // 480 and 600 were asked for; the round at 600 brought nothing and ended the loading.
    std::vector<std::string> loads;
    for (const std::string& call : fake.callsStartingWith("GetFrameParameter 8 engine"))
        if (!call.ends_with("fetch")) // the timer's own reads
            loads.push_back(call);
    EXPECT_EQ(loads,
              (std::vector<std::string>{"GetFrameParameter 8 engine 480 -1", "GetFrameParameter 8 engine 600 -1"}));
    ASSERT_EQ(fake.frameChanges.size(), 1u);
    const Values& moved = fake.frameChanges[0].values;
    ASSERT_EQ(moved.size(), 1000u);
    const double rise = 10.0 / panel->getVerticalScale();
    EXPECT_NEAR(moved[0], 5.5 + rise, 1e-9);
    EXPECT_NEAR(moved[599], 5.5 + rise, 1e-9);
    EXPECT_EQ(moved[600], CurveMarkers::unedited); // no engine value to move
    editor_testing::saveScreenshot(driver.snapshot());
}

TEST_F(EngineReads, ThePitchWithVibratoPanelDrawsTheEngineCurveAloneAndTakesNoEdits)
{
    LogF0WithVibratoPanel panel(&fake, &score, true, &control, &view, AcousticFeatureInfo::forType(11), nullptr);
    panel.setSize(800, 200);
    panel.setEditable(false);
    panel.setEnabled(false);
    editor_testing::WindowDriver driver(panel);
    editor_testing::pumpUntil([&] { return loaded(panel) >= 800; }, "the engine curve to load");
    EXPECT_EQ(fake.count("GetFrameParameter 11 edited"), 0);
    driver.drag(driver.toWindow(panel, {100.0f, 50.0f}), driver.toWindow(panel, {300.0f, 150.0f}));
    EXPECT_EQ(fake.count("ChangeFrameParameter"), 0);
    EXPECT_EQ(panel.getChangeBuffer(), nullptr);
    const juce::Image image = driver.snapshot();
    editor_testing::saveScreenshot(image);
    const int engineY = juce::roundToInt(panel.yOfValue(5.0)), editedY = juce::roundToInt(panel.yOfValue(6.5));
    EXPECT_NEAR(image.getPixelAt(400, engineY).getRed(), panel.getCurveColour().getRed(), 8);
    EXPECT_NEAR(image.getPixelAt(400, engineY).getBlue(), panel.getCurveColour().getBlue(), 8);
    EXPECT_NE(image.getPixelAt(400, editedY), image.getPixelAt(400, engineY));
    EXPECT_EQ(image.getPixelAt(400, editedY), image.getPixelAt(400, 5));
}

} // namespace
