// The ZQX and MIDI import dialogs: what they list and return, their sizes, and the dialogs launched as
// their callers launch them (launch options, launchAsync, an attached close handler) and clicked
// through the window's peer, also with more entries than the screen holds.
#include "data/HVSingerData.h"
#include "data/HVSynthesisDataManager.h"
#include "editor/settings/Config.h"
#include "editor/settings/Translations.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"
#include "editor/widgets/MidiImportSettingComponent.h"
#include "editor/widgets/ZQXImportSettingComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using editor_testing::pumpUntil;
using editor_testing::WindowDriver;
using hvsynthesisdata::HVSingerData;
using hvsynthesisdata::HVSynthesisDataManager;

// Fixture that sets process-wide JUCE and Config state for each test and runs one dialog at a
// time. The usual sequence is launch, some clicks through the returned driver, then
// clickForResult, which ends that dialog; the same content can then be launched again.
struct DialogTest : ::testing::Test
{
    DialogTest() : lookAndFeel(true)
    {
        // The default look and feel, the language and the two settings are global, so they are
        // fixed here before a test builds its component. The tests compare English button texts,
        // pitch names and the initial state of "Auto Quantize", which all depend on them.
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        setDisplayLanguage("en");
        Config::getInstance().setNeedToQuantize(true);
        Config::getInstance().setDisplayMiddleC(0);
    }
    ~DialogTest() override
    {
        // This body runs before the members are destroyed, so waiting here lets the remaining
        // windows close while lookAndFeel still exists. The default pointer is cleared after that,
        // before the object it points to goes.
        pumpUntil([] { return juce::Desktop::getInstance().getNumComponents() == 0; }, "the dialog to close");
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        juce::LocalisedStrings::setCurrentMappings(nullptr);
    }

    // Launches `content` as the callers do and waits until the dialog is on screen.
    WindowDriver& launch(juce::Component& content, const juce::String& title,
                         const std::function<void(juce::DialogWindow::LaunchOptions&)>& fill)
    {
        // `fill` is the component's own fillLaunchOptions, so these expectations check what a real
        // caller would get from it, before any window exists.
        juce::DialogWindow::LaunchOptions options;
        fill(options);
        EXPECT_EQ(options.dialogTitle, title);
        EXPECT_EQ(options.dialogBackgroundColour, lookAndFeel.findColour(15));
        EXPECT_FALSE(options.escapeKeyTriggersCloseButton);
        EXPECT_FALSE(options.useNativeTitleBar);
        EXPECT_FALSE(options.resizable);
        EXPECT_EQ(options.content.get(), &content);
        // The options must refer to the content without owning it. The tests keep it on the stack,
        // read its state after the dialog has closed and launch it repeatedly; an owning pointer
        // would delete it with the first window.
        EXPECT_FALSE(options.content.willDeleteObject());
        // -1 means "not answered yet". It cannot be mistaken for an answer, as Cancel gives 0 and
        // Import a positive number. It is reset before the launch so that the previous dialog's
        // answer does not end the next wait at once.
        result = -1;
        window = options.launchAsync();
        // A second callback beside whatever the launch itself installs; the modal manager takes
        // ownership of it. It runs when the modal state ends and is what moves `result` away from
        // -1.
        juce::ModalComponentManager::getInstance()->attachCallback(
            window, juce::ModalCallbackFunction::create([this](int r) { result = r; }));
        pumpUntil([&] { return window->isShowing() && window->getPeer() != nullptr; }, "the dialog");
        // JUCE's splash sits over the bottom-right corner, where "Cancel" is, of the windows opened in
        // the first seconds of the process; it goes by itself.
        editor_testing::waitForSplash(*window);
        // The driver is made once the window has a peer, since it sends its clicks through that
        // peer. Focus is awaited too, so the caller's first click meets a settled window.
        driver = WindowDriver::forDesktopWindow(*window);
        driver->waitForFocus();
        return *driver;
    }
    // One click on `button`, then the dialog's answer.
    int clickForResult(juce::Component& button)
    {
        // The driver is still needed for this click and is dropped by the wait that follows, so a
        // reference obtained from launch must not be used after this call.
        driver->click(driver->centreOf(button));
        return waitForResult();
    }
    // Pumps messages until the modal callback has stored an answer. On return the dialog is
    // finished and both `window` and the reference returned by launch are stale; a test launches
    // again to get new ones.
    int waitForResult()
    {
        // The dialog's window deletes itself when it is dismissed, so the driver that refers to it
        // has to go before the messages that close it are pumped.
        driver.reset();
        if (!pumpUntil([&] { return result != -1; }, "the dialog's result"))
        {
            // The window must go before the content it shows.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            pumpUntil([] { return juce::Desktop::getInstance().getNumComponents() == 0; }, "the dialog to close");
        }
        return result;
    }
    // Call it between launch and clickForResult, while `window` is alive. It compares with the
    // user area, which leaves out task bars and docks, and takes the bounds of the whole window,
    // title bar included.
    void expectInsideScreen()
    {
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        EXPECT_TRUE(screen.contains(window->getScreenBounds())) << window->getScreenBounds().toString();
    }

