// The time ruler over a real controller: its labels and tick steps by zoom, the loop and play-position
// gestures through the window, the seconds/bars menu that switches the ruler and the grid together,
// and the measure ruler's thinning in bars mode.
#include "TrackViewStage.h"

#include "document/EventTrees.h"
#include "editor/testing/Screenshots.h"

#include <gtest/gtest.h>

#include <cmath>

using trackview_testing::Stage;

namespace
{

// The x of every column of `image` whose pixel at row `y` differs from the one at x = `backgroundX`.
std::vector<int> markedColumns(const juce::Image& image, int y, juce::Colour background)
{
    std::vector<int> xs;
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt(x, y) != background)
            xs.push_back(x);
    return xs;
}

// The spacing of evenly placed marks, or -1 when they are not evenly placed.
int evenSpacing(const std::vector<int>& xs)
{
    if (xs.size() < 3)
        return -1;
    const int step = xs[1] - xs[0];
    for (size_t i = 2; i < xs.size(); ++i)
        if (std::abs(xs[i] - xs[i - 1] - step) > 1)
            return -1;
    return step;
}

} // namespace

TEST(TimeAxis, TickLabelsShowTenthsFrom200PixelsPerSecond)
{
    const struct
    {
        double scale, seconds;
        const char* label;
    } cases[]{{250.0, 75.5, "1:15.5"}, {100.0, 75.0, "1:15"},  {600.0, 0.3, "0:00.3"}, {600.0, 60.7, "1:00.7"},
              {199.0, 59.0, "0:59"},   {200.0, 3.0, "0:03.0"}, {1.5, 3600.0, "60:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(TimeAxisComponent::tickLabel(c.seconds, c.scale), c.label) << c.scale << " " << c.seconds;
}

TEST(TimeAxis, MajorTicksFallEveryStepOfTheZoom)
{
    Stage stage;
    auto& axis = stage.axis();
    stage.area().setTimeDisplayMode(0);
    const struct
    {
        double scale;
        double step;
    } cases[]{{1.5, 60.0}, {3.0, 30.0}, {10.0, 10.0}, {20.0, 5.0}, {100.0, 1.0}, {250.0, 0.5}, {600.0, 0.1}};
    for (const auto& c : cases)
    {
        stage.setView(c.scale);
        const auto image = axis.createComponentSnapshot(axis.getLocalBounds(), true, 1.0f);
        // Six pixels above the bottom only the 8-pixel major ticks reach.
        const int y = axis.getHeight() - 6;
        const auto background = axis.findColour(16);
        const auto ticks = markedColumns(image, y, background);
        ASSERT_FALSE(ticks.empty()) << c.scale;
        EXPECT_EQ(ticks.front(), 0) << c.scale;
        EXPECT_NEAR(evenSpacing(ticks), c.step * c.scale, 1.0) << c.scale;
        // Nine minor ticks between two major ones, two pixels above the bottom.
        const auto all = markedColumns(image, axis.getHeight() - 2, background);
        const auto between = std::count_if(all.begin(), all.end(), [&](int x) { return x > ticks[0] && x < ticks[1]; });
        EXPECT_EQ(between, 9) << c.scale;
    }
}

TEST(TimeAxis, LoopAndPlayPositionGestures)
{
    Stage stage;
    auto& window = stage.window();
    auto& axis = stage.axis();
    stage.setView(100.0);
    const float strip = 2.0f;
    const float ruler = 20.0f;
    auto reset = [&]
    {
        stage.controller.SetLoopRange({Seconds{2.0}, Seconds{6.0}});
        stage.controller.SetPlayPosition(Seconds{3.0});
        stage.settle();
    };

    // A drag in the strip from right to left: the loop runs from the release to the press, and the
    // play position goes to its start.
    reset();
    window.drag(stage.at(axis, 450.0f, strip), stage.at(axis, 150.0f, strip));
    stage.settle();
    auto loop = stage.controller.GetLoopRange();
    EXPECT_NEAR(loop.start.value, 1.5, 0.011);
    EXPECT_NEAR(loop.end.value, 4.5, 0.011);
    EXPECT_NEAR(stage.playPosition(), loop.start.value, 0.001);

    // The start marker dragged left of 0 sets the start to 0; the end keeps its place.
    reset();
    const auto& start = axis.getStartMarker();
    EXPECT_EQ(start.getX(), 200);
    window.drag(window.centreOf(start), stage.at(axis, 0.0f, 8.0f).translated(-40.0f, 0.0f));
    stage.settle();
    loop = stage.controller.GetLoopRange();
    EXPECT_DOUBLE_EQ(loop.start.value, 0.0);
    EXPECT_NEAR(loop.end.value, 6.0, 0.001);
    EXPECT_EQ(axis.getStartMarker().getX(), 0);

    // A click in the strip leaves an empty range at the press time and the play position there.
    reset();
    window.click(stage.at(axis, 325.0f, strip));
    stage.settle();
    loop = stage.controller.GetLoopRange();
    EXPECT_NEAR(loop.start.value, 3.25, 0.001);
    EXPECT_NEAR(loop.end.value, 3.25, 0.001);
    EXPECT_NEAR(stage.playPosition(), 3.25, 0.001);

    // A click below the strip moves only the play position; a drag there scrubs it.
    reset();
    window.click(stage.at(axis, 720.0f, ruler));
    stage.settle();
    EXPECT_NEAR(stage.playPosition(), 7.2, 0.001);
    EXPECT_NEAR(stage.controller.GetLoopRange().end.value, 6.0, 0.001);
    window.press(stage.at(axis, 100.0f, ruler));
    window.moveTo(stage.at(axis, 300.0f, ruler));
    stage.settle();
    EXPECT_NEAR(stage.playPosition(), 3.0, 0.001);
    window.moveTo(stage.at(axis, 500.0f, ruler));
    stage.settle();
    EXPECT_NEAR(stage.playPosition(), 5.0, 0.001);
    window.release(stage.at(axis, 500.0f, ruler));
    stage.settle();
}

TEST(TimeAxis, TheRightButtonMenuSwitchesTheRulerAndTheGridTogether)
{
    Stage stage;
    auto& window = stage.window();
    stage.addAudioTrack({});
    stage.setView(100.0);
    auto& axis = stage.axis();
    auto& content = stage.content();
    auto snap = [](juce::Component& c) { return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f); };
    ASSERT_EQ(stage.area().getTimeDisplayMode(), 1);
    const auto barsRuler = snap(axis);
    const auto barsGrid = snap(content);

    window.rightClick(stage.at(axis, 300.0f, 20.0f));
    stage.settle();
    const auto items = trackview_testing::shownMenuItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "Seconds");
    EXPECT_FALSE(items[0].ticked);
    EXPECT_EQ(items[1].text, "Bars");
    EXPECT_TRUE(items[1].ticked);
    trackview_testing::chooseMenuItem("Seconds");
    stage.settle();
    EXPECT_EQ(stage.area().getTimeDisplayMode(), 0);
    const auto secondsRuler = snap(axis);
    const auto secondsGrid = snap(content);
    EXPECT_GT(editor_testing::fractionDiffering(barsRuler, secondsRuler, axis.getLocalBounds()), 0.001);
    EXPECT_GT(editor_testing::fractionDiffering(barsGrid, secondsGrid, content.getLocalBounds()), 0.0005);
    // The seconds grid: a line in colour 20 at every second, where a lane shows it through.
    const int y = stage.audioLane(0).getBottom() + 5;
    EXPECT_EQ(secondsGrid.getPixelAt(100, y), content.findColour(20));
    EXPECT_EQ(secondsGrid.getPixelAt(200, y), content.findColour(20));
    EXPECT_NE(secondsGrid.getPixelAt(150, y), content.findColour(20));

    window.rightClick(stage.at(axis, 300.0f, 20.0f));
    stage.settle();
    const auto again = trackview_testing::shownMenuItems();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_TRUE(again[0].ticked);
    EXPECT_FALSE(again[1].ticked);
    trackview_testing::chooseMenuItem("Bars");
    stage.settle();
    EXPECT_EQ(stage.area().getTimeDisplayMode(), 1);
}

