// The event display area over a real controller: the bottom row by width, the time range that never
// shrinks, zoom around the centre, the play-head following in page and centre mode, coalesced
// play-head repaints and their cost, the grid snap table, the drag preview, files from the desktop and
// the wheel, all through the window's peer where a person would act, with screenshots in both themes.
#include "TrackViewStage.h"

#include "editor/settings/Config.h"
#include "editor/testing/Screenshots.h"
#include "standalone/trackview/EventDisplayArea.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>

using trackview_testing::dropFiles;
using trackview_testing::Hover;
using trackview_testing::hoverFiles;
using trackview_testing::Stage;

namespace
{

// Restores the auto-scroll settings a test changes.
struct ScopedAutoScroll
{
    // Config is one shared instance, so both old values are read before either setter runs. With
    // the order reversed the destructor would put back the test's own values.
    ScopedAutoScroll(bool on, int mode)
    {
        auto& config = Config::getInstance();
        wasOn = config.getNeedAutoScroll();
        oldMode = config.getAutoScrollMode();
        config.setNeedAutoScroll(on);
        config.setAutoScrollMode(mode);
    }
    // Writes both saved values back when the scope ends, also when a failed ASSERT returns early
    // from the test. Tests that also build a Stage declare this object first, so it is destroyed
    // after the stage and the area, and they live out their time under the settings of the test.
    ~ScopedAutoScroll()
    {
        Config::getInstance().setNeedAutoScroll(wasOn);
        Config::getInstance().setAutoScrollMode(oldMode);
    }
    bool wasOn = true;
    int oldMode = 0;
};

// Compares channel by channel and leaves alpha out. The channels are promoted to int before the
// subtraction, so 10 - 12 gives -2 and not a wrapped byte. The default tolerance of 2 absorbs
// rounding in a blended colour; a tolerance of 0 asks for identical red, green and blue.
bool sameColour(juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// A point of `component` in the pixels of a snapshot of the stage's panel.
juce::Point<int> inShot(Stage& stage, const juce::Component& component, juce::Point<float> local)
{
    // The point is rounded to the nearest pixel, so a probe should lie at least a pixel inside the
    // area it is meant to hit.
    return stage.panel->getLocalPoint(&component, local).roundToInt();
}

// Includes alpha as the first two hex digits, so a failure message also shows a difference that
// sameColour() ignores.
juce::String describe(juce::Colour c)
{
    return c.toDisplayString(true);
}

} // namespace

// The row is 14 px high and is taken from the bottom first, then the ruler gets up to 30 px, then
// the lanes the rest: 300 - 14 - 30 = 256. The slider is a sixth of the width, but at most 140 px:
// 600 / 6 = 100, while 1200 / 6 = 200 is cut to 140. The bar takes what the slider and two 14 px
// buttons leave: 600 - 100 - 28 = 472.
TEST(EventDisplayArea, TheBottomRowTheRulerAndTheLanesShareTheArea)
{
    Stage stage;
    EventDisplayArea area(stage.controller, stage.controller, &stage.commands);
    const struct
    {
        int width, height;
        bool buttons;
        // The rectangles are in the area's own coordinates. The two button rectangles stay empty
        // in the rows without buttons, where the loop does not read them.
        juce::Rectangle<int> bar, zoomOut, slider, zoomIn, axis, lanes;
    } cases[]{
        {600,
         300,
         true,
         {0, 286, 472, 14},
         {472, 286, 14, 14},
         {486, 286, 100, 14},
         {586, 286, 14, 14},
         {0, 0, 600, 30},
         {0, 30, 600, 256}},
        {1200,
         300,
         true,
         {0, 286, 1032, 14},
         {1032, 286, 14, 14},
         {1046, 286, 140, 14},
         {1186, 286, 14, 14},
         {0, 0, 1200, 30},
         {0, 30, 1200, 256}},
        // 186 / 6 is 31: the last width with buttons.
        {186,
         300,
         true,
         {0, 286, 127, 14},
         {127, 286, 14, 14},
         {141, 286, 31, 14},
         {172, 286, 14, 14},
         {0, 0, 186, 30},
         {0, 30, 186, 256}},
        // Narrow: the buttons go, the slider is 30 px at the right and the bar takes the rest.
        {185, 300, false, {0, 286, 155, 14}, {}, {155, 286, 30, 14}, {}, {0, 0, 185, 30}, {0, 30, 185, 256}},
        {20, 300, false, {0, 286, 0, 14}, {}, {0, 286, 20, 14}, {}, {0, 0, 20, 30}, {0, 30, 20, 256}},
        // Low: the row keeps its 14 px and the ruler gets what is left above it.
        {600,
         20,
         true,
         {0, 6, 472, 14},
         {472, 6, 14, 14},
         {486, 6, 100, 14},
         {586, 6, 14, 14},
         {0, 0, 600, 6},
         {0, 6, 600, 0}},
        {600,
         10,
         true,
         {0, 0, 472, 10},
         {472, 0, 14, 10},
         {486, 0, 100, 10},
         {586, 0, 14, 10},
         {0, 0, 600, 0},
         {0, 0, 600, 0}},
    };
    // One area goes through all the sizes in turn, so the table's order matters: the step from 20
    // px to 600 px wide also checks that buttons hidden by a narrow layout come back.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height));
        area.setSize(c.width, c.height);
        EXPECT_EQ(area.getScrollBar().getBounds(), c.bar);
        EXPECT_EQ(area.getScaleSlider().getBounds(), c.slider);
        EXPECT_EQ(area.getZoomInButton().isVisible(), c.buttons);
        EXPECT_EQ(area.getZoomOutButton().isVisible(), c.buttons);
        if (c.buttons)
        {
            EXPECT_EQ(area.getZoomOutButton().getBounds(), c.zoomOut);
            EXPECT_EQ(area.getZoomInButton().getBounds(), c.zoomIn);
        }
        EXPECT_EQ(area.getTimeAxis().getBounds(), c.axis);
        EXPECT_EQ(area.getContent().getBounds(), c.lanes);
    }
}

