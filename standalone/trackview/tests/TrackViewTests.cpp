// The track headers and the track list over a real controller: layout tables, painting checked in
// pixels, and the gestures (slider drags, clicks, menus, renames, freezes, reordering) through a real
// window's peer, with the controller's records, undo history and breadcrumbs checked afterwards.

#include "document/EventTrees.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/testing/FakeDialogService.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/Pump.h"
#include "editor/testing/RecordingDownloadManager.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/SpeakerItemComponent.h"
#include "editor/widgets/StatusBarContainer.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/testing/RecordingControllerOwner.h"
#include "standalone/tracks/AudioController.h"
#include "standalone/trackview/TrackListArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{

using editor_testing::pumpFor;
using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// Goes by accessibility role and title, since the items of an open popup menu are not components a
// test can reach by type. The isShowing() check leaves out items that exist but are not on screen.
// The result is null when no open menu holds the text, which the tests use to prove an item
// absent.
juce::Component* findMenuItem(const juce::String& text)
{
    return editor_testing::findOnDesktop<juce::Component>(
        [&](juce::Component& c)
        {
            auto* handler = c.getAccessibilityHandler();
            return handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem &&
                   handler->getTitle() == text && c.isShowing();
        });
}

// Unlike findMenuItem(), this walks every desktop window to its leaves, so the same item in two
// menus counts twice. A press that opened both a header's menu and the list's own would give 2 for
// "Add Song Track" where the tests expect 1.
int countMenuItems(const juce::String& text)
{
    int count = 0;
    // A std::function and not `auto`, because the lambda calls itself by name for the children and
    // captures itself by reference. It has to stay alive for the whole walk.
    std::function<void(juce::Component&)> visit = [&](juce::Component& c)
    {
        auto* handler = c.getAccessibilityHandler();
        if (handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem &&
            handler->getTitle() == text && c.isShowing())
            ++count;
        for (auto* child : c.getChildren())
            visit(*child);
    };
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        visit(*desktop.getComponent(i));
    return count;
}

void closeMenus()
{
    // dismissAllActiveMenus() returns false when no menu was open, so the 200 ms wait is paid only
    // when there is a window to take down. That makes the call cheap enough for the destructor,
    // where usually nothing is open.
    if (juce::PopupMenu::dismissAllActiveMenus())
        pumpFor(juce::RelativeTime::milliseconds(200));
}

// Clicks the menu item `text` of the menu that is open.
void chooseMenuItem(const juce::String& text)
{
    // An ASSERT in a helper leaves only the helper. When the menu never comes up the test goes on
    // after chooseMenuItem() with nothing chosen, and fails again at its own checks.
    ASSERT_TRUE(pumpUntil([&] { return findMenuItem(text) != nullptr; }, "the menu"));
    // A JUCE popup disregards a mouse release that comes right after it opened, so clicking at
    // once could choose nothing.
    pumpFor(juce::RelativeTime::milliseconds(300));
    // Looked up again, because messages ran during the wait and a pointer taken before it might
    // belong to an item that has gone.
    auto* item = findMenuItem(text);
    ASSERT_NE(item, nullptr) << text;
    auto menu = WindowDriver::forDesktopWindow(*item->getTopLevelComponent());
    menu->click(menu->centreOf(*item));
    pumpFor(juce::RelativeTime::milliseconds(100));
}

// The window content: a status-bar stand-in that keeps what the headers report.
struct Stage : editor_testing::Backdrop, StatusBarContainer
{
    // Kept in order of arrival as level and text, so a test can compare a whole entry, and can
    // show with an empty vector that an operation was refused silently.
    void showStatusMessage(int level, const juce::String& text) override { messages.emplace_back(level, text); }
    std::vector<std::pair<int, juce::String>> messages;
};

// A controller with a new project (Singer1, Audio1), its song tracks over the recording engine unless
// `realVoice` (then the default voice sings), and the track list that the track panel would keep in
// step with the controller: rebuilt when the track count changes, refreshed otherwise. The gestures
// run on two song tracks with the default voice and two audio tracks.
struct Tracks : RecordingControllerOwner, juce::ChangeListener
{
    // Exactly one of `folders` and `plainFolders` is set, depending on `realVoice`, and the
    // catalogue reads its voices from the matching place. The controller gets the catalogue only
    // with the real voice; otherwise it gets null there, and the track list still takes its
    // speakers from the catalogue in show().
    explicit Tracks(bool realVoice = false, bool dark = true)
        : theme(dark), folders(realVoice ? std::make_unique<DefaultVoiceFolders>() : nullptr),
          plainFolders(realVoice ? nullptr : std::make_unique<ScopedTrackFolders>()),
          catalog(realVoice ? InstalledVoicesFolder() : plainFolders->voices),
          controller(devices, nullptr, &log.pointer, realVoice ? &catalog : nullptr, &downloads, this)
    {
        // Has to come before NewProject(), which already makes a song track: a factory set later
        // would leave Singer1 without the recording engine.
        if (!realVoice)
            controller.SetSingerEngineFactory([] { return std::make_unique<RecordingSingerEngine>(); });
        controller.NewProject();
        // Both broadcasters are followed, because an undo or redo has to bring the headers up to
        // date just as a direct change does. No list exists yet, so the callback does nothing
        // until show().
        controller.addChangeListener(this);
        controller.GetUndoManager().addChangeListener(this);
    }
    ~Tracks() override
    {
        // An open menu was started by a header or by the list, so it is dismissed while these
        // still exist.
        closeMenus();
        // The voice boxes' hints live in the window: the list goes first.
        area.reset();
        // Left to themselves the members would go in reverse order of declaration, the driver
        // before the list. The explicit resets turn that round, so the window is still there while
        // the list is taken down.
        driver.reset();
        controller.GetUndoManager().removeChangeListener(this);
        controller.removeChangeListener(this);
    }

    juce::File voices() const { return plainFolders != nullptr ? plainFolders->voices : InstalledVoicesFolder(); }

    // Adds tracks at the end: 's' a song track, 'a' an audio track.
    void add(const std::string& types)
    {
        // Any letter other than 's' adds an audio track (type 2). On failure the ASSERT ends add()
        // but not the calling test, and the remaining letters are not added.
        for (char type : types)
            ASSERT_TRUE(controller.AddTrack(type == 's' ? 0 : 2, -1, {}));
    }

    // The list in a window, `width` wide, rows of `row` pixels.
    void show(int width = 320, int row = 60, int height = 0)
    {
        // Can be called again for another row height once the previous list and driver have been
        // reset, list first, as the screenshot test does. Tracks added before the call are counted
        // in the default height.
        area = std::make_unique<TrackListArea>(controller, catalog.getSpeakers(), &downloads, voices());
        content().setRowHeight(row);
        // With no height given, the window fits all the rows: 30 pixels above the content, 12
        // below it, and 20 free pixels under the last header. Two tracks of 60 give 30 + 12 + 120
        // + 20 = 182, of which the content gets 140.
        area->setBounds(0, 0, width, height > 0 ? height : 30 + 12 + row * controller.GetNumTracks() + 20);
        stage.setSize(area->getWidth(), area->getHeight());
        stage.addAndMakeVisible(*area);
        driver = std::make_unique<WindowDriver>(stage);
        editor_testing::waitForSplash(*driver);
    }

