// The track panel over a real controller: its layout by height, the vertical range and row heights,
// the "GUIStatus" tree with values from a file, the wheel and pinch through the window, auto-scroll
// while a block is dragged past the edge, the transport and zoom operations, far times painting
// safely, and the whole view driven through the window with screenshots in both themes.
#include "TrackViewStage.h"

#include "document/EventTrees.h"
#include "editor/settings/Config.h"
#include "editor/testing/Screenshots.h"
#include "standalone/trackview/PluginEventPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using trackview_testing::Stage;

// The heights come in pairs on either side of a threshold: the two zoom buttons show from 134 px
// and the slider from 186 px, so 133 and 185 must still be without them.
TEST(TrackPanel, ZoomControlsShowAsTheHeightAllows)
{
    Stage stage;
    auto& panel = *stage.panel;
    const struct
    {
        int height;
        bool buttons, slider;
    } cases[]{{100, false, false}, {133, false, false}, {134, true, false},
              {185, true, false},  {186, true, true},   {400, true, true}};
    for (const auto& c : cases)
    {
        panel.setSize(800, c.height);
        EXPECT_EQ(panel.getZoomInButton().isVisible(), c.buttons) << c.height;
        EXPECT_EQ(panel.getZoomOutButton().isVisible(), c.buttons) << c.height;
        EXPECT_EQ(panel.getVerticalZoom().isVisible(), c.slider) << c.height;
        // The right column: the bar from y 30, the controls below it, all 14 px wide at the right edge.
        const auto bar = panel.getVerticalScrollBar().getBounds();
        EXPECT_EQ(bar.getX(), 786) << c.height;
        EXPECT_EQ(bar.getY(), 30) << c.height;
        if (c.buttons)
        {
            // The zoom-in button ends 14 px above the panel's bottom: at height 400 it covers y
            // 372 to 386.
            EXPECT_EQ(panel.getZoomInButton().getBounds(), juce::Rectangle<int>(786, c.height - 28, 14, 14));
            // The zoom-out button sits directly under the bar: with 14 px of its own height, its
            // bottom is the bar's bottom plus 14, so the bar must shrink when the buttons appear.
            EXPECT_EQ(panel.getZoomOutButton().getBottom(), bar.getY() + bar.getHeight() + 14) << c.height;
        }
        // The lanes' column reaches the right column.
        EXPECT_EQ(panel.getEventArea().getRight(), 786) << c.height;
    }
}

// The range limit is the larger of the rows' total height and the visible height. A panel 400 px
// high shows 356 px of rows, 44 px less than its own height.
TEST(TrackPanel, TheVerticalRangeCoversTheRowsOrTheView)
{
    Stage stage;
    auto& panel = *stage.panel;
    auto& bar = panel.getVerticalScrollBar();
    panel.setSize(800, 400);
    stage.settle();
    EXPECT_EQ(bar.getRangeLimit(), juce::Range<double>(0.0, 356.0));
    EXPECT_EQ(bar.getCurrentRange(), juce::Range<double>(0.0, 356.0));
    // With no tracks the view fills the whole range, so a requested start of 100 is held at 0.
    bar.setCurrentRangeStart(100.0);
    EXPECT_EQ(bar.getCurrentRangeStart(), 0.0);

    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(stage.controller.AddTrack(TrackRecord::AudioTrack, -1, {}));
    stage.settle();
    // Ten rows of 60 px make 600, more than the 356 in view, so the limit now follows the rows.
    EXPECT_EQ(bar.getRangeLimit(), juce::Range<double>(0.0, 600.0));
    bar.setCurrentRangeStart(500.0);
    // The last possible start is 600 - 356 = 244, and the requested 500 is held there.
    EXPECT_EQ(bar.getCurrentRangeStart(), 244.0);
    stage.settle();
    // Lanes are placed at their row's top less the scroll start: lane 4 lands at 240 - 244 = -4,
    // partly above the view.
    EXPECT_EQ(stage.content().getLane(4)->getY(), 4 * 60 - 244);
}

