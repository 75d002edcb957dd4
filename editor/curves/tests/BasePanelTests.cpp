// The panel base: the time mapping with its grid snapping, the tool roles, the selection shading and the
// four cursors, on a bare panel (no window needed).
#include "editor/curves/BasePanel.h"

#include <gtest/gtest.h>

namespace
{

// The using declarations open up the base's members that the tests set or call. The selection and
// clipboard commands do nothing here, so the tests exercise only the behaviour of the base.
struct Panel : BasePanel
{
    using BasePanel::anchorPoint;
    using BasePanel::BasePanel;
    using BasePanel::paintSelection;
    using BasePanel::selectedRange;
    void deleteSelection() override {}
    void cutSelection(Clipboard&) override {}
    void copySelection(Clipboard&) override {}
    void pasteAt(Clipboard&, double) override {}
    void selectAll() override {}
};

struct BaseFixture : ::testing::Test
{
    BaseFixture()
    {
        // 8000 clocks over 800 px make 10 clocks a pixel. The expected times in the tests rest on
        // this ratio: x = 12.34 is clock 123.4.
        view.viewStart = 0;
        view.viewEnd = 8000;
        panel.setSize(800, 200);
    }
    Score score;
    ControlPanelStatus control;
    MainPanelStatus view;
    // Takes the addresses of the three objects above, so it must stay declared after them: they
    // are built before it and destroyed after it.
    Panel panel{&score, true, 0.0, &control, &view};
};

// Builds a mouse event by hand, so no window or real input is involved. The press position equals
// the current one, with one click and no drag, and the component is both target and originator.
juce::MouseEvent eventAt(juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false);
}

TEST_F(BaseFixture, PositionToPointClampsAndSnapsToTheGrid)
{
    // Times are clamped to the window and then rounded to the nearest grid step, halves upwards.
    // With 120 clocks, x = 53.99 is 539.9 and falls back to 480, while x = 54 is 540, exactly
    // halfway, and goes to 600. A step of 0 with snapping on still rounds to whole clocks, 123.4
    // to 123; only snapping off keeps the fraction.
    const struct
    {
        float x;
        int gridClocks;
        bool snap;
        double time;
    } cases[] = {
        {-10.0f, 240, true, 0.0},   {900.0f, 240, false, 8000.0}, {900.0f, 160, true, 8000.0},
        {47.96f, 120, true, 480.0}, {53.99f, 120, true, 480.0},   {54.0f, 120, true, 600.0},
        {12.34f, 0, true, 123.0},   {12.34f, 240, false, 123.4},  {100.0f, 240, true, 960.0},
        {101.0f, 240, true, 960.0},
    };
    for (const auto& c : cases)
    {
        // The grid step is the quantization's clock length; no table row has 0 clocks, so the test
        // writes the step itself.
        const_cast<ControlPanelStatus::Quantization&>(control.GetQuantization()).clocks = c.gridClocks;
        const auto point = panel.positionToPoint({c.x, 50.0f}, c.snap);
        EXPECT_NEAR(point.x, c.time, 1e-4) << "x " << c.x << " grid " << c.gridClocks;
        EXPECT_EQ(point.y, 0.0);
    }
}

TEST_F(BaseFixture, AltTurnsSnappingOff)
{
    EXPECT_TRUE(panel.shouldSnap(eventAt(panel, {10, 10}, {})));
    EXPECT_FALSE(panel.shouldSnap(eventAt(panel, {10, 10}, juce::ModifierKeys::altModifier)));
}

TEST_F(BaseFixture, APanelWithoutWidthOrWindowMapsToTheWindowStart)
{
    // An empty time window: its span of 0 clocks leaves every x at the start.
    view.viewStart = 1000;
    view.viewEnd = 1000;
    EXPECT_EQ(panel.positionToPoint({400.0f, 0.0f}, false).x, 1000.0);
    view.viewEnd = 9000;
    panel.setSize(0, 200);
    EXPECT_EQ(panel.positionToPoint({400.0f, 0.0f}, true).x, 1000.0);
    juce::Image image(juce::Image::ARGB, 10, 10, true);
    juce::Graphics g(image);
    // The range lies inside the window 1000 to 9000, so the missing width alone keeps it from
    // being painted.
    panel.selectedRange = {1000, 5000};
    panel.paintSelection(g, 10); // nothing to divide by: paints nothing
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
}