    TrackListContent& content() { return area->getContent(); }
    TrackInfoPanel& header(int i) { return *content().getHeader(i); }

    TrackRecord record(int i) const
    {
        TrackRecord r;
        // EXPECT and not ASSERT, since the ASSERT macros need a function returning void. A bad
        // index is reported with its number and yields a default record, so the caller's own
        // comparison may fail as well.
        EXPECT_TRUE(controller.GetTrackRecord(i, r)) << i;
        return r;
    }
    std::vector<juce::String> names() const
    {
        std::vector<juce::String> out;
        for (int i = 0; i < controller.GetNumTracks(); ++i)
            out.push_back(record(i).name);
        return out;
    }
    std::vector<int> states() const
    {
        std::vector<int> out;
        for (int i = 0; i < controller.GetNumTracks(); ++i)
            out.push_back(record(i).state);
        return out;
    }
    // JUCE lists the step that would be undone next first, so index 0 is the newest one.
    juce::StringArray undoSteps() { return controller.GetUndoManager().getUndoDescriptions(); }
    // Breadcrumbs that begin with `prefix`.
    std::vector<std::string> crumbs(const std::string& prefix) const
    {
        // The text may stand anywhere in a line, so a short search also matches longer names that
        // contain it. The volume test therefore looks for "SetVolume index = 0, value", which does
        // not count the SetVolumeToUndoManager lines along with the live ones.
        std::vector<std::string> out;
        for (const auto& line : log.Lines())
            if (line.find(prefix) != std::string::npos)
                out.push_back(line);
        return out;
    }
    // Lets the controller's change message reach the list.
    void settle() { pumpFor(juce::RelativeTime::milliseconds(120)); }

    // Passes true while the header count still matches the track count, which keeps the header
    // objects and refreshes them. Tests rely on this when they hold a slider or label reference
    // across settle(). Adding or removing a track replaces the headers, so such references must be
    // fetched again through header(). Before show() there is no list and the message is ignored.
    void changeListenerCallback(juce::ChangeBroadcaster*) override
    {
        if (area != nullptr)
        {
            content().rebuildHeaders(content().getNumHeaders() == controller.GetNumTracks());
            content().layoutHeaders();
        }
    }

    // The order of these members matters. The catalogue reads the folders above it, and the
    // controller is given pointers to the catalogue, the downloads and the log, and a reference to
    // the devices, so all of them must be built before it and outlive it. The stage, the list and
    // the driver come later because they depend on the controller or on each other.
    editor_testing::ScopedTheme theme;
    std::unique_ptr<DefaultVoiceFolders> folders;
    std::unique_ptr<ScopedTrackFolders> plainFolders;
    VoiceCatalog catalog;
    editor_testing::RecordingDownloadManager downloads;
    BreadcrumbLog log;
    juce::AudioDeviceManager devices;
    AudioController controller;
    Stage stage;
    std::unique_ptr<TrackListArea> area;
    std::unique_ptr<WindowDriver> driver;
};

juce::Rectangle<int> boundsOf(juce::Component& c)
{
    return c.getBounds();
}

// Compares channel by channel and ignores alpha. The default of 3 absorbs rounding in blending
// while still telling the theme's colours apart. The channel values are promoted to int before the
// subtraction, so a darker first colour gives a negative difference and not a wrapped one.
bool near(juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// The right and bottom edges are excluded, as in any juce::Rectangle. A rectangle reaching past
// the image does not fail: such pixels read as transparent black, which near() takes for black
// because it ignores alpha.
int countPixels(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += near(image.getPixelAt(x, y), colour) ? 1 : 0;
    return count;
}

} // namespace

// The panels are used without a window, since setSize() alone lays out the children. Track 0 is a
// song track and track 1 an audio track. One panel per track goes through all its cases in turn,
// so each case also shows that nothing is left over from the size before.
TEST(TrackInfoPanel, ChildrenFollowTheHeaderSize)
{
    Tracks f;
    struct Case
    {
        int w, h, track;
        // Only the children listed are compared. An empty list, as for the height of 40, checks
        // just the sliders' visibility and the label texts.
        std::vector<std::pair<const char*, juce::Rectangle<int>>> bounds;
        bool sliders;
        const char* volumeText;
    };
    // The bounds can be checked by hand. At 240 x 41 the volume and pan groups share x 92 to 218,
    // 126 pixels, so each gets 63: a 30-pixel label and a 33-pixel slider. At 240 x 60 the slider
    // runs from 180 to 238, two pixels short of the edge; at 320 it ends at 298, two pixels plus
    // the 20-pixel strip.
    const std::vector<Case> cases{
        // Compact: row 1 only, mute, solo, freeze (or its gap), a gap and the name.
        {240,
         30,
         0,
         {{"mute", {73, 3, 20, 18}},
          {"solo", {93, 3, 20, 18}},
          {"freeze", {113, 3, 20, 18}},
          {"name", {145, 2, 73, 20}}},
         false,
         "VOL"},
        {240, 30, 1, {{"mute", {73, 3, 20, 18}}, {"solo", {93, 3, 20, 18}}, {"name", {145, 2, 73, 20}}}, false, "VOL"},
        // Tall, U = 103, short labels.
        {240,
         60,
         0,
         {{"voice", {20, 0, 103, 60}},
          {"name", {125, 2, 113, 20}},
          {"mute", {125, 22, 20, 17}},
          {"solo", {145, 22, 20, 17}},
          {"volume label", {165, 22, 15, 17}},
          {"volume", {180, 22, 58, 17}},
          {"freeze", {145, 39, 20, 17}},
          {"pan label", {165, 39, 15, 17}},
          {"pan", {180, 39, 58, 17}}},
         true,
         "V"},
        // Wide enough for "VOL" and "PAN" and a 20-pixel free strip at the right.
        {320,
         60,
         0,
         {{"name", {125, 2, 173, 20}},
          {"volume label", {165, 22, 30, 17}},
          {"volume", {195, 22, 103, 17}},
          {"pan label", {165, 39, 30, 17}},
          {"pan", {195, 39, 103, 17}}},
         true,
         "VOL"},
        // 40 pixels leave 16 below row 1: no sliders; 41 leave 17.
        {240, 40, 0, {}, false, "VOL"},
        {240,
         41,
         0,
         {{"volume label", {92, 22, 30, 17}},
          {"volume", {122, 22, 33, 17}},
          {"pan label", {155, 22, 30, 17}},
          {"pan", {185, 22, 33, 17}}},
         true,
         "VOL"},
    };
    std::vector<std::unique_ptr<TrackInfoPanel>> panels;
    for (int t = 0; t < 2; ++t)
        panels.push_back(std::make_unique<TrackInfoPanel>(t, f.controller, std::vector<SpeakerInformation_V2>{},
                                                          nullptr, f.voices()));
    for (const auto& c : cases)
    {
        auto& p = *panels[static_cast<size_t>(c.track)];
        p.setSize(c.w, c.h);
        // An audio track has no freeze button or voice box, so these two entries are null for
        // track 1. The ASSERT below catches a case that names one of them before it is
        // dereferenced.
        const std::map<std::string, juce::Component*> children{
            {"mute", &p.getMuteButton()},     {"solo", &p.getSoloButton()},    {"freeze", p.getFreezeButton()},
            {"name", &p.getNameLabel()},      {"voice", p.getVoiceBox()},      {"volume label", &p.getVolumeLabel()},
            {"volume", &p.getVolumeSlider()}, {"pan label", &p.getPanLabel()}, {"pan", &p.getPanSlider()}};
        const auto where = juce::String(c.w) + " x " + juce::String(c.h) + " track " + juce::String(c.track);
        for (const auto& [name, expected] : c.bounds)
        {
            ASSERT_NE(children.at(name), nullptr) << name << " " << where;
            EXPECT_EQ(boundsOf(*children.at(name)), expected) << name << " " << where;
        }
        for (juce::Slider* slider :
             {static_cast<juce::Slider*>(&p.getVolumeSlider()), static_cast<juce::Slider*>(&p.getPanSlider())})
            EXPECT_EQ(slider->isVisible(), c.sliders) << where;
        EXPECT_EQ(p.getVolumeLabel().isVisible(), c.sliders) << where;
        EXPECT_EQ(p.getVolumeLabel().getText(), c.volumeText) << where;
        // The two labels shorten together, so one text in the table settles both: "V" goes with
        // "P", and "VOL" with "PAN".
        EXPECT_EQ(p.getPanLabel().getText(), juce::String(c.volumeText) == "V" ? "P" : "PAN") << where;
    }

    // 81 sizes on both tracks, with no expected positions. They include widths at and below the
    // 20-pixel number column and below the 103-pixel voice column, where there is no room for what
    // the layout would like to place. As the heights start again for each width, the panels shrink
    // as well as grow.
    for (int w : {10, 15, 19, 20, 21, 40, 80, 130, 400})
        for (int h : {10, 16, 24, 30, 41, 57, 58, 60, 120})
            for (auto& p : panels)
            {
                p->setSize(w, h);
                for (auto* child : p->getChildren())
                    EXPECT_TRUE(child->getWidth() >= 0 && child->getHeight() >= 0)
                        << child->getName() << " at " << w << " x " << h;
            }
}

