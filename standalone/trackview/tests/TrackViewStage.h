#pragma once
// The stage of the multi-track view's tests: a real controller with a track panel in a window, the
// shell's part that the view relies on (change messages refresh the panel, command 4098 removes the
// selected events of every lane), audio files written in code, and the gestures the tests repeat.
// Message thread.

#include "document/testing/WrapperTestSupport.h"
#include "editor/testing/FakeDialogService.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/Pump.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/testing/WindowDriver.h"
#include "standalone/testing/TestWav.h"
#include "standalone/tracks/AudioController.h"
#include "standalone/trackview/AudioEventPanel.h"
#include "standalone/trackview/TrackPanel.h"

#include <gtest/gtest.h>

#include <memory>

namespace trackview_testing
{

// What the shell does with command 4098 (every lane with selected events removes them) and with the
// horizontal zoom commands 8206 and 8207.
class DeleteCommandTarget : public juce::ApplicationCommandTarget
{
public:
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override { ids.addArray({4098, 8206, 8207}); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        if (id == 4098)
            info.setInfo("Delete", "Deletes the selection", "Track", 0);
        else if (id == 8206)
            info.setInfo("Zoom In Horizontal on Timeline", {}, "Timeline", 0);
        else if (id == 8207)
            info.setInfo("Zoom Out Horizontal on Timeline", {}, "Timeline", 0);
    }
    bool perform(const InvocationInfo& info) override
    {
        if (panel == nullptr)
            return false;
        if (info.commandID == 8206 || info.commandID == 8207)
        {
            panel->zoomHorizontal(info.commandID == 8206);
            return true;
        }
        if (info.commandID != 4098)
            return false;
        auto& content = panel->getEventArea().getContent();
        for (int i = 0; i < content.getNumLanes(); ++i)
            if (content.getLane(i)->hasSelectedEvents())
                content.getLane(i)->removeSelectedEvents();
        ++performed;
        return true;
    }

    TrackPanel* panel = nullptr;
    int performed = 0;
};

class Stage : private juce::ChangeListener, private PlayControlListener
{
public:
    // `defaultVoice`: song tracks sing with the project's default voice as the build installed it.
    explicit Stage(bool dark = true, int width = 1280, int height = 720, bool defaultVoice = false);
    ~Stage() override;

    // An audio track at the end with an event of a fresh file of `seconds` at each offset.
    int addAudioTrack(std::initializer_list<double> offsets, double seconds = 1.0);
    // A song track at the end; with `bars` > 0 it sings that many bars of quarter notes.
    int addSongTrack(int bars = 0);
    // A mono WAV file of `seconds` in the stage's folder.
    juce::File writeWav(const juce::String& name, double seconds);

    // Opens the window (once) and waits until gestures reach it.
    editor_testing::WindowDriver& window();
    // Waits until what the last step set going has ended: the messages it posted (change messages,
    // scroll notifications, menu callbacks) delivered, a dropped drag's image faded out, and the
    // play-head's held-back repaint made. A drag still held goes on.
    void settle();

    EventDisplayArea& area() { return panel->getEventArea(); }
    TimeAxisComponent& axis() { return area().getTimeAxis(); }
    EventDisplayContent& content() { return area().getContent(); }
    AudioEventPanel& audioLane(int track) { return *dynamic_cast<AudioEventPanel*>(content().getLane(track)); }
    AudioEventInfo event(int track, int index) const;
    double playPosition() { return controller.GetPlayHead().GetPositionSeconds().value; }
    // Sets the horizontal zoom and scroll as the slider and the bar would.
    void setView(double scale, double offset = 0.0);
    // A point of `component` in window coordinates.
    juce::Point<float> at(const juce::Component& component, float x, float y);

    editor_testing::ScopedTheme theme;
    std::unique_ptr<ScopedTrackFolders> folders;
    const bool defaultVoice;
    juce::File files;
    juce::AudioDeviceManager devices;
    juce::ApplicationCommandManager commands;
    DeleteCommandTarget target;
    AudioController controller{devices, &commands, nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<TrackPanel> panel;

private:
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void PlayPositionChanged(Seconds position) override { panel->setPlayPosition(position.value); }
    void LoopStateChanged(bool) override {}
    void PlayStateChanged(bool) override {}

    std::unique_ptr<editor_testing::WindowDriver> driver;
    int fileCount = 0;
};

// The texts of the items of the popup menus on the desktop, with whether each is ticked.
struct ShownItem
{
    juce::String text;
    bool ticked = false;
    juce::Component* component = nullptr;
};
std::vector<ShownItem> shownMenuItems();
// Clicks the shown menu item with this text once the menu takes clicks, and waits until the menus have
// gone and what the choice posted has run; fails the test when no such item shows.
void chooseMenuItem(const juce::String& text);
// Waits until no popup menu shows and what its closing posted (the chosen item's callback) has run.
bool waitUntilMenusClosed();

// How a file drag hovering over the window ends: the pointer leaves, or the drag goes on (the same
// files are dropped there next).
enum class Hover
{
    Leaves,
    GoesOn
};
// A file drag moved over `position` (window coordinates); whether it was taken.
bool hoverFiles(editor_testing::WindowDriver& window, const juce::StringArray& files, juce::Point<float> position,
                Hover hover);
// A file drag dropped at `position`; whether it was taken. A refused drop ends as the system ends it,
// with the pointer leaving.
bool dropFiles(editor_testing::WindowDriver& window, const juce::StringArray& files, juce::Point<float> position);

} // namespace trackview_testing
