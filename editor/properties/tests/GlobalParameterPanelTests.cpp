// The global parameter panel through a real window: initial values from a ready wrapper or the
// defaults, commits only at the end of a gesture (one undo step, none for an unchanged value),
// external changes through the wrapper's tree, the emotion ratios that always add up to 1, and the
// layout by height.
#include "editor/properties/GlobalParameterPanel.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/PropertySong.h"
#include "editor/testing/Pump.h"
#include "editor/testing/RecordingPanelParameters.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using editor_testing::PropertySong;
using editor_testing::WindowDriver;
using Content = GlobalParameterPanel::Content;

// A panel in a real window, driven by simulated input. At the default height of 300 the content is
// 248 high, just under the 250 at which it splits into two rows, so the tests find the sliders
// side by side. The parameters object is held by reference and must outlive the stage, hence it is
// declared first in each test.
struct Stage
{
    explicit Stage(IGlobalParameter& parameters, int height = 300) : panel(parameters)
    {
        backdrop.setSize(500, height);
        backdrop.addAndMakeVisible(panel);
        panel.setBounds(backdrop.getLocalBounds());
        driver = std::make_unique<WindowDriver>(backdrop);
        editor_testing::waitForSplash(*driver);
    }
    // The window driver refers to the backdrop, so it goes before the components it shows.
    ~Stage() { driver.reset(); }
    Content& content() { return *panel.getContent(); }
    // A point on a vertical slider's track at a proportion of its length from the bottom.
    juce::Point<float> onTrack(juce::Slider& slider, float proportion)
    {
        const auto track = slider.getLookAndFeel().getSliderLayout(slider).sliderBounds.toFloat();
        // Window y grows downwards, so the proportion is taken off the bottom: on a track from 20
        // to 120, 0.8 gives y = 40. It is a share of the length, not of the value range, which
        // matters for skewed sliders.
        return driver->toWindow(slider, {track.getCentreX(), track.getBottom() - proportion * track.getHeight()});
    }
    // Adds up the content's own values rather than the sliders, which may still lag behind them.
    double sum()
    {
        double total = 0.0;
        for (int i = 0; i < content().getNumEmotions(); ++i)
            total += content().getEmotionValue(i);
        return total;
    }

    editor_testing::ScopedTheme theme;
    editor_testing::Backdrop backdrop;
    GlobalParameterPanel panel;
    std::unique_ptr<WindowDriver> driver;
};

// Builds a list with the ratios exactly as given, NaN and negative numbers included, and labels
// counted from "Style1".
juce::ValueTree emotions(std::initializer_list<double> ratios)
{
    juce::ValueTree list("EmotionList");
    int i = 0;
    for (double ratio : ratios)
    {
        juce::ValueTree emotion("Emotion");
        emotion.setProperty("Ratio", ratio, nullptr);
        emotion.setProperty("Label", "Style" + juce::String(++i), nullptr);
        list.appendChild(emotion, nullptr);
    }
    return list;
}

} // namespace

TEST(GlobalParameterPanel, StartsFromAReadyWrapperOrTheDefaultsWithTheTablesSkews)
{
    editor_testing::ScopedTheme theme;
    PropertySong ready;
    // Two values are moved off their defaults, so a content that ignored the ready wrapper would
    // fail on sliders 1 and 4.
    ASSERT_TRUE(ready.wrapper().ChangeGlobalParameter(1, 2.5));
    ASSERT_TRUE(ready.wrapper().ChangeGlobalParameter(4, -3.0));
    PropertySong unready("ja_JP", false);
    ASSERT_FALSE(unready.wrapper().IsReady());
    Content fromWrapper(ready.wrapper());
    Content fromDefaults(unready.wrapper());
    const double defaults[]{0.0, 1.0, 1.0, 0.0, 0.0};
    // With JUCE's one-sided skew, 0.30103 is log 0.5 / log 0.1: the middle of the track then
    // stands for a tenth of the range.
    const double skews[]{1.0, 0.30103, 1.0, 1.0, 0.5};
    const char* names[]{"TUNE", "VIA", "VIF", "ALP", "HUS"};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_DOUBLE_EQ(fromWrapper.getGlobalSlider(i).getValue(), ready.wrapper().GetGlobalParameter(i)) << i;
        EXPECT_DOUBLE_EQ(fromDefaults.getGlobalSlider(i).getValue(), defaults[i]) << i;
        EXPECT_NEAR(fromDefaults.getGlobalSlider(i).getSkewFactor(), skews[i], 1e-5) << i;
        EXPECT_EQ(fromDefaults.getGlobalLabel(i).getText(), names[i]);
    }
    EXPECT_DOUBLE_EQ(fromWrapper.getGlobalSlider(1).getValue(), 2.5);
    EXPECT_DOUBLE_EQ(fromDefaults.getGlobalSlider(3).getInterval(), 0.05);
    EXPECT_EQ(fromDefaults.getGlobalLabel(1).getTooltip(), "Edit Vibrato Amplitude");
}