TEST(TrackInfoPanel, ChildrenAreNamedAndSetUpForTheTrack)
{
    Tracks f;
    TrackInfoPanel song(0, f.controller, {}, nullptr, f.voices());
    TrackInfoPanel audio(1, f.controller, {}, nullptr, f.voices());
    std::set<juce::String> names;
    // The set folds equal names into one, so a count of 1 below means that the name is present.
    // Names are what distinguishes the children here, so renaming one in the header breaks this
    // test.
    for (auto* child : song.getChildren())
        names.insert(child->getName());
    for (const char* name : {"name label", "volume label", "pan label", "solo button", "mute button", "FreezeButton",
                             "volume slider", "pan slider"})
        EXPECT_EQ(names.count(name), 1u) << name;
    EXPECT_EQ(audio.getFreezeButton(), nullptr);
    EXPECT_EQ(audio.getVoiceBox(), nullptr);
    EXPECT_NE(song.getVoiceBox(), nullptr);

    auto& volume = song.getVolumeSlider();
    EXPECT_EQ(volume.getMinimum(), -100.0);
    EXPECT_EQ(volume.getMaximum(), 10.0);
    // The expected value has to go through float too: 0.1f widened to double is not the double
    // 0.1, and EXPECT_EQ compares exactly. The pan interval further down is written the same way.
    EXPECT_EQ(volume.getInterval(), static_cast<double>(0.1f));
    // The scale is skewed so that -6 dB sits in the middle of the slider. On a linear scale from
    // -100 to 10 the middle would be -45.
    EXPECT_NEAR(volume.valueToProportionOfLength(-6.0), 0.5, 1e-9);
    EXPECT_EQ(volume.getTextFromValue(-12.0), "-12.0 dB");
    EXPECT_EQ(song.getPanSlider().getInterval(), static_cast<double>(0.01f));
    EXPECT_NEAR(song.getPanSlider().valueToProportionOfLength(0.0), 0.5, 1e-9);

    auto& freeze = *song.getFreezeButton();
    EXPECT_EQ(freeze.findColour(juce::DrawableButton::backgroundColourId), juce::Colour(0xff505050));
    EXPECT_EQ(freeze.findColour(juce::DrawableButton::backgroundOnColourId), f.theme.lookAndFeel.findColour(0));
    EXPECT_EQ(freeze.getTooltip(), "Freeze track\nBy fixing the process, CPU usage can be reduced.");
}

TEST(TrackInfoPanel, PaintsItsNumberOutlineSelectionAndTheAudioTrackNote)
{
    for (bool dark : {true, false})
    {
        Tracks f(false, dark);
        // Track 1 is selected before the panels are built, so the one pair of snapshots covers
        // both outlines: the song header unselected and the audio header selected.
        f.controller.SetSelected(1, true);
        TrackInfoPanel song(0, f.controller, {}, nullptr, f.voices());
        TrackInfoPanel audio(1, f.controller, {}, nullptr, f.voices());
        const auto& lf = f.theme.lookAndFeel;
        for (auto* p : {&song, &audio})
            p->setSize(240, 60);

        const auto songImage = song.createComponentSnapshot(song.getLocalBounds());
        const auto audioImage = audio.createComponentSnapshot(audio.getLocalBounds());
        // Not selected: the colour-21 outline; selected: colour 0 over the children, two pixels wide.
        EXPECT_TRUE(near(songImage.getPixelAt(200, 0), lf.findColour(21))) << dark;
        // x = 124 lies in the gap between the voice column, which ends at 123, and the controls,
        // which start at 125, so the header's own background shows there.
        EXPECT_TRUE(near(songImage.getPixelAt(124, 50), lf.findColour(16))) << dark;
        EXPECT_TRUE(near(audioImage.getPixelAt(200, 1), lf.findColour(0))) << dark;
        // y = 2 is already inside the name label, which starts at (125, 2). Finding the selection
        // colour there proves that the outline is painted over the children and not beneath them.
        EXPECT_TRUE(near(audioImage.getPixelAt(200, 2), lf.findColour(0))) << dark;
        EXPECT_TRUE(near(audioImage.getPixelAt(239, 30), lf.findColour(0))) << dark;

        // The first header shows "0": its number box looks like a drawn "0" and not like a "1".
        const auto drawn = [&](const char* text)
        {
            juce::Image image(juce::Image::ARGB, 20, 20, true);
            juce::Graphics g(image);
            g.fillAll(lf.findColour(16));
            g.setColour(song.getNameLabel().findColour(juce::Label::textColourId));
            g.setFont(juce::Font(12.0f));
            g.drawText(text, juce::Rectangle<int>(0, 0, 20, 20), juce::Justification::centred, true);
            return image.getClippedImage({0, 1, 20, 19});
        };
        const auto number = songImage.getClippedImage({0, 1, 20, 19});
        // The comparison is relative: the box only has to be closer to "0" than to "1", so small
        // differences in glyph rendering do not matter.
        EXPECT_LT(editor_testing::fractionDiffering(number, drawn("0"), {0, 0, 20, 19}),
                  editor_testing::fractionDiffering(number, drawn("1"), {0, 0, 20, 19}));
        // Guards against an empty box, which might also resemble one digit more than the other.
        // The area is 20 x 19 = 380 pixels, so at least 12 of them must differ from the
        // background.
        EXPECT_GT(editor_testing::fractionDiffering(number, {0, 0, 20, 19}, lf.findColour(16)), 0.03);

        // The audio track's voice column: a white box holding the note in colour 0.
        const juce::Rectangle<int> box(29, 9, 103 - 18, 60 - 18);
        EXPECT_GT(countPixels(audioImage, box, juce::Colours::white), box.getWidth() * box.getHeight() / 4);
        EXPECT_GT(countPixels(audioImage, box, lf.findColour(0)), box.getWidth() * box.getHeight() / 10);
        EXPECT_TRUE(near(audioImage.getPixelAt(25, 5), juce::Colours::white));
        editor_testing::saveScreenshot(audioImage, dark ? "audio-dark" : "audio-light");
    }
}

