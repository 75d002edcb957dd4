/*
 * Builds a real controller and track panel for a test, fills them with tracks and files, and turns
 * gestures into window events. Edits reach the panel as posted change messages, so the helpers
 * that add tracks or set the view end by settling, and a test must settle after its own gestures
 * before it reads the result. The window is opened on first use. The free functions drive popup
 * menus and file drags, which need their own waiting and their own closing events.
 */
#include "TrackViewStage.h"

#include "document/EventTrees.h"

#include <cmath>

namespace trackview_testing
{

// The folders are set up before the controller is constructed, because members are initialised in
// the order of their declaration, and the audio folder is taken from the folders' root.
Stage::Stage(bool dark, int width, int height, bool withDefaultVoice)
    : theme(dark),
      folders(withDefaultVoice ? std::make_unique<DefaultVoiceFolders>() : std::make_unique<ScopedTrackFolders>()),
      defaultVoice(withDefaultVoice), files(folders->root.getChildFile("audio"))
{
    files.createDirectory();
    commands.registerAllCommandsForTarget(&target);
    commands.setFirstCommandTarget(&target);
    panel =
        std::make_unique<TrackPanel>(controller, controller, &commands, std::vector<SpeakerInformation_V2>{}, nullptr);
    target.panel = panel.get();
    panel->setSize(width, height);
    // The listeners are added last because their callbacks use the panel without a null check.
    controller.addChangeListener(this);
    controller.GetUndoManager().addChangeListener(this);
    controller.addPlayControlListener(this);
}

Stage::~Stage()
{
    // The listeners go first, so that the messages delivered by the settling below no longer
    // refresh a panel that is about to be destroyed.
    controller.removePlayControlListener(this);
    controller.removeChangeListener(this);
    controller.GetUndoManager().removeChangeListener(this);
    // A dropped drag's image fades out inside the window before it goes.
    settle();
    // The panel goes first: a voice box's hint sits in the window and goes with its box.
    target.panel = nullptr;
    // The command target holds a plain pointer to the panel, so it is cleared and detached before
    // the panel is destroyed. Settling had to come earlier still, as it asks the panel's event
    // area.
    commands.setFirstCommandTarget(nullptr);
    panel.reset();
    driver.reset();
}

// Called for the controller and for its undo manager. Change messages arrive from the message
// loop, so the panel shows an edit only after the loop has been pumped.
void Stage::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // As the shell does: the controller's own change refreshes in place, an edit rebuilds.
    panel->refreshTracks(source != &controller);
}

juce::File Stage::writeWav(const juce::String& name, double seconds)
{
    const auto file = files.getChildFile(name);
    // The low rate keeps the files small: 1.5 s are 12000 frames.
    constexpr double rate = 8000.0;
    EXPECT_TRUE(WriteTestWav(file, rate, 1, static_cast<int>(std::lround(seconds * rate)),
                             [](int, int frame) { return 0.5f * std::sin(0.05f * static_cast<float>(frame)); }));
    return file;
}

int Stage::addAudioTrack(std::initializer_list<double> offsets, double seconds)
{
    EXPECT_TRUE(controller.AddTrack(TrackRecord::AudioTrack, -1, {}));
    const int track = controller.GetNumTracks() - 1;
    for (double offset : offsets)
    {
        // The counter gives each event a file of its own, take1.wav, take2.wav and so on, across
        // the stage's audio tracks.
        const auto file = writeWav("take" + juce::String(++fileCount) + ".wav", seconds);
        EXPECT_TRUE(controller.AddEvent(track, file.getFullPathName(), offset));
    }
    settle();
    return track;
}

int Stage::addSongTrack(int bars)
{
    EXPECT_TRUE(controller.AddTrack(TrackRecord::SongTrack, -1, {}));
    const int track = controller.GetNumTracks() - 1;
    if (bars > 0)
    {
        auto* processor = controller.GetSingerProcessor(track);
        EXPECT_NE(processor, nullptr);
        // A failed EXPECT does not end the function, so the pointer is tested again before it is
        // used.
        if (processor != nullptr && processor->GetSinger() != nullptr)
        {
            auto& singer = *processor->GetSinger();
            if (defaultVoice)
            {
                // The voice is loaded before the notes are added, and the wait allows up to 60 s
                // for it to be ready and its hash check to end.
                singer.SetVoice(DefaultVoiceRecord());
                editor_testing::pumpUntil([&singer] { return singer.IsReady() && !singer.IsVoiceHashCheckRunning(); },
                                          "the default voice", juce::RelativeTime::seconds(60));
            }
            auto& notes = processor->GetSinger()->GetScore().GetNoteTrack();
            const int pitches[] = {60, 62, 64, 65, 67, 65, 64, 62};
            // Four notes of 960 ticks to a bar, end to end: 8 bars give 32 notes, the last
            // starting at tick 29760. The eight pitches repeat every two bars.
            for (int k = 0; k < bars * 4; ++k)
                notes.AddEvent(CreateNoteTree(960 * k, 960, "la", pitches[k % 8], 0, 0, false, false, false, false),
                               nullptr);
            if (defaultVoice)
            {
                // The score is handed over once the notes are complete.
                EXPECT_TRUE(singer.SetScoreToHVSinger());
            }
        }
    }
    settle();
    return track;
}

