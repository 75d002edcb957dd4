// The time-signature, dynamics and key choosers in a real pop-up menu over a real song document: the
// current value disabled or shaded, a click that writes one undo step through the wrapper's mark
// interface and closes the menu, and clicks on the current value or outside the rings that leave it open.
#include "editor/properties/DynamicsPopupComponent.h"
#include "editor/properties/KeySignaturePopupComponent.h"
#include "editor/properties/TimeSignaturePopupComponent.h"
#include "editor/settings/Config.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include "document/EventTrees.h"
#include "document/HVSingerWrapper.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/WrapperTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using editor_testing::pumpTimerRound;
using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// The wrapper's mark interface, with a record of every ChangeMark that passes through.
struct RecordingMarks : IMusicalMark
{
    // Keeps only a reference, so the target has to outlive this object. Every method forwards its
    // arguments and returns the target's own result, so callers behave as they would against the
    // target directly.
    explicit RecordingMarks(IMusicalMark& target_) : target(target_) {}
    bool AddMark(const juce::ValueTree& mark, bool adjust) override { return target.AddMark(mark, adjust); }
    bool AddMarks(const std::vector<juce::ValueTree>& marks, bool adjust) override
    {
        return target.AddMarks(marks, adjust);
    }
    bool ChangeMark(int index, const juce::ValueTree& mark, bool adjust) override
    {
        // The tree is copied before the call goes on, so later edits to the caller's tree can't
        // alter the record. Recording comes first, which means a change that the target refuses is
        // counted too.
        changes.push_back({index, mark.createCopy(), adjust});
        return target.ChangeMark(index, mark, adjust);
    }
    // Batch changes pass through unrecorded. A chooser that wrote its value this way would leave
    // changes empty and fail the tests that expect exactly one entry.
    bool ChangeMarks(const std::vector<int>& indices, const std::vector<juce::ValueTree>& marks, bool adjust) override
    {
        return target.ChangeMarks(indices, marks, adjust);
    }
    bool DeleteMark(int index, const juce::Identifier& kind, bool adjust) override
    {
        return target.DeleteMark(index, kind, adjust);
    }
    bool DeleteMarks(const std::vector<int>& indices, const juce::Identifier& kind, bool adjust) override
    {
        return target.DeleteMarks(indices, kind, adjust);
    }

    // The arguments of one ChangeMark call; the vector below holds them in the order of the calls.
    struct Change
    {
        int index;
        juce::ValueTree mark;
        bool adjust;
    };
    // Not owned. In Song it is the wrapper, which is declared before the recorder and so is
    // destroyed after it.
    IMusicalMark& target;
    std::vector<Change> changes;
};

// A menu looks at the pointer and its buttons 20 times a second: past a round of that timer, a release
// that was to choose or close has done so.
constexpr int kMenuPoll = 50;

