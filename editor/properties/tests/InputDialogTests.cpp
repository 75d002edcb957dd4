// The measures and tuning-pitch dialogs in real modal windows launched without a modal loop: layout,
// the exit code of each button, the clamped typed value, the 440 Hz return, and the tuning value's
// round trip through the wrapper.
#include "editor/properties/EditMeasuresSettingsComponent.h"
#include "editor/properties/InputDialog.h"
#include "editor/properties/TuningPitchContent.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/PropertySong.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"

#include "document/LyricRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// Opens one input dialog at a time and turns a button press into a number the tests can compare.
// launch shows the content and waits for a focused window; clickForResult presses a button, waits
// for the answer and sees the window off the desktop. The answer comes through a callback into
// result, where -1 stands for no answer yet, so no button may answer -1. The round-trip test at
// the end opens no window and works on a song alone.
struct Dialog
{
    explicit Dialog(bool dark = true) : theme(dark) {}
    ~Dialog()
    {
        driver.reset();
        // Still set only when no clickForResult has finished, for instance after a test that stops
        // early. The open dialog is then cancelled here, so that it cannot stay modal into the
        // next test.
        if (window != nullptr)
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpUntil([] { return juce::Desktop::getInstance().getNumComponents() == 0; }, "the dialog to close");
    }
    WindowDriver& launch(juce::Component* content, bool owned, const juce::String& title)
    {
        // A second launch must not take the previous answer for its own.
        result = -1;
        // The callback writes through `this`, so the Dialog has to outlive the window; the
        // destructor's wait for an empty desktop keeps that order.
        window = launchInputDialog(content, owned, title, nullptr, [this](int r) { result = r; });
        EXPECT_NE(window, nullptr);
        pumpUntil([&] { return window->isShowing() && window->getPeer() != nullptr; }, "the dialog");
        editor_testing::waitForSplash(*window);
        EXPECT_TRUE(window->isCurrentlyModal());
        EXPECT_FALSE(window->isResizable());
        EXPECT_FALSE(window->isUsingNativeTitleBar());
        EXPECT_EQ(window->getName(), title);
        EXPECT_EQ(window->getBackgroundColour(), theme.lookAndFeel.findColour(15));
        driver = WindowDriver::forDesktopWindow(*window);
        driver->waitForFocus();
        return *driver;
    }
    // One click on `button`, then the dialog's answer.
    int clickForResult(juce::Component& button)
    {
        driver->click(driver->centreOf(button));
        pumpUntil([&] { return result != -1; }, "the dialog's result");
        // The driver works on the window, so it goes before the window does.
        driver.reset();
        pumpUntil([] { return juce::Desktop::getInstance().getNumComponents() == 0; }, "the dialog to close");
        // Tells the destructor that there is nothing left to cancel.
        window = nullptr;
        return result;
    }

    editor_testing::ScopedTheme theme;
    juce::DialogWindow* window = nullptr;
    std::unique_ptr<WindowDriver> driver;
    int result = -1;
};

} // namespace

// Each block opens a fresh dialog because the window owns this content: after clickForResult the
// pointer is no longer used.
TEST(EditMeasuresSettingsComponent, ReturnsTheNumberOfMeasuresOrZero)
{
    {
        Dialog dialog;
        auto* content = new EditMeasuresSettingsComponent("Insert");
        EXPECT_EQ(content->getWidth(), 300);
        EXPECT_EQ(content->getHeight(), 120);
        EXPECT_EQ(content->getSlider().getBounds(), juce::Rectangle<int>(155, 15, 130, 30));
        EXPECT_EQ(content->getConfirmButton().getBounds(), juce::Rectangle<int>(110, 75, 80, 30));
        EXPECT_EQ(content->getCancelButton().getBounds(), juce::Rectangle<int>(205, 75, 80, 30));
        EXPECT_EQ(content->getConfirmButton().getButtonText(), "Insert");
        dialog.launch(content, true, "Insert Measures");
        editor_testing::saveScreenshot(dialog.window->createComponentSnapshot(dialog.window->getLocalBounds()), "dark");
        EXPECT_EQ(dialog.clickForResult(content->getConfirmButton()), 1);
    }
    {
        Dialog dialog(false);
        auto* content = new EditMeasuresSettingsComponent("Insert");
        dialog.launch(content, true, "Insert Measures");
        editor_testing::saveScreenshot(dialog.window->createComponentSnapshot(dialog.window->getLocalBounds()),
                                       "light");
        // 1500 is above the slider's upper limit and becomes 999. The 999 returned below also
        // shows that the exit code is the count itself and not a plain yes.
        dialog.driver->typeInto(content->getSlider(), "1500");
        EXPECT_EQ(content->getNumberOfMeasures(), 999);
        // Escape does not close it.
        dialog.driver->pressKey(juce::KeyPress(juce::KeyPress::escapeKey));
        // A dialog's answer comes through the message queue: whatever the key posted has arrived.
        ASSERT_TRUE(editor_testing::pumpPosted());
        EXPECT_EQ(dialog.result, -1);
        EXPECT_EQ(dialog.clickForResult(content->getConfirmButton()), 999);
    }
    {
        Dialog dialog;
        auto* content = new EditMeasuresSettingsComponent("Insert");
        dialog.launch(content, true, "Insert Measures");
        // A number other than the default is typed first, so the 0 shows that Cancel drops it.
        dialog.driver->typeInto(content->getSlider(), "4");
        EXPECT_EQ(dialog.clickForResult(content->getCancelButton()), 0);
    }
}