// The slider runs from -0.1 to 0.8 in steps of 0.1, and a row is 110 - 100 * value pixels high, so
// a smaller value means taller rows: -0.1 gives 120, the initial 0.5 gives 60 and 0.8 gives 30.
TEST(TrackPanel, TheTenZoomPositionsGiveRowsOf120To30Pixels)
{
    Stage stage;
    stage.addAudioTrack({});
    stage.addSongTrack();
    auto& zoom = stage.panel->getVerticalZoom();
    EXPECT_NEAR(zoom.getValue(), 0.5, 1e-12);
    EXPECT_EQ(stage.content().getLane(1)->getHeight(), 60);
    for (int k = 0; k < 10; ++k)
    {
        zoom.setValue(-0.1 + 0.1 * k, juce::sendNotificationSync);
        const int row = 120 - 10 * k;
        EXPECT_EQ(stage.panel->getRowHeight(), row) << k;
        // Lane 1 starts one row down, since lane 0 takes the first row, and the bounds therefore
        // check both position and height. The track list's header must keep the same height, or
        // names and lanes would drift apart.
        EXPECT_EQ(stage.content().getLane(1)->getBounds(),
                  juce::Rectangle<int>(0, row, stage.content().getWidth(), row));
        EXPECT_EQ(stage.panel->getTrackList().getContent().getHeader(1)->getHeight(), row) << k;
    }
}

// The two scales are accepted or refused together: one that is no double, is not finite, or is a
// horizontal scale of zero or less puts both back to 100 and 0.5. The grid mode is judged apart
// from them, so a tree with a NaN scale still restores its mode 0.
TEST(TrackPanel, GuiStatusRestoresOnlyUsableValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        juce::var scaleX, scaleY, grid;
        double expectedScale, expectedZoom;
        int expectedGrid;
        // It stands last with a default so that a case names a type only when it tests a tree
        // other than "GUIStatus".
        const char* type = "GUIStatus";
    };
    // A finite ScaleY outside the slider's range does not spoil ScaleX: with 60.0 or 200.0 the
    // scale of 250 stands and the zoom ends at 0.5. A huge ScaleX is held at the upper limit of
    // 10000. The property's type counts too: the int 250 and the grid mode 0.0 are both refused
    // although their numbers would fit.
    const Case cases[]{
        {"both", 250.0, 0.3, 0, 250.0, 0.3, 0},
        {"a row height", 250.0, 60.0, 1, 250.0, 0.5, 1},
        {"a row height out of range", 250.0, 200.0, 0, 250.0, 0.5, 0},
        {"an int scale", 250, 0.3, juce::var(), 100.0, 0.5, 1},
        {"a NaN scale", nan, 0.3, 0, 100.0, 0.5, 0},
        {"an infinite scale", inf, 0.3, 0, 100.0, 0.5, 0},
        {"a zero scale", 0.0, 0.3, 0, 100.0, 0.5, 0},
        {"a negative scale", -5.0, 0.3, 0, 100.0, 0.5, 0},
        {"a NaN zoom", 250.0, nan, 0, 100.0, 0.5, 0},
        {"an infinite zoom", 250.0, -inf, 0, 100.0, 0.5, 0},
        {"a huge scale", 1.0e300, 0.8, 0, 10000.0, 0.8, 0},
        {"a double grid mode", 250.0, 0.3, 0.0, 250.0, 0.3, 1},
        {"another tree", 250.0, 0.3, 0, 100.0, 0.5, 1, "Other"},
    };
    Stage stage;
    auto& panel = *stage.panel;
    for (const auto& c : cases)
    {
        // Away from the defaults, so that the reset shows.
        panel.getEventArea().getScaleSlider().setValue(40.0, juce::sendNotificationSync);
        panel.getVerticalZoom().setValue(0.1, juce::sendNotificationSync);
        // Mode 1 is set beforehand, so a mode of 0 afterwards can have come only from the tree.
        panel.getEventArea().setTimeDisplayMode(1);
        juce::ValueTree tree{juce::Identifier(c.type)};
        // A void value stands for a missing property, which is left out of the tree and not
        // written as void.
        if (!c.scaleX.isVoid())
            tree.setProperty("ScaleX", c.scaleX, nullptr);
        if (!c.scaleY.isVoid())
            tree.setProperty("ScaleY", c.scaleY, nullptr);
        if (!c.grid.isVoid())
            tree.setProperty("GridMode", c.grid, nullptr);
        panel.restoreGUIStatus(tree);
        stage.settle();
        EXPECT_DOUBLE_EQ(panel.getEventArea().getScale(), c.expectedScale) << c.what;
        EXPECT_NEAR(panel.getVerticalZoom().getValue(), c.expectedZoom, 1e-9) << c.what;
        EXPECT_EQ(panel.getEventArea().getTimeDisplayMode(), c.expectedGrid) << c.what;
        // NaN and infinity must not reach the time axis either, because it computes pixel
        // positions from its scale.
        EXPECT_TRUE(std::isfinite(stage.axis().getScale())) << c.what;
    }

    // Stored and restored: the same view, with the types the file keeps.
    panel.getEventArea().getScaleSlider().setValue(333.0, juce::sendNotificationSync);
    panel.getVerticalZoom().setValue(0.2, juce::sendNotificationSync);
    panel.getEventArea().setTimeDisplayMode(0);
    // The types matter as much as the values, since restoring refuses an int scale or a double
    // grid mode: what is stored here has to pass those same checks.
    juce::ValueTree stored{"GUIStatus"};
    panel.storeGUIStatus(stored);
    EXPECT_TRUE(stored["ScaleX"].isDouble());
    EXPECT_TRUE(stored["ScaleY"].isDouble());
    EXPECT_TRUE(stored["GridMode"].isInt());
    juce::ValueTree other{"Other"};
    // Storing into a tree of another type leaves it untouched.
    panel.storeGUIStatus(other);
    EXPECT_EQ(other.getNumProperties(), 0);
    // The view is moved away from the stored values first, so that the checks below can pass only
    // if restoring brings them back.
    panel.resetView();
    panel.getEventArea().setTimeDisplayMode(1);
    stage.settle();
    panel.restoreGUIStatus(stored);
    stage.settle();
    EXPECT_DOUBLE_EQ(panel.getEventArea().getScale(), 333.0);
    EXPECT_DOUBLE_EQ(stage.axis().getScale(), 333.0);
    EXPECT_NEAR(panel.getVerticalZoom().getValue(), 0.2, 1e-9);
    // The zoom of 0.2 gives rows of 110 - 20 = 90 px.
    EXPECT_EQ(panel.getRowHeight(), 90.0);
    EXPECT_EQ(panel.getEventArea().getTimeDisplayMode(), 0);
}