TEST(TrackInfoPanel, SliderDragsMoveTheLevelLiveAndRecordOneStep)
{
    Tracks f(true);
    f.show();
    auto& volume = f.header(0).getVolumeSlider();
    // Gives the window position of a value on the slider's track, at half its height. Starting a
    // drag from the current value's position puts the press on the thumb, so the press itself does
    // not make the value jump.
    const auto at = [&](juce::Slider& s, double value) {
        return f.driver->toWindow(s, {static_cast<float>(s.getPositionOfValue(value)), s.getHeight() / 2.0f});
    };
    // Cleared before each part, so that undoSteps() can be compared as a whole: one entry means
    // exactly one step was recorded since.
    f.controller.GetUndoManager().clearUndoHistory();

    // A click on the thumb moves nothing and records nothing.
    f.driver->click(at(volume, 0.0));
    f.settle();
    EXPECT_TRUE(f.undoSteps().isEmpty()) << f.undoSteps().joinIntoString(", ");

    f.driver->drag(at(volume, 0.0), at(volume, -12.0), 8);
    f.settle();
    // The slider moves in steps of 0.1 dB, so the result may be off by half a step and a little
    // rounding.
    EXPECT_NEAR(f.record(0).volume, -12.0, 0.051);
    const auto live = f.crumbs("SetVolume index = 0, value");
    // A lower bound and not 8, because the number of live values depends on how the moves are
    // delivered. What matters is that the level follows during the drag and not only at its end.
    EXPECT_GE(live.size(), 4u);
    EXPECT_EQ(f.undoSteps(), juce::StringArray{"Change Volume"});
    EXPECT_EQ(f.crumbs("SetVolumeToUndoManager").size(), 1u);
    ASSERT_TRUE(f.controller.GetUndoManager().undo());
    // Undo goes back to the level from before the press, exactly 0.0, and not to the last live
    // value on the way. That is only possible if the start of the drag was kept for the step.
    EXPECT_EQ(f.record(0).volume, 0.0);
    ASSERT_TRUE(f.controller.GetUndoManager().redo());
    EXPECT_NEAR(f.record(0).volume, -12.0, 0.051);

    // Out and back again: live values, no step.
    f.controller.GetUndoManager().clearUndoHistory();
    const auto before = f.crumbs("SetVolume index = 0, value").size();
    f.driver->press(at(volume, -12.0));
    f.driver->moveTo(at(volume, -30.0));
    f.driver->moveTo(at(volume, -20.0));
    f.driver->moveTo(at(volume, -12.0));
    f.driver->release(at(volume, -12.0));
    f.settle();
    // Shows that the level did move in between. Without this check, a drag that never reached the
    // slider would also leave the history empty and pass.
    EXPECT_GT(f.crumbs("SetVolume index = 0, value").size(), before);
    EXPECT_TRUE(f.undoSteps().isEmpty()) << f.undoSteps().joinIntoString(", ");

    // Double click and alt-click both reset the pan to 0 in one step from where it was.
    for (bool alt : {false, true})
    {
        f.controller.SetPan(1, 0.35);
        // SetPan() reports its change by a message that has not run yet. The click position below
        // is taken from the slider's value, so the header is refreshed by hand first.
        f.header(1).refresh();
        f.controller.GetUndoManager().clearUndoHistory();
        auto& pan = f.header(1).getPanSlider();
        if (alt)
            f.driver->click(at(pan, pan.getValue()), juce::ModifierKeys::altModifier);
        else
            f.driver->doubleClick(at(pan, pan.getValue()));
        f.settle();
        EXPECT_NEAR(f.record(1).pan, 0.0, 1e-6) << alt;
        EXPECT_EQ(f.undoSteps(), juce::StringArray{"Change PAN"}) << alt;
        ASSERT_TRUE(f.controller.GetUndoManager().undo());
        EXPECT_NEAR(f.record(1).pan, 0.35, 1e-6) << alt;
    }
}

TEST(TrackInfoPanel, SoloAndMuteClicksShowTheRulesOnEveryHeader)
{
    Tracks f(true);
    f.add("sa");
    f.show();
    f.driver->click(f.driver->centreOf(f.header(1).getSoloButton()));
    // Each click is allowed to settle before the next, because the meaning of a mute click depends
    // on whether the button is lit, and that is updated only when the change message reaches the
    // headers.
    f.settle();
    f.driver->click(f.driver->centreOf(f.header(2).getMuteButton()));
    // Going by the lit buttons, state 0 is plain playing, 1 soloed, 2 muted and 3 silenced by
    // another track's solo; 2 and 3 both light mute. After the first click the tracks stand at 3,
    // 1, 3, 3, and the second turns track 2 from 3 into 1.
    f.settle();
    // Track 2 was silenced by the solo, so its mute button was lit: the click unmutes it, and with
    // another track soloed it joins the solo.
    EXPECT_EQ(f.states(), (std::vector<int>{3, 1, 1, 3}));
    const std::vector<std::pair<bool, bool>> lit{{false, true}, {true, false}, {true, false}, {false, true}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(f.header(i).getSoloButton().getToggleState(), lit[size_t(i)].first) << i;
        EXPECT_EQ(f.header(i).getMuteButton().getToggleState(), lit[size_t(i)].second) << i;
    }

    // Muting a soloed track: mute lit, solo dark; the last solo gone, the silenced tracks play again.
    f.driver->click(f.driver->centreOf(f.header(1).getMuteButton()));
    f.settle();
    // Until this click track 2 is still soloed, so tracks 0 and 3 stay silenced. Muting it ends
    // the last solo, and they go from 3 back to 0 while the two muted tracks stay at 2.
    f.driver->click(f.driver->centreOf(f.header(2).getMuteButton()));
    f.settle();
    EXPECT_EQ(f.states(), (std::vector<int>{0, 2, 2, 0}));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(f.header(i).getSoloButton().getToggleState()) << i;
        EXPECT_EQ(f.header(i).getMuteButton().getToggleState(), i == 1 || i == 2) << i;
    }
}

