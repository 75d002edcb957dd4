// The song track's panel controller over a real Singer on the recording engine: its layout as a table,
// the tool buttons with their tooltips and the rows and side panels they show, the saved flags with
// their fallback, the processor's notices (the 40 ms coalescing, editability, the failure message), the
// spinner and the voice notices, the stored voice error reported once there is a status bar, the
// editor commands with the controller as their target (toggles, tabs, grid, tools, the mouse-button
// guard), the property pages of note and mark selections, and the measure and tuning dialogs.
#include "standalone/songtrackview/SingerPanelController.h"

#include "document/EventTrees.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/properties/EditMeasuresSettingsComponent.h"
#include "editor/properties/MultipleNotePropertyContent.h"
#include "editor/properties/TempoPropertyContent.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/PropertySong.h"
#include "editor/testing/Pump.h"
#include "editor/testing/RecordingDownloadManager.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/CommandTable.h"
#include "editor/widgets/VoiceItemComponent.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/testing/RecordingPlayControl.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

using editor_testing::pumpFor;
using editor_testing::pumpUntil;
using editor_testing::saveScreenshot;
using editor_testing::WindowDriver;
using Ctl = SingerPanelController;
using R = juce::Rectangle<int>;

// One song track's editor state around its controller, the controller inside a status-bar stand-in.
struct Track
{
    // The member initializers run first, in declaration order, so the theme is in force before the
    // body creates the singer and the controller. With build set to false a test can first fill
    // the catalogue, install voices or report a problem on the singer, then call buildController()
    // itself.
    explicit Track(bool dark = true, bool build = true) : theme(dark)
    {
        // The commands are registered before a key is added, because JUCE's key mapping set
        // attaches a key only to a command it already knows. Both steps come before
        // buildController(), so the controller's tooltips can name the second key.
        registerSongEditorCommands(commands);
        commands.getKeyMappings()->addKeyPress(14, tempoKey);
        singer = std::make_unique<Singer>(log.pointer, &undo, nullptr, nullptr, nullptr,
                                          std::make_unique<RecordingSingerEngine>());
        singer->SetRealtime(false);
        if (build)
            buildController();
    }
    ~Track()
    {
        // The controller goes first, since it works on references to the singer and the other
        // members. The undo history is emptied while the singer whose steps it recorded still
        // exists, and the singer follows. The reverse of the declaration order alone would not
        // clear the history in between.
        controller.reset();
        undo.clearUndoHistory();
        singer.reset();
    }
    void buildController()
    {
        // The catalogue and the download manager are passed as pointers to members of this struct.
        // A test can therefore change them after this call, and the controller works with the
        // changed contents.
        controller = std::make_unique<Ctl>(*singer, transport, commands, playControl, clipboard, &keyboard, &speakers,
                                           &downloads, folders.voices);
        // The callback is set once the controller is built, so changes made during its
        // construction are not counted. A rebuilt controller is a new object and needs it set
        // again, which is why it stands here and not in the constructor. The count itself is not
        // reset.
        controller->onViewChanged = [this] { ++viewChanges; };
    }
    // The default Alt+T first, then the one mapped here.
    juce::String keyText() const
    {
        // The text is composed from JUCE's own key descriptions because the names of the modifier
        // keys differ between platforms. A literal string would match on some of them and fail on
        // others.
        return " [" + juce::KeyPress('t', juce::ModifierKeys::altModifier, 0).getTextDescription() + "] [" +
               tempoKey.getTextDescription() + "]";
    }

    const juce::KeyPress tempoKey{'t', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0};
    editor_testing::ScopedTheme theme;
    ScopedTrackFolders folders;
    BreadcrumbLog log;
    // The history may hold 1000000 units of actions and keeps at least 200 steps, so no step made
    // by these tests drops out before its description is read.
    juce::UndoManager undo{1000000, 200};
    // Declared after the log and the undo manager because the singer is given pointers to both.
    // Members are destroyed in reverse order, so both outlive it.
    std::unique_ptr<Singer> singer;
    TransportPositionStatus transport;
    juce::ApplicationCommandManager commands;
    RecordingPlayControl playControl;
    Clipboard clipboard;
    juce::MidiKeyboardState keyboard;
    // The catalogue the controller lists and looks the current voice up in, and where its voices go.
    std::vector<SpeakerInformation_V2> speakers;
    editor_testing::RecordingDownloadManager downloads;
    // Counts calls of onViewChanged. Tests compare exact values or take the count beforehand and
    // look for an increase.
    int viewChanges = 0;
    std::unique_ptr<Ctl> controller;
};

// Sets the three side buttons without notification, so no click handler runs and the panels do not
// follow yet. The caller has to trigger a layout afterwards, with resized() or a real change of
// size, before it looks at bounds or visibility.
void setSidePanels(Ctl& c, bool lyric, bool global, bool property)
{
    c.getButton(Ctl::lyricButton).setToggleState(lyric, juce::dontSendNotification);
    c.getButton(Ctl::globalParameterButton).setToggleState(global, juce::dontSendNotification);
    c.getButton(Ctl::propertyButton).setToggleState(property, juce::dontSendNotification);
}

