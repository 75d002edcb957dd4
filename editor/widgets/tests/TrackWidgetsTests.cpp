// The track header's sliders and buttons, the zoom widgets, the loading overlay and the progress panel:
// pixels where their painting matters, events through a real window where a state comes from the mouse.
#include "editor/testing/ManualWidgetClock.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LoadingSpinnerComponent.h"
#include "editor/widgets/LookAndFeel_HV.h"
#include "editor/widgets/PanSlider.h"
#include "editor/widgets/ProgressComponent.h"
#include "editor/widgets/ScaleBar.h"
#include "editor/widgets/ScaleBarButton.h"
#include "editor/widgets/SoloMuteButton.h"
#include "editor/widgets/VolumeSlider.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace
{

using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// The program installs its look-and-feel as the default before any component exists.
struct DefaultLookAndFeel
{
    // The member is constructed before this body runs, so its address is valid when it becomes the
    // global default. Tests declare this object ahead of their widgets, so that it also outlives
    // them.
    explicit DefaultLookAndFeel(bool dark) : lookAndFeel(dark)
    {
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    }
    // Hands the default back to the library's own while the member still exists; the global
    // pointer is thus never left on a destroyed object.
    ~DefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
    LookAndFeel_HV lookAndFeel;
};

// Serves as window content and as parent of the widgets: it fills itself with colour 15, which
// shows through translucent children, and keeps the command ids sent to it in order of arrival.
struct Panel : juce::Component
{
    Panel(int w, int h) { setSize(w, h); }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(15)); }
    void handleCommandMessage(int id) override { commands.push_back(id); }
    std::vector<int> commands;
};

// Tighter than an exact match allows for rounding in blends, yet it includes alpha, since several
// snapshots below are translucent.
bool near(juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

} // namespace