// Each case starts from the same view, sends one wheel event with the given keys at one of three
// places, and checks both zooms and both scroll positions, so an axis that moves when it should
// not fails as well.
TEST(TrackPanel, TheWheelScrollsAndZoomsByModifiersZoneAndReverseFlags)
{
    Stage stage(true, 1000, 400);
    auto& window = stage.window();
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(stage.controller.AddTrack(TrackRecord::AudioTrack, -1, {}));
    stage.settle();
    auto& panel = *stage.panel;
    auto& area = panel.getEventArea();
    // The three zones: the ruler at the top, the rows, and the horizontal scroll bar, whose middle
    // is 7 px above the area's bottom edge.
    const auto ruler = stage.at(area, 300.0f, 15.0f);
    const auto row = stage.at(area, 300.0f, 150.0f);
    const auto bottom = stage.at(area, 100.0f, static_cast<float>(area.getHeight() - 7));

    // The one effect expected from a case. Back and Forward move the view in time, and
    // RowsUpAndBack is the effect of a wheel event with both deltas set.
    enum Change
    {
        ZoomInTime,
        ZoomOutTime,
        TallerRows,
        ShorterRows,
        RowsUp,
        RowsUpAndBack,
        Back,
        Forward
    };
    struct Case
    {
        const char* what;
        juce::ModifierKeys keys;
        float dx, dy;
        juce::Point<float> where;
        bool reverseScroll, reverseZoom, reverseVertical;
        Change change;
    };
    const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;
    // Without keys the vertical delta scrolls the rows when the pointer is over a row, but scrolls
    // time over the ruler or the scroll bar. Ctrl turns it into the zoom of the same zone, while a
    // sideways delta with ctrl zooms time even over a row.
    const Case cases[]{
        {"ctrl over the ruler", ctrl, 0, 0.5f, ruler, false, false, false, ZoomInTime},
        {"ctrl over a row", ctrl, 0, 0.5f, row, false, false, false, TallerRows},
        {"ctrl sideways over a row", ctrl, 0.5f, 0, row, false, false, false, ZoomOutTime},
        {"plain over a row", {}, 0, 0.5f, row, false, false, false, RowsUp},
        {"plain sideways and up over a row", {}, 0.5f, 0.5f, row, false, false, false, RowsUpAndBack},
        {"plain over the ruler", {}, 0, 0.5f, ruler, false, false, false, Back},
        {"plain over the scroll bar", {}, 0, 0.5f, bottom, false, false, false, Back},
        {"shift over a row", shift, 0, 0.5f, row, false, false, false, Back},
        // Each flag turns only its own axis.
        {"shift reversed", shift, 0, 0.5f, row, true, false, false, Forward},
        {"plain over a row, scroll reversed", {}, 0, 0.5f, row, true, false, false, RowsUp},
        {"ctrl over the ruler, scroll reversed", ctrl, 0, 0.5f, ruler, true, false, false, ZoomInTime},
        {"ctrl over the ruler, zoom reversed", ctrl, 0, 0.5f, ruler, false, true, false, ZoomOutTime},
        {"ctrl over a row, zoom reversed", ctrl, 0, 0.5f, row, false, true, false, TallerRows},
        {"ctrl over a row, rows reversed", ctrl, 0, 0.5f, row, false, false, true, ShorterRows},
        {"ctrl over the ruler, rows reversed", ctrl, 0, 0.5f, ruler, false, false, true, ZoomInTime},
    };
    for (const auto& c : cases)
    {
        // The flags live in a shared configuration object, and the panel is then sent a
        // look-and-feel change, so each case runs with its own flags in force.
        Config::getInstance().setMouseWheelDirection(c.reverseScroll, c.reverseZoom, c.reverseVertical);
        panel.sendLookAndFeelChange();
        // Both zooms are set before both scroll positions, because zooming moves the view: in the
        // other order the starts would no longer be exactly 20 s and 200 px.
        area.getScaleSlider().setValue(100.0, juce::sendNotificationSync);
        panel.getVerticalZoom().setValue(0.5, juce::sendNotificationSync);
        area.getScrollBar().setCurrentRangeStart(20.0, juce::sendNotificationSync);
        panel.getVerticalScrollBar().setCurrentRangeStart(200.0, juce::sendNotificationSync);
        stage.settle();
        // The keys are held only around the wheel event, so that they do not carry over into the
        // next case.
        window.holdKeys(c.keys);
        window.wheel(c.where, c.dx, c.dy);
        window.holdKeys({});
        stage.settle();
        const double scale = area.getScale(), zoom = panel.getVerticalZoom().getValue();
        const double start = area.getOffset(), rows = panel.getVerticalScrollBar().getCurrentRangeStart();
        // Comparing two booleans checks both directions: the scale must grow in the cases that
        // zoom in and must not grow in the others.
        EXPECT_EQ(scale > 100.0, c.change == ZoomInTime) << c.what << " " << scale;
        EXPECT_EQ(scale < 100.0, c.change == ZoomOutTime) << c.what << " " << scale;
        EXPECT_NEAR(zoom, c.change == TallerRows ? 0.4 : c.change == ShorterRows ? 0.6 : 0.5, 1e-9) << c.what;
        // Zooming keeps the view's centre in time and the rows inside their range, so those move too.
        const bool rowsUp = c.change == RowsUp || c.change == RowsUpAndBack;
        // For example, zoom 0.6 gives rows of 50 px, ten of them make 500, and with 356 in view
        // the start can be at most 144, so the 200 set above cannot stay.
        if (c.change != TallerRows && c.change != ShorterRows)
        {
            // A delta of 0.5 moves the rows by 128 px, from 200 to 72, which lies inside the range
            // and is not cut short.
            EXPECT_DOUBLE_EQ(rows, rowsUp ? 200.0 - 128.0 : 200.0) << c.what;
        }
        // The same delta moves time by 0.5 s, which is 50 px at the scale of 100.
        const double expectedStart = c.change == Back || c.change == RowsUpAndBack ? 19.5
                                     : c.change == Forward                         ? 20.5
                                                                                   : 20.0;
        if (c.change != ZoomInTime && c.change != ZoomOutTime)
        {
            EXPECT_NEAR(start, expectedStart, 1e-6) << c.what;
        }
    }
    // The configuration outlives this test, so the flags are put back for the tests that follow.
    Config::getInstance().setMouseWheelDirection(false, false, false);
}