// Each case gives a size, the state of the three side buttons and the bounds expected for some
// components. All cases run on the same controller, one after the other, so each of them also
// checks that nothing of the previous layout is left in the bounds it lists.
TEST(SingerPanelController, LayoutTable)
{
    Track track;
    auto& c = *track.controller;
    // The width at which the bars change places is computed from the number of tabs, so a
    // different number would invalidate the 655 and 656 cases below. The assertion stops the test
    // here with a clear cause.
    ASSERT_EQ(c.getAdjustToolBar().getNumTabs(), 7);
    struct Case
    {
        // The size given to the controller, in pixels.
        int w, h;
        bool lyric, global, property;
        std::vector<std::pair<juce::Component*, R>> expected;
    };
    // The numbers follow from a few constants. The left column is 100 wide and the tool row ends
    // at 8 + 26 = 34. Tool buttons are 26 wide, so the fourth starts at 100 + 3 x 26 = 178. The
    // side column is 270 wide: 1024 - 270 = 754 is its left edge and 754 - 100 = 654 is left for
    // the main panel. Open side panels share the height equally: (334 - 34) / 3 = 100. At 655 the
    // simplified bar is centred at 204 + (360 - 126) / 2 = 321.
    const Case cases[]{
        {1024,
         576,
         false,
         false,
         false,
         {{&c.getVoiceBox(), {0, 8, 100, 58}},
          {&c.getControlPanel(), {0, 66, 100, 510}},
          {&c.getMainPanel(), {100, 34, 924, 542}},
          {&c.getButton(Ctl::tempoButton), {100, 8, 26, 26}},
          {&c.getButton(Ctl::dynamicsButton), {178, 8, 26, 26}},
          {&c.getButton(Ctl::globalParameterButton), {933, 8, 26, 26}},
          {&c.getButton(Ctl::propertyButton), {985, 8, 26, 26}},
          {&c.getSpinner(), {0, 0, 1024, 576}}}},
        {1024,
         576,
         false,
         false,
         true,
         {{&c.getPropertyPanel(), {754, 34, 270, 542}}, {&c.getMainPanel(), {100, 34, 654, 542}}}},
        {1024,
         334,
         true,
         true,
         true,
         {{&c.getGlobalParameterPanel(), {754, 34, 270, 100}},
          {&c.getLyricEditor(), {754, 134, 270, 100}},
          {&c.getPropertyPanel(), {754, 234, 270, 100}},
          {&c.getMainPanel(), {100, 34, 654, 300}}}},
        // Free width 360 = 50 x 7 + 10: the simplified bar, centred; one pixel more: the full one.
        {655, 576, false, false, false, {{&c.getSimplifiedAdjustToolBar(), {321, 8, 126, 26}}}},
        {656, 576, false, false, false, {{&c.getAdjustToolBar(), {204, 8, 361, 26}}}},
        {110,
         576,
         false,
         false,
         false,
         {{&c.getButton(Ctl::tempoButton), {100, 8, 0, 26}},
          {&c.getButton(Ctl::propertyButton), {100, 8, 0, 26}},
          {&c.getControlPanel(), {0, 66, 100, 510}}}},
    };
    for (const auto& k : cases)
    {
        // Names the size in the failure message, since the loop reports the same source line for
        // every case.
        SCOPED_TRACE(juce::String(k.w) + " x " + juce::String(k.h));
        setSidePanels(c, k.lyric, k.global, k.property);
        c.setSize(k.w, k.h);
        // JUCE calls resized() from setSize() only when the size really changes. The first two
        // cases have the same 1024 x 576 and differ in the property flag alone, so without this
        // call the second would be checked against the first one's layout.
        c.resized();
        for (const auto& [component, rect] : k.expected)
        {
            EXPECT_EQ(component->getBounds(), rect) << component->getName();
            // The spinner covers the controller but stays hidden until a voice is being loaded, so
            // its bounds are checked and its visibility is not.
            EXPECT_TRUE(component == &c.getSpinner() || component->isVisible()) << component->getName();
        }
    }
    // The table only shows that the expected bar is visible. These two sizes, one pixel apart,
    // also show that the other bar is hidden on either side of the limit.
    c.setSize(655, 576);
    EXPECT_FALSE(c.getAdjustToolBar().isVisible());
    c.setSize(656, 576);
    EXPECT_FALSE(c.getSimplifiedAdjustToolBar().isVisible());
    // Turns off the two panels that the previous state of the buttons might have shown and checks
    // that a layout hides them, not only that it places the remaining one.
    setSidePanels(c, false, false, true);
    c.resized();
    EXPECT_FALSE(c.getLyricEditor().isVisible());
    EXPECT_FALSE(c.getGlobalParameterPanel().isVisible());
    c.setSize(110, 576);
    // With 110 pixels only 10 are left beside the 100 of the left column, less than one button.
    // The buttons collapse to zero width together instead of overlapping or running out of the
    // window.
    for (int b = 0; b < Ctl::buttonCount; ++b)
        EXPECT_EQ(c.getButton(static_cast<Ctl::Button>(b)).getWidth(), 0) << b;

    // The sweep covers widths from 10 to 129 and heights from 10 to 60, 198 sizes with the three
    // side panels on. Many are smaller than the left column or the tool row, where a plain
    // subtraction such as 10 - 100 would give a negative width.
    setSidePanels(c, true, true, true);
    for (int w = 10; w <= 130; w += 7)
        for (int h = 10; h <= 60; h += 5)
        {
            c.setSize(w, h);
            for (auto* child : c.getChildren())
                EXPECT_TRUE(child->getWidth() >= 0 && child->getHeight() >= 0)
                    << w << " x " << h << " " << child->getName();
        }
}

TEST(SingerPanelController, TheVoiceBoxListsTheCatalogueAndOffersWhatIsNotInstalled)
{
    // The controller is built later, once the installed voice and the first catalogue exist, so
    // that it finds them when it is created.
    Track track(true, false);
    const auto speaker = [](const juce::String& name, std::vector<VoiceInformation_V2> voices)
    {
        // Makes a catalogue entry of one singer with the given voices. Type and language are the
        // same for each, so the entries differ in name and voices only.
        SpeakerInformation_V2 s;
        s.type = 1;
        s.name = name;
        s.language = "ja_JP";
        s.voices = std::move(voices);
        return s;
    };
    const auto voices = track.folders.voices;
    // Puts a voice file into the folder and returns its record, whose hash goes into the catalogue
    // entry below so that both describe the same file.
    const auto record = InstallVoice(voices, "Installed.voice", "1.0.0", "voice bytes");
    VoiceInformation_V2 installed(VoiceFolders::forSingers(voices));
    installed.name = "Installed.voice";
    installed.version = "1.0.0";
    installed.hash = record["VoiceHash"].toString();
    VoiceInformation_V2 offered(VoiceFolders::forSingers(voices));
    offered.name = "Offered.voice";
    offered.version = "2.0.0";
    // Only the offered voice is in the catalogue at first. The installed one is already on disk
    // and still missing from the list checked below, which shows that the list follows the
    // catalogue and not the folder.
    track.speakers = {speaker("Offered", {offered})};
    track.buildController();
    editor_testing::StatusHost host;
    auto& c = *track.controller;
    host.addAndMakeVisible(c);

    // Each listed singer's rows, newest first; "D" marks a row that offers its download (shown
    // disabled, with safe names: its Download button shows in the list).
    const auto listed = [&]
    {
        juce::StringArray rows;
        const auto menu = c.getVoiceBox().buildVoiceList();
        // The menu has two levels, singers and under each its voices. The walk dereferences the
        // submenu of every top item, so it relies on each singer having one.
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            for (juce::PopupMenu::MenuItemIterator sub(*it.getItem().subMenu); sub.next();)
            {
                auto* row = dynamic_cast<VoiceItemComponent*>(sub.getItem().customComponent.get());
                // The mark needs three things at once: a custom row component, a disabled item and
                // a voice that can be installed. An installed voice has an enabled row and gets no
                // mark, as the second list below shows.
                rows.add(it.getItem().text + " " + sub.getItem().text +
                         (row != nullptr && !sub.getItem().isEnabled && row->getVoice().isInstallable(1) ? " D" : ""));
            }
        return rows;
    };
    EXPECT_EQ(listed(), juce::StringArray({"Offered 2.0.0 D"}));
    EXPECT_FALSE(c.getVoiceBox().getSelectedVoice().has_value());

    // Picking a voice that is not installed loads nothing; its Download reaches the manager once.
    EXPECT_FALSE(c.selectVoice(offered));
    // The message names the singer, "Offered", and not the voice file, and choosing the voice has
    // not started a download.
    EXPECT_EQ(host.messages, (std::vector<std::pair<int, juce::String>>{{1, "Not Selectable: Offered"}}));
    c.downloadVoice(offered);
    // The recording manager is told by hand that the voice is being downloaded. The second request
    // then finds it in progress and is dropped, which leaves one recorded request.
    track.downloads.downloading.push_back(offered);
    c.downloadVoice(offered);
    ASSERT_EQ(track.downloads.voiceRequests.size(), 1u);
    EXPECT_TRUE(track.downloads.voiceRequests[0] == offered);
    EXPECT_TRUE(c.isVoiceDownloading(offered));
    track.downloads.downloading.clear();

    // A newer catalogue reaches the box; the installed voice loads and the box names it.
    track.speakers.push_back(speaker("Installed", {installed}));
    c.catalogueChanged();
    EXPECT_EQ(listed(), juce::StringArray({"Offered 2.0.0 D", "Installed 1.0.0"}));
    host.messages.clear();
    ASSERT_TRUE(c.selectVoice(installed));
    EXPECT_TRUE(host.messages.empty());
    ASSERT_TRUE(c.getVoiceBox().getSelectedVoice().has_value());
    EXPECT_TRUE(*c.getVoiceBox().getSelectedVoice() == installed);
    // The box already names the voice when selectVoice() returns, while the loading may still need
    // the message loop. The singer's own information is therefore waited for and not read at once.
    ASSERT_TRUE(
        pumpUntil([&] { return track.singer->GetVoiceInformation()["VoiceFileName"].toString() == "Installed.voice"; },
                  "the loaded voice"));

    // The track's own voice is never deleted; a failed voice check clears the box.
    c.deleteVoice(installed);
    // The folder is built from the voice name without its extension and from the version. The file
    // still being there after the call is the proof that the request was refused.
    EXPECT_TRUE(voices.getChildFile("Installed/1.0.0/Installed.voice").existsAsFile());
    c.voiceCheckFinished(false);
    // The box is cleared from the message loop and not inside voiceCheckFinished(), so a check
    // directly after the call could still see the old selection.
    ASSERT_TRUE(pumpUntil([&] { return !c.getVoiceBox().getSelectedVoice().has_value(); }, "the cleared box"));
}

