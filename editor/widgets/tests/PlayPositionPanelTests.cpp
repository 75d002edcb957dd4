// The play cursor over a panel in a real window: where the line and head fall within the visible clock
// range, that setting the position never repaints, and that an empty range paints nothing.
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"
#include "editor/widgets/PlayPositionPanel.h"

#include "document/Score.h"

#include <gtest/gtest.h>

namespace
{

using editor_testing::pumpUntil;

struct CountingPanel : PlayPositionPanel
{
    using PlayPositionPanel::PlayPositionPanel;
    void paint(juce::Graphics& g) override
    {
        ++paints;
        PlayPositionPanel::paint(g);
    }
    int paints = 0;
};

// A panel background under the cursor, as the main panel lays it over its strips.
struct Host : juce::Component
{
    explicit Host(bool dark) : lookAndFeel(dark), cursor(&view)
    {
        setLookAndFeel(&lookAndFeel);
        view.viewStart = 3840;
        view.viewEnd = 3840 + 4 * 960;
        addAndMakeVisible(cursor);
        setSize(400, 120);
    }
    ~Host() override { setLookAndFeel(nullptr); }
    void resized() override { cursor.setBounds(getLocalBounds()); }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(15)); }

    LookAndFeel_HV lookAndFeel;
    MainPanelStatus view;
    CountingPanel cursor;
};

juce::Image paintAlone(PlayPositionPanel& panel)
{
    juce::Image image(juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    juce::Graphics g(image);
    panel.paint(g);
    return image;
}

bool lit(const juce::Image& image, int x, int y)
{
    return x >= 0 && x < image.getWidth() && image.getPixelAt(x, y).getAlpha() > 0;
}

} // namespace

TEST(PlayPositionPanel, LineAndHeadFollowThePositionInTheVisibleRange)
{
    struct Case
    {
        const char* what;
        double position;
        int column;    // the column the line falls in (half covered at the range's ends)
        bool lineFull; // the line covers the whole column
    };
    // 400 px over 3840 clocks: 9.6 clocks per pixel.
    const Case cases[]{
        {"at the start", 3840.0, 0, false},
        {"at the end", 7680.0, 399, false},
        {"in the middle, between two columns", 5760.0, 200, false},
        {"half a pixel in", 3840.0 + 4.8 + 9.6 * 10, 10, true},
    };
    Host host(true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        host.cursor.setPosition(c.position);
        const auto image = paintAlone(host.cursor);
        // The line from y = 2 to the bottom, nothing of it at y = 0.
        EXPECT_TRUE(lit(image, c.column, 10));
        EXPECT_TRUE(lit(image, c.column, image.getHeight() - 1));
        EXPECT_FALSE(lit(image, c.column + 2, 40));
        EXPECT_FALSE(lit(image, c.column - 2, 40));
        const auto line = image.getPixelAt(c.column, 40);
        EXPECT_GE(line.getRed(), 250);
        EXPECT_EQ(line.getAlpha() == 255, c.lineFull);
        // The head: 9 px wide at its top (y = 1), narrowing down to y = 7; nothing above it.
        for (int x = 0; x < image.getWidth(); ++x)
            EXPECT_FALSE(lit(image, x, 0)) << x;
        EXPECT_TRUE(lit(image, c.column, 3));
        EXPECT_FALSE(lit(image, c.column + 6, 1));
        EXPECT_FALSE(lit(image, c.column - 6, 1));
        if (c.lineFull)
        {
            EXPECT_TRUE(lit(image, c.column + 4, 1));
            EXPECT_TRUE(lit(image, c.column - 4, 1));
            EXPECT_FALSE(lit(image, c.column + 3, 6));
        }
    }
    // Outside the range the cursor is simply not seen.
    host.cursor.setPosition(100.0);
    EXPECT_EQ(
        editor_testing::fractionDiffering(paintAlone(host.cursor), {0, 0, 400, 120}, juce::Colours::transparentBlack),
        0.0);
    host.cursor.setPosition(5760.0);
    editor_testing::saveScreenshot(host.createComponentSnapshot(host.getLocalBounds()));
}

TEST(PlayPositionPanel, EmptyVisibleRangePaintsNothing)
{
    Host host(true);
    for (int end : {3840, 3000})
    {
        SCOPED_TRACE(end);
        host.view.viewEnd = end;
        for (double position : {3840.0, 0.0, 5000.0})
        {
            host.cursor.setPosition(position);
            EXPECT_EQ(editor_testing::fractionDiffering(paintAlone(host.cursor), {0, 0, 400, 120},
                                                        juce::Colours::transparentBlack),
                      0.0);
        }
    }
    editor_testing::saveScreenshot(host.createComponentSnapshot(host.getLocalBounds()));
}

TEST(PlayPositionPanel, SettingThePositionNeverRepaints)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Host host(dark);
        editor_testing::WindowDriver driver(host);
        ASSERT_TRUE(pumpUntil([&] { return host.cursor.paints > 0; }, "the first paint"));
        // The new window's exposures painted too.
        editor_testing::pumpRepaintRound();
        const int before = host.cursor.paints;
        // 100.5 px in: the line covers column 100 whole.
        host.cursor.setPosition(4804.8);
        host.cursor.setPosition(4804.8);
        editor_testing::pumpRepaintRound();
        EXPECT_EQ(host.cursor.paints, before);
        EXPECT_EQ(host.cursor.getPosition(), 4804.8);
        // The owner repaints when it decides to; the line then shows at the new position.
        host.cursor.repaint();
        ASSERT_TRUE(pumpUntil([&] { return host.cursor.paints > before; }, "the owner's repaint"));
        const auto shot = driver.snapshot();
        EXPECT_EQ(shot.getPixelAt(100, 60).getBrightness(), 1.0f);
        EXPECT_LT(shot.getPixelAt(110, 60).getBrightness(), 1.0f);
        editor_testing::saveScreenshot(shot, dark ? "dark" : "light");
    }
}

TEST(PlayPositionPanel, PlayHeadWithoutATimeIsAtTheClockOfZeroSeconds)
{
    juce::AudioPlayHead::PositionInfo none;
    EXPECT_EQ(getPlayHeadSeconds(none), 0.0);
    juce::AudioPlayHead::PositionInfo timed;
    timed.setTimeInSeconds(2.25);
    EXPECT_EQ(getPlayHeadSeconds(timed), 2.25);
    timed.setTimeInSeconds(-1.5);
    EXPECT_EQ(getPlayHeadSeconds(timed), -1.5);

    // As the main panel feeds the cursor: seconds through the tempo track (120 BPM) to a clock.
    Score score;
    Host host(true);
    host.view.viewStart = 0;
    host.view.viewEnd = 3840;
    struct Case
    {
        const juce::AudioPlayHead::PositionInfo* playHead;
        int column;
    };
    timed.setTimeInSeconds(1.0); // 1920 clocks, the middle of the view
    for (const auto& c : {Case{&none, 0}, Case{&timed, 200}})
    {
        const auto clock = score.GetTempoTrack().SecondsToClock(Seconds{getPlayHeadSeconds(*c.playHead)});
        host.cursor.setPosition(static_cast<double>(clock.value));
        const auto image = paintAlone(host.cursor);
        EXPECT_TRUE(lit(image, c.column, 60)) << c.column;
        EXPECT_FALSE(lit(image, c.column + 3, 60)) << c.column;
    }
    editor_testing::saveScreenshot(host.createComponentSnapshot(host.getLocalBounds()));
}