TEST(TuningPitchContent, ShowsTheRangeReturnsToA440AndChangeIsOne)
{
    for (const bool dark : {true, false})
    {
        Dialog dialog(dark);
        // The content takes the natural logarithm of the ratio to 440 Hz: log(442 / 440) is about
        // 0.0045, and LogRatioToHz turns it back into 442.
        TuningPitchContent content(LogRatioToHz(std::log(442.0 / 440.0)));
        EXPECT_EQ(content.getLabel().getText(), "Tuning Pitch (430.0Hz - 450.0Hz)");
        EXPECT_EQ(content.getSlider().getTextFromValue(content.getSlider().getValue()), "442.0Hz");
        EXPECT_EQ(content.getChangeButton().getBounds(), juce::Rectangle<int>(50, 95, 80, 30));
        EXPECT_EQ(content.getCancelButton().getBounds(), juce::Rectangle<int>(140, 95, 80, 30));
        // Passed as not owned, since the content lives on the stack; this is why its frequency can
        // still be read after the dialog has closed.
        auto& driver = dialog.launch(&content, false, "Tuning Pitch");
        editor_testing::saveScreenshot(dialog.window->createComponentSnapshot(dialog.window->getLocalBounds()),
                                       dark ? "dark" : "light");
        if (dark)
        {
            // Unmoved, "Change" still says 1.
            EXPECT_EQ(dialog.clickForResult(content.getChangeButton()), 1);
            EXPECT_DOUBLE_EQ(content.getFrequency(), 442.0);
            continue;
        }
        auto& slider = content.getSlider();
        // The look-and-feel's own layout gives the track, so the click lands on it and not on the
        // text box.
        const auto track = slider.getLookAndFeel().getSliderLayout(slider).sliderBounds.toFloat();
        driver.click(driver.toWindow(slider, {track.getX() + 30.0f, track.getCentreY()}),
                     juce::ModifierKeys::altModifier);
        EXPECT_EQ(slider.getTextFromValue(slider.getValue()), "440.0Hz");
        // The slider has moved from 442 to 440 by now, yet Cancel still answers 0.
        EXPECT_EQ(dialog.clickForResult(content.getCancelButton()), 0);
    }
}

TEST(TuningPitchContent, TheChosenFrequencyRoundTripsThroughTheWrapper)
{
    editor_testing::PropertySong song;
    for (const double f : {430.0, 436.3, 440.0, 442.0, 449.9, 450.0})
    {
        // The wrapper stores the logarithm too: 430 Hz goes in as about -0.023 and 440 Hz as 0.
        ASSERT_TRUE(song.wrapper().ChangeTuningPitch(std::log(f / 440.0))) << f;
        // Half of 0.1 Hz, the smallest step the slider's text can show.
        EXPECT_NEAR(LogRatioToHz(song.wrapper().GetTuningPitch()), f, 0.1 / 2) << f;
    }
    // One entry for each of the six values: successive changes are not merged, and going back to
    // 440 Hz counts as well.
    EXPECT_EQ(song.history().size(), 6);
    EXPECT_EQ(song.history()[0], "Change Tuning Pitch");
}