// Clicks go through a window driver and real mouse positions, so the whole path from the click to
// the row, the tooltip and the view notice is covered. The controller therefore needs a window and
// bounds before the first click.
TEST(SingerPanelController, ToolButtonsShowTheirRowsAndSayWhatAClickDoes)
{
    Track track;
    editor_testing::Backdrop backdrop;
    auto& c = *track.controller;
    backdrop.addAndMakeVisible(c);
    backdrop.setSize(1024, 576);
    c.setBounds(backdrop.getLocalBounds());
    WindowDriver driver(backdrop);
    // The first click must not land on a splash screen lying over the buttons.
    editor_testing::waitForSplash(driver);

    // The state of a new controller: tempo, key and dynamics are on, the time signature row and
    // the three side panels are off. The counts of visible rows below start from the three that
    // are on.
    for (auto [which, on] : {std::pair{Ctl::tempoButton, true},
                             {Ctl::beatButton, false},
                             {Ctl::keyButton, true},
                             {Ctl::dynamicsButton, true},
                             {Ctl::lyricButton, false},
                             {Ctl::globalParameterButton, false},
                             {Ctl::propertyButton, false}})
        EXPECT_EQ(c.getButton(which).getToggleState(), on) << which;
    auto& tempo = c.getButton(Ctl::tempoButton);
    auto& symbols = c.getMainPanel().getSymbolPanel();
    EXPECT_EQ(tempo.getTooltip(), "Hide Tempo" + track.keyText());
    // Command keys appear in the tooltip in brackets. The time signature has only its default
    // Alt+B, while tempo shows two keys because the fixture mapped another one.
    EXPECT_EQ(c.getButton(Ctl::beatButton).getTooltip(),
              "Show Time Signature [" + juce::KeyPress('b', juce::ModifierKeys::altModifier, 0).getTextDescription() +
                  "]");
    EXPECT_EQ(symbols.countVisibleRows(), 3);

    driver.click(driver.centreOf(tempo));
    ASSERT_TRUE(pumpUntil([&] { return !tempo.getToggleState(); }, "tempo hidden"));
    EXPECT_EQ(tempo.getTooltip(), "Show Tempo" + track.keyText());
    EXPECT_EQ(symbols.countVisibleRows(), 2);
    // One click makes exactly one view notice. A second one here would mean that the toggle is
    // handled twice, for instance by the button and again by the command.
    EXPECT_EQ(track.viewChanges, 1);
    driver.click(driver.centreOf(tempo));
    ASSERT_TRUE(pumpUntil([&] { return tempo.getToggleState(); }, "tempo shown"));
    EXPECT_EQ(tempo.getTooltip(), "Hide Tempo" + track.keyText());
    EXPECT_EQ(symbols.countVisibleRows(), 3);
    EXPECT_EQ(track.viewChanges, 2);

    // A side button opens its panel in the column at the right and narrows the main panel.
    driver.click(driver.centreOf(c.getButton(Ctl::lyricButton)));
    ASSERT_TRUE(pumpUntil([&] { return c.getLyricEditor().isVisible(); }, "the lyric panel shown"));
    // A single open side panel takes the full height below the tool row, 576 - 34 = 542, and the
    // 270 pixels at the right edge.
    EXPECT_EQ(c.getLyricEditor().getBounds(), R(754, 34, 270, 542));
    EXPECT_EQ(c.getMainPanel().getWidth(), 654);
    // Opening a side panel is not a view change: the count stays where the two tempo clicks left
    // it.
    EXPECT_EQ(track.viewChanges, 2);
    saveScreenshot(driver.snapshot());
}