// A song track's document behind its wrapper (the engine a recording stand-in), its undo history, and
// the window whose menu shows a chooser.
struct Song : juce::Component
{
    // The initialisers hand the log's pointer and the undo manager's address to the wrapper, and
    // the wrapper to marks. This depends on the members being declared in that same order.
    explicit Song(bool dark)
        : lookAndFeel(dark), wrapper(log.pointer, juce::Identifier("SignerConfig"), &undo, nullptr, nullptr, nullptr,
                                     std::make_unique<RecordingSingerEngine>()),
          marks(wrapper)
    {
        // The menu opens as a desktop window of its own instead of a child of this component, so
        // setting only this component's look and feel would not theme it. The default one covers
        // the menu.
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        setLookAndFeel(&lookAndFeel);
        wrapper.SetRealtime(false);
        setSize(300, 40);
    }
    // Teardown runs from the outside in: the driver of the menu's window, the menu, the undo
    // history, then the look and feel. A menu left open by a failed assertion is closed here,
    // because its callback writes to menuResult in this object.
    ~Song() override
    {
        menuDriver.reset();
        // Dismissal is asynchronous. The call returns true if there was a menu to close, and only
        // then is it worth pumping messages until the modal component is gone.
        if (juce::PopupMenu::dismissAllActiveMenus())
        {
            pumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; },
                      "the menu to close");
            editor_testing::pumpPosted();
        }
        // The undo manager is declared before the wrapper and so is destroyed after it. Clearing
        // the history here releases the recorded actions while the wrapper's tracks still exist.
        undo.clearUndoHistory();
        // JUCE requires that a look and feel is no longer in use when it is destroyed, so both the
        // component and the global default let go of it before the member goes away.
        setLookAndFeel(nullptr);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(15)); }

    Score& score() { return wrapper.GetScore(); }

    // Puts the chooser into a menu as the symbol strip does (a custom item, result id -1) and shows it
    // below this window; returns the chooser once it is on screen.
    template <class Chooser>
    Chooser* open(std::unique_ptr<Chooser> chooser)
    {
        // The raw pointer is taken before ownership moves into the menu item. It is good only as
        // long as the menu keeps the chooser, so tests must not use it after the menu has closed.
        auto* shown = chooser.get();
        juce::PopupMenu menu;
        menu.addCustomItem(-1, std::move(chooser), nullptr, {});
        // A Song can open several menus in turn. Without this reset, the result of the previous
        // one would make menuOpen() report false for the new menu.
        menuResult.reset();
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                           [this](int result) { menuResult = result; });
        // The order matters: the chooser has to be on screen before its top-level component is the
        // menu's window, and a click sent before the menu accepts clicks would be lost.
        pumpUntil([shown] { return shown->isShowing(); }, "the chooser on screen");
        editor_testing::waitUntilMenuTakesClicks();
        // Replaces the driver of any earlier menu. Positions passed to menuDriver are relative to
        // the menu's window, not to this component.
        menuDriver = WindowDriver::forDesktopWindow(*shown->getTopLevelComponent());
        return shown;
    }
    // Derived from the missing result, so it also returns true before the first open(). It is
    // meaningful only after a menu has been shown.
    bool menuOpen() const { return !menuResult.has_value(); }
    // Draws the whole menu window, whichever component inside it is passed. Callers therefore
    // convert their points to window coordinates before reading a pixel.
    juce::Image menuSnapshot(juce::Component& chooser)
    {
        auto* window = chooser.getTopLevelComponent();
        return window->createComponentSnapshot(window->getLocalBounds());
    }

    // Declaration order is part of the design: members are destroyed in reverse, so the look and
    // feel goes last and the wrapper goes before the undo manager and the log it was given.
    LookAndFeel_HV lookAndFeel;
    ScopedTrackFolders folders;
    BreadcrumbLog log;
    juce::UndoManager undo{1000000, 200};
    HVSingerWrapper wrapper;
    RecordingMarks marks;
    // Empty while a menu is open. Afterwards it holds the item's id, -1, if the chooser triggered
    // the item, or JUCE's 0 if the menu was dismissed without a choice.
    std::optional<int> menuResult;
    std::unique_ptr<WindowDriver> menuDriver;
};

// What the chooser's callback saw: how many changes had been written, and whether the menu was still
// open (the menu item is triggered last).
struct CallbackRecord
{
    // The returned function refers to this record and to the song by address, so neither may be
    // moved or destroyed while a chooser can still call it.
    std::function<void()> callback(Song& song)
    {
        return [this, &song]
        {
            ++calls;
            // Samples the state at the moment of the call. A value of 1 shows that the mark was
            // written before the callback ran; 0 would mean that the callback came first.
            changesSeen = static_cast<int>(song.marks.changes.size());
            menuOpenSeen = song.menuOpen();
        };
    }
    int calls = 0;
    // Starts at -1 so that a callback that never ran can be told from one that ran before any
    // change was written, which would leave 0.
    int changesSeen = -1;
    bool menuOpenSeen = false;
};

// Returns once the menu's result callback has run, so menuResult holds a value afterwards.
void waitForClose(Song& song)
{
    pumpUntil([&] { return !song.menuOpen(); }, "the menu to close");
}

// A copy detaches the chooser's mark from the document: edits to it reach the track only through
// ChangeMark.
juce::ValueTree mark(EventTrack& track, int index)
{
    return track.GetEvent(index).createCopy();
}

// A pixel well inside a button, away from its text.
juce::Colour faceOf(Song& song, juce::Button& button)
{
    // The button lies somewhere inside the menu window, so the point (4, 4) is mapped from the
    // button to the window before the pixel is read.
    const auto image = song.menuSnapshot(button);
    const auto at = button.getTopLevelComponent()->getLocalPoint(&button, juce::Point<int>(4, 4));
    return image.getPixelAt(at.x, at.y);
}