// The factors multiply the current scale, over a lane and over the ruler alike: 100 * 1.25 = 125,
// then 125 * 0.5 = 62.5. The area and its axis must agree after the gesture.
TEST(TrackPanel, APinchMultipliesTheScale)
{
    Stage stage;
    auto& window = stage.window();
    stage.addAudioTrack({1.0});
    window.magnify(stage.at(*stage.content().getLane(0), 300.0f, 30.0f), 1.25f);
    stage.settle();
    EXPECT_NEAR(stage.area().getScale(), 125.0, 1e-9);
    EXPECT_NEAR(stage.axis().getScale(), 125.0, 1e-9);
    window.magnify(stage.at(stage.axis(), 300.0f, 20.0f), 0.5f);
    stage.settle();
    EXPECT_NEAR(stage.area().getScale(), 62.5, 1e-9);
}

// The scroll step grows with the pointer's distance from where the zone begins, and ends when the
// button is released.
TEST(TrackPanel, ADragPastTheEdgeScrollsFasterTheFartherItGoes)
{
    Stage stage;
    auto& window = stage.window();
    const int track = stage.addAudioTrack({1.0}, 2.0);
    stage.addAudioTrack({});
    // The range is widened to 10000 s so that the scrolling does not run into its end and shorten
    // a measured step.
    stage.area().getScrollBar().setRangeLimits(0.0, 10000.0);
    stage.setView(100.0);
    auto& panel = *stage.panel;
    auto& area = stage.area();
    // The area's bounds are relative to the panel, and so are the points given to stepAt.
    const float edge = static_cast<float>(area.getRight());
    const float y = stage.audioLane(track).getY() + area.getContent().getY() + 30.0f;
    // The step between two ticks once the pointer rests at `x` (panel coordinates).
    auto stepAt = [&](float x)
    {
        window.moveTo(window.toWindow(panel, {x, y}));
        const double a = area.getOffset();
        // The first change only marks a tick. The step is measured from there to the next one,
        // with the pointer at rest for that whole interval.
        editor_testing::pumpUntil([&] { return area.getOffset() != a; }, "a tick");
        const double b = area.getOffset();
        editor_testing::pumpUntil([&] { return area.getOffset() != b; }, "a second tick");
        return area.getOffset() - b;
    };
    window.press(window.centreOf(*stage.audioLane(track).getBlock(0)));
    // A first move of 20 px within the lane gets the drag going before the pointer is taken past
    // the edge.
    window.moveTo(window.centreOf(*stage.audioLane(track).getBlock(0)).translated(20.0f, 0.0f));
    const double near = stepAt(edge + 10.0f);
    const double far = stepAt(edge + 50.0f);
    // (10 / scale) seconds for every 25 pixels into the zone, which starts 25 pixels inside.
    EXPECT_NEAR(near, 0.1 * 35.0 / 25.0, 1e-6);
    EXPECT_NEAR(far, 0.1 * 75.0 / 25.0, 1e-6);
    EXPECT_TRUE(panel.isAutoScrolling());
    window.release(window.toWindow(panel, {edge + 50.0f, y}));
    EXPECT_TRUE(editor_testing::pumpUntil([&] { return !panel.isAutoScrolling(); }, "the scrolling to stop"));
    const double stopped = area.getOffset();
    stage.settle();
    // Once the scrolling has stopped, no late tick may move the view.
    EXPECT_EQ(area.getOffset(), stopped);
}

