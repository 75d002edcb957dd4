// A vibrato block in a window, reshaped with the mouse through the window's peer over a song track
// whose engine sings known vibrato curves; the writes are read back from the wrapper.
#include "editor/curves/VibratoBlock.h"
#include "editor/curves/VibratoValues.h"

#include "document/ControlPanelStatus.h"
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

// The block alone on a panel-coloured stage.
struct Stage : juce::Component
{
    // The block's length in time is the number of pitch values it is given: one natural log of a
    // frequency for each cell, here log(440) throughout. It is handed the addresses of `frames`
    // and `status`, so both must outlive the stage.
    Stage(IFrameParameter& frames, ControlPanelStatus& status, int start, int cells, juce::Rectangle<int> bounds)
        : block(&frames, &status, start, std::vector<double>(static_cast<size_t>(cells), std::log(440.0)))
    {
        addAndMakeVisible(block);
        block.setBounds(bounds);
        setSize(640, 220);
    }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(15)); }
    VibratoBlock block;
};

// Members are built in the order they are declared and destroyed in reverse: the stage takes
// addresses inside `song` and `status`, and the driver takes the stage, so each must be declared
// after what it uses.
struct BlockFixture
{
    BlockFixture(int start, int cells, juce::Rectangle<int> bounds, bool dark = true)
        : look(dark), stage(song.frames(), status, start, cells, bounds), driver(stage)
    {
        editor_testing::waitForSplash(driver);
        // The log of writes starts empty, so a test that expects one write, or none, counts only
        // what its own mouse gestures caused.
        song.frames().writes.clear();
    }
    // Takes a point in the block's own coordinates, so values below zero lie outside it: (50, -8)
    // is 8 px above its top.
    juce::Point<float> at(float x, float y) const { return driver.toWindow(stage.block, {x, y}); }

    CurveSong song;
    ControlPanelStatus status;
    editor_testing::ScopedTheme look;
    Stage stage;
    WindowDriver driver;
};

TEST(VibratoBlock, ZonesOfABlock100By40)
{
    // The side edges win at the corners and reach further in there: x = 7 is inside at mid height,
    // but belongs to the left edge at y = 2 and y = 38, where the top or bottom edge would
    // otherwise claim it. Points off the block count as inside, and so does x = 100, one past the
    // last pixel of a width of 100.
    const std::pair<juce::Point<int>, int> cases[] = {
        {{7, 20}, VibratoBlock::inside},      {{3, 20}, VibratoBlock::leftEdge}, {{7, 2}, VibratoBlock::leftEdge},
        {{7, 38}, VibratoBlock::leftEdge},    {{50, 2}, VibratoBlock::topEdge},  {{95, 38}, VibratoBlock::rightEdge},
        {{50, 38}, VibratoBlock::bottomEdge}, {{50, 20}, VibratoBlock::inside},  {{100, 20}, VibratoBlock::inside},
        {{-1, 20}, VibratoBlock::inside},
    };
    for (const auto& [point, zone] : cases)
        EXPECT_EQ(VibratoBlock::zoneAt(point, 100, 40), zone) << point.x << ", " << point.y;
}

// The block grows about its middle: pulling the top up by 10 px also pushes the bottom down by 10,
// so 48 px become 68. Without the margin of 4 px on each side that is 40 to 60, a factor of 1.5. A
// depth of 100 becomes 150, while 300 would become 450 and is held at 400.
TEST(VibratoBlock, TopEdgeDragScalesTheDepth)
{
    BlockFixture f(100, 40, {200, 60, 108, 48});
    std::vector<double> amplitude(1000, 100.0);
    for (size_t i = 120; i < 140; ++i)
        amplitude[i] = 300.0;
    f.song.setEngineCurve(kAmplitudeType, amplitude);
    f.song.setEngineCurve(kFrequencyType, std::vector<double>(1000, 5.0));

    f.driver.drag(f.at(50, 2), f.at(50, -8), 5);

    EXPECT_EQ(f.stage.block.getBounds(), juce::Rectangle<int>(200, 50, 108, 68));
    ASSERT_EQ(f.song.frames().writes.size(), 1u);
    EXPECT_EQ(f.song.history().back(), "Change Vibrato Amplitude");
    const auto edited = f.song.edited(kAmplitudeType);
    for (size_t i = 100; i < 140; ++i)
        EXPECT_EQ(edited[i], i < 120 ? 150.0 : 400.0) << i;
    // The block covers cells 100 to 139; its neighbours on both sides must stay unedited.
    EXPECT_EQ(edited[99], kUnedited);
    EXPECT_EQ(edited[140], kUnedited);
}