TEST(SingerPanelController, FlagsRoundTripWithFallbackAndIgnoreOtherTypes)
{
    Track track;
    auto& c = *track.controller;
    // The three buttons are moved away from their defaults, so a restore that did nothing could
    // not pass. Nothing is notified, since saving reads the state of the buttons.
    c.getButton(Ctl::beatButton).setToggleState(true, juce::dontSendNotification);
    c.getButton(Ctl::keyButton).setToggleState(false, juce::dontSendNotification);
    c.getButton(Ctl::propertyButton).setToggleState(true, juce::dontSendNotification);
    juce::ValueTree state("StateInformation");
    c.savePanelState(state);
    // Saving into the same tree a second time has to replace the children of the first save. If it
    // appended them, the count below would be eight and not four.
    c.savePanelState(state);
    const auto flags = state.getChildWithName("PanelControllerStatus");
    ASSERT_TRUE(flags.isValid());
    EXPECT_EQ(state.getNumChildren(), 1 + 3); // the flags, the control column, the adjust bar, the view
    // A ValueTree keeps its properties in the order in which they were first set, so the order can
    // be compared by index as well as by name.
    const char* const order[]{"TempoPanel",       "BeatPanel",  "KeyPanel",     "DynamicsPanel",
                              "GlobalParamPanel", "LyricPanel", "PropertyPanel"};
    const bool values[]{true, true, false, true, false, false, true};
    ASSERT_EQ(flags.getNumProperties(), 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(flags.getPropertyName(i).toString(), order[i]);
        // The type is checked as well as the value, because restoring accepts only a bool: a flag
        // saved as the int 1 would be ignored when it is read back.
        EXPECT_TRUE(flags[order[i]].isBool());
        EXPECT_EQ(static_cast<bool>(flags[order[i]]), values[i]) << order[i];
    }

    // The old controller is destroyed before the new one is made. Assigning directly would build
    // the second while the first is still alive on the same singer. The new one starts from the
    // defaults, so what it shows afterwards comes from the saved state.
    track.controller.reset();
    track.buildController();
    auto& again = *track.controller;
    again.setSize(1024, 576);
    again.restorePanelState(state);
    EXPECT_TRUE(again.getButton(Ctl::beatButton).getToggleState());
    EXPECT_FALSE(again.getButton(Ctl::keyButton).getToggleState());
    EXPECT_TRUE(again.getPropertyPanel().isVisible());
    // Tempo, time signature and dynamics are on and key is off. The count is three as with the
    // defaults, but made of other rows.
    EXPECT_EQ(again.getMainPanel().getSymbolPanel().countVisibleRows(), 3);

    // Without the controller's child the flags come from "MainPanelStatus"; an int is no flag.
    juce::ValueTree old("StateInformation");
    juce::ValueTree mainStatus("MainPanelStatus");
    // The older form holds only three of the flags. Tempo and lyrics are taken over, the int for
    // the key is skipped.
    mainStatus.setProperty("TempoPanel", false, nullptr);
    mainStatus.setProperty("LyricPanel", true, nullptr);
    mainStatus.setProperty("KeyPanel", 1, nullptr);
    old.appendChild(mainStatus, nullptr);
    again.restorePanelState(old);
    EXPECT_FALSE(again.getButton(Ctl::tempoButton).getToggleState());
    EXPECT_TRUE(again.getButton(Ctl::lyricButton).getToggleState());
    EXPECT_TRUE(again.getLyricEditor().isVisible());
    // The key flag stays false from the first restore, because the int 1 did not count as true.
    // The time signature has no entry at all and keeps its true. So a flag that is missing or of
    // another type leaves the button as it was.
    EXPECT_FALSE(again.getButton(Ctl::keyButton).getToggleState());
    EXPECT_TRUE(again.getButton(Ctl::beatButton).getToggleState());
}

// The notices are handed to handleCommandMessage() directly, which skips the message queue. What
// is seen right after such a call is the controller's own doing, and any delay is its own as well.
TEST(SingerPanelController, ProcessorNoticesCoalesceRefuseEditsAndReportFailures)
{
    Track track;
    editor_testing::StatusHost host;
    auto& c = *track.controller;
    host.addAndMakeVisible(c);

    // Twenty play-position notices at once: one update, 40 ms later.
    for (int i = 0; i < 20; ++i)
        c.handleCommandMessage(Ctl::playPositionCommand);
    EXPECT_EQ(c.getPositionUpdateCount(), 0);
    pumpUntil([&] { return c.getPositionUpdateCount() > 0; }, "the play-position update");
    // 150 ms is more than three periods of 40 ms, so a second update caused by the other nineteen
    // notices would show up before the count is read.
    pumpFor(juce::RelativeTime::milliseconds(150));
    EXPECT_EQ(c.getPositionUpdateCount(), 1);

    struct Page : juce::Component
    {
        // The nested button shows that the page is disabled with its contents: isEnabled() of a
        // child is false as soon as one of its parents is disabled.
        Page() { addAndMakeVisible(child); }
        juce::TextButton child{"child"};
    };
    struct Case
    {
        std::int64_t state;
        bool editable, tempoEditable;
    };
    // The three states give three different combinations. In state 2 nothing can be edited, in
    // state 0 everything can, and in state 1 the volume panel and the page can be edited while the
    // tempo text cannot.
    for (const auto& k : {Case{2, false, false}, Case{0, true, true}, Case{1, true, false}})
    {
        // The panel may delete the page as soon as its content changes, so the test keeps a
        // pointer that turns null with it. A plain pointer could be left dangling by the transport
        // notice below.
        juce::Component::SafePointer<Page> page(new Page());
        page->setSize(100, 40);
        c.getPropertyPanel().setContent(page.getComponent());
        track.transport.SetPlayingState(k.state);
        c.handleCommandMessage(Ctl::transportCommand);
        // While recording the rows drop their selection, which may take the page away with it.
        if (k.editable || page != nullptr)
        {
            ASSERT_NE(page, nullptr) << k.state;
            EXPECT_EQ(page->isEnabled(), k.editable) << k.state;
            EXPECT_EQ(page->getChildComponent(0)->isEnabled(), k.editable) << k.state;
        }
        EXPECT_EQ(c.getMainPanel().getVolumePanel().isEditable(), k.editable) << k.state;
        EXPECT_EQ(c.getControlPanel().getTempoText().isEditableOnDoubleClick(), k.tempoEditable) << k.state;
        // A single click must not open the text editor in any state. Only the double click depends
        // on the transport.
        EXPECT_FALSE(c.getControlPanel().getTempoText().isEditableOnSingleClick());
    }

    // Two notices leave one message: the failure is reported, and command 3 adds nothing to the
    // status bar.
    c.handleCommandMessage(Ctl::synthesisFailedCommand);
    c.handleCommandMessage(3);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], std::make_pair(1, juce::String("Failed to synthesize.")));

    // A play position asked for by a panel goes to the transport unchanged.
    c.playPositionRequested(2.5);
    EXPECT_EQ(track.playControl.positions, std::vector<double>{2.5});
}

