#pragma once
// The strip across the top of the main window: undo and redo at the left, the centred transport group
// (to start, stop, play, loop) with the time display, and the news button at the right with its red
// dot while some news is unread. The transport buttons drive the controller directly; undo and redo
// invoke their commands through the command manager. Message thread.

#include "editor/shell/NewsInfoButton.h"
#include "standalone/app/NewsSource.h"
#include "standalone/audio/IPlayControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Config;

class ControlPanel : public juce::Component
{
public:
    // Returns at once: the news arrives later from `news` on a thread of its own.
    ControlPanel(IPlayControl& control, juce::ApplicationCommandManager* commandManager, Config& config,
                 std::shared_ptr<NewsSource> news = std::make_shared<EmptyNewsSource>());
    ~ControlPanel() override;

    // The transport's own changes, shown without running any click handler.
    void setPlayingState(bool playing);
    void setLoopState(bool on);
    // The play position as "mm:ss.mmm" (minutes grow past two digits).
    void setTime(double seconds);
    static juce::String formatTime(double seconds);

    // The tooltip from the command and its keys, the panel's colours and the two images of `svgText`
    // (none when its root is not "svg").
    void setUpTransportButton(juce::DrawableButton& button, juce::CommandID commandId, const juce::String& svgText);
    // Opens the news in a call-out box below the panel, at the parent's right edge.
    void showNews();
    // The read list to store when the news panel reports `reported`: those ids, then the `stored` ids of
    // entries that `shown` does not list, at most maxStoredReadIds in all.
    static juce::Array<int> mergeReadList(const juce::Array<int>& reported, const juce::Array<int>& stored,
                                          const NewsList& shown);
    static constexpr int maxStoredReadIds = 1000;

    juce::DrawableButton& getUndoButton() { return undoButton; }
    juce::DrawableButton& getRedoButton() { return redoButton; }
    juce::DrawableButton& getPlayButton() { return playButton; }
    juce::DrawableButton& getStopButton() { return stopButton; }
    juce::DrawableButton& getToStartButton() { return toStartButton; }
    juce::DrawableButton& getLoopButton() { return loopButton; }
    juce::Label& getTimeLabel() { return timeLabel; }
    juce::Label& getTimeText() { return timeText; }
    NewsInfoButton& getNewsButton() { return newsButton; }
    const NewsList& getNewsList() const { return newsList; }
    // The service's answer is on its way to the panel (message thread; the answer comes on another).
    bool isNewsHandedOn() const { return newsRequest != nullptr && newsRequest->isHandedOn(); }
    // The service's answer has reached the panel (message thread).
    bool hasNewsArrived() const { return newsHasArrived; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void newsArrived(const NewsList& list);
    void newsRead(const juce::Array<int>& readIds);
    void updateIcons();
    juce::String tooltipFor(juce::CommandID commandId) const;

    juce::DrawableButton undoButton{"undo button", juce::DrawableButton::ImageOnButtonBackground};
    juce::DrawableButton redoButton{"redo button", juce::DrawableButton::ImageOnButtonBackground};
    juce::DrawableButton playButton{"play button", juce::DrawableButton::ImageOnButtonBackground};
    juce::DrawableButton stopButton{"stop button", juce::DrawableButton::ImageOnButtonBackground};
    juce::DrawableButton toStartButton{"to start button", juce::DrawableButton::ImageOnButtonBackground};
    juce::DrawableButton loopButton{"loop button", juce::DrawableButton::ImageOnButtonBackground};
    juce::Label timeLabel{"time label"};
    juce::Label timeText{"time text"};
    NewsInfoButton newsButton;
    NewsList newsList;
    bool newsHasArrived = false;

    IPlayControl& control;
    juce::ApplicationCommandManager* commandManager;
    Config& config;
    // Last, so that it is cancelled and joined before anything it could report to goes.
    std::unique_ptr<NewsRequest> newsRequest;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ControlPanel)
};