    // Declared first and therefore destroyed last, after the driver that may still refer to a
    // window using it.
    LookAndFeel_HV lookAndFeel;
    // Not owned: launchAsync creates the window and it deletes itself on dismissal, so the pointer
    // is good from launch until the answer arrives.
    juce::DialogWindow* window = nullptr;
    std::unique_ptr<WindowDriver> driver;
    int result = -1;
};

// Song units named by `songs` (empty names for audio units), in unit order.
void fillProject(HVSynthesisDataManager& project, const std::vector<std::string>& songs)
{
    // An empty name still takes up a unit index, which is how the tests get gaps between button
    // numbers and unit indices: {"Lead", "", "Harmony"} makes songs of units 0 and 2 and audio of
    // unit 1.
    for (size_t i = 0; i < songs.size(); ++i)
    {
        if (songs[i].empty())
            project.SetAudioData(i, {});
        else
            project.SetSingerData(i, HVSingerData());
        project.SetGroupInformation(i, {songs[i].empty() ? "audio" : songs[i], 0, 0, false, false});
    }
}

// Builds a track whose lowest and highest pitches are known: the first note is `lowest`, the last
// `highest`, the others lie strictly between. For (12, 48, 67) note 1 is 48 + 1 + 1 % 18 = 50 and
// note 11 is 67. With more than two notes `highest` must exceed `lowest` by at least 2, or the
// modulus is zero. A single note gets `lowest`.
juce::MidiMessageSequence notes(int count, int lowest, int highest)
{
    juce::MidiMessageSequence track;
    for (int i = 0; i < count; ++i)
    {
        const int pitch = i == 0 ? lowest : i == count - 1 ? highest : lowest + 1 + i % (highest - lowest - 1);
        track.addEvent(juce::MidiMessage::noteOn(1, pitch, static_cast<juce::uint8>(100)), i * 480.0);
        track.addEvent(juce::MidiMessage::noteOff(1, pitch), i * 480.0 + 240.0);
    }
    // Links each note-on with its note-off, as a sequence put together event by event does not
    // have these links yet.
    track.updateMatchedPairs();
    return track;
}

// Varies the tracks so that their descriptions differ: track 0 has 4 notes from 55 to 72, track 6
// has 5 notes from 61 to 73. The ranges stay at least 11 semitones wide, which keeps the modulus
// in notes() positive for any track count.
juce::MidiFile midiFile(int tracks)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote(480);
    for (int t = 0; t < tracks; ++t)
        file.addTrack(notes(4 + t % 5, 55 + t % 7, 72 + t % 5));
    return file;
}

} // namespace