TEST(TrackInfoPanel, PressesSelectAndTheMenuAddsAtTheTrack)
{
    Tracks f(true);
    f.add("sa");
    f.show();
    // A right press on an unselected track selects it before the menu opens.
    f.driver->rightClick(f.driver->toWindow(f.header(2), {10.0f, 40.0f}));
    ASSERT_TRUE(pumpUntil([] { return findMenuItem("Remove Track") != nullptr; }, "the header menu"));
    EXPECT_TRUE(f.record(2).selected);
    EXPECT_EQ(countMenuItems("Add Song Track"), 1);
    EXPECT_NE(findMenuItem("Duplicate Track"), nullptr);
    closeMenus();

    // On the selected track it selects nothing again.
    const auto selections = f.crumbs("SetSelected").size();
    f.driver->rightClick(f.driver->toWindow(f.header(2), {10.0f, 40.0f}));
    ASSERT_TRUE(pumpUntil([] { return findMenuItem("Remove Track") != nullptr; }, "the header menu"));
    EXPECT_EQ(f.crumbs("SetSelected").size(), selections);
    closeMenus();

    // A left press on the voice box selects the track, and the refresh that follows opens the voice list.
    auto* box = f.header(0).getVoiceBox();
    ASSERT_NE(box, nullptr);
    f.driver->click(f.driver->centreOf(*box));
    f.settle();
    EXPECT_TRUE(f.record(0).selected);
    // The press only leaves a request, and the refresh that comes with the selection's change
    // message takes it up and opens the list. By now it must be used up, or a later refresh would
    // open the list again.
    EXPECT_FALSE(f.header(0).isVoiceListRequested());
    EXPECT_TRUE(
        pumpUntil([] { return editor_testing::findOnDesktop<SpeakerItemComponent>() != nullptr; }, "the voice list"));
    closeMenus();

    // "Add Song Track" from track 1 inserts there.
    const auto before = f.names();
    f.driver->rightClick(f.driver->toWindow(f.header(1), {10.0f, 40.0f}));
    chooseMenuItem("Add Song Track");
    f.settle();
    const auto after = f.names();
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(f.record(1).type, 0);
    EXPECT_EQ(after[0], before[0]);
    // The new track takes index 1 and pushes the old track 1 to 2. The list goes from four tracks
    // to five, so the headers are rebuilt and fetched afresh below.
    EXPECT_EQ(after[2], before[1]);
    EXPECT_EQ(f.content().getNumHeaders(), 5);
    EXPECT_EQ(f.undoSteps()[0], "Add Track");

    // Duplicate and remove act on the track the press selected.
    f.driver->rightClick(f.driver->toWindow(f.header(3), {10.0f, 40.0f}));
    chooseMenuItem("Remove Track");
    f.settle();
    EXPECT_EQ(f.controller.GetNumTracks(), 4);
    // With track 3 removed, the last of the five moves up from index 4 to 3. Had another track
    // been removed, the count would still be 4 but this name would differ.
    EXPECT_EQ(f.names()[3], after[4]);
}

TEST(TrackInfoPanel, ADoubleClickOnTheNameRenamesInOneStep)
{
    Tracks f(true);
    f.show();
    f.controller.GetUndoManager().clearUndoHistory();
    auto& name = f.header(0).getNameLabel();
    f.driver->doubleClick(f.driver->centreOf(name));
    ASSERT_TRUE(pumpUntil([&] { return name.getCurrentTextEditor() != nullptr; }, "the name editor"));
    // A press in the open editor selects nothing.
    const auto selections = f.crumbs("SetSelected").size();
    f.driver->click(f.driver->centreOf(*name.getCurrentTextEditor()));
    EXPECT_EQ(f.crumbs("SetSelected").size(), selections);
    // The click above placed the caret and dropped any selection, so everything is selected again.
    // Otherwise "Lead" would be inserted into the old name.
    f.driver->pressKey(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0));
    f.driver->type("Lead");
    f.driver->pressKey(juce::KeyPress(juce::KeyPress::returnKey));
    f.settle();
    EXPECT_EQ(f.record(0).name, "Lead");
    EXPECT_EQ(f.undoSteps(), juce::StringArray{"Change Track Name"});
    EXPECT_EQ(f.header(0).getNameLabel().getText(), "Lead");
}

