// The collective selection strip in a real window, pressed and dragged through the window's peer with
// the Bulk Selection tool over a song with notes at [1920, 2800) and [3840, 4800) and a 960-clock grid;
// the track's range interface is the recording fake, so the tests see what the strip asks of it.
#include "editor/curves/CollectiveSelectionPanel.h"

#include "document/Clipboard.h"
#include "document/EventTrees.h"
#include "editor/testing/Pump.h"
#include "editor/testing/RecordingPanelParameters.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using editor_testing::RecordingPanelParameters;
using editor_testing::WindowDriver;

// Opaque and plain, so that any pixel differing from it was painted by the strip.
constexpr juce::uint32 background = 0xff202020;

// The strip on a plain background, 800 px for the clocks [0, 8000).
struct Stage : juce::Component
{
    explicit Stage(juce::Component& strip)
    {
        // Adds the strip as a child without owning it; the fixture holds both.
        addAndMakeVisible(strip);
        strip.setBounds(0, 0, 800, 40);
        setSize(800, 40);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(background)); }
};

struct CollectiveStrip : ::testing::Test
{
    explicit CollectiveStrip(bool withNotes = true)
    {
        // Set before the window opens, so that the strip is first painted with this look.
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        view.viewStart = 0;
        view.viewEnd = 8000;
        control.editTool = 1;
        control.SetQuantizationByIndex(3); // 1/4, 960 clocks
        if (withNotes)
        {
            // Start and duration: 1920 + 880 gives the end 2800, and 3840 + 960 below gives 4800.
            EXPECT_TRUE(score.GetNoteTrack().AddEvent(CreateNoteTree(1920, 880, "a", 60, 0, 0, 0, 0, 0, 0), nullptr));
            EXPECT_TRUE(score.GetNoteTrack().AddEvent(CreateNoteTree(3840, 960, "i", 62, 0, 0, 0, 0, 0, 0), nullptr));
        }
        // The window opens once the score and the view are set up. Pumping then delivers what
        // opening it posted, before a test sends its first press.
        driver = std::make_unique<WindowDriver>(stage);
        editor_testing::pumpPosted();
    }
    ~CollectiveStrip() override
    {
        // The window goes while the stage and strip it shows still exist. The default look is
        // reset next, because lookAndFeel is a member and is destroyed after this body.
        driver.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    // 10 clocks a pixel, at half the strip's height of 40 px.
    juce::Point<float> at(int clock) const { return driver->toWindow(strip, {clock / 10.0f, 20.0f}); }
    // Holds the keys for this one press and lets them go afterwards, so that they do not leak into
    // the next gesture.
    void press(int clock, juce::ModifierKeys keys = {})
    {
        driver->holdKeys(keys);
        driver->press(at(clock));
        driver->release(at(clock));
        driver->holdKeys({});
    }
    juce::Range<int> range() const { return {view.GetCollectiveSelectedStart(), view.GetCollectiveSelectedEnd()}; }
    void screenshot() { editor_testing::saveScreenshot(driver->snapshot()); }

    LookAndFeel_HV lookAndFeel{true};
    Score score;
    ControlPanelStatus control;
    MainPanelStatus view;
    RecordingPanelParameters range_;
    // Takes the addresses of the members above it, as the stage takes the strip. This declaration
    // order keeps each object alive for as long as a later one uses it.
    CollectiveSelectionPanel strip{&range_, &score, true, 0.0, &control, &view, false};
    Stage stage{strip};
    std::unique_ptr<WindowDriver> driver;
};

// The test macro default-constructs its fixture, so leaving out the notes takes a type of its own.
struct CollectiveStripWithoutNotes : CollectiveStrip
{
    CollectiveStripWithoutNotes() : CollectiveStrip(false) {}
};

TEST_F(CollectiveStrip, PressesSnapToTheGridAndToNoteEdges)
{
    // A press goes to the nearest candidate among grid points and note edges. At 2820 the grid's
    // 2880 is 60 away and the note's end 2800 only 20. 2360 is 440 from either edge of the first
    // note, so the grid decides: 1920 is nearer than 2880, which is 520 away.
    const struct
    {
        int clock;
        juce::ModifierKeys keys;
        int expected;
    } cases[] = {
        {2820, {}, 2800},                              // the grid's 2880 is farther than the note's end
        {2000, juce::ModifierKeys::altModifier, 1920}, // inside a note: its nearer edge, Alt or not
        {2360, {}, 1920},                              // grid 1920 is the note's start
        {1000, {}, 960},                               // before the first note: the grid point is nearer
        {5500, {}, 5760},                              // after the last note: grid only
        {4700, juce::ModifierKeys::altModifier, 4800}, // Alt: no grid, the note's end is nearer
    };
    for (const auto& c : cases)
    {
        press(c.clock, c.keys);
        // A press without a drag leaves an empty range at the snapped clock, whatever range the
        // previous row left.
        EXPECT_EQ(range(), juce::Range<int>(c.expected, c.expected)) << "press at " << c.clock;
    }
    screenshot();
}

TEST_F(CollectiveStrip, ADragCoversWholeNotesAtBothEnds)
{
    // Both ends lie in the middle of a note. 2360 snaps to 1920 as in the press test; 4320 is
    // halfway between 3840 and 4800 and goes to 4800, so the second note is covered whole.
    driver->drag(at(2360), at(4320));
    EXPECT_EQ(range(), juce::Range<int>(1920, 4800));
    // The anchor stays where the press snapped to; only the range grows with the drag.
    EXPECT_EQ(strip.getAnchorRange(), juce::Range<int>(1920, 1920));
    const juce::Image image = driver->snapshot();
    editor_testing::saveScreenshot(image);
    // Grey shading over the range with cyan edges at x = 192 and 480.
    EXPECT_GT(editor_testing::fractionDiffering(image, {200, 5, 270, 30}, juce::Colour(background)), 0.99);
    // x = 500 to 700 is clocks 5000 to 7000, right of the range's end at 4800, and must be
    // untouched.
    EXPECT_EQ(editor_testing::fractionDiffering(image, {500, 5, 200, 30}, juce::Colour(background)), 0.0);
    EXPECT_GT(image.getPixelAt(192, 20).getGreen(), 0x80);
    EXPECT_GT(image.getPixelAt(192, 20).getBlue(), 0x80);
}

TEST_F(CollectiveStrip, AShiftPressLeftOfTheAnchorKeepsItsEnd)
{
    // Selecting a note makes its span the anchor as well as the range. The Shift press at 1000
    // snaps to 960 and becomes the new start, the anchor's end 4800 stays, and the anchor itself
    // does not change.
    strip.selectRangeOfNote(score.GetNoteTrack().GetEvent(1));
    ASSERT_EQ(range(), juce::Range<int>(3840, 4800));
    press(1000, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(range(), juce::Range<int>(960, 4800));
    EXPECT_EQ(strip.getAnchorRange(), juce::Range<int>(3840, 4800));
    screenshot();
}

TEST_F(CollectiveStrip, ACtrlPressAndItsDragChangeNothingAndHideTheRange)
{
    strip.selectRangeOfNote(score.GetNoteTrack().GetEvent(0));
    driver->holdKeys(juce::ModifierKeys::ctrlModifier);
    driver->press(at(4000));
    // Ctrl is released before the move, so the drag looks like a plain one. It must still be
    // ignored, because the press that began it decided the gesture.
    driver->holdKeys({});
    driver->moveTo(at(6000)); // the drag after a Ctrl press, without Ctrl now
    driver->release(at(6000));
    EXPECT_EQ(range(), juce::Range<int>(1920, 2800));
    const juce::Image image = driver->snapshot();
    editor_testing::saveScreenshot(image);
    // The range is kept but not painted: shown, it would shade x = 192 to 280.
    EXPECT_EQ(editor_testing::fractionDiffering(image, {0, 0, 800, 40}, juce::Colour(background)), 0.0);
}

TEST_F(CollectiveStrip, GesturesNeedTheBulkToolAnEditableStripAndTheLeftButton)
{
    control.editTool = 2;
    press(2000);
    EXPECT_EQ(range(), juce::Range<int>(-1, -1));
    control.editTool = 1;
    driver->rightClick(at(2000));
    EXPECT_EQ(range(), juce::Range<int>(-1, -1));
    // The same press as before now works, which shows that the tool and the button alone held it
    // back earlier.
    press(2000);
    EXPECT_EQ(range(), juce::Range<int>(1920, 1920));
    // Turning editing off also clears the range already there, besides refusing later presses.
    strip.setEditable(false);
    EXPECT_EQ(range(), juce::Range<int>(-1, -1));
    press(4000);
    EXPECT_EQ(range(), juce::Range<int>(-1, -1));
    screenshot();
}

TEST_F(CollectiveStrip, NotesFromThePianoRollReplaceOnlyARangeThatDoesNotHoldThem)
{
    strip.selectRangeOfNote(score.GetNoteTrack().GetEvent(0));
    EXPECT_EQ(range(), juce::Range<int>(1920, 2800));
    view.SetCollectiveSelectedRange(1000, 5000);
    strip.selectRangeOfNote(score.GetNoteTrack().GetEvent(1)); // inside: unchanged
    EXPECT_EQ(range(), juce::Range<int>(1000, 5000));
    // The note starts at 3840, before this range. It replaces the range instead of widening it, so
    // the end moves from 5000 back to 4800.
    view.SetCollectiveSelectedRange(4000, 5000);
    strip.selectRangeOfNote(score.GetNoteTrack().GetEvent(1)); // partly outside: the note's own
    EXPECT_EQ(range(), juce::Range<int>(3840, 4800));
    strip.selectRangeOfNote(juce::ValueTree("Note")); // no clock or duration: nothing
    EXPECT_EQ(range(), juce::Range<int>(3840, 4800));
    screenshot();
}

TEST_F(CollectiveStrip, ClipboardCommandsGoToTheRangeInterface)
{
    strip.selectAll();
    EXPECT_EQ(range(), juce::Range<int>(0, 0)); // the song's timing is not known yet
    range_.songEndClock = 9600;
    strip.selectAll();
    EXPECT_EQ(range(), juce::Range<int>(0, 9600));

    driver->drag(at(2360), at(4320));
    Clipboard clipboard;
    // What the fake hands back for a copied range; the copy counts as successful because this is
    // not empty.
    range_.copiedChildren = {CreateNoteTree(0, 880, "a", 60, 0, 0, 0, 0, 0, 0)};
    range_.calls.clear();
    strip.copySelection(clipboard);
    EXPECT_EQ(range_.calls, std::vector<std::string>{"CopyRange 1920 4800"});
    EXPECT_TRUE(clipboard.IsSource(CollectiveSelectionPanel::clipboardKind));
    // The position 2.0 must reach the range interface as clock 3840.
    strip.pasteAt(clipboard, 2.0);
    strip.deleteSelection();
    // A cut copies before it deletes, since the events would be gone otherwise. It uses the same
    // bounds as the delete before it, so deleting leaves the range selected.
    strip.cutSelection(clipboard);
    EXPECT_EQ(range_.calls,
              (std::vector<std::string>{"CopyRange 1920 4800", "PasteRange 1 at 3840", "DeleteRanges 1920 4800",
                                        "CopyRange 1920 4800", "DeleteRanges 1920 4800"}));

    // A copy that brings nothing leaves the clipboard alone; other kinds are not pasted.
    range_.copiedChildren.clear();
    Clipboard other;
    // Fills the clipboard with another kind, so that an overwrite by the empty copy would show.
    other.Set(3, juce::ValueTree("ClipboardValue"), {{3, {1.0}}});
    strip.copySelection(other);
    EXPECT_TRUE(other.IsSource(3));
    range_.calls.clear();
    strip.pasteAt(other, 1.0);
    EXPECT_TRUE(range_.calls.empty());
    screenshot();
}

TEST_F(CollectiveStripWithoutNotes, ASongWithoutNotesSnapsToTheGridOnly)
{
    press(2820);
    // The same press gives 2800 when the notes are there; without them the grid's 2880 is the only
    // candidate.
    EXPECT_EQ(range(), juce::Range<int>(2880, 2880));
    driver->drag(at(2360), at(4320));
    EXPECT_EQ(range(), juce::Range<int>(1920, 4800));
    // Without a range nothing is deleted.
    view.SetCollectiveSelectedRange(-1, -1);
    strip.deleteSelection();
    EXPECT_EQ(range_.count("DeleteRanges"), 0);
    screenshot();
}

TEST(CollectiveStripWithoutWidth, MapsToTheWindowStartAndIgnoresGestures)
{
    Score score;
    ControlPanelStatus control;
    MainPanelStatus view;
    view.viewStart = 400;
    view.viewEnd = 8000;
    control.editTool = 1;
    RecordingPanelParameters range;
    CollectiveSelectionPanel strip(&range, &score, true, 0.0, &control, &view, false);
    // The strip never gets a size, so its width is 0 and x cannot be scaled. The window's start
    // comes back even with snapping on.
    EXPECT_EQ(strip.positionToTime(300.0f, true), 400.0);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // Built by hand, as there is no window to send it. Tool and button are those a gesture needs,
    // so only the missing width can stop it.
    const juce::MouseEvent e(source, {300.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &strip, &strip, now, {300.0f, 5.0f}, now, 1, false);
    strip.mouseDown(e);
    strip.mouseDrag(e);
    EXPECT_EQ(view.GetCollectiveSelectedStart(), -1);
    // Sets a range inside the window directly, so that paint has something to show and the
    // untouched transparent image proves that it drew nothing.
    view.SetCollectiveSelectedRange(1000, 2000);
    juce::Image image(juce::Image::ARGB, 10, 10, true);
    juce::Graphics g(image);
    strip.paint(g);
    EXPECT_EQ(image.getPixelAt(5, 5).getAlpha(), 0);
}

} // namespace