TEST_F(DialogTest, ZqxListsSongUnitsNamedAfterTheirGroups)
{
    // Unit 1 is audio and gets no button, so button 1 stands for unit 2. The Japanese name also
    // checks that group names survive the way from UTF-8 to the button.
    HVSynthesisDataManager project;
    fillProject(project, {"Lead", "", juce::String::fromUTF8("ハモリ").toStdString()});
    ZQXImportSettingComponent content(project);
    ASSERT_EQ(content.getNumUnitButtons(), 2);
    EXPECT_EQ(content.getUnitButton(0).getButtonText(), "Lead");
    EXPECT_EQ(content.getUnitButton(1).getButtonText(), juce::String::fromUTF8("ハモリ"));
    EXPECT_EQ(content.getUnitButton(0).getRadioGroupId(), 12288);
    EXPECT_EQ(content.getUnitIndex(1), 2);
    EXPECT_FALSE(content.getUnitButton(0).getToggleState());
    // The last song unit starts ticked, so Import has a valid choice before the user clicks
    // anything.
    EXPECT_TRUE(content.getUnitButton(1).getToggleState());
    EXPECT_EQ(content.getWidth(), 400);
    // The height is (songs + 5) rows of 30, here 7 * 30 = 210. From the top: the list starts at 45
    // and ends at 105, then 15 of space, the tempo box at 120, 15 more, the buttons at 165 and a
    // bottom margin of 15.
    EXPECT_EQ(content.getHeight(), 210);
    EXPECT_EQ(content.getTempoBox().getButtonText(), "Load tempo, time signature and key signature");
    EXPECT_TRUE(content.getTempoBox().getToggleState());
    EXPECT_TRUE(content.getTempoBox().isVisible());
    EXPECT_EQ(content.getTempoBox().getBounds(), juce::Rectangle<int>(30, 120, 340, 30));
    EXPECT_EQ(content.getImportButton().getBounds(), juce::Rectangle<int>(210, 165, 80, 30));
    EXPECT_EQ(content.getCancelButton().getBounds(), juce::Rectangle<int>(305, 165, 80, 30));
    // The list does not scroll: the buttons sit where the dialog's own rows are.
    EXPECT_EQ(content.getLocalArea(&content.getUnitButton(1), content.getUnitButton(1).getLocalBounds()),
              juce::Rectangle<int>(30, 75, 340, 30));
    EXPECT_TRUE(content.shouldLoadTempoAndMarks());
    // No notification is sent, so the answer has to come from the box's state itself and not from
    // a click handler.
    content.getTempoBox().setToggleState(false, juce::dontSendNotification);
    EXPECT_FALSE(content.shouldLoadTempoAndMarks());
}

TEST_F(DialogTest, ZqxSizesAndTheTempoBoxOfEachDeliverable)
{
    HVSynthesisDataManager project;
    fillProject(project, {"a", "b", "", "c"});
    // The second argument false gives the plug-in's dialog, which has no visible tempo box and is
    // shorter by that row and its gap: 8 * 30 = 240 for three songs, less 45 is 195.
    ZQXImportSettingComponent standalone(project), plugIn(project, false);
    EXPECT_EQ(standalone.getBounds(), juce::Rectangle<int>(0, 0, 400, 240));
    EXPECT_EQ(plugIn.getBounds(), juce::Rectangle<int>(0, 0, 400, 195));
    EXPECT_FALSE(plugIn.getTempoBox().isVisible());
    // A hidden box must not influence the import: the plug-in's answer stays true even when the
    // invisible box is unticked.
    plugIn.getTempoBox().setToggleState(false, juce::dontSendNotification);
    EXPECT_TRUE(plugIn.shouldLoadTempoAndMarks());
    EXPECT_EQ(plugIn.getImportButton().getBounds(), juce::Rectangle<int>(210, 150, 80, 30));
}

TEST_F(DialogTest, ZqxWithoutListableUnitCanOnlyBeCancelled)
{
    HVSynthesisDataManager project;
    fillProject(project, {"", ""});
    ZQXImportSettingComponent content(project);
    EXPECT_EQ(content.getNumUnitButtons(), 0);
    // With nothing to choose Import is disabled, and the result is 0, the same number a cancelled
    // dialog ends with. The height is the bare 5 * 30.
    EXPECT_FALSE(content.getImportButton().isEnabled());
    EXPECT_EQ(content.getImportResult(), 0);
    EXPECT_EQ(content.getHeight(), 150);
}