// The middle of a segment, in the chooser's own coordinates. Angles run clockwise from twelve
// o'clock in steps of 30 degrees, hence sin for x and minus cos for y. At 240 x 240, segment 3 of
// mode 0 gives (120 + 100, 120) = (220, 120).
juce::Point<float> segmentPoint(const KeySignaturePopupComponent& chooser, int segment, int mode)
{
    const auto geometry = chooser.getGeometry();
    const float radius = mode == 0 ? geometry.outerRadius : geometry.innerRadius;
    const float angle = static_cast<float>(segment) * juce::MathConstants<float>::pi / 6.0f;
    return geometry.centre + juce::Point<float>(radius * std::sin(angle), -radius * std::cos(angle));
}

// Reads the fill colour of a segment from a snapshot of the menu, so hover and shading are checked
// as drawn and not through the chooser's state.
juce::Colour pixelOfSegment(Song& song, KeySignaturePopupComponent& chooser, int segment, int mode)
{
    const auto image = song.menuSnapshot(chooser);
    // Beside the text, which sits at the segment's middle.
    const auto geometry = chooser.getGeometry();
    // An offset of 0.4 of the thickness stays within the half that lies on either side of the
    // ring's middle. With a thickness of 38 it is 15.2 px, so the outer ring is read at 115.2 px,
    // inside its edge at 119.
    const float radius = (mode == 0 ? geometry.outerRadius : geometry.innerRadius) + geometry.thickness * 0.4f;
    // Likewise 0.4 of a segment is 12 degrees, short of the border at 15.
    const float angle = (static_cast<float>(segment) + 0.4f) * juce::MathConstants<float>::pi / 6.0f;
    const auto local = geometry.centre + juce::Point<float>(radius * std::sin(angle), -radius * std::cos(angle));
    const auto at = chooser.getTopLevelComponent()->getLocalPoint(&chooser, local).roundToInt();
    return image.getPixelAt(at.x, at.y);
}

// Allows a difference of 2 per channel, which absorbs the rounding of blended colours. Alpha is
// not compared.
bool near(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2 &&
           std::abs(a.getBlue() - b.getBlue()) <= 2;
}

// The theme is the last part of the name: "hovered" in the dark theme becomes "hovered.dark", and
// without a label the name is just "dark". Both passes of a test thus keep separate images.
void saveThemed(const juce::Image& image, bool dark, const juce::String& what = {})
{
    editor_testing::saveScreenshot(image, (what.isEmpty() ? juce::String() : what + ".") + (dark ? "dark" : "light"));
}

} // namespace