TEST(TimeAxis, BarsModeNumbersMeasuresAsTheZoomAllows)
{
    // 120 BPM in 4/4: two seconds a measure. Measure lines run over the ruler's whole height below
    // the strip, so its top rows show only them (and their numbers beside them).
    Stage stage;
    auto& axis = stage.axis();
    ASSERT_EQ(stage.area().getTimeDisplayMode(), 1);
    const struct
    {
        double secondsPerPixel;
        double lineSpacing; // pixels between measure lines
        bool beatTicks;
    } cases[]{{0.2, 100.0, false}, {0.6, 50 * 2.0 / 0.6, false}, {0.01, 200.0, true}};
    for (const auto& c : cases)
    {
        stage.setView(1.0 / c.secondsPerPixel);
        auto image = axis.createComponentSnapshot(axis.getLocalBounds(), true, 1.0f);
        const auto background = axis.findColour(16);
        // Just below the strip: the lines, and their numbers from x + 5 on.
        const auto top = markedColumns(image, 6, background);
        // Full-height lines: marked at the strip's edge and at the bottom row alike.
        std::vector<int> lines;
        for (int x : top)
            if (image.getPixelAt(x, axis.getHeight() - 1) != background &&
                image.getPixelAt(x, axis.getHeight() / 2) != background)
                lines.push_back(x);
        ASSERT_GE(lines.size(), 2u) << c.secondsPerPixel;
        EXPECT_NEAR(lines[1] - lines[0], c.lineSpacing, 1.5) << c.secondsPerPixel;
        // Beat ticks cover the lowest 30 % between the lines.
        const auto bottom = markedColumns(image, axis.getHeight() - 1, background);
        const auto ticksBetween =
            std::count_if(bottom.begin(), bottom.end(), [&](int x) { return x > lines[0] + 1 && x < lines[1] - 1; });
        if (c.beatTicks)
            EXPECT_GE(ticksBetween, 3) << c.secondsPerPixel;
        else
            EXPECT_EQ(ticksBetween, 0) << c.secondsPerPixel;
    }
}

TEST(TimeAxis, ScreenshotsInSecondsAndBars)
{
    for (const bool dark : {true, false})
    {
        Stage stage(dark, 1000, 200);
        stage.controller.SetLoopRange({Seconds{2.0}, Seconds{6.0}});
        stage.controller.SetPlayPosition(Seconds{3.0});
        for (const int mode : {0, 1})
        {
            stage.area().setTimeDisplayMode(mode);
            for (const double scale : {20.0, 100.0, 1000.0})
            {
                stage.setView(scale);
                auto& axis = stage.axis();
                editor_testing::saveScreenshot(axis.createComponentSnapshot(axis.getLocalBounds(), true, 1.0f),
                                               juce::String(dark ? "dark" : "light") +
                                                   (mode == 0 ? "-seconds-" : "-bars-") +
                                                   juce::String(static_cast<int>(scale)));
            }
        }
    }
}