TEST_F(DialogTest, ZqxLaunchedEndsWithTheTickedUnitOrCancel)
{
    HVSynthesisDataManager project;
    fillProject(project, {"Lead", "", "Harmony"});
    ZQXImportSettingComponent content(project);
    std::vector<std::string> calls;
    // The number passed to onImport is the unit index plus one, which keeps 0 free for Cancel:
    // unit 2 gives 3 and unit 0 gives 1.
    content.onImport = [&](int r) { calls.push_back("import " + std::to_string(r)); };
    // Recording `result` here shows the order of events: the expected "cancel -1" means the
    // handler runs before the modal callback delivers the answer.
    content.onCancel = [&] { calls.push_back("cancel " + std::to_string(result)); };
    auto fill = [&](juce::DialogWindow::LaunchOptions& o)
    { content.fillLaunchOptions(o, "ZQX Import Setting", nullptr); };

    // Without a click: the last song unit, index 2.
    auto* d = &launch(content, "ZQX Import Setting", fill);
    EXPECT_EQ(clickForResult(content.getImportButton()), 3);

    // The driver behind `d` was released by clickForResult, so the pointer is taken afresh at each
    // launch.
    d = &launch(content, "ZQX Import Setting", fill);
    d->click(d->centreOf(content.getUnitButton(0)));
    ASSERT_TRUE(content.getUnitButton(0).getToggleState());
    // Ticking the first button must untick the second through their shared radio group; otherwise
    // the result below could name either unit.
    EXPECT_FALSE(content.getUnitButton(1).getToggleState());
    editor_testing::saveScreenshot(d->snapshot());
    EXPECT_EQ(clickForResult(content.getImportButton()), 1);

    d = &launch(content, "ZQX Import Setting", fill);
    EXPECT_EQ(clickForResult(content.getCancelButton()), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"import 3", "import 1", "cancel -1"}));
    // The content outlived its windows.
    EXPECT_EQ(content.getParentComponent(), nullptr);
}

TEST_F(DialogTest, ZqxWithMoreUnitsThanTheScreenHoldsScrolls)
{
    HVSynthesisDataManager project;
    std::vector<std::string> units;
    for (int i = 0; i < 40; ++i)
        units.push_back("Song " + std::to_string(i + 1));
    fillProject(project, units);
    ZQXImportSettingComponent content(project);
    // Forty rows and the five fixed ones would need 1350 pixels. The component must settle for
    // less when it is constructed, before any window exists, so this expects a display on which
    // 1350 does not fit.
    EXPECT_LT(content.getHeight(), (40 + 5) * 30);
    auto fill = [&](juce::DialogWindow::LaunchOptions& o)
    { content.fillLaunchOptions(o, "ZQX Import Setting", nullptr); };
    auto& d = launch(content, "ZQX Import Setting", fill);
    expectInsideScreen();
    EXPECT_TRUE(content.getUnitViewport().isVerticalScrollBarShown());
    editor_testing::saveScreenshot(d.snapshot());
    // The default choice, the last song at index 39, is returned as 40 without scrolling to it,
    // and the Import button is outside the scrolled list and within reach.
    EXPECT_EQ(clickForResult(content.getImportButton()), 40);
}