TEST(TrackInfoPanel, VoiceOperationsLoadRefuseAndDeleteOnlyWhatIsSafe)
{
    Tracks f;
    // Makes track 2 a second song track after Singer1 and Audio1, so that a voice can be in use by
    // a track other than the one whose header is asked to delete it.
    f.add("s");
    f.settle();
    const auto voices = f.voices();
    // Puts a voice file into the test's folder and returns the matching description, with the hash
    // taken from the record of that installation. The text written contains the file name, so each
    // voice has its own content.
    const auto install = [&](const juce::String& file)
    {
        const auto record = InstallVoice(voices, file, "1.0.0", "voice bytes " + file.toStdString());
        VoiceInformation_V2 v(VoiceFolders::forSingers(voices));
        v.name = file;
        v.version = "1.0.0";
        v.hash = record["VoiceHash"].toString();
        return v;
    };
    const auto speaker = [](const juce::String& name, std::vector<VoiceInformation_V2> list)
    {
        SpeakerInformation_V2 s;
        s.type = 1;
        s.name = name;
        s.language = "ja_JP";
        s.voices = std::move(list);
        return s;
    };
    const auto a = install("A.voice"), b = install("B.voice"), d = install("D.voice");
    // Described like the others but never installed, so it has neither files nor a hash.
    VoiceInformation_V2 missing(VoiceFolders::forSingers(voices));
    missing.name = "C.voice";
    missing.version = "1.0.0";
    std::vector<SpeakerInformation_V2> speakers{speaker("Alice", {a}), speaker("Bob", {b}), speaker("Carol", {missing}),
                                                speaker("Dan", {d})};

    // A stage of its own without a window: the panels are its children and their status messages
    // end up in its list. It is declared before them so that it outlives them.
    Stage stage;
    TrackInfoPanel first(0, f.controller, speakers, &f.downloads, voices);
    TrackInfoPanel other(2, f.controller, speakers, &f.downloads, voices);
    stage.addAndMakeVisible(first);
    stage.addAndMakeVisible(other);

    ASSERT_TRUE(first.selectVoice(a));
    ASSERT_TRUE(other.selectVoice(b));
    const auto voiceOf = [&](int track) { return f.controller.GetVoiceInformation(track)["VoiceFileName"].toString(); };
    // A voice is taken over some time after selectVoice() returns. The refusals further down
    // depend on A and B being in use, so the test waits until both tracks hold their voices.
    ASSERT_TRUE(pumpUntil([&] { return voiceOf(0) == "A.voice" && voiceOf(2) == "B.voice"; }, "the voices"));
    ASSERT_TRUE(pumpUntil([&] { return f.controller.GetSelectedVoices(0).size() == 2; }, "the selected voices"));
    EXPECT_EQ(f.controller.GetVoiceInformation(0)["VoiceFileName"].toString(), "A.voice");
    EXPECT_TRUE(stage.messages.empty());

    // Not installed: refused with the speaker's name, the voice stays.
    EXPECT_FALSE(first.selectVoice(missing));
    ASSERT_EQ(stage.messages.size(), 1u);
    EXPECT_EQ(stage.messages[0], std::make_pair(1, juce::String("Not Selectable: Carol")));
    EXPECT_EQ(f.controller.GetVoiceInformation(0)["VoiceFileName"].toString(), "A.voice");
    stage.messages.clear();

    // Its own voice and another track's stay, silently.
    first.deleteVoice(a);
    first.deleteVoice(b);
    EXPECT_TRUE(voices.getChildFile("A/1.0.0/A.voice").existsAsFile());
    EXPECT_TRUE(voices.getChildFile("B/1.0.0/B.voice").existsAsFile());
    EXPECT_TRUE(stage.messages.empty());

    // An unused one goes, links inside it removed as links.
    const auto outside = TemporaryFolder().getChildFile("voxtrel-outside-" + juce::Uuid().toString());
    // create() also makes the missing parent folder, which is how `outside` comes into being.
    outside.getChildFile("keep.txt").create();
    // Makes `link` inside the voice's version folder point at `outside`. If the deletion followed
    // it, keep.txt would be lost, so that file surviving shows that only the link was removed.
    ASSERT_TRUE(outside.createSymbolicLink(voices.getChildFile("D/1.0.0/link"), true));
    first.deleteVoice(d);
    EXPECT_FALSE(voices.getChildFile("D/1.0.0").exists());
    EXPECT_TRUE(outside.getChildFile("keep.txt").existsAsFile());
    outside.deleteRecursively();
    ASSERT_EQ(stage.messages.size(), 1u);
    EXPECT_EQ(stage.messages[0], std::make_pair(3, juce::String("Voice files have been deleted.")));
    stage.messages.clear();

    // Hostile names and versions remove nothing, beside or inside the voices folder.
    const auto beside = voices.getParentDirectory();
    // A voice lives in voices/<name without extension>/<version>, and the files stand where the
    // pairs below would lead if joined like that. "../x.voice" ends up beside the voices folder,
    // ".voice" in voices/1.0.0, and "A.voice" with version ".." in the voices folder itself.
    const std::vector<juce::File> sentinels{
        beside.getChildFile("x/1.0.0/keep.txt"), beside.getChildFile("keep.txt"),
        voices.getChildFile("keep.txt"),         voices.getChildFile("1.0.0/keep.txt"),
        voices.getChildFile("A/1\\2/keep.txt"),  voices.getChildFile("a/b/keep.txt")};
    for (const auto& file : sentinels)
    {
        file.getParentDirectory().createDirectory();
        file.create();
    }
    const std::vector<std::pair<juce::String, juce::String>> hostile{{"../x.voice", "1.0.0"}, {"a/b.voice", "1.0.0"},
                                                                     {".voice", "1.0.0"},     {"A.voice", ".."},
                                                                     {"A.voice", ""},         {"A.voice", "1\\2"}};
    for (const auto& [name, version] : hostile)
    {
        VoiceInformation_V2 v;
        v.name = name;
        v.version = version;
        // The voice is put in a speaker list before its panel is built, so the panel knows it as
        // one of its own. A refusal then comes from the name or the version and not from an
        // unknown voice.
        speakers.push_back(speaker("Eve", {v}));
        TrackInfoPanel panel(1, f.controller, speakers, &f.downloads, voices);
        panel.deleteVoice(v);
    }
    for (const auto& file : sentinels)
        EXPECT_TRUE(file.existsAsFile()) << file.getFullPathName();
    // An empty version would point at the whole of voices/A, so the installed voice itself serves
    // as the check for that pair.
    EXPECT_TRUE(voices.getChildFile("A/1.0.0/A.voice").existsAsFile());

    // A download starts once; while it runs, not again.
    first.downloadVoice(missing);
    // The recording manager is told by hand that the download is running. The second request finds
    // it in that list and is dropped, which leaves one request in all.
    f.downloads.downloading.push_back(missing);
    first.downloadVoice(missing);
    EXPECT_EQ(f.downloads.voiceRequests.size(), 1u);
    EXPECT_TRUE(first.isVoiceDownloading(missing));
}

TEST(TrackList, ReleasingADraggedHeaderMovesTheSelectedTrackToTheGap)
{
    Tracks f(true);
    f.add("sa");
    f.show();
    // The index is (y + 30) / 60 in whole numbers, which picks the nearest gap between rows of 60,
    // limited to 0 and the track count. So 95 gives 125 / 60 = 2, 29 gives 59 / 60 = 0, and 1000
    // is held at 4.
    for (const auto& [y, gap] : std::vector<std::pair<int, int>>{{95, 2}, {29, 0}, {-40, 0}, {240, 4}, {1000, 4}})
        EXPECT_EQ(f.content().dropIndexAt(y), gap) << y;
    f.content().setVerticalOffset(20.0);
    EXPECT_EQ(f.content().dropIndexAt(95), 2); // (20 + 95 + 30) / 60
    EXPECT_EQ(f.content().dropIndexAt(75), 2);
    f.content().setVerticalOffset(0.0);

    f.controller.GetUndoManager().clearUndoHistory();
    const auto before = f.names();
    const auto from = f.driver->toWindow(f.header(0), {10.0f, 40.0f});
    const auto to = f.driver->toWindow(f.content(), {10.0f, 180.0f});
    f.driver->press(from);
    // The button stays down throughout, and the last step (k = 8) lands exactly on `to`. There y =
    // 180 gives (180 + 30) / 60 = gap 3.
    for (int k = 1; k <= 8; ++k)
        f.driver->moveTo(from + (to - from) * (k / 8.0f));
    EXPECT_EQ(f.content().getDropIndex(), 3);
    for (bool dark : {true, false})
    {
        f.theme.lookAndFeel.setDarkMode(dark);
        f.stage.sendLookAndFeelChange();
        editor_testing::saveScreenshot(f.driver->snapshot(), dark ? "dark" : "light");
    }
    f.theme.lookAndFeel.setDarkMode(true);
    const auto bar = f.driver->snapshot();
    const auto caret = f.theme.lookAndFeel.findColour(juce::CaretComponent::caretColourId);
    // The bar marks gap 3, at 30 + 180 = 210 in the window, and covers the rows 209 to 211. The
    // strip checked is 200 x 3 = 600 pixels, so more than 500 of them must have the caret colour.
    const int barY = f.content().getY() + 3 * 60 - 1;
    EXPECT_GT(countPixels(bar, {20, barY, 200, 3}, caret), 500);
    f.driver->release(to);
    f.settle();
    // Gaps are counted with the dragged track still in place. Gap 3 lies after the old track 2, so
    // the track ends at index 2 once it has left the front.
    EXPECT_EQ(f.names(), (std::vector<juce::String>{before[1], before[2], before[0], before[3]}));
    // The press also selected the track, yet only the move is in the history, so selecting is not
    // an undo step.
    EXPECT_EQ(f.undoSteps(), juce::StringArray{"Move Track"});
    // -1 means that no drag is under way and no bar is drawn.
    EXPECT_EQ(f.content().getDropIndex(), -1);

    // A slider drag reorders nothing.
    auto& pan = f.header(1).getPanSlider();
    // The release is over the list, at a height where a dragged header would be dropped. The
    // number of moves staying at 1 shows that a drag begun on a child does not count as one of the
    // header.
    f.driver->drag(f.driver->centreOf(pan), f.driver->toWindow(f.content(), {200.0f, 220.0f}));
    f.settle();
    EXPECT_EQ(f.crumbs("MoveSelectedTracks").size(), 1u);
}