// Half the inner width of 100 px to the right doubles the rate, and the same way to the left
// halves it. The results are kept within 2 to 10 Hz: 6 doubled would be 12 and ends at 10, 3
// halved would be 1.5 and ends at 2.
TEST(VibratoBlock, SidewaysDragInsideScalesTheRate)
{
    struct Case
    {
        float dx;
        double low, high; // the rates at 3 and 6 Hz afterwards
    };
    for (const Case& c : {Case{50, 6.0, 10.0}, Case{-50, 2.0, 3.0}})
    {
        SCOPED_TRACE(c.dx);
        BlockFixture f(100, 40, {260, 60, 108, 48});
        std::vector<double> frequency(1000, 3.0);
        for (size_t i = 120; i < 140; ++i)
            frequency[i] = 6.0;
        f.song.setEngineCurve(kAmplitudeType, std::vector<double>(1000, 100.0));
        f.song.setEngineCurve(kFrequencyType, frequency);

        f.driver.press(f.at(54, 24));
        f.driver.moveTo(f.at(54 + c.dx / 2, 24));
        f.driver.moveTo(f.at(54 + c.dx, 24));
        EXPECT_FLOAT_EQ(f.stage.block.getFrequencyFactor(), c.dx > 0 ? 2.0f : 0.5f);
        // The picture has to be taken before the release, which commits the new rate and sets the
        // factor back to 1.
        const auto shot = f.driver.snapshot();
        editor_testing::saveScreenshot(shot, c.dx > 0 ? "right" : "left");
        // The sine preview is drawn in colour 7 inside the block.
        const auto inBlock = f.stage.block.getBounds().reduced(4);
        EXPECT_GT(editor_testing::fractionDiffering(shot, inBlock, f.stage.findColour(15)), 0.05);
        f.driver.release(f.at(54 + c.dx, 24));

        EXPECT_EQ(f.stage.block.getBounds(), juce::Rectangle<int>(260, 60, 108, 48));
        EXPECT_EQ(f.song.history().back(), "Change Vibrato Frequency");
        const auto edited = f.song.edited(kFrequencyType);
        EXPECT_DOUBLE_EQ(edited[100], c.low);
        EXPECT_DOUBLE_EQ(edited[139], c.high);
        EXPECT_EQ(f.stage.block.getFrequencyFactor(), 1.0f);
    }
}

// The 108 px hold 100 px of time between the margins, so 40 cells take 2.5 px each. Pulled in to
// 58 px the block keeps 50 px, or 20 cells, yet all 40 old cells are written, so that the vacated
// ones are cleared. Pulled out to 208 px it spans 80 cells: to the left from 140 - 80 = 60, to the
// right from 950 to 1030, of which only the 50 before the song's end at 1000 are written.
TEST(VibratoBlock, SideEdgesStretchAndSqueezeInTime)
{
    struct Case
    {
        const char* name;
        int start;
        juce::Point<float> from;
        float dx;
        int writtenStart;
        size_t written;
    };
    const Case cases[] = {
        {"right edge in to 58 px", 100, {104, 24}, -50, 100, 40},
        {"left edge out to 208 px", 100, {3, 24}, -100, 60, 80},
        {"right edge out, 10 cells before the song end", 950, {104, 24}, 100, 950, 50},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BlockFixture f(c.start, 40, {300, 60, 108, 48});
        // Vibrato from the engine over the first 30 cells of the block, none over its last 10.
        std::vector<double> amplitude(1000, kOff), frequency(1000, kOff);
        for (int i = c.start; i < c.start + 30; ++i)
        {
            amplitude[static_cast<size_t>(i)] = 100.0;
            frequency[static_cast<size_t>(i)] = 5.0;
        }
        f.song.setEngineCurve(kAmplitudeType, amplitude);
        f.song.setEngineCurve(kFrequencyType, frequency);

        f.driver.drag(f.at(c.from.x, c.from.y), f.at(c.from.x + c.dx, c.from.y), 6);

        // Both curves travel in one write with the same start and length, which makes the reshape
        // a single step in the history.
        ASSERT_EQ(f.song.frames().writes.size(), 1u);
        const auto& write = f.song.frames().writes.front();
        EXPECT_EQ(write.name, "ChangeVibrato");
        EXPECT_EQ(write.start, c.writtenStart);
        EXPECT_EQ(write.otherStart, c.writtenStart);
        EXPECT_EQ(write.values.size(), c.written);
        EXPECT_EQ(write.otherValues.size(), c.written);
        EXPECT_EQ(f.song.history().back(), "Change Vibrato");
        // A stretch past the end of the song must not lengthen the curve.
        EXPECT_EQ(f.song.edited(kAmplitudeType).size(), 1000u);
        if (c.dx == -50) // the squeeze: the resampled half, then off where the engine sang, else unedited
        {
            const auto amplitudes = f.song.edited(kAmplitudeType);
            for (int i = 100; i < 120; ++i)
                EXPECT_TRUE(isReal(amplitudes[static_cast<size_t>(i)])) << i;
            for (int i = 120; i < 130; ++i)
                EXPECT_EQ(amplitudes[static_cast<size_t>(i)], kOff) << i;
            for (int i = 130; i < 140; ++i)
                EXPECT_EQ(amplitudes[static_cast<size_t>(i)], kUnedited) << i;
            EXPECT_NEAR(amplitudes[105], 100.0, 1e-3);
        }
    }
}