TEST(GlobalParameterPanel, AGestureCommitsOnceAtItsEndAndAnUnchangedValueNotAtAll)
{
    PropertySong song;
    Stage stage(song.wrapper());
    auto& via = stage.content().getGlobalSlider(1);
    int changes = 0;
    // This replaces any handler the slider had, so the commits expected below must not depend on
    // onValueChange.
    via.onValueChange = [&] { ++changes; };

    stage.driver->drag(stage.onTrack(via, 0.5f), stage.onTrack(via, 0.8f), 10);
    // Several value changes against a single history entry show that the drag moved in steps and
    // committed only at its end.
    EXPECT_GT(changes, 2);
    EXPECT_EQ(song.history(), juce::StringArray({"Change Global Vibrato Amplitude"}));
    EXPECT_DOUBLE_EQ(song.wrapper().GetGlobalParameter(1), via.getValue());

    // There and back: the value it ends on is the wrapper's already.
    const auto at = stage.onTrack(via, static_cast<float>(via.valueToProportionOfLength(via.getValue())));
    stage.driver->drag(at, stage.onTrack(via, 0.2f), 6);
    stage.driver->drag(stage.onTrack(via, 0.2f), at, 6);
    // One step from the first drag and one from each of these two, since both end on a value that
    // differs from the wrapper's.
    EXPECT_EQ(song.history().size(), 3);
    const double before = via.getValue();
    // A press and release on the thumb is a complete gesture without a change, so the history
    // stays at 3.
    stage.driver->press(at);
    stage.driver->release(at);
    EXPECT_EQ(via.getValue(), before);
    EXPECT_EQ(song.history().size(), 3);

    // A typed value and a wheel step are gestures of their own.
    stage.driver->typeInto(stage.content().getGlobalSlider(4), "2.5");
    EXPECT_DOUBLE_EQ(song.wrapper().GetGlobalParameter(4), 2.5);
    EXPECT_EQ(song.history().size(), 4);
    EXPECT_EQ(song.history()[3], "Change Global Huskiness");
    stage.driver->wheel(stage.driver->centreOf(stage.content().getGlobalSlider(0)), 0.0f, 0.5f);
    EXPECT_EQ(song.history().size(), 5);
    // Ctrl-click returns the default: one step.
    stage.driver->click(stage.onTrack(via, 0.9f), juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(via.getValue(), 1.0);
    EXPECT_EQ(song.wrapper().GetGlobalParameter(1), 1.0);
    EXPECT_EQ(song.history().size(), 6);

    // Someone else changes it (an undo): the slider follows, asynchronously, and commits nothing.
    ASSERT_TRUE(song.undo().undo());
    ASSERT_TRUE(song.wrapper().ChangeGlobalParameter(1, 7.25));
    // Counted after the undo and the outside change, so any further step could only come from the
    // slider committing the value it follows.
    const int steps = song.history().size();
    editor_testing::pumpUntil([&] { return via.getValue() == 7.25; }, "the slider to follow");
    EXPECT_EQ(song.history().size(), steps);
}

TEST(GlobalParameterPanel, WhileTheWrapperIsNotReadyNothingIsCommitted)
{
    editor_testing::RecordingPanelParameters fake;
    // The fake records the calls it gets, so a count of 0 below means that the panel never tried
    // to commit.
    fake.ready = false;
    Stage stage(fake);
    auto& via = stage.content().getGlobalSlider(1);
    stage.driver->drag(stage.onTrack(via, 0.5f), stage.onTrack(via, 0.9f), 6);
    stage.content().updateEmotions(emotions({0.5, 0.5}));
    stage.driver->typeInto(stage.content().getEmotionSlider(0), "0.7");
    EXPECT_EQ(fake.count("ChangeGlobalParameter"), 0);
    EXPECT_EQ(fake.count("SetGlobalInterpolationRatio"), 0);
    // The sliders still work locally: 0.7 typed into the first of two halves leaves 0.3 for the
    // other, although nothing is sent.
    EXPECT_NEAR(stage.content().getEmotionValue(1), 0.3, 1e-12);
}

TEST(GlobalParameterPanel, EmotionRatiosAlwaysSumToOneAndCommitOncePerGesture)
{
    editor_testing::RecordingPanelParameters fake;
    Stage stage(fake);
    auto& content = stage.content();
    stage.panel.updateContent(PropertySong::emotionList());
    ASSERT_EQ(content.getNumEmotions(), 3);
    EXPECT_EQ(content.getEmotionLabel(1).getText(), "Happy");
    EXPECT_EQ(content.getEmotionSlider(1).findColour(juce::Slider::trackColourId), juce::Colour(0xffff8000));
    // The sliders take their values from the shared values asynchronously.
    editor_testing::pumpUntil([&] { return content.getEmotionSlider(2).getValue() == 0.2; }, "the emotion sliders");
    for (const bool dark : {true, false})
    {
        LookAndFeel_HV lookAndFeel(dark);
        stage.backdrop.setLookAndFeel(&lookAndFeel);
        editor_testing::saveScreenshot(stage.backdrop.createComponentSnapshot(stage.backdrop.getLocalBounds()),
                                       dark ? "dark" : "light");
        // The component keeps only a reference to the look and feel, which dies at the end of this
        // pass, so it must be detached first.
        stage.backdrop.setLookAndFeel(nullptr);
    }

    // 0.5, 0.3, 0.2 with the first typed to 0.8.
    stage.driver->typeInto(content.getEmotionSlider(0), "0.8");
    // The first ratio gains 0.3 and the other two pay equal parts of it, not parts in proportion:
    // 0.3 - 0.15 = 0.15 and 0.2 - 0.15 = 0.05.
    EXPECT_NEAR(content.getEmotionValue(0), 0.8, 1e-12);
    EXPECT_NEAR(content.getEmotionValue(1), 0.15, 1e-12);
    EXPECT_NEAR(content.getEmotionValue(2), 0.05, 1e-12);
    EXPECT_EQ(fake.count("SetGlobalInterpolationRatio 3"), 1);
    // The commit carries all three ratios, including those the user did not touch.
    ASSERT_EQ(fake.interpolationRatios.size(), 3u);
    EXPECT_NEAR(fake.interpolationRatios[1], 0.15, 1e-12);

    // A drag rebalances all along and commits once.
    std::vector<double> sums;
    auto& second = content.getEmotionSlider(1);
    // The content's own handler is kept and called first, so each recorded sum is taken after the
    // rebalancing for that value.
    second.onValueChange = [&, previous = second.onValueChange]
    {
        previous();
        sums.push_back(stage.sum());
    };
    stage.driver->drag(stage.onTrack(second, 0.2f), stage.onTrack(second, 0.6f), 8);
    EXPECT_GT(sums.size(), 2u);
    for (double s : sums)
        EXPECT_NEAR(s, 1.0, 1e-9);
    // One commit from the typed value and one from the whole drag.
    EXPECT_EQ(fake.count("SetGlobalInterpolationRatio 3"), 2);
    // Lets the posted slider updates arrive; the sum must hold afterwards too, so a slider that
    // follows must not set off another rebalancing.
    editor_testing::pumpPosted();
    EXPECT_NEAR(stage.sum(), 1.0, 1e-9);

    // The same count refreshes in place, keeping the given ratios exactly.
    stage.panel.updateContent(emotions({0.6, 0.25, 0.15}));
    editor_testing::pumpPosted();
    // Compared exactly, because ratios that already add up to 1 must not be changed by a
    // rescaling.
    EXPECT_EQ(content.getEmotionValue(0), 0.6);
    EXPECT_EQ(content.getEmotionValue(1), 0.25);
    EXPECT_EQ(content.getEmotionValue(2), 0.15);
    EXPECT_EQ(content.getEmotionLabel(0).getText(), "Style1");
    // An equal count keeps the slider objects, so references such as second stay valid, and the
    // unchanged commit count shows that a refresh from outside sends nothing.
    EXPECT_EQ(&content.getEmotionSlider(1), &second);
    EXPECT_EQ(fake.count("SetGlobalInterpolationRatio"), 2);

    // Ratios a voice file cannot mean: finite shares that sum to 1.
    struct Case
    {
        std::initializer_list<double> ratios;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN in part or throughout, a negative share, and a total of 0 that nothing can be divided
    // by.
    for (const auto& c : {Case{{nan, 0.5}}, Case{{nan, nan, nan}}, Case{{-1.0, 3.0}}, Case{{0.0, 0.0}}})
    {
        stage.panel.updateContent(emotions(c.ratios));
        for (int i = 0; i < content.getNumEmotions(); ++i)
            EXPECT_TRUE(std::isfinite(content.getEmotionValue(i)));
        EXPECT_NEAR(stage.sum(), 1.0, 1e-12);
        // An edit on top of the repaired ratios must rebalance as well, so no bad value may remain
        // behind a correct sum.
        stage.driver->typeInto(content.getEmotionSlider(0), "0.4");
        EXPECT_NEAR(stage.sum(), 1.0, 1e-12);
    }

    // One emotion is always the whole (its column lies beyond the one-row content: moved from here).
    stage.panel.updateContent(emotions({0.3}));
    EXPECT_EQ(content.getNumEmotions(), 1);
    EXPECT_EQ(content.getEmotionValue(0), 1.0);
    // Set synchronously, so the handler has run before the check. No other emotion could take the
    // remaining 0.6, so the value has to stay at 1.
    content.getEmotionSlider(0).setValue(0.4, juce::sendNotificationSync);
    EXPECT_EQ(content.getEmotionValue(0), 1.0);
}

TEST(GlobalParameterPanel, ColumnsFollowTheHeightAndTheTitleShowsAbove160Pixels)
{
    editor_testing::ScopedTheme theme;
    editor_testing::RecordingPanelParameters fake;
    GlobalParameterPanel panel(fake);
    auto& content = *panel.getContent();
    content.updateEmotions(PropertySong::emotionList());
    struct Case
    {
        int panelHeight, contentY, contentHeight, width;
    };
    // Below 250 one row of 5 + 3 columns; from 250 the larger of 5 and 3 in two rows.
    for (const auto& c : {Case{160, 0, 148, 432}, Case{161, 40, 109, 432}, Case{302, 40, 250, 270}})
    {
        // A column is 54 wide: 8 x 54 = 432 in one row and 5 x 54 = 270 in two. The content is 12
        // lower than the panel, and above 160 the title takes another 40: 160 - 12 = 148, 161 - 52
        // = 109 and 302 - 52 = 250.
        panel.setBounds(0, 0, 400, c.panelHeight);
        EXPECT_EQ(panel.getViewport().getY(), c.contentY) << c.panelHeight;
        EXPECT_EQ(content.getHeight(), c.contentHeight) << c.panelHeight;
        EXPECT_EQ(content.getWidth(), c.width) << c.panelHeight;
    }
    // The panel still has the last height of the loop, 302, so the content's two rows are 125 high
    // each. The 2 is the inset in a column, which leaves 50 of its 54 pixels.
    EXPECT_EQ(content.getGlobalLabel(0).getBounds(), juce::Rectangle<int>(2, 2, 50, 24));
    EXPECT_EQ(content.getEmotionLabel(0).getBounds(), juce::Rectangle<int>(2, 125 + 2, 50, 24));
    panel.setBounds(0, 0, 400, 200);
    // Back in one row, the third emotion follows five global columns (270) and two emotion columns
    // (108). The content is 200 - 52 = 148 high, and the slider runs from 26 to 146, 2 above its
    // bottom edge.
    EXPECT_EQ(content.getEmotionSlider(2).getBounds(), juce::Rectangle<int>(270 + 108 + 2, 26, 50, 144 - 24));

    // A single emotion in one row: its column lies beyond the content.
    content.updateEmotions(emotions({1.0}));
    EXPECT_EQ(content.getWidth(), 270);
    EXPECT_EQ(content.getEmotionSlider(0).getWidth(), 0);
}