// In mode 1 a step is one measure, in mode 0 it is one second. The argument true steps back for
// the position, but zooms in for the two zoom calls.
TEST(TrackPanel, StepsAndZoomsFollowTheModeAndTheSliders)
{
    Stage stage;
    auto& panel = *stage.panel;
    auto& signatures = stage.controller.GetTimeSignatureTrack();
    signatures.AddEvent(CreateTimeSignatureTree(0, 3, 4), nullptr);
    // Three quarters at 0.5 s each make 1.5 s. The step checks below rest on this length, so the
    // test ends here if it differs.
    ASSERT_NEAR(stage.controller.GetMeasureLength(0.0), 1.5, 1e-9);
    stage.controller.SetPlayPosition(Seconds{0.0});
    ASSERT_EQ(stage.area().getTimeDisplayMode(), 1);
    panel.stepPlayPosition(false);
    EXPECT_NEAR(stage.playPosition(), 1.5, 1e-6);
    panel.stepPlayPosition(false);
    EXPECT_NEAR(stage.playPosition(), 3.0, 1e-6);
    panel.stepPlayPosition(true);
    EXPECT_NEAR(stage.playPosition(), 1.5, 1e-6);
    stage.area().setTimeDisplayMode(0);
    panel.stepPlayPosition(false);
    // From 1.5 s one second forward is 2.5 s, where a measure would have given 3.0.
    EXPECT_NEAR(stage.playPosition(), 2.5, 1e-6);

    panel.zoomHorizontal(true);
    stage.settle();
    EXPECT_NEAR(stage.area().getScale(), 120.0, 1e-9);
    EXPECT_NEAR(stage.axis().getScale(), 120.0, 1e-9);
    panel.zoomHorizontal(false);
    // Zooming in multiplies by 1.2 and zooming out by 0.8, so the pair does not return to 100: 120
    // * 0.8 = 96.
    EXPECT_NEAR(stage.area().getScale(), 96.0, 1e-9);
    stage.area().getScaleSlider().setValue(9000.0);
    panel.zoomHorizontal(true);
    // 9000 * 1.2 = 10800 goes past the upper limit and is held at 10000.
    EXPECT_DOUBLE_EQ(stage.area().getScale(), 10000.0);

    panel.zoomVertical(true);
    stage.settle();
    // A vertical step changes the row height by 10 px: 60 to 70, then two steps out to 50.
    EXPECT_EQ(panel.getRowHeight(), 70.0);
    panel.zoomVertical(false);
    panel.zoomVertical(false);
    stage.settle();
    EXPECT_EQ(panel.getRowHeight(), 50.0);

    panel.resetView();
    stage.settle();
    EXPECT_EQ(stage.area().getScale(), 100.0);
    EXPECT_EQ(panel.getRowHeight(), 60.0);
    EXPECT_EQ(stage.area().getOffset(), 0.0);
}