// Works on choosers that live on the stack and are never put into a menu, so layout, hit areas and
// texts can be checked at any size without a window.
TEST(MarkPopups, ButtonsFillTheirGridAndTheRingsFollowTheSize)
{
    Song song(true);
    auto time = mark(song.score().GetTimeSignatureTrack(), 0);
    auto dynamics = mark(song.score().GetDynamicsTrack(), 0);
    TimeSignaturePopupComponent timeChooser(&song.marks, time, 0, {});
    DynamicsPopupComponent dynamicsChooser(&song.marks, dynamics, 0, {});
    KeySignaturePopupComponent keyChooser(&song.marks, mark(song.score().GetKeyTrack(), 0), 0, {});

    // Views the three choosers through their common base class, as a menu would when it asks for
    // their size.
    struct Size
    {
        juce::PopupMenu::CustomComponent* chooser;
        int width, height;
    };
    for (const auto& [chooser, width, height] :
         {Size{&timeChooser, 240, 80}, Size{&dynamicsChooser, 240, 80}, Size{&keyChooser, 240, 240}})
    {
        int w = 0, h = 0;
        chooser->getIdealSize(w, h);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        // With automatic triggering, a release anywhere on the item would close the menu. Turning
        // it off leaves that decision to the chooser, which the later tests with clicks on the
        // current value and outside the rings rely on.
        EXPECT_FALSE(chooser->isTriggeredAutomatically());
        EXPECT_FALSE(chooser->isItemHighlighted());
    }

    timeChooser.setSize(240, 80);
    // Listed row by row, six to a row. Index 8, "12/8", falls in column 8 % 6 = 2 and row 8 / 6 =
    // 1, so its button starts at (80, 40).
    const char* const times[]{"2/4", "3/4", "4/4", "5/4", "6/4", "3/8", "6/8", "9/8", "12/8", "2/2", "3/2", "4/2"};
    for (int i = 0; i < 12; ++i)
    {
        auto& button = timeChooser.getButton(i);
        EXPECT_EQ(button.getButtonText(), times[i]) << i;
        EXPECT_EQ(button.getBounds(), juce::Rectangle<int>((i % 6) * 40, (i / 6) * 40, 40, 40)) << i;
        EXPECT_TRUE(button.isConnectedOnLeft() && button.isConnectedOnRight() && button.isConnectedOnTop() &&
                    button.isConnectedOnBottom());
        EXPECT_TRUE(button.isVisible());
    }

    // The buttons divide whatever width they get: 6 columns of width / 6, rows of height / 2.
    dynamicsChooser.setSize(240, 80);
    // "N" fills the first column over both rows. The other ten buttons take columns 1 to 5, so
    // index 7, "pp", sits at ((7 % 5 + 1) * 40, 40) = (120, 40).
    EXPECT_EQ(dynamicsChooser.getNormalButton().getBounds(), juce::Rectangle<int>(0, 0, 40, 80));
    EXPECT_EQ(dynamicsChooser.getNormalButton().getButtonText(), "N");
    const char* const loud[]{"mf", "f", "ff", "fff", "ffff", "mp", "p", "pp", "ppp", "pppp"};
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(dynamicsChooser.getButton(i).getButtonText(), loud[i]) << i;
        EXPECT_EQ(dynamicsChooser.getButton(i).getBounds(),
                  juce::Rectangle<int>((i % 5 + 1) * 40, (i / 5) * 40, 40, 40))
            << i;
    }
    // Integer division drops the remainder: 250 / 6 = 41 and 81 / 2 = 40. The last button starts
    // at 5 * 41 = 205 and ends at 246, which leaves 4 px free on the right and 1 px at the bottom.
    dynamicsChooser.setSize(250, 81);
    EXPECT_EQ(dynamicsChooser.getNormalButton().getBounds(), juce::Rectangle<int>(0, 0, 41, 80));
    EXPECT_EQ(dynamicsChooser.getButton(9).getBounds(), juce::Rectangle<int>(205, 40, 41, 40));

    // The expected geometry for one size. The shorter side decides the radius, so 300 x 240 gives
    // the same rings as 240 x 240, and 120 x 180 gives a radius of 60.
    struct Ring
    {
        int width, height;
        float radius, thickness, outer, inner;
    };
    // The rings are spaced a little wider than they are thick: 100 - 60 = 40 against 38, and 50 -
    // 30 = 20 against 18. That leaves a gap of 2 px between them at both scales.
    for (const auto& ring : {Ring{240, 240, 120.0f, 38.0f, 100.0f, 60.0f}, Ring{300, 240, 120.0f, 38.0f, 100.0f, 60.0f},
                             Ring{120, 180, 60.0f, 18.0f, 50.0f, 30.0f}})
    {
        SCOPED_TRACE(ring.width);
        keyChooser.setSize(ring.width, ring.height);
        const auto geometry = keyChooser.getGeometry();
        EXPECT_EQ(geometry.centre, juce::Point<float>(ring.width / 2.0f, ring.height / 2.0f));
        EXPECT_FLOAT_EQ(geometry.radius, ring.radius);
        EXPECT_FLOAT_EQ(geometry.thickness, ring.thickness);
        EXPECT_FLOAT_EQ(geometry.outerRadius, ring.outer);
        EXPECT_FLOAT_EQ(geometry.innerRadius, ring.inner);
    }

    // Segment j spans j x 30 degrees +- 15 and its ring's thickness: at 240 x 240 the outer ring covers
    // 81 to 119 px from the centre, the inner one 41 to 79.
    keyChooser.setSize(240, 240);
    // Turns a distance and a clockwise angle from the top into a point of the 240 x 240 chooser.
    // It is computed independently of segmentPoint, with the centre written out as 120.
    const auto at = [](float radius, float degrees)
    {
        const float angle = juce::degreesToRadians(degrees);
        return juce::Point<float>(120.0f + radius * std::sin(angle), 120.0f - radius * std::cos(angle));
    };
    struct Hit
    {
        float radius, degrees;
        int segment, mode; // -1: no segment
    };
    // The pairs straddle the borders: 14 and 16 degrees lie on either side of the one at 15, 344.5
    // is just short of segment 0, and 84 and 76 px lie on either side of the gap at 80. The last
    // three miss both rings, through the hole or beyond the edge.
    const Hit hits[]{{100.0f, 0.0f, 0, 0},    {100.0f, 14.0f, 0, 0}, {100.0f, 16.0f, 1, 0},
                     {100.0f, 330.0f, 11, 0}, {60.0f, 240.0f, 8, 1}, {60.0f, 345.0f - 0.5f, 11, 1},
                     {84.0f, 90.0f, 3, 0},    {76.0f, 90.0f, 3, 1},  {30.0f, 0.0f, -1, -1},
                     {122.0f, 0.0f, -1, -1},  {0.0f, 0.0f, -1, -1}};
    for (const auto& hit : hits)
    {
        SCOPED_TRACE(juce::String(hit.radius) + " px at " + juce::String(hit.degrees) + " degrees");
        int segment = -1, mode = -1;
        // The break leaves only the inner loop; the outer one stops because segment is no longer
        // negative. A point in no segment leaves both values at -1, which is what the rows for
        // misses expect.
        for (int j = 0; j < 12 && segment < 0; ++j)
            for (int m : {0, 1})
                if (keyChooser.getSegmentPath(j, m).contains(at(hit.radius, hit.degrees), 1.0f))
                {
                    segment = j;
                    mode = m;
                    break;
                }
        EXPECT_EQ(segment, hit.segment);
        EXPECT_EQ(mode, hit.mode);
    }

    // The three choosers at their ideal sizes, side by side.
    juce::Image all(juce::Image::ARGB, 740, 240, true);
    {
        // The inner block ends the Graphics object before the image is saved, so the drawing is
        // complete by then. The offsets 0, 250 and 500 put 10 px between choosers of 240, which
        // adds up to the width of 740.
        juce::Graphics g(all);
        g.fillAll(song.lookAndFeel.findColour(juce::PopupMenu::backgroundColourId));
        timeChooser.setSize(240, 80);
        dynamicsChooser.setSize(240, 80);
        g.drawImageAt(timeChooser.createComponentSnapshot(timeChooser.getLocalBounds()), 0, 0);
        g.drawImageAt(dynamicsChooser.createComponentSnapshot(dynamicsChooser.getLocalBounds()), 250, 0);
        g.drawImageAt(keyChooser.createComponentSnapshot(keyChooser.getLocalBounds()), 500, 0);
    }
    editor_testing::saveScreenshot(all);

    const char* const majors[]{"C", "G", "D", "A", "E", "B", "F#", "Db", "Ab", "Eb", "Bb", "F"};
    const char* const minors[]{"Am", "Em", "Bm", "F#m", "C#m", "G#m", "D#m", "Bbm", "Fm", "Cm", "Gm", "Dm"};
    // The circle counts up to six sharps and then continues with flats: segment 6 is 6, segment 7
    // is 7 - 12 = -5, and segment 11 is -1.
    const int fifths[]{0, 1, 2, 3, 4, 5, 6, -5, -4, -3, -2, -1};
    for (int j = 0; j < 12; ++j)
    {
        EXPECT_EQ(KeySignaturePopupComponent::getSegmentText(j, 0), majors[j]);
        EXPECT_EQ(KeySignaturePopupComponent::getSegmentText(j, 1), minors[j]);
        EXPECT_EQ(KeySignaturePopupComponent::fifthsOfSegment(j), fifths[j]);
    }
}