TEST(MidiImportSettingComponent, TrackDescriptions)
{
    // describeTrack and pitchName are called without a component, so this test needs neither the
    // fixture nor a window. Middle C is passed in and not read from Config.
    juce::MidiMessageSequence twelve = notes(12, 48, 67);
    // A note-on of velocity 0 ends a note and is not counted, even outside the range.
    twelve.addEvent(juce::MidiMessage(0x90, 30, 0), 10.0);
    twelve.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 0.0);
    juce::MidiMessageSequence single;
    // There is no note-off: a note counts by its note-on, and with one note the lowest and the
    // highest pitch are the same.
    single.addEvent(juce::MidiMessage::noteOn(3, 60, 0.5f), 0.0);
    juce::MidiMessageSequence none;
    none.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0.0);
    const struct
    {
        // A reference, so the sequences above must outlive the table. The middle C value shifts
        // names the opposite way: pitch 48 is C3 at 0, C4 at -1 and C2 at 1.
        const juce::MidiMessageSequence& track;
        int middleC;
        const char* text;
    } cases[]{{twelve, 0, "(12note(s), C3 - G4)"},
              {twelve, -1, "(12note(s), C4 - G5)"},
              {twelve, 1, "(12note(s), C2 - G3)"},
              {single, 0, "(1note(s), C4 - C4)"},
              {none, 0, "(0note(s))"}};
    for (const auto& c : cases)
        EXPECT_EQ(MidiImportSettingComponent::describeTrack(c.track, c.middleC), c.text) << c.text;
    // The spelling mixes sharps and flats: 61 is C#, while 63 and 70 are Eb and Bb. The last two
    // are the ends of the MIDI range: 0 / 12 - 1 gives octave -1 and 127 / 12 - 1 gives 9.
    const std::pair<int, const char*> names[]{{61, "C#4"}, {63, "Eb4"}, {70, "Bb4"}, {0, "C-1"}, {127, "G9"}};
    for (const auto& [pitch, name] : names)
        EXPECT_EQ(MidiImportSettingComponent::pitchName(pitch, 0), name);
}

TEST_F(DialogTest, MidiTrackTextsFollowTheMiddleCSetting)
{
    juce::MidiFile file;
    file.addTrack(notes(12, 48, 67));
    // An empty track keeps its place in the list, so button numbers equal track numbers here,
    // unlike the ZQX list with its skipped units.
    file.addTrack(juce::MidiMessageSequence());
    for (const auto& [middleC, text] : {std::pair<int, const char*>{0, "Track1(12note(s), C3 - G4)"},
                                        std::pair<int, const char*>{-1, "Track1(12note(s), C4 - G5)"}})
    {
        // Set before the component is built, because the button texts are expected to reflect the
        // setting as it is at construction.
        Config::getInstance().setDisplayMiddleC(middleC);
        MidiImportSettingComponent content(file, false);
        EXPECT_EQ(content.getTrackButton(0).getButtonText(), text);
        EXPECT_EQ(content.getTrackButton(1).getButtonText(), "Track2(0note(s))");
    }
}

TEST_F(DialogTest, MidiSizesAndTheTempoBoxOfEachDeliverable)
{
    const auto file = midiFile(2);
    // Giving false as second argument picks single-track mode with the tempo box; leaving the
    // argument out gives the plug-in's dialog. Heights are (tracks + 7) * 30 = 270, plus 45 for
    // the tempo box and its gap.
    MidiImportSettingComponent standalone(file, false), plugIn(file);
    EXPECT_EQ(standalone.getBounds(), juce::Rectangle<int>(0, 0, 400, 315));
    EXPECT_EQ(plugIn.getBounds(), juce::Rectangle<int>(0, 0, 400, 270));
    EXPECT_EQ(standalone.getTempoBox().getButtonText(), "Load tempo and time signature");
    EXPECT_TRUE(standalone.getTempoBox().isVisible());
    EXPECT_TRUE(standalone.shouldLoadTempoAndTimeSignature());
    standalone.getTempoBox().setToggleState(false, juce::dontSendNotification);
    EXPECT_FALSE(standalone.shouldLoadTempoAndTimeSignature());
    EXPECT_FALSE(plugIn.getTempoBox().isVisible());
    plugIn.getTempoBox().setToggleState(false, juce::dontSendNotification);
    EXPECT_TRUE(plugIn.shouldLoadTempoAndTimeSignature());
    // Single-track mode: one radio group, the last track ticked.
    EXPECT_EQ(plugIn.getTrackButton(0).getRadioGroupId(), 12288);
    EXPECT_EQ(plugIn.getSelectedTrackIndices(), juce::Array<int>({1}));
    // B = 150: "Auto Quantize", the list, the tempo box.
    EXPECT_EQ(standalone.getAutoQuantizeBox().getBounds(), juce::Rectangle<int>(30, 150, 340, 30));
    EXPECT_EQ(standalone.getQuantizeList().getBounds(), juce::Rectangle<int>(60, 180, 280, 30));
    EXPECT_EQ(standalone.getTempoBox().getBounds(), juce::Rectangle<int>(30, 225, 340, 30));
    EXPECT_EQ(standalone.getImportButton().getBounds(), juce::Rectangle<int>(210, 270, 80, 30));
}