// At scale 10000 the time of 1e9 s lies at 1e13 px, far beyond what a 32-bit int holds, while at
// scale 1 it lies at 1e9 px, which still fits. Painting has to cope with both, in both time
// display modes.
TEST(TrackPanel, FarTimesPaintOffScreen)
{
    Stage stage;
    stage.addAudioTrack({1.0});
    stage.addSongTrack();
    auto& panel = *stage.panel;
    stage.controller.SetLoopRange({Seconds{1.0e9}, Seconds{1.0e9}});
    stage.controller.SetPlayPosition(Seconds{-1.0e9});
    // The panel is also given the position directly, so it holds the far negative time whatever
    // the controller passes on.
    panel.setPlayPosition(-1.0e9);
    for (const int mode : {0, 1})
        for (const double scale : {10000.0, 1.0})
        {
            stage.area().setTimeDisplayMode(mode);
            stage.setView(scale);
            stage.settle();
            // The snapshot paints the panel during the call, so the drawing code runs with these
            // coordinates right here.
            const auto image = panel.createComponentSnapshot(panel.getLocalBounds(), true, 1.0f);
            EXPECT_EQ(image.getWidth(), panel.getWidth());
            // The end marker must stay to the right of the axis. A position that had overflowed
            // could turn up at the left or in view.
            EXPECT_GT(stage.axis().getEndMarker().getX(), stage.axis().getWidth()) << mode << " " << scale;
        }
}