// The range starts out at 180 s and follows the end of the longest track beyond that. The first
// two tracks fit into 180 s, so they leave the limit alone.
TEST(EventDisplayArea, TheTimeRangeGrowsWithTheLongestTrackAndNeverShrinks)
{
    Stage stage;
    auto& bar = stage.area().getScrollBar();
    stage.addSongTrack();
    stage.addAudioTrack({2.0});
    EXPECT_EQ(bar.getRangeLimit(), juce::Range<double>(0.0, 180.0));

    // An event of 1 s at 199 s: the track ends at 200 s.
    const int longTrack = stage.addAudioTrack({199.0});
    EXPECT_NEAR(bar.getMaximumRangeLimit(), 200.0, 0.001);
    // What remains fitted into 180 s before, so a limit computed anew from the tracks would drop
    // back to 180. Staying at 200 shows that a deletion does not pull the range in.
    ASSERT_TRUE(stage.controller.DeleteTrack(longTrack));
    stage.settle();
    ASSERT_EQ(stage.controller.GetNumTracks(), 2);
    EXPECT_NEAR(bar.getMaximumRangeLimit(), 200.0, 0.001);
}

// 600 px at 100 px per second show 6 s. From 30 s on the view is 30 to 36 with its centre at 33;
// at scale 120 it is 600 / 120 = 5 s long and must start at 33 - 2.5 = 30.5.
TEST(EventDisplayArea, ZoomKeepsTheCentreOfTheView)
{
    Stage stage;
    EventDisplayArea area(stage.controller, stage.controller, &stage.commands);
    area.setSize(600, 300);
    auto& bar = area.getScrollBar();
    EXPECT_EQ(bar.getCurrentRange(), juce::Range<double>(0.0, 6.0));
    // The synchronous notification runs the bar's listeners before the call returns, so the zoom
    // on the next line already starts from the moved view.
    bar.setCurrentRangeStart(30.0, juce::sendNotificationSync);
    area.getScaleSlider().setValue(area.getScale() * 1.2, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(area.getScale(), 120.0);
    EXPECT_NEAR(bar.getCurrentRange().getStart(), 30.5, 1e-9);
    EXPECT_NEAR(bar.getCurrentRange().getLength(), 5.0, 1e-9);
    // The bar is compared straight after the zoom, the lanes and the ruler once the stage has
    // settled. All three must agree on the offset, or blocks and ticks would be drawn at different
    // times.
    stage.settle();
    EXPECT_NEAR(area.getContent().getOffset(), 30.5, 1e-9);
    EXPECT_NEAR(area.getTimeAxis().getOffset(), 30.5, 1e-9);
    EXPECT_DOUBLE_EQ(area.getContent().getScale(), 120.0);

    // Zoomed out past the whole range: the view is the whole range.
    area.getScaleSlider().setValue(1.0, juce::sendNotificationSync);
    // At 1 px per second 600 px would hold 600 s, more than the 180 s there are, so the length is
    // cut to the range and the centre can't be kept.
    EXPECT_EQ(bar.getCurrentRange(), juce::Range<double>(0.0, 180.0));
}

// The buttons multiply the scale by 1.2 and by 0.8, which are not inverses: 100 becomes 120 and
// then 120 * 0.8 = 96, so one click in and one click out do not return to 100. The centre must
// survive both clicks.
TEST(EventDisplayArea, TheZoomButtonsRunTheCommandsAroundTheSameCentre)
{
    Stage stage;
    auto& window = stage.window();
    auto& area = stage.area();
    auto& bar = area.getScrollBar();
    bar.setCurrentRangeStart(40.0, juce::sendNotificationSync);
    stage.settle();
    // Taken from the bar's range rather than written as a number, so the test holds for whatever
    // width the stage gives the area.
    const double centre = bar.getCurrentRange().getStart() + bar.getCurrentRange().getLength() / 2.0;
    window.click(window.centreOf(area.getZoomInButton()));
    stage.settle();
    EXPECT_NEAR(area.getScale(), 120.0, 1e-9);
    EXPECT_NEAR(bar.getCurrentRange().getLength(), area.getWidth() / 120.0, 1e-9);
    EXPECT_NEAR(bar.getCurrentRange().getStart() + bar.getCurrentRange().getLength() / 2.0, centre, 1e-9);
    window.click(window.centreOf(area.getZoomOutButton()));
    stage.settle();
    EXPECT_NEAR(area.getScale(), 96.0, 1e-9);
    EXPECT_NEAR(bar.getCurrentRange().getStart() + bar.getCurrentRange().getLength() / 2.0, centre, 1e-9);
}

// The view is 6 s long and its end is exclusive: 5.999 is still inside, while 6.0 turns the page
// and becomes the new start. Centre mode puts the play-head 3 s into the view, so 10 gives 7, and
// 1 would give -2, which is held at 0. A play-head outside the view is brought in by moving the
// start to it, even when stopped or with auto-scroll off.
TEST(EventDisplayArea, ThePlayHeadBringsTheViewAlong)
{
    const struct
    {
        const char* what;
        bool autoScroll;
        // 0 is page mode and 1 is centre mode. Two rows pass 1 with auto-scroll off to show that
        // the mode then has no effect: centring at 4.0 would start the view at 1.0, but it stays
        // at 0.
        int mode;
        bool playing;
        double position;
        double expectedStart;
    } cases[]{
        {"page mode, inside", true, 0, true, 5.999, 0.0},
        {"page mode, at the end", true, 0, true, 6.0, 6.0},
        {"centre mode", true, 1, true, 10.0, 7.0},
        {"centre mode near the start", true, 1, true, 1.0, 0.0},
        {"centre mode, stopped and inside", true, 1, false, 4.0, 0.0},
        {"stopped, out of view", true, 0, false, 30.0, 30.0},
        {"no auto scroll, playing, inside", false, 1, true, 4.0, 0.0},
        {"no auto scroll, playing, out of view", false, 1, true, 30.0, 30.0},
        // Far past the end of the range: the range grows so that the view can show it.
        {"stopped, far past the end", true, 0, false, 1000.0, 1000.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedAutoScroll settings(c.autoScroll, c.mode);
        Stage stage;
        EventDisplayArea area(stage.controller, stage.controller, &stage.commands);
        area.setSize(600, 300);
        // The area takes over the auto-scroll settings at a look-and-feel change, so this puts the
        // case's values in force before the first position arrives.
        area.sendLookAndFeelChange();
        // Must come before the position: a stopped transport with the play-head in view does not
        // scroll, so in the other order the centre mode row would stay at 0.
        stage.controller.TransportPlay(c.playing, false);
        area.setPlayPosition(c.position);
        // The bar has moved by the time setPlayPosition() returns. The offset of the lanes is read
        // after settling, as in the zoom test.
        EXPECT_NEAR(area.getScrollBar().getCurrentRange().getStart(), c.expectedStart, 1e-9);
        EXPECT_NEAR(area.getScrollBar().getCurrentRange().getLength(), 6.0, 1e-9);
        stage.settle();
        EXPECT_NEAR(area.getContent().getOffset(), c.expectedStart, 1e-9);
        stage.controller.TransportPlay(false, false);
    }
}

// The configuration is changed behind the back of an area that already exists. At 4.0 centre mode
// would start the view at 1.0, so a start of 0 shows that the old settings still apply; after the
// look-and-feel change 4.5 gives 4.5 - 3 = 1.5.
TEST(EventDisplayArea, AutoScrollSettingsTakeEffectAtTheNextLookAndFeelChange)
{
    ScopedAutoScroll settings(false, 0);
    Stage stage;
    EventDisplayArea area(stage.controller, stage.controller, &stage.commands);
    area.setSize(600, 300);
    stage.controller.TransportPlay(true, false);
    Config::getInstance().setNeedAutoScroll(true);
    Config::getInstance().setAutoScrollMode(1);
    area.setPlayPosition(4.0);
    EXPECT_EQ(area.getScrollBar().getCurrentRangeStart(), 0.0);
    area.sendLookAndFeelChange();
    area.setPlayPosition(4.5);
    EXPECT_NEAR(area.getScrollBar().getCurrentRangeStart(), 1.5, 1e-9);
    stage.controller.TransportPlay(false, false);
}

// The first part counts the repaints that a stream of position reports causes, and the second part
// times what one of them costs. The count is then used to spread that cost over the reports.
TEST(EventDisplayArea, PlayHeadRepaintsAreCoalescedAndCheap)
{
    Stage stage;
    stage.window();
    for (int i = 0; i < 8; ++i)
        stage.addAudioTrack({0.5, 3.0}, 2.0);
    stage.panel->getVerticalZoom().setValue(0.8, juce::sendNotificationSync);
    // Waits until all 16 events have their waveform. Without this the timing below could measure
    // lanes whose waveforms are still missing and come out too cheap.
    editor_testing::pumpUntil(
        [&]
        {
            for (int t = 0; t < 8; ++t)
                for (int e = 0; e < 2; ++e)
                    if (!stage.controller.IsEventThumbnailReady(t, e))
                        return false;
            return true;
        },
        "the waveforms");
    stage.settle();
    auto& area = stage.area();
    stage.controller.TransportPlay(true, false);

    // 1000 reports in one second, as the audio thread's positions arrive.
    const int before = area.getPlayHeadRepaints();
    const double start = juce::Time::getMillisecondCounterHiRes();
    // Report i is due i ms after the start. The wait is against the start time and not for a fixed
    // pause, so after a slow turn the next reports skip their wait until they have caught up, and
    // the errors do not add up.
    for (int i = 0; i < 1000; ++i)
    {
        area.setPlayPosition(1.0 + i * 0.001);
        // Runs the message loop between reports. The test occupies the message thread, so without
        // this no timer or posted message could run there and no repaint could fall between two
        // reports.
        while (juce::Time::getMillisecondCounterHiRes() < start + i + 1.0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    stage.settle();
    const int repaints = area.getPlayHeadRepaints() - before;
    // At most one repaint per 40 ms of the time really taken, plus one for the edge: 1000 ms allow
    // 25 + 1 = 26. Using the elapsed time keeps a slow machine from failing the test.
    EXPECT_LE(repaints, static_cast<int>(std::ceil(elapsed / 40.0)) + 1) << elapsed << " ms";
    // Reports that keep coming must not hold the repaint back.
    EXPECT_GE(repaints, 10) << elapsed << " ms";
    // The positions run from 1.0 to 1.999 s, inside the view, so the count above was not mixed
    // with scrolling.
    EXPECT_EQ(area.getContent().getOffset(), 0.0);

    // The message thread's work for one update: the report, and the repaint of the play-head's old and
    // new columns over the eight lanes of waveforms (as if every update repainted).
    constexpr int updates = 200;
    // A strip from 6 px left to 6 px right of the play-head, over the full height. With the view
    // at 0 and 100 px per second, 1.0 s is x = 100 and the strip covers pixels 94 to 106.
    auto column = [&area](double t)
    {
        const int x = juce::roundToInt((t - area.getScrollBar().getCurrentRangeStart()) * area.getScale());
        return juce::Rectangle<int>(x - 6, 0, 13, area.getHeight());
    };
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    // Steps of 0.02 s take the play-head from 1.0 to 5.0 s. Snapshots draw at once, within the
    // timed loop, while a repaint request would be drawn later and escape the clock. The old and
    // new strips overlap but are both drawn in full, so the result errs on the high side.
    for (int i = 0; i < updates; ++i)
    {
        const double from = 1.0 + i * 0.02, to = from + 0.02;
        area.setPlayPosition(to);
        juce::ignoreUnused(area.createComponentSnapshot(column(from), true, 1.0f));
        juce::ignoreUnused(area.createComponentSnapshot(column(to), true, 1.0f));
    }
    const double perUpdate = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / updates;
    const auto t1 = Clock::now();
    for (int i = 0; i < 20; ++i)
        juce::ignoreUnused(area.createComponentSnapshot(area.getLocalBounds(), true, 1.0f));
    const double whole = std::chrono::duration<double, std::milli>(Clock::now() - t1).count() / 20;
    // During playback only one report in about 40 ms repaints (the count above).
    const double amortised = perUpdate * repaints / 1000.0;
    std::printf("play-head update with 8 audio lanes of waveforms: %.3f ms when it repaints, %.3f ms per report "
                "at %d repaints for 1000 reports in %.0f ms; a whole-area repaint takes %.3f ms\n",
                perUpdate, amortised, repaints, elapsed, whole);
    RecordProperty("msPerPlayHeadRepaint", juce::String(perUpdate, 3).toStdString());
    RecordProperty("msPerPlayPositionReport", juce::String(amortised, 3).toStdString());
    // A hang guard: about 9 ms were measured here in the sanitizer build; 20 times that.
    EXPECT_LT(perUpdate, 20.0 * 9.0);
    stage.controller.TransportPlay(false, false);
}

// The step depends on the scale: 6 s at 1.0 and 1.9, 1 s at 10, 0.5 s at 30, 0.1 s at 100 and 199,
// and no grid from 200 on. At 1.9 a landing at 14.9 is 2.48 steps, which rounds to 2 and gives 12.
// The rows at 199 and 200 lie on both sides of the switch to free placement.
TEST(EventDisplayArea, SecondsModeSnapsTheLandingTimeByZoom)
{
    Stage stage;
    auto& content = stage.content();
    const struct
    {
        double scale, landing, expected;
    } cases[]{
        {1.0, 12.4, 12.0},  {1.9, 14.9, 12.0},    {10.0, 12.4, 12.0},   {10.0, 12.6, 13.0},  {30.0, 12.4, 12.5},
        {30.0, 12.2, 12.0}, {100.0, 12.44, 12.4}, {199.0, 12.46, 12.5}, {300.0, 12.4, 12.4}, {200.0, 12.437, 12.437},
    };
    for (const auto& c : cases)
    {
        content.setScale(c.scale);
        // The function returns the distance to the grid and not the snapped time, so the landing
        // time is added to it. Where nothing snaps it must return 0, as for 12.437 at scale 200.
        EXPECT_NEAR(c.landing + content.getTimeGridSnapOffset(c.landing), c.expected, 1e-9)
            << c.scale << " " << c.landing;
    }
}

TEST(EventDisplayArea, ADraggedEventShowsWhereItWouldLand)
{
    Stage stage;
    auto& window = stage.window();
    // Mode 0 is the seconds display. It gives a step of 0.1 s at 100 px per second, and the
    // landing at 3.5 s already lies on that grid, so snapping does not shift the numbers below.
    stage.area().setTimeDisplayMode(0);
    const int from = stage.addAudioTrack({1.0}, 2.0);
    const int to = stage.addAudioTrack({});
    stage.setView(100.0);
    auto& target = stage.audioLane(to);
    // Taken before the press. It supplies the lane's own pixels, from which the expected washed
    // colour is computed and with which the untouched part is compared.
    const auto before = window.snapshot();

    // The block (1-3 s) is pressed at 2 s and moved 150 px down one row and 250 px right: it would land
    // at 3.5-5.5 s on the other lane.
    const auto press = stage.at(stage.audioLane(from), 200.0f, 30.0f);
    window.press(press);
    // Several moves on the way, as a hand makes them, followed by one to the exact target, so that
    // the last position does not depend on the step size.
    for (int k = 1; k <= 10; ++k)
        window.moveTo(press.translated(25.0f * k, 6.0f * k));
    const auto over = stage.at(target, 450.0f, 30.0f);
    window.moveTo(over);
    stage.settle();
    ASSERT_TRUE(stage.content().isEventDragOver());
    const auto during = window.snapshot();
    // 0x1A is 26 of 255, about a tenth opaque. The expected pixel is this colour laid over what
    // was there before, so the check also holds where a grid line or shading lies beneath.
    const auto wash = stage.content().findColour(25).withAlpha(static_cast<juce::uint8>(0x1A));
    // Inside the landing rectangle, below the waveform's band and the name: the washed lane.
    for (const auto& point : {juce::Point<float>(355.0f, 56.0f), juce::Point<float>(545.0f, 57.0f)})
    {
        const auto p = inShot(stage, target, point);
        const auto expected = before.getPixelAt(p.x, p.y).overlaidWith(wash);
        EXPECT_TRUE(sameColour(during.getPixelAt(p.x, p.y), expected))
            << point.toString() << " " << describe(during.getPixelAt(p.x, p.y)) << " " << describe(expected);
    }
    // Outside it the lane is as it was.
    const auto outside = inShot(stage, target, {700.0f, 56.0f});
    EXPECT_EQ(during.getPixelAt(outside.x, outside.y), before.getPixelAt(outside.x, outside.y));
    editor_testing::saveScreenshot(during);

    window.release(over);
    stage.settle();
    EXPECT_FALSE(stage.content().isEventDragOver());
    ASSERT_EQ(stage.controller.GetNumEvents(to), 1);
    // The tolerance leaves room for a time rounded to whole milliseconds.
    EXPECT_NEAR(stage.event(to, 0).offset, 3.5, 0.0011);
    EXPECT_EQ(stage.controller.GetUndoManager().getUndoDescription(), "Move Audio File");
    // A single undo must take the event off the new lane and put it back at 1.0 s on the old one.
    ASSERT_TRUE(stage.controller.GetUndoManager().undo());
    stage.settle();
    EXPECT_EQ(stage.controller.GetNumEvents(from), 1);
    EXPECT_NEAR(stage.event(from, 0).offset, 1.0, 0.0011);
}

// The decision rests on the name alone, as no file is written for these paths. Audio extensions
// match in either case, while the others match in lower case only: take.WAV is taken, song.MID is
// not. What counts is the extension of the last path component, so a folder called a.wav does not
// help a file without one.
TEST(EventDisplayArea, DesktopFilesOfInterest)
{
    const struct
    {
        const char* path;
        bool taken;
    } cases[]{
        {"/a/take.WAV", true},
        {"/a/b.wav", true},
        {"/a/x.Flac", true},
        {"/a/x.aif", true},
        {"/a/x.aiff", true},
        {"/a/x.ogg", true},
        {"/a/song.MID", false},
        {"/a/a.mid", true},
        {"/a/a.midi", true},
        {"/a/s.xml", true},
        {"/a/s.MusicXML", false},
        {"/a/s.musicxml", true},
        {"/a/p.zqx", true},
        {"/a/p.zqxt", true},
        {"/a/t.hvsprj", true},
        {"/a/readme.txt", false},
        {"/a.wav/noextension", false},
        {"/a/wav", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventDisplayContent::isInterestingFile(c.path), c.taken) << c.path;
}

// Drives one drag through the window's peer, first over the empty space and then onto a song lane,
// and then tries drops that must add nothing. The track count and the hover flag are checked after
// the drops, since a wash that stays on would outlive the drag.
TEST(EventDisplayArea, AnAudioFileDroppedFromTheDesktopAppendsAnAudioTrack)
{
    Stage stage;
    auto& window = stage.window();
    stage.area().setTimeDisplayMode(0);
    stage.addSongTrack();
    stage.addAudioTrack({1.0});
    stage.setView(100.0);
    auto& content = stage.content();
    auto& undo = stage.controller.GetUndoManager();
    // Below the last lane, between two grid lines.
    const auto below = stage.at(content, 250.0f, 200.0f);
    const auto probe = below.roundToInt();
    const auto pixel = inShot(stage, content, {250.0f, 200.0f});
    const auto plain = window.snapshot().getPixelAt(pixel.x, pixel.y);
    // Tolerance 0 makes sure that the probe hits bare background. If it lay on a grid line or a
    // lane, the washed colour computed below would start from the wrong colour.
    EXPECT_TRUE(sameColour(plain, content.findColour(21), 0)) << describe(plain);

    // While a file hovers the lanes are washed.
    const auto take = stage.writeWav("take.WAV", 1.0);
    juce::ComponentPeer::DragInfo info;
    info.files.add(take.getFullPathName());
    info.position = probe;
    ASSERT_TRUE(window.peer().handleDragMove(info));
    stage.settle();
    EXPECT_TRUE(content.isFileHovering());
    const auto washed = window.snapshot().getPixelAt(pixel.x, pixel.y);
    // 0x33 is 51 of 255, a fifth opaque and so twice as strong as the wash under a dragged event.
    const auto expected =
        content.findColour(21).overlaidWith(content.findColour(25).withAlpha(static_cast<juce::uint8>(0x33)));
    EXPECT_TRUE(sameColour(washed, expected)) << describe(washed) << " " << describe(expected);
    // On a song lane the audio file still reaches the lanes.
    info.position = stage.at(*content.getLane(0), 250.0f, 30.0f).roundToInt();
    ASSERT_TRUE(window.peer().handleDragMove(info));
    window.peer().handleDragDrop(info);
    stage.settle();
    EXPECT_FALSE(content.isFileHovering());
    ASSERT_EQ(stage.controller.GetNumTracks(), 3);
    TrackRecord record;
    ASSERT_TRUE(stage.controller.GetTrackRecord(2, record));
    EXPECT_EQ(record.type, TrackRecord::AudioTrack);
    ASSERT_EQ(stage.controller.GetNumEvents(2), 1);
    EXPECT_EQ(stage.event(2, 0).path, take.getFullPathName());
    // The drop was at x = 250, which is 2.5 s, yet the event starts at 0: a file that makes a new
    // track does not take its time from the pointer.
    EXPECT_NEAR(stage.event(2, 0).offset, 0.0, 1e-9);
    EXPECT_EQ(undo.getUndoDescription(), "Add Track");
    EXPECT_EQ(content.getNumLanes(), 3);
    // The track and its event were added as one step, so one undo removes both.
    ASSERT_TRUE(undo.undo());
    stage.settle();
    EXPECT_EQ(stage.controller.GetNumTracks(), 2);

    // Refused, or nothing to add: the track count stays.
    const auto folder = stage.files.getChildFile("clips.wav");
    // A folder with an audio extension passes the check by name, so the drop is accepted but adds
    // no track. The .MID file differs: its name is already refused while it hovers.
    ASSERT_TRUE(folder.createDirectory());
    const auto gone = stage.writeWav("gone.wav", 1.0);
    const auto midi = stage.files.getChildFile("song.MID");
    ASSERT_TRUE(midi.replaceWithText("MThd"));
    EXPECT_FALSE(hoverFiles(window, {midi.getFullPathName()}, below, Hover::Leaves));
    EXPECT_FALSE(content.isFileHovering());
    EXPECT_FALSE(dropFiles(window, {midi.getFullPathName()}, below));
    EXPECT_TRUE(dropFiles(window, {folder.getFullPathName()}, below));
    info.files = {gone.getFullPathName()};
    info.position = probe;
    ASSERT_TRUE(window.peer().handleDragMove(info));
    // The file is there while it hovers and gone when it is dropped. An accepted hover therefore
    // promises nothing, and the drop has to cope with a path that no longer exists.
    ASSERT_TRUE(gone.deleteFile());
    window.peer().handleDragDrop(info);
    stage.settle();
    EXPECT_FALSE(content.isFileHovering());
    EXPECT_EQ(stage.controller.GetNumTracks(), 2);
    // Only the first file counts.
    EXPECT_FALSE(dropFiles(window, {midi.getFullPathName(), take.getFullPathName()}, below));
    stage.settle();
    EXPECT_EQ(stage.controller.GetNumTracks(), 2);
}

TEST(EventDisplayArea, TheWheelScrollsOrZoomsTimeWhereThePartSays)
{
    Stage stage(true, 1000, 400);
    auto& window = stage.window();
    stage.addAudioTrack({1.0});
    stage.addAudioTrack({1.0});
    auto& area = stage.area();
    auto& bar = area.getScrollBar();
    const auto ruler = stage.at(area, 300.0f, 15.0f);
    const auto lane = stage.at(area, 300.0f, 60.0f);
    const auto onBar = window.centreOf(bar);
    const auto onSlider = window.centreOf(area.getScaleSlider());
    const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;

    // The scale is set first because zooming keeps the centre and so moves the start; a start set
    // before it would not stay at 20.
    auto reset = [&]
    {
        area.getScaleSlider().setValue(100.0, juce::sendNotificationSync);
        bar.setCurrentRangeStart(20.0, juce::sendNotificationSync);
        stage.settle();
    };
    // Every spin begins from the same scale and start, so the cases do not depend on one another.
    // The keys are let go before settling, or they would still be held in the next reset.
    auto spin = [&](juce::ModifierKeys keys, juce::Point<float> where, float dx, float dy)
    {
        reset();
        window.holdKeys(keys);
        window.wheel(where, dx, dy);
        window.holdKeys({});
        stage.settle();
    };
    // One notch that the slider takes itself: the zoom any wheel passed to it must match.
    spin(ctrl, ruler, 0.0f, 0.5f);
    // Measured rather than written down, as the size of a notch is the slider's own affair. The
    // assertion after it matters: were it still 100, the zoom rows could not be told from rows in
    // which nothing happened.
    const double oneNotch = area.getScale();
    ASSERT_GT(oneNotch, 100.0);

    const struct
    {
        const char* what;
        juce::ModifierKeys keys;
        juce::Point<float> where;
        float dx, dy;
        // At this zoom a wheel delta of 1 moves the view by 1 s, with positive values going back:
        // 20 - 0.5 = 19.5 and 20 + 1.5 = 21.5. A start of -1 means that it is not compared,
        // because zooming around the centre moves it.
        double start, scale;
    } cases[]{
        {"sideways back", {}, lane, 0.5f, 0.0f, 19.5, 100.0},
        {"sideways forward", {}, lane, -1.5f, 0.0f, 21.5, 100.0},
        {"sideways forward over the ruler", {}, ruler, -1.5f, 0.0f, 21.5, 100.0},
        {"vertical over the ruler", {}, ruler, 0.0f, 0.5f, 19.5, 100.0},
        {"vertical over the scroll bar", {}, onBar, 0.0f, -0.5f, 20.5, 100.0},
        {"vertical with shift over a lane", shift, lane, 0.0f, 0.5f, 19.5, 100.0},
        {"ctrl over the scroll bar zooms", ctrl, onBar, 0.0f, 0.5f, -1.0, oneNotch},
        {"ctrl with shift over a lane zooms", ctrl | shift, lane, 0.0f, 0.5f, -1.0, oneNotch},
        {"over the slider: the slider's own notch", {}, onSlider, 0.0f, 0.5f, -1.0, oneNotch},
        {"ctrl over the slider: still one notch", ctrl, onSlider, 0.0f, 0.5f, -1.0, oneNotch},
    };
    for (const auto& c : cases)
    {
        spin(c.keys, c.where, c.dx, c.dy);
        EXPECT_NEAR(area.getScale(), c.scale, 1e-9) << c.what;
        if (c.start >= 0.0)
        {
            EXPECT_NEAR(bar.getCurrentRangeStart(), c.start, 1e-6) << c.what;
        }
    }
}

// Takes three pictures per theme, each theme on a stage of its own. Besides saving them it checks
// pixels for the play-head only.
TEST(EventDisplayArea, ScreenshotsOfThePlayHeadADragAndAFileHover)
{
    for (const bool dark : {true, false})
    {
        const juce::String theme = dark ? "dark" : "light";
        Stage stage(dark, 1280, 500);
        auto& window = stage.window();
        stage.addSongTrack();
        const int audio = stage.addAudioTrack({0.5, 3.0}, 2.0);
        stage.addAudioTrack({1.0}, 1.5);
        stage.setView(100.0);
        auto& area = stage.area();
        // Through the transport, whose reports reach the area as the program's do.
        stage.controller.SetPlayPosition(Seconds{4.25});
        stage.settle();
        auto shot = window.snapshot();
        // The play-head in white: its triangle on the ruler, its line (half on each of two pixels at a
        // whole x) lighter than the empty song lane beside it.
        const auto tip = inShot(stage, area, {425.0f, 3.0f});
        EXPECT_EQ(shot.getPixelAt(tip.x, tip.y), juce::Colours::white) << theme;
        const auto line = inShot(stage, area, {425.0f, 60.0f});
        EXPECT_GT(shot.getPixelAt(line.x, line.y).getPerceivedBrightness(),
                  shot.getPixelAt(line.x + 12, line.y).getPerceivedBrightness() + 0.02f)
            << theme;
        editor_testing::saveScreenshot(shot, theme + "-play-head");

        // A block dragged over the last lane.
        const auto press = window.centreOf(*stage.audioLane(audio).getBlock(1));
        window.press(press);
        for (int k = 1; k <= 8; ++k)
            window.moveTo(press.translated(12.0f * k, 7.5f * k));
        stage.settle();
        editor_testing::saveScreenshot(window.snapshot(), theme + "-drag-preview");
        // The pointer goes back to where it was pressed before the button is let go, so the drag
        // ends where it began and the file-hover picture is not taken in the middle of a drag.
        window.moveTo(press);
        window.release(press);
        stage.settle();

        juce::ComponentPeer::DragInfo info;
        info.files.add(stage.writeWav("hover.wav", 1.0).getFullPathName());
        info.position = stage.at(stage.content(), 600.0f, 250.0f).roundToInt();
        ASSERT_TRUE(window.peer().handleDragMove(info));
        stage.settle();
        editor_testing::saveScreenshot(window.snapshot(), theme + "-file-hover");
        // Ends the hover without a drop, so the file is not added and the stage is not torn down
        // with a drag still open.
        window.peer().handleDragExit(info);
    }
}