TEST(SingerPanelController, VoiceNoticesDriveTheSpinnerAndAStoredErrorWaitsForAStatusBar)
{
    Track track(true, false);
    // The problem is stored in the singer before a controller exists, so nobody could have been
    // told about it at that time. The controller has to find it by itself later.
    track.singer->ReportProblem("Voice file not found.", true);
    track.buildController();
    auto& c = *track.controller;
    editor_testing::StatusHost host;
    EXPECT_FALSE(c.getSpinner().isVisible());

    // The notice may come from the loading thread; it reaches the spinner on the message thread.
    std::thread loader([&] { c.voiceCheckStarted(); });
    // The thread has finished before the spinner is checked. It is still hidden although the call
    // has returned, so the notice was posted to the message thread and not carried out on the
    // loading thread, where touching a component is not allowed.
    loader.join();
    EXPECT_FALSE(c.getSpinner().isVisible());
    pumpUntil([&] { return c.getSpinner().isVisible(); }, "the spinner");
    // This failure comes while the controller has no status bar. It hides the spinner but leaves
    // no message, neither now nor when the controller is added to the host later.
    c.voiceCheckFinished(false);
    pumpUntil([&] { return !c.getSpinner().isVisible(); }, "the spinner to go");
    // Not in a window yet: nothing to report to.
    EXPECT_TRUE(host.messages.empty());

    // The controller is added, removed and added again. The stored error is reported on the first
    // occasion and not repeated on the second, so one message is expected.
    host.addAndMakeVisible(c);
    host.removeChildComponent(&c);
    host.addAndMakeVisible(c);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], std::make_pair(1, juce::String("Voice file not found.")));

    c.voiceCheckFinished(false);
    pumpUntil([&] { return host.messages.size() > 1; }, "the load failure");
    EXPECT_EQ(host.messages.back(), std::make_pair(1, juce::String("Failed to load selected voice.")));
    // After a failed load the global parameter panel still has its content, only without emotions,
    // so code that asks for the content does not meet a null pointer here.
    ASSERT_NE(c.getGlobalParameterPanel().getContent(), nullptr);
    EXPECT_EQ(c.getGlobalParameterPanel().getContent()->getNumEmotions(), 0);

    // A notice posted just before the controller goes is dropped.
    c.voiceCheckStarted();
    // Both notices are still in the queue when the controller is destroyed. The message loop then
    // runs with nobody to receive them; a count of two afterwards shows that neither was
    // delivered.
    c.voiceCheckFinished(false);
    host.removeChildComponent(&c);
    track.controller.reset();
    pumpFor(juce::RelativeTime::milliseconds(50));
    EXPECT_EQ(host.messages.size(), 2u);
}

// Holds the mouse button down as the command guard sees it, and lets go at the end.
struct ScopedMouseButton
{
    // JUCE keeps the current modifiers in a static, so this holds for the whole program while the
    // object lives. The destructor also runs when an ASSERT leaves the scope early. It sets no
    // modifiers at all and does not bring back earlier ones, so two of these objects should not be
    // nested.
    ScopedMouseButton() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys::leftButtonModifier; }
    ~ScopedMouseButton() { juce::ModifierKeys::currentModifiers = {}; }
};

struct CollectiveCount : MainPanelStatus::CollectiveSelectedRangeListener
{
    // Counts the notices only. Tests compare the number to see that a repeated command with
    // nothing to clear stays silent.
    void collectiveSelectedRangeChanged(MainPanelStatus&) override { ++calls; }
    int calls = 0;
};

// A voice for the track, and notes of 480 clocks from the second measure to the fourth, in the engine.
void giveVoiceAndSong(Track& track)
{
    // The voice comes before the score, and the engine has to report that it is ready before it is
    // given notes. An ASSERT in this function only ends the function itself, which is also why it
    // returns void.
    const auto record = InstallVoice(track.folders.voices, "Test.voice", "1.0", "voice bytes");
    ASSERT_TRUE(track.singer->SetVoice(record));
    pumpUntil([&] { return track.singer->IsReady(); }, "the voice");
    // A 4/4 measure has 3840 clocks and a quarter 960, so the notes start at 3840, 4800 and so on
    // up to 14400: twelve notes, four in each measure. The first measure stays empty.
    for (int clock = 3840; clock < 4 * 3840; clock += 960)
        ASSERT_TRUE(track.singer->GetScore().GetNoteTrack().AddEvent(
            CreateNoteTree(clock, 480, "ら", 60, 0, 0, false, false, false, false), nullptr));
    ASSERT_TRUE(track.singer->SetScoreToHVSinger());
    // A synthesized end beyond the first note's start shows that the engine really received the
    // score, and not only that the call succeeded.
    ASSERT_GT(track.singer->GetSynthesizedEndClock(), 3840);
}

// Puts the steps in the order in which they were made, so that index 2 is the third step and a
// whole history can be compared with a list written from first to last.
juce::StringArray history(juce::UndoManager& undo)
{
    // Oldest first; the manager lists the newest first.
    juce::StringArray names;
    for (const auto& name : undo.getUndoDescriptions())
        names.insert(0, name);
    return names;
}

