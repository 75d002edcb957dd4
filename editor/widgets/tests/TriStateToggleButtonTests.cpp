// The tri-state tick box through a real window: what a click makes of each state, who is told and how
// often, and that setting the state only repaints.
#include "editor/testing/PanelStage.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"
#include "editor/widgets/TriStateToggleButton.h"

#include <gtest/gtest.h>

namespace
{

struct Listener : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

struct Stage : editor_testing::Backdrop
{
    Stage()
    {
        for (int i = 0; i < 3; ++i)
        {
            buttons[i].setName(juce::StringArray{"Accent", "Staccato", "Breath"}[i]);
            buttons[i].setState(i);
            addAndMakeVisible(buttons[i]);
            buttons[i].setBounds(10, 10 + 25 * i, 120, 20);
        }
        setSize(140, 90);
    }
    TriStateToggleButton buttons[3];
};

} // namespace

TEST(TriStateToggleButton, AClickTurnsOffAndMixedToOffAndOffToOnTellingOnce)
{
    for (const bool dark : {true, false})
    {
        editor_testing::ScopedTheme theme(dark);
        Stage stage;
        editor_testing::WindowDriver driver(stage);
        editor_testing::waitForSplash(driver);
        editor_testing::saveScreenshot(driver.snapshot(), dark ? "dark" : "light");

        // Button 0 reports through its callback, 1 and 2 through their change listeners.
        int clicks = 0;
        stage.buttons[0].onClick = [&] { ++clicks; };
        Listener listener;
        stage.buttons[1].addChangeListener(&listener);
        stage.buttons[2].addChangeListener(&listener);
        Listener unused;
        stage.buttons[0].addChangeListener(&unused);

        struct Case
        {
            int button, after;
        };
        // 0 -> 1 -> 0; 1 -> 0 -> 1; 2 -> 0 (never 1) -> 1.
        for (const auto& [button, after] : {Case{0, 1}, Case{0, 0}, Case{1, 0}, Case{1, 1}, Case{2, 0}, Case{2, 1}})
        {
            driver.click(driver.centreOf(stage.buttons[button]));
            EXPECT_EQ(stage.buttons[button].getState(), after) << button;
        }
        editor_testing::pumpPosted();
        EXPECT_EQ(clicks, 2);
        EXPECT_EQ(listener.changes, 4);
        EXPECT_EQ(unused.changes, 0);

        // Setting the state tells no one.
        stage.buttons[1].setState(2);
        stage.buttons[0].setState(2);
        editor_testing::pumpPosted();
        EXPECT_EQ(clicks, 2);
        EXPECT_EQ(listener.changes, 4);
        EXPECT_EQ(stage.buttons[1].getState(), 2);

        // A press that leaves the button before the release is no click.
        driver.press(driver.centreOf(stage.buttons[2]));
        driver.moveTo({135.0f, 85.0f});
        driver.release({135.0f, 85.0f});
        EXPECT_EQ(stage.buttons[2].getState(), 1);
        stage.buttons[1].removeChangeListener(&listener);
        stage.buttons[2].removeChangeListener(&listener);
        stage.buttons[0].removeChangeListener(&unused);
    }
}

TEST(TriStateToggleButton, EachStateDrawsItsOwnMark)
{
    editor_testing::ScopedTheme theme(true);
    Stage stage;
    const auto image = stage.createComponentSnapshot(stage.getLocalBounds());
    // Inside the box: off is empty, on holds the tick, mixed a filled square.
    const auto box = [&](int i) { return juce::Rectangle<int>(10 + 4 + 4, 10 + 25 * i + 5, 8, 8); };
    const auto background = stage.findColour(15);
    EXPECT_EQ(editor_testing::fractionDiffering(image, box(0), background), 0.0);
    EXPECT_GT(editor_testing::fractionDiffering(image, box(1), background), 0.1);
    EXPECT_GT(editor_testing::fractionDiffering(image, box(2), background), 0.5);
    // The label, translated, right of the box.
    EXPECT_GT(editor_testing::fractionDiffering(image, {40, 10, 80, 20}, background), 0.02);
}