// Follows one choice from start to end: the current value refuses a click, another button is
// hovered and clicked, the change reaches the track, and a single undo restores it. Each theme
// starts with a new Song, so changes and history begin empty.
TEST(MarkPopups, TimeSignatureClickWritesOneUndoStepAndClosesTheMenu)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Song song(dark);
        // Puts the song into a window before open() is called, since the menu takes this component
        // as its target.
        WindowDriver driver(song);
        CallbackRecord record;
        auto& track = song.score().GetTimeSignatureTrack();
        auto* chooser = song.open(
            std::make_unique<TimeSignaturePopupComponent>(&song.marks, mark(track, 0), 0, record.callback(song)));
        EXPECT_EQ(chooser->getWidth(), 240);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(chooser->getButton(i).isEnabled(), i != 2) << i;
        saveThemed(song.menuSnapshot(*chooser), dark);

        // The current value's button, dimmed towards the menu background; the others in colour 18.
        const auto face = song.lookAndFeel.findColour(18);
        const auto menuBackground = song.lookAndFeel.findColour(juce::PopupMenu::backgroundColourId);
        // Laying the menu background at 60 percent over the face leaves 40 percent of the button's
        // own colour.
        EXPECT_TRUE(near(faceOf(song, chooser->getButton(2)), face.overlaidWith(menuBackground.withAlpha(0.6f))));
        EXPECT_TRUE(near(faceOf(song, chooser->getButton(0)), face));

        // Clicking the disabled 4/4 does nothing.
        song.menuDriver->click(song.menuDriver->centreOf(chooser->getButton(2)));
        // The menu would still be open right after the click whatever the chooser did. Waiting for
        // a round of its timer gives a wrong close or write the time to show up.
        pumpTimerRound(kMenuPoll);
        EXPECT_TRUE(song.menuOpen());
        EXPECT_TRUE(song.marks.changes.empty());

        // Under the mouse the button lights in the accent colour.
        song.menuDriver->moveTo(song.menuDriver->centreOf(chooser->getButton(6)));
        // A loaded machine may take longer than one pump to deliver the move.
        pumpUntil([&] { return near(faceOf(song, chooser->getButton(6)), song.lookAndFeel.findColour(0)); },
                  "the hovered button's accent");
        saveThemed(song.menuSnapshot(*chooser), dark, "hovered");

        song.menuDriver->click(song.menuDriver->centreOf(chooser->getButton(6)));
        waitForClose(song);
        // The item's own id shows that the chooser triggered the item. A dismissed menu would
        // report 0.
        EXPECT_EQ(song.menuResult, -1);
        // An assertion instead of an expectation, because the lines below index the first entry.
        ASSERT_EQ(song.marks.changes.size(), 1u);
        EXPECT_EQ(song.marks.changes[0].index, 0);
        EXPECT_FALSE(song.marks.changes[0].adjust);
        EXPECT_EQ(record.calls, 1);
        // Together with the open menu checked below, this fixes the sequence: write the mark, call
        // back, then close.
        EXPECT_EQ(record.changesSeen, 1);
        EXPECT_TRUE(record.menuOpenSeen);

        const auto written = track.GetEvent(0);
        // Checks the stored type separately, since the cast below would also turn the text "6"
        // into 6.
        EXPECT_TRUE(written["Beats"].isInt());
        EXPECT_EQ(static_cast<int>(written["Beats"]), 6);
        EXPECT_EQ(static_cast<int>(written["BeatType"]), 8);
        EXPECT_EQ(song.undo.getUndoDescriptions(), juce::StringArray({"Change Time Signature"}));
        ASSERT_TRUE(song.undo.undo());
        EXPECT_EQ(static_cast<int>(track.GetEvent(0)["Beats"]), 4);
        EXPECT_EQ(static_cast<int>(track.GetEvent(0)["BeatType"]), 4);
        // After one undo nothing is left, so beats and beat type were written in the same step.
        EXPECT_FALSE(song.undo.canUndo());
    }
}