// A right edge dragged by -103 leaves 108 - 103 = 5 px. The bottom edge counts twice, since the
// height changes about the middle: 48 - 2 x 22 = 4 px. The last case ends where it began, so there
// is nothing to change.
TEST(VibratoBlock, ReshapesTooSmallToJudgePutTheBoundsBack)
{
    struct Case
    {
        const char* name;
        juce::Point<float> from;
        juce::Point<float> by;
    };
    const Case cases[] = {
        {"right edge to 5 px", {104, 24}, {-103, 0}},
        {"bottom edge to 4 px", {54, 46}, {0, -22}},
        {"inside, back to the start", {54, 24}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BlockFixture f(100, 40, {300, 60, 108, 48});
        f.song.setEngineCurve(kAmplitudeType, std::vector<double>(1000, 100.0));
        f.song.setEngineCurve(kFrequencyType, std::vector<double>(1000, 5.0));
        f.driver.press(f.at(c.from.x, c.from.y));
        // A detour first, so that the drag has really begun before it goes to its end point;
        // otherwise the last case would be a mere click.
        f.driver.moveTo(f.at(c.from.x + 7, c.from.y + 3));
        f.driver.moveTo(f.at(c.from.x + c.by.x, c.from.y + c.by.y));
        f.driver.release(f.at(c.from.x + c.by.x, c.from.y + c.by.y));
        EXPECT_EQ(f.stage.block.getBounds(), juce::Rectangle<int>(300, 60, 108, 48));
        EXPECT_TRUE(f.song.frames().writes.empty());
    }
}

TEST(VibratoBlock, EraserPressReshapesNothing)
{
    // The press lands on the right edge, where another tool would stretch the block by 76 px.
    BlockFixture f(100, 40, {300, 60, 108, 48});
    f.status.editTool = 4;
    f.driver.drag(f.at(104, 24), f.at(180, 24), 5);
    EXPECT_EQ(f.stage.block.getBounds(), juce::Rectangle<int>(300, 60, 108, 48));
    EXPECT_TRUE(f.song.frames().writes.empty());
}

TEST(VibratoBlock, SelectedAndPlainInDarkAndLight)
{
    for (bool dark : {true, false})
    {
        BlockFixture f(100, 40, {40, 40, 108, 48}, dark);
        // Declared after the fixture, so it is destroyed first, while the song, the status and the
        // stage it sits on still exist.
        VibratoBlock other(&f.song.frames(), &f.status, 200, {std::log(440.0)});
        f.stage.addAndMakeVisible(other);
        other.setBounds(200, 40, 108, 48);
        other.setSelected(true);
        const auto shot = f.driver.snapshot();
        editor_testing::saveScreenshot(shot, dark ? "dark" : "light");
        // Selected: colour 26 at half alpha over the panel; the outline of the plain one in colour 0.
        const auto fill = f.stage.findColour(15).interpolatedWith(f.stage.findColour(26), 128.0f / 255.0f);
        // A point near the middle of the selected block; the tolerance of 2 allows for rounding
        // when the colours are blended.
        EXPECT_LE(std::abs(shot.getPixelAt(250, 64).getGreen() - fill.getGreen()), 2);
        EXPECT_EQ(shot.getPixelAt(41, 60).withAlpha(1.0f), f.stage.findColour(0).withAlpha(1.0f));
    }
}

} // namespace