TEST_F(DialogTest, MidiQuantizeListFollowsAutoQuantize)
{
    const auto file = midiFile(1);
    // Overrides the fixture's true before construction, so that "Auto Quantize" starts unticked
    // and the list disabled.
    Config::getInstance().setNeedToQuantize(false);
    MidiImportSettingComponent content(file, false);
    auto& list = content.getQuantizeList();
    EXPECT_EQ(list.getName(), "Quantize");
    // Each item id is the note length itself, on a scale where a whole note is 3840; a triplet is
    // two thirds of its plain value, as in 1920 * 2 / 3 = 1280. The selected id can therefore
    // serve directly as the quantize length.
    const std::pair<int, const char*> entries[]{
        {3840, "1/1"}, {1920, "1/2"},         {1280, "1/2(Triplet)"}, {960, "1/4"},           {640, "1/4(Triplet)"},
        {480, "1/8"},  {320, "1/8(Triplet)"}, {240, "1/16"},          {160, "1/16(Triplet)"}, {120, "1/32"}};
    ASSERT_EQ(list.getNumItems(), 10);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(list.getItemId(i), entries[i].first);
        EXPECT_EQ(list.getItemText(i), entries[i].second);
    }
    EXPECT_FALSE(content.shouldAutoQuantize());
    EXPECT_FALSE(list.isEnabled());
    // The preselected 1/16 is reported even while the list is disabled, so the length alone does
    // not tell whether to quantize.
    EXPECT_EQ(content.getQuantizeLength(), 240);

    WindowDriver driver(content);
    driver.click(driver.centreOf(content.getAutoQuantizeBox()));
    EXPECT_TRUE(content.shouldAutoQuantize());
    EXPECT_TRUE(list.isEnabled());
    driver.click(driver.centreOf(content.getAutoQuantizeBox()));
    EXPECT_FALSE(list.isEnabled());

    Config::getInstance().setNeedToQuantize(true);
    MidiImportSettingComponent quantized(file, false);
    EXPECT_TRUE(quantized.getQuantizeList().isEnabled());
}

TEST_F(DialogTest, MidiMultipleTracksModeNeedsOneTickedTrack)
{
    const auto file = midiFile(3);
    MidiImportSettingComponent content(file, true);
    // Group id 0 means no radio group in JUCE, so each track toggles independently and the last
    // ticked one can be unticked.
    EXPECT_EQ(content.getTrackButton(0).getRadioGroupId(), 0);
    EXPECT_EQ(content.getSelectedTrackIndices(), juce::Array<int>({2}));
    WindowDriver driver(content);
    auto clickTrack = [&](int k) { driver.click(driver.centreOf(content.getTrackButton(k))); };

    // Unticking the one preselected track leaves an empty selection, which must block Import until
    // another track is ticked.
    clickTrack(2);
    EXPECT_TRUE(content.getSelectedTrackIndices().isEmpty());
    EXPECT_FALSE(content.getImportButton().isEnabled());
    clickTrack(1);
    EXPECT_TRUE(content.getImportButton().isEnabled());
    clickTrack(2);
    clickTrack(0);
    // The tracks were ticked in the order 1, 2, 0, yet the indices come back in track order.
    EXPECT_EQ(content.getSelectedTrackIndices(), juce::Array<int>({0, 1, 2}));
    clickTrack(1);
    EXPECT_EQ(content.getSelectedTrackIndices(), juce::Array<int>({0, 2}));
    EXPECT_TRUE(content.getImportButton().isEnabled());
}