TEST(TrackList, TheEmptyPartAndThePlusButtonAppendTracks)
{
    Tracks f;
    // The extra 80 pixels leave free space below the rows: the content is 200 high and two headers
    // take 120. The right click at y = 150 needs that space.
    f.show(300, 60, 30 + 12 + 60 * 2 + 80);
    EXPECT_EQ(f.area->getPlusButton().getBounds(), juce::Rectangle<int>(275, 5, 20, 20));
    EXPECT_EQ(f.content().getBounds(), juce::Rectangle<int>(0, 30, 300, f.area->getHeight() - 42));
    EXPECT_EQ(f.header(1).getBounds(), juce::Rectangle<int>(0, 60, 300, 60));

    // A right click on a header opens its own menu only.
    f.driver->rightClick(f.driver->toWindow(f.header(0), {10.0f, 40.0f}));
    ASSERT_TRUE(pumpUntil([] { return findMenuItem("Remove Track") != nullptr; }, "the header menu"));
    // A right press passed on from the header to the list would open the list's menu as well, and
    // the item would be found twice.
    EXPECT_EQ(countMenuItems("Add Audio Track"), 1);
    closeMenus();

    // Below the last header: the two-item menu.
    f.driver->rightClick(f.driver->toWindow(f.content(), {100.0f, 150.0f}));
    ASSERT_TRUE(pumpUntil([] { return findMenuItem("Add Audio Track") != nullptr; }, "the list menu"));
    EXPECT_EQ(findMenuItem("Remove Track"), nullptr);
    chooseMenuItem("Add Audio Track");
    f.settle();
    EXPECT_EQ(f.names(), (std::vector<juce::String>{"Singer1", "Audio1", "Audio2"}));

    f.driver->click(f.driver->centreOf(f.area->getPlusButton()));
    chooseMenuItem("Add Song Track");
    f.settle();
    EXPECT_EQ(f.names().back(), "Singer2");
    EXPECT_EQ(f.content().getNumHeaders(), 4);

    // The button keeps 5 pixels from each side and gives up width before it gives up the margin:
    // its width is that of the area less 10, between 0 and 20, and its left edge never goes below
    // 5. A width of 20 leaves 10, a width of 8 leaves 0.
    for (const auto& [width, plus] : std::vector<std::pair<int, juce::Rectangle<int>>>{{300, {275, 5, 20, 20}},
                                                                                       {30, {5, 5, 20, 20}},
                                                                                       {20, {5, 5, 10, 20}},
                                                                                       {8, {5, 5, 0, 20}},
                                                                                       {0, {5, 5, 0, 20}}})
    {
        f.area->setSize(width, 100);
        EXPECT_EQ(f.area->getPlusButton().getBounds(), plus) << width;
    }
    f.area->setSize(300, 20);
    EXPECT_EQ(f.area->getPlusButton().getBounds(), juce::Rectangle<int>(275, 5, 20, 10));
    // The 30-pixel strip above the content is cut to the height there is, and the content is left
    // with a height of 0, not a negative one.
    EXPECT_EQ(f.content().getBounds(), juce::Rectangle<int>(0, 20, 300, 0));
}

TEST(TrackList, ScreenshotsOfRowsAndStates)
{
    for (bool dark : {true, false})
    {
        Tracks f(true, dark);
        f.add("sa");
        f.controller.SetSolo(1, true);
        f.controller.SetMute(3, true);
        f.controller.SetSelected(2, true);
        for (int i : {0, 2})
        {
            // A voice still loading or being checked could change what its header shows, and the
            // pictures should not depend on the moment they are taken.
            Singer& singer = *f.controller.GetSingerProcessor(i)->GetSinger();
            ASSERT_TRUE(pumpUntil([&singer] { return singer.IsReady() && !singer.IsVoiceHashCheckRunning(); },
                                  "the default voice", juce::RelativeTime::seconds(60)));
        }
        for (int row : {30, 60, 120})
        {
            f.show(360, row);
            f.settle();
            editor_testing::saveScreenshot(f.driver->snapshot(), juce::String(row) + "px-" + (dark ? "dark" : "light"));
            // Same order as in the destructor, the list before its window. The next show() then
            // starts from nothing.
            f.area.reset();
            f.driver.reset();
        }
    }
}

// Freezing a 10 s song sung with the default voice.
struct FrozenSong : Tracks
{
    FrozenSong() : Tracks(true)
    {
        add("s");
        Singer& singer = *controller.GetSingerProcessor(0)->GetSinger();
        EXPECT_TRUE(pumpUntil([&singer] { return singer.IsReady() && !singer.IsVoiceHashCheckRunning(); },
                              "the default voice", juce::RelativeTime::seconds(60)));
        // The notes follow each other without a gap, each 960 long and starting 960 after the
        // last, from 3840 to 21120, on pitches 60 to 64. The null undo manager keeps them out of
        // the history.
        for (int k = 0; k < 18; ++k)
            singer.GetScore().GetNoteTrack().AddEvent(
                CreateNoteTree(3840 + 960 * k, 960, "ら", 60 + k % 5, 0, 0, false, false, false, false), nullptr);
        // Adding notes changes only the score. The singer has to be given the finished score
        // before a freeze can render it.
        EXPECT_TRUE(singer.SetScoreToHVSinger());
        show(360, 60);
    }
    void clickFreeze() { driver->click(driver->centreOf(*header(0).getFreezeButton())); }
    // Built before the constructor body runs and kept as long as the fixture, so the message boxes
    // of these tests are recorded and answered from prepared replies and never wait for a user.
    editor_testing::FakeDialogService dialogs;
};