// When there is no such event the test fails, but goes on with a default info.
AudioEventInfo Stage::event(int track, int index) const
{
    AudioEventInfo info;
    EXPECT_TRUE(controller.GetEventInfo(track, index, info)) << track << " " << index;
    return info;
}

editor_testing::WindowDriver& Stage::window()
{
    // Tests that use no gestures run without a window. Note that at() comes through here and so
    // opens it too.
    if (driver == nullptr)
    {
        driver = std::make_unique<editor_testing::WindowDriver>(*panel);
        editor_testing::waitForSplash(*driver);
        settle();
    }
    return *driver;
}

void Stage::settle()
{
    // What was posted is delivered first, since it may itself start an animation or a repaint that
    // the wait below has to see.
    editor_testing::pumpPosted();
    editor_testing::pumpUntil(
        [this]
        { return !juce::Desktop::getInstance().getAnimator().isAnimating() && !area().isPlayHeadRepaintPending(); },
        "the view to settle");
    // What the fade's end and the last repaint posted.
    editor_testing::pumpPosted();
}

void Stage::setView(double scale, double offset)
{
    // The scale goes first because zooming shifts the view's start, which would undo an offset set
    // before it.
    area().getScaleSlider().setValue(scale, juce::sendNotificationSync);
    area().getScrollBar().setCurrentRangeStart(offset, juce::sendNotificationSync);
    settle();
}

juce::Point<float> Stage::at(const juce::Component& component, float x, float y)
{
    return window().toWindow(component, {x, y});
}

std::vector<ShownItem> shownMenuItems()
{
    std::vector<ShownItem> items;
    auto& desktop = juce::Desktop::getInstance();
    // A popup menu is a window of its own on the desktop, so the search covers every visible
    // desktop window and finds the items by their accessibility role. The component pointers stay
    // valid only while the menu is open.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent(i);
        if (window == nullptr || !window->isVisible())
            continue;
        std::function<void(juce::Component&)> collect = [&](juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                // A component can be without an accessibility handler, hence the null test.
                if (auto* handler = child->getAccessibilityHandler();
                    handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                    items.push_back({handler->getTitle(), handler->getCurrentState().isChecked(), child});
                collect(*child);
            }
        };
        collect(*window);
    }
    return items;
}

void chooseMenuItem(const juce::String& text)
{
    const auto find = [&text]() -> juce::Component*
    {
        for (const auto& item : shownMenuItems())
            if (item.text == text)
                return item.component;
        return nullptr;
    };
    if (!editor_testing::pumpUntil([&] { return find() != nullptr; }, "the menu item"))
    {
        ADD_FAILURE() << "no menu item " << text;
        return;
    }
    // JUCE's menu ignores a release in its first 250 ms, counted on the system's clock from its creation
    // (before it was first seen here), and shows nothing when they have passed: only that clock tells.
    const auto seen = juce::Time::getMillisecondCounter();
    editor_testing::pumpUntil([seen] { return juce::Time::getMillisecondCounter() > seen + 250; },
                              "the menu to take clicks");
    // The item is looked up again, because the messages pumped during the wait may have closed the
    // menu and deleted the component found before.
    auto* item = find();
    ASSERT_NE(item, nullptr) << text;
    // The menu has its own window, so the click needs a driver for that window and not the
    // stage's.
    auto menuWindow = editor_testing::WindowDriver::forDesktopWindow(*item->getTopLevelComponent());
    menuWindow->click(menuWindow->centreOf(*item));
    // The driver is released before the wait, as the choice closes the window it refers to.
    menuWindow.reset();
    waitUntilMenusClosed();
}

bool waitUntilMenusClosed()
{
    // If the menus do not close in time, the result is false and nothing further is pumped.
    return editor_testing::pumpUntil([] { return shownMenuItems().empty(); }, "the menus to close") &&
           editor_testing::pumpPosted();
}

namespace
{

juce::ComponentPeer::DragInfo dragOf(const juce::StringArray& files, juce::Point<float> position)
{
    juce::ComponentPeer::DragInfo info;
    info.files = files;
    info.position = position.roundToInt();
    return info;
}

} // namespace

bool hoverFiles(editor_testing::WindowDriver& window, const juce::StringArray& files, juce::Point<float> position,
                Hover hover)
{
    auto info = dragOf(files, position);
    const bool taken = window.peer().handleDragMove(info);
    // With GoesOn no exit is sent, so the window still has the drag and dropFiles can carry it on.
    if (hover == Hover::Leaves)
        window.peer().handleDragExit(info);
    return taken;
}

bool dropFiles(editor_testing::WindowDriver& window, const juce::StringArray& files, juce::Point<float> position)
{
    auto info = dragOf(files, position);
    // The answer to the move tells whether the files are taken, and it is what the function
    // returns. The drop is sent in either case.
    const bool taken = window.peer().handleDragMove(info);
    window.peer().handleDragDrop(info);
    if (!taken)
        window.peer().handleDragExit(info);
    return taken;
}

} // namespace trackview_testing