TEST(PanSlider, TextIsSideAndHundredths)
{
    PanSlider slider;
    slider.setRange(-1.0, 1.0);
    // The sign picks the side and the number is the rounded hundredths. The last three values lie
    // half way and go to the even neighbour: 0.5 becomes 0 and so "C", 1.5 becomes 2, and 2.5
    // becomes 2 as well.
    const std::pair<double, const char*> cases[]{{-1.0, "L100"}, {-0.35, "L35"}, {-0.01, "L1"}, {0.0, "C"},
                                                 {0.01, "R1"},   {0.2, "R20"},   {1.0, "R100"}, {0.005, "C"},
                                                 {0.015, "R2"},  {-0.025, "L2"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(slider.getTextFromValue(value), text) << value;
}

TEST(VolumeSlider, BandRunsFromTheLeftEndToTheThumb)
{
    DefaultLookAndFeel defaults(true);
    auto& lf = defaults.lookAndFeel;
    VolumeSlider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange(0.0, 1.0);
    slider.setBounds(0, 0, 200, 30);
    // The probes are derived from the look-and-feel's own layout, so they follow the slider area
    // if its margins change.
    const auto area = lf.getSliderLayout(slider).sliderBounds;
    const int row = area.getY() + 2 + (area.getHeight() - 4) / 2; // inside the middle third
    const juce::Colour groove = lf.findColour(18);
    // The band is painted over the groove, so the expected colour is the track colour blended onto
    // it, not the track colour itself.
    const juce::Colour band = groove.overlaidWith(lf.findColour(juce::Slider::trackColourId));
    const juce::Colour thumb = lf.findColour(0);

    slider.setValue(0.0);
    auto image = slider.createComponentSnapshot(slider.getLocalBounds());
    int p = juce::roundToInt(slider.getPositionOfValue(0.0));
    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        // Three pixels on either side of the thumb's centre are left out, as the thumb covers
        // them. The fatal assertion stops at the first wrong pixel instead of reporting a whole
        // row.
        if (std::abs(x - p) > 3)
        {
            ASSERT_EQ(image.getPixelAt(x, row), groove) << x;
        }
    }
    EXPECT_EQ(image.getPixelAt(p, row), thumb);

    slider.setValue(1.0);
    image = slider.createComponentSnapshot(slider.getLocalBounds());
    p = juce::roundToInt(slider.getPositionOfValue(1.0));
    // Guards the loop below: with a thumb far from the right end it would test only a short piece
    // of band.
    EXPECT_GT(p, area.getRight() - 10);
    // Starts one pixel in and stops short of the thumb, where edges may be mixed with other
    // colours.
    for (int x = area.getX() + 1; x <= p - 4; ++x)
        ASSERT_TRUE(near(image.getPixelAt(x, row), band)) << x;
    EXPECT_EQ(image.getPixelAt(p, row), thumb);
    // Above and below the middle third only the thumb is drawn.
    EXPECT_EQ(image.getPixelAt(area.getX() + 20, area.getY() + 3).getAlpha(), 0);
}

TEST(PanSlider, BandRunsFromTheCentreToTheThumb)
{
    DefaultLookAndFeel defaults(true);
    auto& lf = defaults.lookAndFeel;
    PanSlider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange(-1.0, 1.0);
    slider.setBounds(0, 0, 200, 30);
    slider.setValue(-0.5);
    const auto area = lf.getSliderLayout(slider).sliderBounds;
    const int row = area.getY() + 2 + (area.getHeight() - 4) / 2;
    const juce::Colour groove = lf.findColour(18);
    const auto image = slider.createComponentSnapshot(slider.getLocalBounds());
    const int p = juce::roundToInt(slider.getPositionOfValue(-0.5));
    // With the range -1 to 1 the centre stands for 0, and the thumb at -0.5 lies left of it.
    const int c = area.getCentreX();
    // Three probes half way along the pieces: thumb to centre must differ from the groove, while
    // left end to thumb and centre to right end must be bare groove. A band starting at the left
    // end would fail the second.
    EXPECT_NE(image.getPixelAt((p + c) / 2, row), groove);
    EXPECT_EQ(image.getPixelAt((area.getX() + p) / 2, row), groove);
    EXPECT_EQ(image.getPixelAt((c + area.getRight()) / 2, row), groove);
}

TEST(SoloMuteButton, NamesColoursAndFaceFollowTheState)
{
    DefaultLookAndFeel defaults(true);
    Panel panel(120, 60);
    SoloMuteButton solo(true), mute(false);
    EXPECT_EQ(solo.getName(), "solo button");
    EXPECT_EQ(mute.getName(), "mute button");
    EXPECT_EQ(solo.findColour(juce::DrawableButton::backgroundOnColourId), juce::Colour(0xffffc000));
    EXPECT_EQ(mute.findColour(juce::DrawableButton::backgroundOnColourId), juce::Colour(0xffda2a2a));
    solo.setToggleState(true, juce::dontSendNotification);
    // Without this the button would refuse the keyboard focus that is requested further down.
    solo.setWantsKeyboardFocus(true);
    panel.addAndMakeVisible(solo);
    panel.addAndMakeVisible(mute);
    solo.setBounds(10, 10, 46, 38);
    mute.setBounds(64, 10, 46, 38);
    WindowDriver driver(panel);
    editor_testing::pumpPosted();
    // Middle column of each 46 pixel wide button, two pixels below its top edge, in panel
    // coordinates because the snapshots show the whole panel.
    const juce::Point<int> face(10 + 23, 10 + 2), muteFace(64 + 23, 10 + 2);

    // Not hovered, no focus: only the saturation changes.
    auto image = driver.snapshot();
    // The factor has no effect on a grey, whose saturation is zero; it shows in the coloured face
    // of the switched-on button below.
    EXPECT_EQ(image.getPixelAt(muteFace.x, muteFace.y), juce::Colour(0xff505050).withMultipliedSaturation(0.9f));
    EXPECT_EQ(image.getPixelAt(face.x, face.y), juce::Colour(0xffffc000).withMultipliedSaturation(0.9f));

    // Under load the repaint can come late, or the button can ask the system pointer and leave its
    // hover: the pointer is moved over it again until the face shows the hover.
    const auto hoveredFace = juce::Colour(0xffffc000).withMultipliedSaturation(0.9f).contrasting(0.05f);
    // Lives outside the lambda so that, if the wait runs out, the comparison below reports the
    // last colour that was read.
    juce::Colour seen;
    pumpUntil(
        [&]
        {
            if (!solo.isOver())
            {
                // Ends this round without reading a pixel, so the move can be processed before the
                // next look at the face.
                driver.moveTo(driver.centreOf(solo));
                return false;
            }
            seen = driver.snapshot().getPixelAt(face.x, face.y);
            return seen == hoveredFace;
        },
        "hover");
    EXPECT_TRUE(solo.isOver());
    EXPECT_EQ(seen, hoveredFace);

    // The window's focus events come late, and taking the focus makes the button ask the system pointer
    // (not over it) where it is: the state is set again until it holds, then the face is read.
    auto faceWhen = [&](bool hovered)
    {
        // Stays transparent black if focus and pointer never come together before the wait ends,
        // and then matches none of the expected colours.
        juce::Colour colour;
        pumpUntil(
            [&]
            {
                if (!solo.hasKeyboardFocus(true))
                    solo.grabKeyboardFocus();
                if (solo.isOver() != hovered)
                {
                    // This point lies right of and below both buttons, which end at x = 110 and y
                    // = 48. Going there first makes the following move a fresh entry into the
                    // button.
                    driver.moveTo({115.0f, 55.0f});
                    if (hovered)
                        driver.moveTo(driver.centreOf(solo));
                }
                if (!solo.hasKeyboardFocus(true) || solo.isOver() != hovered)
                    return false;
                colour = driver.snapshot().getPixelAt(face.x, face.y);
                // Checked again after the snapshot, so a colour read while focus or hover was
                // slipping away is not accepted.
                return solo.hasKeyboardFocus(true) && solo.isOver() == hovered;
            },
            "focus and pointer");
        return colour;
    };
    // Focus raises the saturation factor from 0.9 to 1.3; hovering adds the same slight contrast
    // as before on top.
    EXPECT_EQ(faceWhen(false), juce::Colour(0xffffc000).withMultipliedSaturation(1.3f));
    EXPECT_EQ(faceWhen(true), juce::Colour(0xffffc000).withMultipliedSaturation(1.3f).contrasting(0.05f));

    // A look-and-feel change leaves the fixed colours alone; a disabled button is half transparent.
    LookAndFeel_HV light(false);
    // The buttons have no look-and-feel of their own, so they take over the one set on their
    // parent.
    panel.setLookAndFeel(&light);
    mute.setEnabled(false);
    driver.moveTo({115.0f, 55.0f});
    editor_testing::pumpDisplayEvents();
    image = driver.snapshot();
    const auto under = light.findColour(15);
    // At half opacity the panel shows through, so the expected value is the face blended onto the
    // light theme's panel colour.
    EXPECT_TRUE(near(image.getPixelAt(muteFace.x, muteFace.y),
                     under.overlaidWith(juce::Colour(0xff505050).withMultipliedSaturation(0.9f).withAlpha(0.5f))));
    // The light look-and-feel was declared after the panel and is destroyed first, so the panel
    // has to let go of it here.
    panel.setLookAndFeel(nullptr);
}

TEST(SoloMuteButton, ConnectedEdgesHaveSquareCorners)
{
    DefaultLookAndFeel defaults(true);
    SoloMuteButton solo(true);
    solo.setBounds(0, 0, 40, 30);
    // The top-left and bottom-left corners, and the top-right one.
    auto alphas = [&]
    {
        // The snapshot keeps transparency, so a probe one pixel in from a corner reads a low alpha
        // where the rounding cuts the corner off and 0xff where it is square.
        const auto image = solo.createComponentSnapshot(solo.getLocalBounds());
        return std::array<int, 3>{image.getPixelAt(1, 1).getAlpha(), image.getPixelAt(1, 28).getAlpha(),
                                  image.getPixelAt(38, 1).getAlpha()};
    };
    const auto rounded = alphas();
    // Joins the left side only; the right corner must stay round, which the last check covers.
    solo.setConnectedEdges(juce::Button::ConnectedOnLeft);
    const auto squared = alphas();
    for (int corner = 0; corner < 3; ++corner)
        EXPECT_LT(rounded[static_cast<size_t>(corner)], 0xc0) << corner;
    EXPECT_EQ(squared[0], 0xff);
    EXPECT_EQ(squared[1], 0xff);
    EXPECT_LT(squared[2], 0xc0);
}

TEST(ScaleBar, GrooveAndFourPixelThumb)
{
    DefaultLookAndFeel defaults(true);
    auto& lf = defaults.lookAndFeel;
    ScaleBar bar(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    bar.setRange(0.0, 1.0);
    bar.setValue(0.25);
    bar.setBounds(0, 0, 200, 20);
    const auto image = bar.createComponentSnapshot(bar.getLocalBounds());
    // The thumb's centre at a quarter of the range. The probes below are offsets from it: 40
    // pixels to the right is bare groove.
    const int p = juce::roundToInt(bar.getPositionOfValue(0.25));
    const auto area = lf.getSliderLayout(bar).sliderBounds;
    // Thickness min(0.25 x 20, 6) = 5 around the middle.
    EXPECT_EQ(image.getPixelAt(p + 40, area.getCentreY()), lf.findColour(juce::Slider::backgroundColourId));
    // Four pixels above the middle lies outside a groove 5 pixels thick, so nothing is painted
    // there.
    EXPECT_EQ(image.getPixelAt(p + 40, area.getCentreY() - 4).getAlpha(), 0);
    // Rows 1 and 18 of 20 show that the thumb spans nearly the full height, unlike the groove.
    EXPECT_EQ(image.getPixelAt(p, 1), lf.findColour(juce::Slider::thumbColourId));
    EXPECT_EQ(image.getPixelAt(p, 18), lf.findColour(juce::Slider::thumbColourId));
    // A thumb 4 pixels wide reaches 2 pixels to either side of its centre, so 3 is just past it.
    EXPECT_NE(image.getPixelAt(p + 3, 1), lf.findColour(juce::Slider::thumbColourId));
}

TEST(ScaleBarButton, ColoursFollowTheLookAndFeel)
{
    DefaultLookAndFeel defaults(true);
    LookAndFeel_HV light(false);
    ScaleBarButton zoomIn(true), zoomOut(false);
    EXPECT_EQ(zoomIn.getName(), "");
    // No look-and-feel is set on the button yet, so this is the default one's colour; after the
    // change below the button must have taken up the new one at once.
    EXPECT_EQ(zoomIn.findColour(juce::TextButton::buttonColourId), defaults.lookAndFeel.findColour(16));
    zoomIn.setLookAndFeel(&light);
    EXPECT_EQ(zoomIn.findColour(juce::TextButton::buttonColourId), light.findColour(16));
    zoomIn.setBounds(0, 0, 24, 24);
    zoomOut.setBounds(0, 0, 24, 24);
    zoomOut.setLookAndFeel(&light);
    // The label text colour of the light theme (black) draws the magnifier; plus and minus differ.
    const auto in = zoomIn.createComponentSnapshot(zoomIn.getLocalBounds());
    const auto out = zoomOut.createComponentSnapshot(zoomOut.getLocalBounds());
    EXPECT_GT(editor_testing::fractionDiffering(in, out, in.getBounds()), 0.0);
    int dark = 0;
    // Adds 1 for a pixel that is both dark and nearly opaque. The alpha test matters because a
    // fully transparent pixel also reads as black.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            dark += in.getPixelAt(x, y).getBrightness() < 0.2f && in.getPixelAt(x, y).getAlpha() > 0xc0;
    EXPECT_GT(dark, 10);
    zoomIn.setLookAndFeel(nullptr);
    zoomOut.setLookAndFeel(nullptr);
}

namespace
{
// Counts the paints that really happen and passes them on, so a test can tell a tick from the
// repaint it causes.
struct CountingSpinner : LoadingSpinnerComponent
{
    explicit CountingSpinner(WidgetClock& clock) : LoadingSpinnerComponent(clock) {}
    void paint(juce::Graphics& g) override
    {
        ++paints;
        LoadingSpinnerComponent::paint(g);
    }
    int paints = 0;
};
} // namespace

TEST(LoadingSpinnerComponent, AnimatesOnlyWhileVisible)
{
    DefaultLookAndFeel defaults(true);
    Panel panel(400, 300);
    editor_testing::ManualWidgetClock clock;
    CountingSpinner spinner(clock);
    // Adds the spinner without making it visible, so opening the window below must not start the
    // animation either.
    panel.addChildComponent(spinner);
    spinner.setBounds(panel.getLocalBounds());
    EXPECT_FALSE(spinner.isAnimating());
    WindowDriver driver(panel);
    EXPECT_FALSE(spinner.isAnimating());
    clock.advance(1000.0);
    EXPECT_EQ(clock.pendingAlarms(), 0) << "hidden, it ticks not";

    spinner.setVisible(true);
    EXPECT_TRUE(spinner.isAnimating());
    // The paint caused by becoming visible is awaited first, so that it is not taken for the paint
    // of the first tick.
    ASSERT_TRUE(pumpUntil([&] { return spinner.paints > 0; }, "the first paint"));
    // A tick every 50 ms (20 a second), each painting it anew.
    for (int tick = 0; tick < 5; ++tick)
    {
        const int before = spinner.paints;
        const int woken = clock.wakeUps();
        // One millisecond short of a tick nothing may wake; the next millisecond must bring
        // exactly one wake-up. The paint follows through the real window and message queue, which
        // the manual clock does not drive, so it is waited for.
        clock.advance(LoadingSpinnerComponent::tickMilliseconds - 1);
        EXPECT_EQ(clock.wakeUps(), woken) << tick;
        clock.advance(1.0);
        EXPECT_EQ(clock.wakeUps(), woken + 1) << tick;
        ASSERT_TRUE(pumpUntil([&] { return spinner.paints > before; }, "the tick's paint")) << tick;
    }

    spinner.setVisible(false);
    EXPECT_FALSE(spinner.isAnimating());
    EXPECT_EQ(clock.pendingAlarms(), 0);

    // A veil of the window background; the animation in the middle, in the label text colour.
    const auto image = spinner.createComponentSnapshot(spinner.getLocalBounds());
    const auto& lf = defaults.lookAndFeel;
    EXPECT_TRUE(near(image.getPixelAt(2, 2),
                     lf.findColour(juce::ResizableWindow::backgroundColourId).withAlpha(juce::uint8(0x99))));
    // A square of 288 pixels centred in 400 by 300: (400 - 288) / 2 = 56 and (300 - 288) / 2 = 6.
    // More than a hundredth of it, some 830 pixels, must differ from the veil.
    EXPECT_GT(editor_testing::fractionDiffering(image, {56, 6, 288, 288}, image.getPixelAt(2, 2)), 0.01);
}

TEST(ProgressComponent, CancelPostsTheCommandToTheParent)
{
    DefaultLookAndFeel defaults(true);
    Panel panel(400, 300);
    ProgressComponent progress;
    progress.setCommandId(0x4711);
    progress.setMessage("Rendering...");
    progress.setProgress(0.4);
    panel.addAndMakeVisible(progress);
    progress.setBounds(panel.getLocalBounds());
    // Margins of 15 on both sides leave 370 of 400 for the bar, which starts at half the height.
    // The button is centred, (400 - 80) / 2 = 160, and ends 15 above the bottom.
    EXPECT_EQ(progress.getProgressBar().getBounds(), juce::Rectangle<int>(15, 150, 370, 50));
    EXPECT_EQ(progress.getCancelButton().getBounds(), juce::Rectangle<int>(160, 255, 80, 30));
    EXPECT_EQ(progress.getCancelButton().getButtonText(), "Cancel");
    WindowDriver driver(panel);
    editor_testing::pumpPosted();
    driver.click(driver.centreOf(progress.getCancelButton()));
    // The command travels through the message queue, so it is not there yet when the click
    // returns.
    ASSERT_TRUE(pumpUntil([&] { return !panel.commands.empty(); }, "the command message"));
    EXPECT_EQ(panel.commands, std::vector<int>{0x4711});
    EXPECT_DOUBLE_EQ(progress.getShownProgress(), 0.4);

    const auto image = progress.createComponentSnapshot(progress.getLocalBounds());
    EXPECT_TRUE(near(image.getPixelAt(2, 2), defaults.lookAndFeel.findColour(15).withAlpha(juce::uint8(0xb2))));

    progress.setVisible(false);
    // Visibility here is the child's own flag, which hiding a parent does not change by itself;
    // the panel has to switch its children off too.
    EXPECT_FALSE(progress.getProgressBar().isVisible());
    EXPECT_FALSE(progress.getCancelButton().isVisible());
}

TEST(ProgressComponent, WorkerSetsProgressWhileTheBarRepaints)
{
    DefaultLookAndFeel defaults(true);
    Panel panel(400, 300);
    ProgressComponent progress;
    panel.addAndMakeVisible(progress);
    progress.setBounds(panel.getLocalBounds());
    WindowDriver driver(panel);
    std::atomic<int> done{0};
    // Ten stages of a thousand values; after each the worker waits until the bar has shown the stage's
    // last value, so the copies on the message thread run between the worker's writes.
    const auto valueAt = [](int i) { return i / 10000.0 * 1.5 - 0.25; }; // also below 0 and above 1
    // The two threads take turns through this counter: the test's thread raises it when it has
    // seen a stage's value, and the worker waits for that before it goes on.
    std::atomic<int> shownStages{0};
    std::thread worker(
        [&]
        {
            for (int stage = 1; stage <= 10; ++stage)
            {
                // Stage 1 covers 1 to 1000, stage 2 covers 1001 to 2000, and so on up to 10000.
                for (int i = (stage - 1) * 1000 + 1; i <= stage * 1000; ++i)
                    progress.setProgress(valueAt(i));
                while (shownStages.load() < stage)
                    std::this_thread::yield();
            }
            done = 1;
        });
    pumpUntil(
        [&]
        {
            const int next = shownStages.load() + 1;
            // The shown value is limited to 0 to 1, so the expected one is limited alike: stage 1
            // ends at -0.1 and shows 0, stage 5 ends at 0.5 and shows just that. Both sides come
            // from the same formula, which makes exact comparison possible.
            if (next <= 10 && progress.getShownProgress() == juce::jlimit(0.0, 1.0, valueAt(next * 1000)))
                shownStages.store(next);
            return done.load() == 1;
        },
        "the worker");
    // A test that timed out above still lets the worker finish.
    shownStages.store(10);
    worker.join();
    pumpUntil([&] { return progress.getShownProgress() == 1.0; }, "the last value, clamped");
    // The stored value keeps what the worker wrote last, 1.5 - 0.25 = 1.25; only the shown copy is
    // limited.
    EXPECT_DOUBLE_EQ(progress.getProgress(), 1.25);
}

namespace
{
struct WidgetGallery : Panel
{
    WidgetGallery() : Panel(420, 260)
    {
        volume.setRange(0.0, 1.0);
        volume.setValue(0.7);
        pan.setRange(-1.0, 1.0);
        pan.setValue(-0.35);
        scale.setRange(0.0, 1.0);
        scale.setValue(0.6);
        soloOn.setToggleState(true, juce::dontSendNotification);
        muteOn.setToggleState(true, juce::dontSendNotification);
        soloOff.setConnectedEdges(juce::Button::ConnectedOnRight);
        muteOff.setConnectedEdges(juce::Button::ConnectedOnLeft);
        progress.setMessage("Rendering...");
        progress.setProgress(0.6);
        // The children are members, so the panel holds plain pointers and does not own them. The
        // members are destroyed before the base class that refers to them.
        for (auto* c : std::initializer_list<juce::Component*>{&volume, &pan, &soloOff, &muteOff, &soloOn, &muteOn,
                                                               &scale, &zoomOut, &zoomIn, &progress})
            addAndMakeVisible(c);
        volume.setBounds(10, 10, 190, 24);
        pan.setBounds(10, 40, 190, 24);
        // The switched-off pair touches, 210 + 23 = 233, which matches the connected edges set
        // above; the switched-on pair keeps a gap of 7 pixels.
        soloOff.setBounds(210, 10, 23, 19);
        muteOff.setBounds(233, 10, 23, 19);
        soloOn.setBounds(270, 10, 23, 19);
        muteOn.setBounds(300, 10, 23, 19);
        zoomOut.setBounds(210, 40, 24, 24);
        scale.setBounds(236, 40, 120, 24);
        zoomIn.setBounds(358, 40, 24, 24);
        progress.setBounds(10, 75, 400, 175);
    }
    VolumeSlider volume{juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight};
    PanSlider pan{juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight};
    SoloMuteButton soloOff{true}, muteOff{false}, soloOn{true}, muteOn{false};
    ScaleBar scale{juce::Slider::LinearHorizontal, juce::Slider::NoTextBox};
    ScaleBarButton zoomOut{false}, zoomIn{true};
    ProgressComponent progress;
};
} // namespace

TEST(TrackWidgets, GalleryInBothThemes)
{
    DefaultLookAndFeel defaults(true);
    // Room for two galleries of 420 by 260 side by side.
    juce::Image both(juce::Image::RGB, 840, 260, true);
    for (bool dark : {true, false})
    {
        // The theme is chosen before the gallery is built, so its widgets start out with the right
        // colours. Gallery and window live for one round only, the window going first.
        defaults.lookAndFeel.setDarkMode(dark);
        WidgetGallery gallery;
        WindowDriver driver(gallery);
        editor_testing::pumpPosted();
        const auto image = driver.snapshot();
        EXPECT_EQ(gallery.pan.getTextFromValue(gallery.pan.getValue()), "L35");
        juce::Graphics g(both);
        // The dark gallery fills the left half and the light one starts at x = 420.
        g.drawImageAt(image, dark ? 0 : 420, 0);
    }
    editor_testing::saveScreenshot(both);
}