TEST(SingerPanelController, CommandsReachTheControllerAsTheirTarget)
{
    Track track;
    auto& c = *track.controller;
    c.setSize(1024, 576);
    track.commands.setFirstCommandTarget(&c);
    // The second argument false makes the call synchronous, so each effect can be checked on the
    // next line without running the message loop.
    auto invoke = [&](juce::CommandID id) { return track.commands.invokeDirectly(id, false); };
    auto& status = c.getControlPanelStatus();

    // Every song-editor id has the controller as target; its state is the table's.
    juce::ApplicationCommandInfo info(0);
    // getTargetForCommand() also fills info with what the target says about the command, so the
    // same object is read after each lookup.
    ASSERT_NE(track.commands.getTargetForCommand(56, info), nullptr);
    EXPECT_EQ(info.shortName, "Show/Hide Property Panel");
    ASSERT_NE(track.commands.getTargetForCommand(55, info), nullptr);
    EXPECT_TRUE((info.flags & juce::ApplicationCommandInfo::hiddenFromKeyEditor) != 0);

    // The tab table wraps both ways.
    struct TabCase
    {
        // 40 goes forward and 41 goes back. The tab numbers are not consecutive: after -1 comes 1,
        // after 6 comes 12, and 12 is followed by -1. Adding or subtracting one would therefore
        // give wrong tabs.
        int from;
        juce::CommandID id;
        int to;
    };
    for (const auto& k : {TabCase{12, 40, -1}, TabCase{-1, 41, 12}, TabCase{-1, 40, 1}, TabCase{6, 40, 12}})
    {
        status.SetMainDisplayPanel(k.from);
        EXPECT_TRUE(invoke(k.id));
        EXPECT_EQ(status.GetMainDisplayPanel(), k.to) << k.from << " " << k.id;
    }

    // The grid wraps between 1/32 and 1/1.
    int row32 = -1;
    // The index of the plain 1/32 grid is searched for and not written down, so the test does not
    // depend on the order of the list. Triplet grids have the same denominator and are skipped.
    // The loop leaves another grid selected, so the one found is set again afterwards.
    for (int row = 0; row < 10; ++row)
    {
        status.SetQuantizationByIndex(row);
        if (status.GetQuantization().denominator == 32 && !status.GetQuantization().triplet)
            row32 = row;
    }
    ASSERT_GE(row32, 0);
    status.SetQuantizationByIndex(row32);
    // 46 goes from the finest grid round to the coarsest, and 47 comes back over the same edge.
    invoke(46);
    EXPECT_EQ(status.GetQuantization().denominator, 1);
    invoke(47);
    EXPECT_EQ(status.GetQuantization().denominator, 32);

    // Command 14 twice gives back the tempo row and the button.
    auto& tempo = c.getButton(Ctl::tempoButton);
    auto& symbols = c.getMainPanel().getSymbolPanel();
    invoke(14);
    EXPECT_FALSE(tempo.getToggleState());
    EXPECT_EQ(symbols.countVisibleRows(), 2);
    EXPECT_TRUE(tempo.getTooltip().startsWith("Show Tempo"));
    invoke(14);
    EXPECT_TRUE(tempo.getToggleState());
    EXPECT_EQ(symbols.countVisibleRows(), 3);
    EXPECT_EQ(tempo.getTooltip(), "Hide Tempo" + track.keyText());

    // The Draw Tool clears a collective range and tells its listeners once.
    CollectiveCount count;
    auto& view = c.getMainPanel().getStatus();
    // The range is set before the listener is added, so this change is not part of the count.
    view.SetCollectiveSelectedRange(960, 1920);
    view.addCollectiveSelectedRangeListener(&count);
    invoke(36);
    EXPECT_EQ(view.GetCollectiveSelectedStart(), -1);
    EXPECT_EQ(count.calls, 1);
    // The range is already empty, so the same command has nothing to clear and the listener is not
    // called again.
    invoke(36);
    EXPECT_EQ(count.calls, 1);
    // The listener is a local object. It has to be taken off the view before it goes out of scope,
    // since the view would otherwise keep a pointer to it.
    view.removeCollectiveSelectedRangeListener(&count);
    invoke(34);
    EXPECT_TRUE(c.isEditTool(0));
    EXPECT_TRUE(c.getControlPanel().getEditToolBar().getButton(0).getToggleState());
    EXPECT_FALSE(c.getControlPanel().getEditToolBar().getButton(2).getToggleState());
    // Goes back to tool 2, the one that the loop over the guarded commands expects to find
    // unchanged.
    invoke(36);

    // A held mouse button stops the edit-mode, tab, tool and grid commands, not the panel toggles.
    {
        ScopedMouseButton held;
        // Both tab commands would leave this tab, 40 for 1 and 41 for 12, so a command that
        // slipped through the guard could not go unnoticed.
        status.SetMainDisplayPanel(-1);
        const auto grid = status.GetQuantization();
        // The two grid commands are added by hand because their ids lie outside the range from 27
        // to 41 filled in below.
        std::vector<juce::CommandID> guarded{46, 47};
        for (juce::CommandID id = 27; id <= 41; ++id)
            guarded.push_back(id);
        for (auto id : guarded)
        {
            invoke(id);
            EXPECT_EQ(status.GetMainDisplayPanel(), -1) << id;
            EXPECT_TRUE(c.isEditTool(2)) << id;
            EXPECT_EQ(status.GetQuantization(), grid) << id;
        }
        const std::pair<juce::CommandID, Ctl::Button> toggles[]{
            {10, Ctl::lyricButton}, {13, Ctl::globalParameterButton}, {14, Ctl::tempoButton},   {15, Ctl::beatButton},
            {16, Ctl::keyButton},   {54, Ctl::dynamicsButton},        {56, Ctl::propertyButton}};
        // Each command runs once and has to flip its own button. Afterwards the lyric, global
        // parameter and property buttons, off by default, are on, which is the state the next
        // steps start from.
        for (const auto& [id, which] : toggles)
        {
            const bool before = c.getButton(which).getToggleState();
            invoke(id);
            EXPECT_NE(c.getButton(which).getToggleState(), before) << id;
        }
        invoke(56);
        EXPECT_FALSE(c.getButton(Ctl::propertyButton).getToggleState());
        // Starts with the property button off and the other two side buttons on, and ends with the
        // property button on. A command that simply flipped the property button would have brought
        // it back to off after two calls.
        invoke(12);
        invoke(12);
        EXPECT_TRUE(c.getButton(Ctl::propertyButton).getToggleState());
        EXPECT_TRUE(c.getPropertyPanel().isVisible());
        invoke(55);
        EXPECT_NE(c.getOpenDialog(), nullptr);
        c.getOpenDialog()->exitModalState(0);
        // The dialog closes through the message loop after its modal state has ended. Waiting for
        // it keeps the next check from finding the tuning dialog where the measures dialog is
        // expected.
        pumpUntil([&] { return c.getOpenDialog() == nullptr; }, "the tuning dialog to close");
        invoke(26);
        EXPECT_NE(c.getOpenDialog(), nullptr);
        c.getOpenDialog()->exitModalState(0);
        pumpUntil([&] { return c.getOpenDialog() == nullptr; }, "the measures dialog to close");
    }
    // Nothing above is a change to the song, including the two dialogs closed with 0, so no undo
    // step may have been left behind.
    EXPECT_TRUE(track.undo.getUndoDescriptions().isEmpty());
}

TEST(SingerPanelController, TempoNoticeOnlyOutsideAKnownRange)
{
    Track track;
    editor_testing::StatusHost host;
    auto& c = *track.controller;
    host.addAndMakeVisible(c);
    // The voice gave no range (0-0): never a notice.
    for (double bpm : {19.0, 120.0, 400.0})
        c.checkTempoAgainstVoiceRange(CreateTempoTree(0, bpm));
    EXPECT_TRUE(host.messages.empty());

    // A catalogue voice recommended for 150-180 BPM; the tree names it by file name and version.
    SpeakerInformation_V2 speaker;
    speaker.type = 1;
    speaker.name = "Speaker";
    // The range is stored with the speaker and applies to a voice found in that speaker's list.
    // The note range is filled in too but plays no part in the tempo notice.
    speaker.tempoRange = {150, 180};
    speaker.noteRange = {55, 72};
    VoiceInformation_V2 voice;
    voice.name = "Ranged.voice";
    voice.version = "1.0.0";
    speaker.voices.push_back(voice);
    track.speakers.push_back(speaker);
    VoiceInformation_V2 other = voice;
    other.name = "Other.voice";
    const auto tree = createVoiceTree(voice, "Speaker", "ja_JP");
    // The speaker was added to the catalogue after the controller was built. It is this call that
    // looks the voice up there and takes over its range.
    c.voiceChanged(tree, {});

    // The message number is 2 here, while the failures in the other tests arrive with 1.
    const std::vector<std::pair<int, juce::String>> notice{
        {2, "The tempo changed is outside the recommended tempo range for the currently selected voice library. "
            "(150 - 180 BPM)"}};
    struct Case
    {
        double bpm;
        bool noticed;
    };
    // Both ends belong to the range, and half a BPM beyond them is still accepted: 149.5 and 180.5
    // pass, 149.4 and 181 do not. Rounding halves upwards would turn 180.5 into 181 and raise a
    // notice, so the kind of rounding matters here.
    for (const auto& k : {Case{149.5, false}, Case{150.0, false}, Case{180.0, false}, Case{181.0, true},
                          Case{149.4, true}, Case{180.5, false}})
    {
        // The whole list is compared, so a notice from the previous case must not be left in it.
        host.messages.clear();
        c.checkTempoAgainstVoiceRange(CreateTempoTree(0, k.bpm));
        EXPECT_EQ(host.messages, k.noticed ? notice : decltype(notice){}) << k.bpm;
    }

    // A voice the catalogue does not know clears the range again.
    c.voiceChanged(createVoiceTree(other, "Speaker", "ja_JP"), {});
    host.messages.clear();
    c.checkTempoAgainstVoiceRange(CreateTempoTree(0, 400.0));
    EXPECT_TRUE(host.messages.empty());
}