namespace
{

// The view of the whole-panel test: two song tracks singing eight bars, two audio tracks of three
// events each, a loop from 2 to 6 s and the play position at 3 s.
void buildSong(Stage& stage)
{
    // The order fixes the indices the tests use: lanes 0 and 1 are the song tracks, 2 and 3 the
    // audio tracks.
    stage.addSongTrack(8);
    stage.addSongTrack(8);
    // The files are short enough to leave gaps between the events: here they cover 0.5 to 2.5, 3
    // to 5 and 6.5 to 8.5 s.
    stage.addAudioTrack({0.5, 3.0, 6.5}, 2.0);
    stage.addAudioTrack({1.0, 4.0, 8.0}, 1.5);
    stage.controller.SetLoopRange({Seconds{2.0}, Seconds{6.0}});
    stage.controller.SetPlayPosition(Seconds{3.0});
    stage.settle();
}

juce::Image shot(Stage& stage)
{
    // Settling first keeps a running fade or a pending repaint out of the picture.
    stage.settle();
    return stage.window().snapshot();
}

} // namespace

TEST(TrackPanel, TheWholeViewThroughTheWindow)
{
    Stage stage(true, 1280, 720, true);
    auto& window = stage.window();
    buildSong(stage);
    auto& undo = stage.controller.GetUndoManager();
    ASSERT_EQ(stage.content().getNumLanes(), 4);
    ASSERT_NE(dynamic_cast<PluginEventPanel*>(stage.content().getLane(0)), nullptr);

    // A click on the ruler moves the play position.
    stage.setView(100.0);
    // At scale 100 with the view starting at 0, x 450 is 4.5 s.
    window.click(stage.at(stage.axis(), 450.0f, 20.0f));
    stage.settle();
    EXPECT_NEAR(stage.playPosition(), 4.5, 0.001);

    // A block dragged onto the other audio lane: one undo step.
    auto& lane = stage.audioLane(2);
    const auto from = window.centreOf(*lane.getBlock(1));
    // The drag ends 40 px to the right at the middle of lane 3's 60 px row, and goes there in
    // several moves, as a hand would.
    window.drag(from, {from.x + 40.0f, stage.at(*stage.content().getLane(3), 0.0f, 30.0f).y}, 12);
    stage.settle();
    EXPECT_EQ(stage.controller.GetNumEvents(2), 2);
    EXPECT_EQ(stage.controller.GetNumEvents(3), 4);
    EXPECT_EQ(undo.getUndoDescription(), "Move Audio File");
    // One undo has to bring back both lanes' counts, which shows that removing the event here and
    // adding it there form a single step. The later counts also start from three events again.
    ASSERT_TRUE(undo.undo());
    stage.settle();
    EXPECT_EQ(stage.controller.GetNumEvents(2), 3);
    EXPECT_EQ(stage.controller.GetNumEvents(3), 3);

    // 4098 deletes the selection.
    window.click(window.centreOf(*stage.audioLane(3).getBlock(0)));
    // Ctrl adds the third block to the selection and leaves the middle one out, so one of the
    // three events remains.
    window.click(window.centreOf(*stage.audioLane(3).getBlock(2)), juce::ModifierKeys::ctrlModifier);
    stage.settle();
    // The command runs through the stage's command target, which goes over the lanes and removes
    // their selected events.
    ASSERT_TRUE(stage.commands.invokeDirectly(4098, false));
    stage.settle();
    EXPECT_EQ(stage.controller.GetNumEvents(3), 1);
    EXPECT_EQ(undo.getUndoDescription(), "Delete Audio File");
    ASSERT_TRUE(undo.undo());
    stage.settle();

    // A WAV dropped on a lane adds an event there.
    const auto dropped = stage.writeWav("dropped.wav", 1.0);
    juce::ComponentPeer::DragInfo drag;
    drag.files.add(dropped.getFullPathName());
    drag.position = stage.at(stage.audioLane(2), 900.0f, 30.0f).roundToInt();
    // The drag has to be taken while it hovers before the drop is sent.
    EXPECT_TRUE(window.peer().handleDragMove(drag));
    window.peer().handleDragDrop(drag);
    stage.settle();
    ASSERT_EQ(stage.controller.GetNumEvents(2), 4);
    // The drop at x 900 is 9 s at scale 100. It lies after the lane's other events, so the new
    // event is the last, with index 3.
    EXPECT_NEAR(stage.event(2, 3).offset, 9.0, 0.001);
}

