/*
 * Routes application commands and timer ticks to the controller, the track panel and the
 * configuration. Both entry points belong on the message thread and do nothing without a
 * controller. Winding joins them: a command starts a timer, each tick moves the position by a
 * small step, and the key release stops the timer. Undo and delete have their own helpers, because
 * both can change the tracks or lanes that the rest of the window is using.
 */
#include "standalone/app/MainComponent.h"

#include "editor/settings/Config.h"

namespace
{

constexpr int kDeleteCommand = 4098;
constexpr int kUndoCommand = 4104;
constexpr int kRedoCommand = 4105;
constexpr int kPlayCommand = 8197;
constexpr int kStopCommand = 8198;
constexpr int kReturnToZeroCommand = 8199;
constexpr int kReturnToStartCommand = 8200;
constexpr int kLoopCommand = 8201;
constexpr int kFastForwardCommand = 8202;
constexpr int kRewindCommand = 8203;
constexpr int kMeasureForwardCommand = 8204;
constexpr int kMeasureBackCommand = 8205;
constexpr int kZoomInHorizontalCommand = 8206;
constexpr int kZoomOutHorizontalCommand = 8207;
constexpr int kZoomInVerticalCommand = 8208;
constexpr int kZoomOutVerticalCommand = 8209;

// Seconds moved by one tick of a wind timer; the rewind timer applies it with a minus sign.
constexpr double kWindStep = 0.02;

// The graph renders nothing while tracks change under an undo or a redo, also when an action throws.
class ScopedSuspend
{
public:
    explicit ScopedSuspend(AudioController& c) : controller(c) { controller.SuspendProcessing(true); }
    ~ScopedSuspend() { controller.SuspendProcessing(false); }
    ScopedSuspend(const ScopedSuspend&) = delete;
    ScopedSuspend& operator=(const ScopedSuspend&) = delete;

private:
    AudioController& controller;
};

} // namespace

// Only a key press invocation can count as a release, so a command from a menu or a button answers
// false here whatever isKeyDown holds.
bool MainComponent::IsKeyRelease(const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    return info.invocationMethod == juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress && !info.isKeyDown;
}

void MainComponent::performOwnCommand(const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (controller == nullptr)
        return;
    auto& transport = *controller;
    switch (info.commandID)
    {
    case kDeleteCommand:
        deleteSelectedEvents();
        break;
    case kUndoCommand:
        undoOrRedo(false);
        break;
    case kRedoCommand:
        undoOrRedo(true);
        break;
    case kPlayCommand:
        transport.TransportPlay(!transport.IsPlaying(), true);
        break;
    case kStopCommand:
        // Works in two stages: the first stop halts playback, and a stop while already halted goes
        // back to the start position.
        if (transport.IsPlaying())
            transport.TransportPlay(false, true);
        else
            transport.MoveToStartPosition();
        break;
    case kReturnToZeroCommand:
        transport.MoveToStartPosition();
        break;
    case kReturnToStartCommand:
        config().setReturnToStartPosition(!config().getReturnToStartPosition());
        break;
    case kLoopCommand:
    {
        const auto range = transport.GetLoopRange();
        // Looping can be switched off with any range, but switched on only when the range has a
        // length. A range from 4.0 to 4.0 therefore stays off.
        const bool on = !transport.GetPlayHead().isLooping() && range.start.value != range.end.value;
        transport.TransportLoop(on, true);
        break;
    }
    case kFastForwardCommand:
    case kRewindCommand:
    {
        const int timer = info.commandID == kFastForwardCommand ? kFastForwardTimer : kRewindTimer;
        if (IsKeyRelease(info))
            stopTimer(timer);
        else
            startTimer(timer, kWindPeriodMs);
        break;
    }
    case kMeasureForwardCommand:
    case kMeasureBackCommand:
        if (trackPanel)
            trackPanel->stepPlayPosition(info.commandID == kMeasureBackCommand);
        break;
    case kZoomInHorizontalCommand:
    case kZoomOutHorizontalCommand:
        if (trackPanel)
            trackPanel->zoomHorizontal(info.commandID == kZoomInHorizontalCommand);
        break;
    case kZoomInVerticalCommand:
    case kZoomOutVerticalCommand:
        if (trackPanel)
            trackPanel->zoomVertical(info.commandID == kZoomInVerticalCommand);
        break;
    default:
        break;
    }
}

void MainComponent::undoOrRedo(bool redo)
{
    auto& undoManager = controller->GetUndoManager();
    // Leaving here keeps an empty step from adding a breadcrumb, suspending the graph or
    // refreshing the tracks.
    if (!(redo ? undoManager.canRedo() : undoManager.canUndo()))
        return;
    // The description has to be read before the step runs, since afterwards the step has moved to
    // the other side of the history.
    if (sentry != nullptr)
        sentry->addBreadcrumb(SentryWrapper::Normal,
                              juce::String(redo ? "Redo : " : "Undo : ") +
                                  (redo ? undoManager.getRedoDescription() : undoManager.getUndoDescription()));
    // Lives until the method returns, so the refresh of the song tracks at the end also runs while
    // processing is suspended.
    const ScopedSuspend suspended(*controller);
    // The undo manager answers true also when the action failed; it then drops the whole history, so
    // a step that went through is the one that is now on the other side.
    const bool done = redo ? undoManager.redo() && undoManager.canUndo() : undoManager.undo() && undoManager.canRedo();
    if (!done && sentry != nullptr)
        sentry->addBreadcrumb(SentryWrapper::Problem, redo ? "Failed to redo" : "Failed to undo");
    // Refreshed all the same: a failed undo may have changed part of the tracks.
    controller->PrimeSongTracks();
}

void MainComponent::deleteSelectedEvents()
{
    if (!trackPanel)
        return;
    auto& lanes = trackPanel->getEventArea().getContent();
    // Gathered first: a removal may rebuild the lanes.
    juce::Array<juce::Component::SafePointer<TrackEventPanel>> selected;
    for (int i = 0; i < lanes.getNumLanes(); ++i)
        if (auto* lane = lanes.getLane(i); lane != nullptr && lane->hasSelectedEvents())
            selected.add(lane);
    // A lane deleted by an earlier removal turns its SafePointer null and is skipped.
    for (auto& lane : selected)
        if (lane != nullptr)
            lane->removeSelectedEvents();
}

void MainComponent::advanceSilentTransport()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    // Measured from the previous tick rather than taken from the timer period, so a late tick is
    // made up for: 40 ms between ticks advances 0.04 seconds.
    const double elapsed = (now - silentTransportTick) / 1000.0;
    if (controller == nullptr || !controller->IsPlaying() || deviceManager.getCurrentAudioDevice() != nullptr)
    {
        // The timer ends itself once playback stops or a device is present. The stored tick keeps
        // its old value, so whoever starts the timer again has to set it first, or the first step
        // would cover the whole pause.
        stopTimer(kSilentTransportTimer);
        return;
    }
    silentTransportTick = now;
    controller->AdvanceWithoutDevice(Seconds{elapsed});
}

void MainComponent::timerCallback(int timerID)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (controller == nullptr)
        return;
    switch (timerID)
    {
    case kFastForwardTimer:
        controller->MovePosition(Seconds{kWindStep});
        break;
    case kRewindTimer:
        controller->MovePosition(Seconds{-kWindStep});
        break;
    case kDownloadTimer:
        downloadTimerTick();
        break;
    case kSilentTransportTimer:
        advanceSilentTransport();
        break;
    case kTitleTimer:
        UpdateTitle();
        break;
    default:
        break;
    }
}