TEST(SingerPanelController, ScoreAndUndoChangesReachTheStatusBarAndTheView)
{
    Track track;
    editor_testing::StatusHost host;
    auto& c = *track.controller;
    host.addAndMakeVisible(c);
    const juce::String firstBar = "The notes in the first bar will not play. Please make changes.";

    auto& notes = track.singer->GetScore().GetNoteTrack();
    // Clock 3840 is the exact start of the second measure in 4/4, so this note does not count as
    // being in the first bar.
    ASSERT_TRUE(notes.AddEvent(CreateNoteTree(3840, 480, "ら", 60, 0, 0, false, false, false, false), nullptr));
    track.singer->GetScore().sendChangeMessage();
    // Nothing is expected to happen, so there is no condition to wait for. The change message is
    // delivered by the message loop, which gets a fixed time to do so.
    pumpFor(juce::RelativeTime::milliseconds(100));
    EXPECT_TRUE(host.messages.empty());
    // Clock 1920 is the middle of the first measure. The note added before stays where it is, so
    // this one alone causes the notice.
    ASSERT_TRUE(notes.AddEvent(CreateNoteTree(1920, 480, "ら", 60, 0, 0, false, false, false, false), nullptr));
    track.singer->GetScore().sendChangeMessage();
    pumpUntil([&] { return !host.messages.empty(); }, "the first-bar notice");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], std::make_pair(2, firstBar));

    // The changes of the score above may already have caused view notices, so the test looks for
    // an increase and not for a fixed number.
    const int before = track.viewChanges;
    // The undo manager tells its listeners about a step with this same message. Sending it
    // directly tests the controller's reaction without making a real step.
    track.undo.sendChangeMessage();
    pumpUntil([&] { return track.viewChanges > before; }, "the view change after an undo step");
}

TEST(SingerPanelController, MarkAndNoteSelectionsShareThePropertyPanel)
{
    Track track;
    auto& c = *track.controller;
    auto& panel = c.getPropertyPanel();
    // A copy has no parent and is not the mark in the row. It can be passed to the controller
    // while the rows themselves have no selection, which the next steps need.
    auto tempoMark = track.singer->GetScore().GetTempoTrack().GetEvent(0).createCopy();

    c.musicalSymbolSelectionChanged({tempoMark}, {0});
    EXPECT_NE(dynamic_cast<TempoPropertyContent*>(panel.getContent()), nullptr);
    // Without a selected mark in the rows, deselecting the notes empties it; several marks too.
    c.selectedNotesChanged({}, {}, 2147483647);
    EXPECT_EQ(panel.getContent(), nullptr);
    c.musicalSymbolSelectionChanged({tempoMark}, {0});
    // A page describes a single mark. Two marks empty the panel instead of showing the first one
    // or keeping the page of the earlier selection.
    c.musicalSymbolSelectionChanged({tempoMark, tempoMark}, {0, 1});
    EXPECT_EQ(panel.getContent(), nullptr);
    juce::ValueTree other("Other");
    c.musicalSymbolSelectionChanged({other}, {0});
    EXPECT_EQ(panel.getContent(), nullptr);

    // A mark selected in the rows keeps its page when the notes are deselected.
    auto& symbols = c.getMainPanel().getSymbolPanel();
    // This time the selection is made in the row itself, so hasSelection() is true and the
    // controller can tell that the page still belongs to something selected.
    symbols.getRow(MusicalSymbolPanel::tempoRow).selectAllMarks();
    ASSERT_TRUE(symbols.hasSelection());
    pumpUntil([&] { return dynamic_cast<TempoPropertyContent*>(panel.getContent()) != nullptr; }, "the tempo page");
    c.selectedNotesChanged({}, {}, 2147483647);
    EXPECT_NE(dynamic_cast<TempoPropertyContent*>(panel.getContent()), nullptr);

    // Selected notes keep theirs when the marks are deselected.
    auto& sequence = c.getMainPanel().getNoteLabelSequence();
    for (int clock : {3840, 4800})
        ASSERT_TRUE(track.singer->GetScore().GetNoteTrack().AddEvent(
            CreateNoteTree(clock, 480, "ら", 60, 0, 0, false, false, false, false), nullptr));
    // The notes were added directly to the score, so the labels have to be brought up to date
    // before any of them can be selected.
    sequence.updateNoteLabels();
    // The range from 0 to 11520 includes both notes, at 3840 and 4800. With two selected the page
    // is the one for several notes.
    sequence.selectNotesInRange(0, 3 * 3840);
    ASSERT_NE(sequence.getSelection(), nullptr);
    ASSERT_EQ(sequence.getSelection()->size(), 2);
    EXPECT_NE(dynamic_cast<MultipleNotePropertyContent*>(panel.getContent()), nullptr);
    symbols.deselectAll();
    EXPECT_NE(dynamic_cast<MultipleNotePropertyContent*>(panel.getContent()), nullptr);

    // The Bulk Selection Tool ignores marks and empties the panel for notes.
    c.musicalSymbolSelectionChanged({tempoMark}, {0});
    // The tool is written straight into the status, after the mark's page was put up with another
    // tool. The empty mark selection that follows would otherwise be a reason to empty the panel;
    // with this tool the page stays until the notes are reported as deselected.
    c.getControlPanelStatus().editTool = 1;
    c.musicalSymbolSelectionChanged({}, {});
    EXPECT_NE(panel.getContent(), nullptr);
    c.selectedNotesChanged({}, {}, 2147483647);
    EXPECT_EQ(panel.getContent(), nullptr);
}