TEST(TrackPanel, ScreenshotsInBothThemes)
{
    for (const bool dark : {true, false})
    {
        const juce::String theme = dark ? "dark" : "light";
        // The theme is set by the stage's constructor, so each theme gets a stage of its own.
        Stage stage(dark, 1280, 720, true);
        auto& window = stage.window();
        buildSong(stage);
        stage.setView(100.0);
        auto& zoom = stage.panel->getVerticalZoom();
        // The middle and both ends of the slider's range, each with the row height it must give.
        for (const auto& [value, rows] : {std::pair{0.8, 30}, std::pair{0.5, 60}, std::pair{-0.1, 120}})
        {
            zoom.setValue(value, juce::sendNotificationSync);
            ASSERT_EQ(stage.panel->getRowHeight(), rows);
            editor_testing::saveScreenshot(shot(stage), theme + "-rows-" + juce::String(rows));
        }
        // Back to 60 px rows, so that y 30 in the steps below is the middle of a lane.
        zoom.setValue(0.5, juce::sendNotificationSync);

        // A selected lane with two selected blocks; the loop markers at 2 and 6 s.
        window.click(window.centreOf(*stage.audioLane(2).getBlock(0)));
        window.click(window.centreOf(*stage.audioLane(2).getBlock(2)), juce::ModifierKeys::shiftModifier);
        const auto selected = shot(stage);
        EXPECT_TRUE(stage.audioLane(2).isTrackSelected());
        EXPECT_TRUE(stage.audioLane(2).getBlock(2)->isSelected());
        editor_testing::saveScreenshot(selected, theme + "-selected-and-loop");

        // A file hovering over the other audio lane.
        juce::ComponentPeer::DragInfo drag;
        drag.files.add(stage.writeWav("hover.wav", 1.0).getFullPathName());
        drag.position = stage.at(stage.audioLane(3), 500.0f, 30.0f).roundToInt();
        ASSERT_TRUE(window.peer().handleDragMove(drag));
        editor_testing::saveScreenshot(shot(stage), theme + "-file-hover");
        // Without the exit the hover would still be shown in the next picture.
        window.peer().handleDragExit(drag);

        // The song lanes' note overview, closer in.
        stage.setView(40.0);
        const auto overview = shot(stage);
        const auto& songLane = *stage.content().getLane(0);
        const auto laneArea = window.toWindow(songLane, {0.0f, 0.0f}).roundToInt();
        // The notes are found by comparing the lane's first 300 px, inset from its borders, with
        // one pixel near the right edge. The song lasts 16 s, or 640 px at scale 40, so that pixel
        // shows plain background. More than 2 % of the region has to differ from it.
        EXPECT_GT(editor_testing::fractionDiffering(
                      overview, {laneArea.x + 2, laneArea.y + 3, 300, songLane.getHeight() - 6},
                      overview.getPixelAt(laneArea.x + songLane.getWidth() - 3, laneArea.y + songLane.getHeight() / 2)),
                  0.02);
        editor_testing::saveScreenshot(overview, theme + "-song-overview");
    }
}