// First checks which button is disabled for various values, without a menu, then picks "N" for a
// second mark through a real menu in both themes.
TEST(MarkPopups, DynamicsDisableTheCurrentValueAndWriteTheChosenOne)
{
    // Value 11 lies outside the table: nothing is disabled.
    struct Case
    {
        int value;
        int disabled; // -1 the "N" button, 0-9 the others, 99 none
    };
    // Values above 5 map to the first row and those below 5 to the second: 8 is index 8 - 6 = 2,
    // "ff", and 0 is index 9, "pppp". The middle value 5 belongs to "N".
    const Case cases[]{{5, -1}, {8, 2}, {0, 9}, {11, 99}};
    {
        Song song(true);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.value);
            DynamicsPopupComponent chooser(&song.marks, CreateDynamicsTree(0, c.value), 0, {});
            // The marker 99 equals neither -1 nor an index from 0 to 9, so for that case all
            // eleven buttons are expected to be enabled.
            EXPECT_EQ(chooser.getNormalButton().isEnabled(), c.disabled != -1);
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(chooser.getButton(i).isEnabled(), c.disabled != i) << i;
        }
    }

    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Song themed(dark);
        WindowDriver driver(themed);
        auto& track = themed.score().GetDynamicsTrack();
        // Added with no undo manager, so the setup stays out of the history and the final check
        // finds only the chooser's step. The new mark gets index 1, which shows whether the
        // chooser passes its index on.
        ASSERT_TRUE(track.AddEvent(CreateDynamicsTree(7680, 3), nullptr));
        CallbackRecord record;
        auto* chooser = themed.open(
            std::make_unique<DynamicsPopupComponent>(&themed.marks, mark(track, 1), 1, record.callback(themed)));
        EXPECT_FALSE(chooser->getButton(6).isEnabled()); // "p", the mark's value 3
        saveThemed(themed.menuSnapshot(*chooser), dark);

        // "N" is the tall button on the left.
        themed.menuDriver->click(themed.menuDriver->centreOf(chooser->getNormalButton()));
        waitForClose(themed);
        ASSERT_EQ(themed.marks.changes.size(), 1u);
        EXPECT_EQ(themed.marks.changes[0].index, 1);
        EXPECT_FALSE(themed.marks.changes[0].adjust);
        EXPECT_EQ(record.changesSeen, 1);
        EXPECT_TRUE(record.menuOpenSeen);
        EXPECT_EQ(static_cast<int>(track.GetEvent(1)["Value"]), 5);
        // The chooser writes a whole tree, so the mark's position has to survive the change of its
        // value.
        EXPECT_EQ(static_cast<int>(track.GetEvent(1)["Clock"]), 7680);
        EXPECT_EQ(static_cast<int>(track.GetEvent(0)["Value"]), 5);
        EXPECT_EQ(themed.undo.getUndoDescriptions(), juce::StringArray({"Change Dynamic"}));
    }
}