TEST_F(BaseFixture, ToolAndCtrlMapOntoTheThreeRoles)
{
    // Per tool 0..5: select, draw, erase without Ctrl, then with Ctrl.
    const char* roles[6][2] = {{"s", "d"}, {"s", "d"}, {"d", "e"}, {"d", "e"}, {"e", "s"}, {"s", "d"}};
    // Each combination of tool and Ctrl must answer true for exactly one role, so all three are
    // checked every time. Tools 0 and 1 have the same roles; the bulk check is what tells them
    // apart, and it holds only without Ctrl.
    for (int tool = 0; tool < 6; ++tool)
        for (int ctrl = 0; ctrl < 2; ++ctrl)
        {
            control.editTool = tool;
            const std::string expected = roles[tool][ctrl];
            EXPECT_EQ(panel.isSelectRole(ctrl != 0), expected == "s") << tool << ctrl;
            EXPECT_EQ(panel.isDrawRole(ctrl != 0), expected == "d") << tool << ctrl;
            EXPECT_EQ(panel.isEraseRole(ctrl != 0), expected == "e") << tool << ctrl;
            EXPECT_EQ(panel.isBulkSelection(ctrl != 0), tool == 1 && ctrl == 0) << tool << ctrl;
        }
}

TEST_F(BaseFixture, DragSelectionOrdersTheRangeFromTheAnchor)
{
    panel.anchorPoint = {2400.0, 0.0};
    struct Access : Panel
    {
        using Panel::dragSelection;
    };
    static_cast<Access&>(static_cast<Panel&>(panel)).dragSelection(eventAt(panel, {100.0f, 5.0f}, {}));
    // x = 100 is clock 1000, snapped to 960. It lies left of the anchor, so the anchor becomes the
    // range's end; at x = 355, clock 3550 snaps to 3600 and the anchor is the start again.
    EXPECT_EQ(panel.getSelectedRange(), juce::Range<int>(960, 2400));
    static_cast<Access&>(static_cast<Panel&>(panel)).dragSelection(eventAt(panel, {355.0f, 5.0f}, {}));
    EXPECT_EQ(panel.getSelectedRange(), juce::Range<int>(2400, 3600));
    panel.clearSelection();
    // No selection is the pair -1, -1, which differs from an empty range at a valid clock.
    EXPECT_EQ(panel.getSelectedRange(), juce::Range<int>(-1, -1));
}

TEST_F(BaseFixture, SelectionShadesOnlyItsVisiblePart)
{
    juce::Image image(juce::Image::ARGB, 800, 20, true);
    {
        juce::Graphics g(image);
        panel.selectedRange = {-500, 2000}; // starts left of the window: no edge line there
        panel.paintSelection(g, 20);
    }
    EXPECT_EQ(image.getPixelAt(100, 10).getAlpha(), 0x80);
    // The same alpha as in the middle of the shading shows that no start line was drawn at the
    // window's left edge.
    EXPECT_EQ(image.getPixelAt(1, 10).getAlpha(), 0x80);
    // The end line, 1 px wide centred on x = 199.5, darkens the shading on both pixels it straddles.
    EXPECT_GT(image.getPixelAt(199, 10).getAlpha(), 0x80);
    EXPECT_LT(image.getPixelAt(199, 10).getBrightness(), image.getPixelAt(150, 10).getBrightness());
    // x = 250 is clock 2500, past the range's end at 2000.
    EXPECT_EQ(image.getPixelAt(250, 10).getAlpha(), 0);
}

TEST(CustomMouseCursor, FourDrawingsFillTheirImagesAroundTheHotSpots)
{
    const struct
    {
        const char* file;
        int x, y;
    } cursors[] = {{CustomMouseCursor::eraserFile, 5, 5},
                   {CustomMouseCursor::pencilFile, 0, 0},
                   {CustomMouseCursor::scissorsFile, 10, 5},
                   {CustomMouseCursor::joinFile, 10, 5}};
    for (const auto& c : cursors)
    {
        const juce::Image image = CustomMouseCursor::drawCursorImage(c.file);
        // Must stop the test on failure, as the pixel reads below need a valid image.
        ASSERT_TRUE(image.isValid()) << c.file;
        EXPECT_EQ(image.getFormat(), juce::Image::ARGB);
        EXPECT_EQ(image.getWidth(), 20);
        EXPECT_EQ(image.getHeight(), 20);
        // Something is drawn within two pixels of the hot spot.
        int opaque = 0;
        // Clamping keeps the reads inside the 20 px image. At the hot spot (0, 0) it counts border
        // pixels more than once, which does not matter because the test only asks for more than
        // none.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (image.getPixelAt(std::clamp(c.x + dx, 0, 19), std::clamp(c.y + dy, 0, 19)).getAlpha() > 0x40)
                    ++opaque;
        EXPECT_GT(opaque, 0) << c.file;
    }
    const CustomMouseCursor set;
    EXPECT_NE(set.eraserCursor, juce::MouseCursor(juce::MouseCursor::NormalCursor));
    // Cursors compare by their handles, not by their pixels. These two share the hot spot (10, 5),
    // yet must be separate cursors.
    EXPECT_NE(set.joinCursor, set.scissorsCursor);
}

} // namespace