TEST(TrackInfoPanel, FreezeRendersBehindAProgressWindowAndUnfreezesOnlyWhenAsked)
{
    FrozenSong f;
    // Each progress the window showed, then the end: how many a freeze shows depends on the machine's
    // speed, what they are does not.
    struct Log : TrackInfoPanel::FreezeListener
    {
        explicit Log(TrackInfoPanel& shownBy) : header(shownBy) {}
        void freezeProgressShown(double value) override
        {
            EXPECT_FALSE(ended) << "a progress after the end";
            EXPECT_NE(header.getFreezeProgressWindow(), nullptr) << "a progress without its window";
            progress.push_back(value);
        }
        void freezeEnded(bool isFrozen) override
        {
            EXPECT_FALSE(ended) << "a second end";
            ended = true;
            frozen = isFrozen;
        }
        TrackInfoPanel& header;
        std::vector<double> progress;
        bool ended = false, frozen = false;
    };
    Log log(f.header(0));
    f.header(0).setFreezeListener(&log);
    f.clickFreeze();
    auto* window = f.header(0).getFreezeProgressWindow();
    ASSERT_NE(window, nullptr);
    // The header gives up its pointer before the window is actually deleted. The SafePointer turns
    // null at the deletion, so the test can wait for it without touching a window that may be
    // gone.
    const juce::Component::SafePointer<juce::AlertWindow> shownWindow(window);
    EXPECT_EQ(window->getName(), "Voxtrel");
    EXPECT_EQ(window->getNumButtons(), 1);
    EXPECT_TRUE(window->isCurrentlyModal());
    ASSERT_TRUE(pumpUntil([&] { return log.ended; }, "the freeze", juce::RelativeTime::seconds(240)));
    // The log describes one freeze and treats a second end as a failure, so it must not hear the
    // later ones. It is also declared after the fixture and destroyed before it, and the header
    // must not be left pointing at it.
    f.header(0).setFreezeListener(nullptr);
    EXPECT_EQ(f.header(0).getFreezeProgressWindow(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return shownWindow == nullptr; }, "the progress window to go"));
    EXPECT_TRUE(log.frozen);
    // Fractions of the track, never going back.
    EXPECT_TRUE(std::is_sorted(log.progress.begin(), log.progress.end()));
    for (const double p : log.progress)
        EXPECT_TRUE(p >= 0.0 && p <= 1.0) << p;
    EXPECT_TRUE(f.controller.IsTrackFrozen(0));
    EXPECT_TRUE(f.header(0).getFreezeButton()->getToggleState());
    for (bool dark : {true, false})
    {
        f.theme.lookAndFeel.setDarkMode(dark);
        f.stage.sendLookAndFeelChange();
        editor_testing::saveScreenshot(f.driver->snapshot(), dark ? "frozen-dark" : "frozen-light");
    }
    f.theme.lookAndFeel.setDarkMode(true);
    f.stage.sendLookAndFeelChange();
    f.settle();
    ASSERT_TRUE(f.header(0).getFreezeButton()->getToggleState());

    // Cancel keeps it frozen; OK unfreezes it and the owner hears command 9.
    f.dialogs.replyToNextMessageBox(0);
    f.clickFreeze();
    // Clicking a frozen track must only ask the question: no progress window, and so no new
    // freeze, may be open afterwards.
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    ASSERT_EQ(f.dialogs.messageBoxes.size(), 1u);
    EXPECT_EQ(f.dialogs.messageBoxes[0].getMessage(), "Unlock the track?");
    EXPECT_EQ(f.dialogs.messageBoxes[0].getTitle(), "Voxtrel");
    EXPECT_TRUE(f.controller.IsTrackFrozen(0));
    EXPECT_TRUE(f.header(0).getFreezeButton()->getToggleState());
    f.dialogs.replyToNextMessageBox(1);
    f.clickFreeze();
    f.settle();
    EXPECT_FALSE(f.controller.IsTrackFrozen(0));
    EXPECT_FALSE(f.header(0).getFreezeButton()->getToggleState());
    // The list covers the whole test so far, so it also shows that neither the freeze nor the
    // cancelled question sent the owner a command.
    EXPECT_EQ(f.commands, std::vector<int>{ControllerOwner::kTrackUnfrozen});

    // Cancel midway stops the rendering and releases the partial freeze.
    f.driver->click(f.driver->centreOf(*f.header(0).getFreezeButton()));
    ASSERT_TRUE(pumpUntil([&] { return f.header(0).getFreezeProgressWindow() != nullptr; }, "the progress window"));
    window = f.header(0).getFreezeProgressWindow();
    ASSERT_NE(window, nullptr);
    for (bool dark : {true, false})
    {
        f.theme.lookAndFeel.setDarkMode(dark);
        window->sendLookAndFeelChange();
        editor_testing::saveScreenshot(window->createComponentSnapshot(window->getLocalBounds()),
                                       dark ? "progress-dark" : "progress-light");
    }
    f.theme.lookAndFeel.setDarkMode(true);
    // Waits until some of the track has been rendered, so that the cancel really has a partial
    // freeze to release.
    ASSERT_TRUE(pumpUntil([&] { return f.header(0).getFreezeProgress() > 0.0; }, "some progress"));
    auto* cancel = editor_testing::findOnDesktop<juce::TextButton>([](juce::TextButton& b)
                                                                   { return b.getButtonText() == "Cancel"; });
    ASSERT_NE(cancel, nullptr);
    auto windowDriver = WindowDriver::forDesktopWindow(*window);
    windowDriver->click(windowDriver->centreOf(*cancel));
    // The driver belongs to the progress window, so it is dropped before messages are pumped and
    // the window goes away.
    windowDriver.reset();
    ASSERT_TRUE(pumpUntil([&] { return f.header(0).getFreezeProgressWindow() == nullptr; }, "the window to close"));
    f.settle();
    EXPECT_FALSE(f.controller.IsTrackFreezing(0));
    EXPECT_FALSE(f.controller.IsTrackFrozen(0));
    EXPECT_FALSE(f.header(0).getFreezeButton()->getToggleState());

    // A header deleted during the freeze ends its window with -1, and its callback does nothing.
    f.clickFreeze();
    window = f.header(0).getFreezeProgressWindow();
    ASSERT_NE(window, nullptr);
    // 99 stands for "not ended yet", a value the window is not expected to return, so the wait
    // below can tell that the callback has run.
    int result = 99;
    // Attached as an additional callback beside the header's own, so the window's result can still
    // be seen after the header is gone. It has to be in place before the rebuild deletes that
    // header.
    juce::ModalComponentManager::getInstance()->attachCallback(
        window, juce::ModalCallbackFunction::create([&result](int r) { result = r; }));
    f.content().rebuildHeaders(false);
    ASSERT_TRUE(pumpUntil([&] { return result != 99; }, "the window's end"));
    EXPECT_EQ(result, -1);
    // The header that would have ended the freeze no longer exists, so the test stops the
    // rendering itself before the controller is taken down.
    f.controller.StopTrackSynthesis(0);
    f.settle();
}