// Compares drawn pixels for all 24 segments, then hovers over one of them. The menus are dismissed
// without a choice, so at the end the document must have received no change.
TEST(MarkPopups, KeyCircleShadesTheCurrentKeyAndLightsTheHoveredOne)
{
    struct Case
    {
        int fifths, mode;
        int segment;
    };
    // Negative counts wrap by 12: -1 becomes segment 11 and -4 becomes 8. -6 lands on segment 6,
    // which is labelled "F#", and 7 stays on segment 7, labelled "Db", as these keys share a place
    // on the circle.
    const Case cases[]{{-1, 0, 11}, {-6, 0, 6}, {7, 0, 7}, {0, 1, 0}, {-4, 1, 8}};
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Song song(dark);
        WindowDriver driver(song);
        const auto face = song.lookAndFeel.findColour(18);
        const auto menuBackground = song.lookAndFeel.findColour(juce::PopupMenu::backgroundColourId);
        // The alpha 153 is 60 percent of 255, the same dimming as for the disabled time signature
        // button.
        const auto shaded = face.overlaidWith(menuBackground.withAlpha(static_cast<juce::uint8>(153)));
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(c.fifths) + " " + juce::String(c.mode));
            auto* chooser = song.open(std::make_unique<KeySignaturePopupComponent>(
                &song.marks, CreateKeyTree(0, c.mode, c.fifths), 0, std::function<void()>()));
            EXPECT_EQ(chooser->getCurrentSegment(), c.segment);
            EXPECT_EQ(chooser->getCurrentMode(), c.mode);
            // Away from the chooser, only the current key is shaded.
            song.menuDriver->moveTo({1.0f, 1.0f});
            // The previous menu left the pointer over a segment. The hover has to be gone before
            // the pixels are read, or its accent would hide the shading.
            pumpTimerRound(kMenuPoll);
            for (int j = 0; j < 12; ++j)
                for (int mode : {0, 1})
                {
                    const bool current = j == c.segment && mode == c.mode;
                    // Tests both directions: the current key must be shaded, and the other 23
                    // segments must not be.
                    EXPECT_EQ(near(pixelOfSegment(song, *chooser, j, mode), shaded), current) << j << " " << mode;
                }
            if (c.fifths == -1)
                saveThemed(song.menuSnapshot(*chooser), dark, "current");

            // The segment under the mouse lights in the accent colour.
            const int hovered = (c.segment + 3) % 12;
            // The hovered segment lies a quarter turn from the current one, for example (11 + 3) %
            // 12 = 2, so accent and shading can't fall on the same segment.
            song.menuDriver->moveTo(song.menuDriver->toWindow(*chooser, segmentPoint(*chooser, hovered, 1)));
            pumpUntil([&] { return near(pixelOfSegment(song, *chooser, hovered, 1), song.lookAndFeel.findColour(0)); },
                      "the hovered segment's accent");
            // The outer segment at the same angle must stay unlit, so the hover has to tell the
            // rings apart as well as the angles.
            EXPECT_FALSE(near(pixelOfSegment(song, *chooser, hovered, 0), song.lookAndFeel.findColour(0)));
            if (c.fifths == -1)
                saveThemed(song.menuSnapshot(*chooser), dark, "hovered");
            // The loop opens the next menu on the same Song, so this one must have delivered its
            // result first. A late result would otherwise be taken for that of the new menu.
            juce::PopupMenu::dismissAllActiveMenus();
            waitForClose(song);
        }
        EXPECT_TRUE(song.marks.changes.empty());
    }
}