TEST(SingerPanelController, InsertMeasuresAndTuningThroughTheirDialogs)
{
    Track track;
    giveVoiceAndSong(track);
    editor_testing::StatusHost host;
    auto& c = *track.controller;
    host.addAndMakeVisible(c);
    host.setSize(1024, 576);
    c.setSize(1024, 576);
    // The steps counted below start from zero, whatever the preparation of the voice and the song
    // has left in the history.
    track.undo.clearUndoHistory();
    auto& notes = track.singer->GetScore().GetNoteTrack();
    // The position is fed in while the transport is playing, and the wanted state is set
    // afterwards. That way a stopped transport can stand at a chosen time.
    auto setTransport = [&](std::int64_t state, double seconds)
    {
        juce::AudioPlayHead::PositionInfo position;
        position.setTimeInSeconds(seconds);
        track.transport.SetPlayingState(TransportPositionStatus::kPlaying);
        track.transport.Update(position);
        track.transport.SetPlayingState(state);
    };

    // Playing: nothing, and no dialog.
    setTransport(TransportPositionStatus::kPlaying, 2.0);
    c.insertMeasure();
    c.openInsertMeasuresDialog();
    EXPECT_EQ(c.getOpenDialog(), nullptr);
    EXPECT_EQ(EventTrack::ClockOf(notes.GetEvent(0)), 3840);

    // Stopped at 2 s (120 BPM, 4/4): clock 3840, one measure.
    setTransport(TransportPositionStatus::kStopped, 2.0);
    // 2 seconds at 120 BPM are 4 quarters, and 4 x 960 = 3840 clocks. The first note starts
    // exactly there, so it moves with the insertion, by one measure to 7680.
    c.insertMeasure();
    EXPECT_EQ(EventTrack::ClockOf(notes.GetEvent(0)), 7680);
    EXPECT_EQ(history(track.undo), juce::StringArray{"Insert Measure"});

    // The dialog: Cancel changes nothing; 3 inserts three measures at the clock taken when it opened.
    c.openInsertMeasuresDialog();
    auto* dialog = c.getOpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), "Insert Measures");
    EXPECT_FALSE(dialog->isResizable());
    EXPECT_FALSE(dialog->isUsingNativeTitleBar());
    auto* measures = dynamic_cast<EditMeasuresSettingsComponent*>(dialog->getContentComponent());
    // The content's type is checked before the button text is read through it; with another
    // content the pointer would be null.
    ASSERT_NE(measures, nullptr);
    EXPECT_EQ(measures->getConfirmButton().getButtonText(), "Insert");
    // 0 is the result of a cancelled dialog. The history still has the single step made before.
    dialog->exitModalState(0);
    pumpUntil([&] { return c.getOpenDialog() == nullptr; }, "the cancelled dialog");
    EXPECT_EQ(track.undo.getUndoDescriptions().size(), 1);
    c.openInsertMeasuresDialog();
    setTransport(TransportPositionStatus::kStopped, 0.0);
    // The dialog's result is the number of measures itself. The first note moves by 3 x 3840 =
    // 11520, from 7680 to 19200, and the insertion is a single undo step however many measures it
    // adds.
    c.getOpenDialog()->exitModalState(3);
    pumpUntil([&] { return c.getOpenDialog() == nullptr; }, "the confirmed dialog");
    EXPECT_EQ(EventTrack::ClockOf(notes.GetEvent(0)), 7680 + 3 * 3840);
    EXPECT_EQ(history(track.undo), (juce::StringArray{"Insert Measure", "Insert Measures"}));
    EXPECT_TRUE(host.messages.empty());

    // A refused insertion is reported, untranslated.
    c.openInsertMeasuresDialog();
    // 600000 measures would be 2304000000 clocks, more than a signed 32-bit int can hold. The
    // insertion fails as a whole and adds no undo step, as the count of three after the tuning
    // change confirms.
    c.getOpenDialog()->exitModalState(600000);
    pumpUntil([&] { return c.getOpenDialog() == nullptr; }, "the refused insertion");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], std::make_pair(1, juce::String("Failed to insert measures.")));

    // Tuning: opens at 440.0; 442 is stored as its log ratio in one step.
    c.openTuningPitchDialog();
    ASSERT_NE(c.getOpenDialog(), nullptr);
    EXPECT_EQ(c.getOpenDialog()->getName(), "Tuning Pitch");
    ASSERT_NE(c.getTuningPitchContent(), nullptr);
    EXPECT_DOUBLE_EQ(c.getTuningPitchContent()->getFrequency(), 440.0);
    c.getTuningPitchContent()->getSlider().setValue(442.0);
    // Here the result only says yes or no: 1 confirms, and the frequency is taken from the slider
    // and not from the result.
    c.getOpenDialog()->exitModalState(1);
    pumpUntil([&] { return c.getOpenDialog() == nullptr; }, "the tuning dialog");
    // The stored value is the natural logarithm of the ratio to 440, about 0.004535 for 442, so
    // 440 itself is stored as 0.
    EXPECT_NEAR(track.singer->GetTuningPitch(), std::log(442.0 / 440.0), 1e-12);
    EXPECT_EQ(track.undo.getUndoDescriptions().size(), 3);
    EXPECT_EQ(history(track.undo)[2], "Change Tuning Pitch");
    c.openTuningPitchDialog();
    // Opening the dialog again shows the way back from the stored logarithm to 442. The dialog is
    // left open on purpose for the step that follows.
    EXPECT_DOUBLE_EQ(c.getTuningPitchContent()->getFrequency(), 442.0);

    // Going with a dialog open closes it with 0; its handler finds nobody and nothing changes.
    juce::Component::SafePointer<juce::DialogWindow> open(c.getOpenDialog());
    // The slider is moved but not confirmed. If closing the dialog were taken as a confirmation,
    // the tuning would change to 435 and a fourth undo step would appear.
    c.getTuningPitchContent()->getSlider().setValue(435.0);
    host.removeChildComponent(&c);
    track.controller.reset();
    // The dialog is a window of its own and is not deleted within the controller's destructor. Its
    // handler runs from the message loop afterwards and must not touch the controller, which no
    // longer exists.
    pumpUntil([&] { return open == nullptr; }, "the dialog to go");
    EXPECT_NEAR(track.singer->GetTuningPitch(), std::log(442.0 / 440.0), 1e-12);
    EXPECT_EQ(track.undo.getUndoDescriptions().size(), 3);
}

// For a person to look at: the controller with no side panel, with all three, at 655 pixels wide with
// the simplified bar, and under its spinner, in both themes.
TEST(SingerPanelController, Screenshots)
{
    // Everything is built anew for each theme, since the theme is chosen when the fixture is
    // constructed.
    for (bool dark : {true, false})
    {
        // The suffix keeps the pictures of the two themes apart, as the four names are the same in
        // both rounds.
        const juce::String theme = dark ? "-dark" : "-light";
        Track track(dark);
        auto& c = *track.controller;
        // The editor's own background under the controller.
        editor_testing::Backdrop backdrop;
        backdrop.addAndMakeVisible(c);
        backdrop.setSize(1024, 576);
        c.setSize(1024, 576);
        WindowDriver driver(backdrop);
        editor_testing::pumpPosted();
        saveScreenshot(driver.snapshot(), "none" + theme);
        setSidePanels(c, true, true, true);
        // The size has not changed, only the buttons, so the layout has to be asked for.
        c.resized();
        pumpFor(juce::RelativeTime::milliseconds(50));
        saveScreenshot(driver.snapshot(), "three" + theme);
        setSidePanels(c, false, false, false);
        c.setSize(655, 576);
        pumpFor(juce::RelativeTime::milliseconds(50));
        EXPECT_TRUE(c.getSimplifiedAdjustToolBar().isVisible());
        saveScreenshot(driver.snapshot(), "narrow" + theme);
        c.setSize(1024, 576);
        // The spinner is shown directly, without a voice check. The wait gives its animation time
        // to start before the picture is taken.
        c.getSpinner().setVisible(true);
        pumpFor(juce::RelativeTime::milliseconds(120));
        EXPECT_TRUE(c.getSpinner().isAnimating());
        saveScreenshot(driver.snapshot(), "spinner" + theme);
    }
}

} // namespace