TEST_F(DialogTest, MidiLaunchedEndsWithImportOrCancel)
{
    const auto file = midiFile(3);
    MidiImportSettingComponent content(file, false);
    std::vector<std::string> calls;
    // The MIDI handler gets no argument. The dialog answers just 1 or 0, and which tracks were
    // chosen is read from the content, also after the window has closed.
    content.onImport = [&] { calls.push_back("import " + std::to_string(result)); };
    content.onCancel = [&] { calls.push_back("cancel " + std::to_string(result)); };
    auto fill = [&](juce::DialogWindow::LaunchOptions& o)
    { content.fillLaunchOptions(o, "MIDI Import Setting", nullptr); };

    auto* d = &launch(content, "MIDI Import Setting", fill);
    d->click(d->centreOf(content.getTrackButton(0)));
    EXPECT_EQ(content.getSelectedTrackIndices(), juce::Array<int>({0}));
    editor_testing::saveScreenshot(d->snapshot());
    EXPECT_EQ(clickForResult(content.getImportButton()), 1);
    EXPECT_EQ(content.getSelectedTrackIndices(), juce::Array<int>({0}));
    EXPECT_EQ(content.getQuantizeLength(), 240);

    d = &launch(content, "MIDI Import Setting", fill);
    EXPECT_EQ(clickForResult(content.getCancelButton()), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"import -1", "cancel -1"}));
}

TEST_F(DialogTest, MidiWithSixtyTracksFitsTheScreenAndScrolls)
{
    const auto file = midiFile(60);
    MidiImportSettingComponent content(file, true);
    // The full height would be 67 * 30 + 45 = 2055 pixels; the component has to cap it and scroll
    // the tracks instead.
    EXPECT_LT(content.getHeight(), (60 + 7) * 30 + 45);
    auto fill = [&](juce::DialogWindow::LaunchOptions& o)
    { content.fillLaunchOptions(o, "MIDI Import Setting", nullptr); };
    auto& d = launch(content, "MIDI Import Setting", fill);
    expectInsideScreen();
    auto& viewport = content.getTrackViewport();
    EXPECT_TRUE(viewport.isVerticalScrollBarShown());
    // The last track scrolls into view and can be unticked there; "Import" is reached.
    d.wheel(d.centreOf(viewport), 0.0f, -40.0f);
    ASSERT_TRUE(pumpUntil([&] { return viewport.getViewPositionY() > 0; }, "the list to scroll"));
    // The requested position lies past the end of the list and the viewport limits it to the last
    // page, which brings the final buttons into view. Pending messages are then delivered before
    // their positions are used for clicks.
    viewport.setViewPosition(0, content.getTrackButton(59).getBottom());
    ASSERT_TRUE(editor_testing::pumpPosted());
    d.click(d.centreOf(content.getTrackButton(59)));
    EXPECT_FALSE(content.getTrackButton(59).getToggleState());
    EXPECT_FALSE(content.getImportButton().isEnabled());
    // Track 58 is the row directly above 59, so it is visible without more scrolling, and ticking
    // it enables Import again.
    d.click(d.centreOf(content.getTrackButton(58)));
    editor_testing::saveScreenshot(d.snapshot());
    EXPECT_EQ(clickForResult(content.getImportButton()), 1);
    EXPECT_EQ(content.getSelectedTrackIndices(), juce::Array<int>({58}));
}

TEST_F(DialogTest, MidiWithoutTracksCanOnlyBeCancelled)
{
    juce::MidiFile file;
    MidiImportSettingComponent content(file, false);
    EXPECT_EQ(content.getNumTrackButtons(), 0);
    // No track rows, leaving the seven fixed ones and the tempo box part: 255.
    EXPECT_EQ(content.getHeight(), 7 * 30 + 45);
    auto fill = [&](juce::DialogWindow::LaunchOptions& o)
    { content.fillLaunchOptions(o, "MIDI Import Setting", nullptr); };
    auto& d = launch(content, "MIDI Import Setting", fill);
    EXPECT_FALSE(content.getImportButton().isEnabled());
    // The click really reaches the window, so the test covers the disabled button's behaviour as
    // well as its flag.
    d.click(d.centreOf(content.getImportButton()));
    // A dialog's answer comes through the message queue: whatever the click posted has arrived.
    ASSERT_TRUE(editor_testing::pumpPosted());
    EXPECT_EQ(result, -1);
    EXPECT_EQ(clickForResult(content.getCancelButton()), 0);
}