// Runs the same choice with the adjust setting on and off and checks that the flag reaches
// ChangeMark. The setting lives in a shared Config instance, so it is set before the chooser is
// made.
TEST(MarkPopups, KeyReleaseOnAnotherKeyWritesItWithTheAdjustSetting)
{
    for (bool adjust : {true, false})
    {
        SCOPED_TRACE(adjust ? "adjust" : "no adjust");
        Config::getInstance().setAdjustBackgroundAndLyrics(adjust);
        // The flag doubles as the theme here, so the two passes also cover dark and light.
        Song song(adjust);
        WindowDriver driver(song);
        auto& track = song.score().GetKeyTrack();
        ASSERT_TRUE(track.AddEvent(CreateKeyTree(7680, 0, -6), nullptr));
        CallbackRecord record;
        auto* chooser = song.open(
            std::make_unique<KeySignaturePopupComponent>(&song.marks, mark(track, 1), 1, record.callback(song)));

        // The current key ("F#", segment 6 of a Gb major mark), the centre disc and a corner do nothing.
        for (const auto& point : {segmentPoint(*chooser, 6, 0), chooser->getGeometry().centre,
                                  juce::Point<float>(3.0f, 3.0f), juce::Point<float>(236.0f, 236.0f)})
        {
            SCOPED_TRACE(point.toString());
            // The corners lie about 165 px from the centre, well beyond the outer edge at 119, and
            // the centre lies inside the hole. Only the first point hits a segment, the one of the
            // current key.
            song.menuDriver->click(song.menuDriver->toWindow(*chooser, point));
            pumpTimerRound(kMenuPoll);
            EXPECT_TRUE(song.menuOpen());
        }
        EXPECT_TRUE(song.marks.changes.empty());
        EXPECT_EQ(record.calls, 0);

        // Inner segment 8: "Fm".
        song.menuDriver->click(song.menuDriver->toWindow(*chooser, segmentPoint(*chooser, 8, 1)));
        waitForClose(song);
        EXPECT_EQ(song.menuResult, -1);
        ASSERT_EQ(song.marks.changes.size(), 1u);
        EXPECT_EQ(song.marks.changes[0].index, 1);
        EXPECT_EQ(song.marks.changes[0].adjust, adjust);
        EXPECT_EQ(record.calls, 1);
        EXPECT_EQ(record.changesSeen, 1);
        EXPECT_TRUE(record.menuOpenSeen);
        const auto written = track.GetEvent(1);
        // Segment 8 is past 6, so it is written as 8 - 12 = -4, and the inner ring gives mode 1.
        EXPECT_EQ(static_cast<int>(written["Fifths"]), -4);
        EXPECT_EQ(static_cast<int>(written["Mode"]), 1);
        EXPECT_EQ(static_cast<int>(written["Clock"]), 7680);
        EXPECT_EQ(song.undo.getUndoDescriptions(), juce::StringArray({"Change Key Signature"}));
        ASSERT_TRUE(song.undo.undo());
        // The undo brings back -6 and not the equivalent 6, so the original spelling of the key is
        // restored.
        EXPECT_EQ(static_cast<int>(track.GetEvent(1)["Fifths"]), -6);
    }
    // Config outlives this test, so the setting is left at true and not at the loop's last value,
    // false.
    Config::getInstance().setAdjustBackgroundAndLyrics(true);
}
