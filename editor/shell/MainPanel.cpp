/*
 * Assembles the song editor's main view: a symbol strip on top, piano keys at the left, a roll of
 * stacked panels, and zoom and scroll controls along two edges. The panels share one `status` and
 * one collective selection panel, and reach each other through listeners that the constructor
 * connects and the destructor disconnects. `layoutParameterPanels` places everything, while
 * `displayPanelsChanged` decides which roll panel takes input and which show dimmed behind it.
 * Change messages from the score, the undo manager and the panels end in `changeListenerCallback`,
 * which refreshes ranges, drops cached curves or clears a competing selection.
 */
#include "editor/shell/MainPanel.h"
#include "editor/widgets/CommandTable.h"

#include "editor/curves/AcousticFeatureInfo.h"
#include "editor/settings/Config.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// The buttons trigger these through the command manager by number, so each value has to equal the
// id its command is registered under.
constexpr juce::CommandID zoomInHorizontal = 42, zoomOutHorizontal = 43, zoomInVertical = 44, zoomOutVertical = 45;

// One numbering serves two uses: it selects the feature description passed to a curve panel and is
// compared with the panel type reported by `controlPanelStatus`. Changing a value here affects
// both.
constexpr int typeTiming = 1, typeAlpha = 6, typeVolume = 7, typePitch = 8, typeVibrato = 9, typeHuskiness = 12;

// A skew that puts `middle` in the middle of the slider's travel.
double skewFor(double minimum, double maximum, double middle)
{
    // JUCE places a value at ((value - minimum) / (maximum - minimum)) ^ skew of the travel, so
    // this solves p ^ skew = 0.5. For 0.2 to 100 with middle 5, p is 4.8 / 99.8 = 0.048 and the
    // skew about 0.228; for 0.05 to 0.8 with middle 0.5, p is 0.6 and the skew about 1.36.
    // `middle` has to lie strictly between the ends: at the maximum the divisor is log(1) = 0.
    return std::log(0.5) / std::log((middle - minimum) / (maximum - minimum));
}

// `initial` does three jobs: starting value, centre of the travel and the value a double-click
// returns to. It therefore has to lie strictly inside the range.
void setUpZoomSlider(ScaleBar& slider, double minimum, double maximum, double interval, double initial)
{
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // The range comes before the value because a slider holds each new value inside its current
    // range; in the other order `initial` could be cut to the default one.
    slider.setRange(minimum, maximum, interval);
    slider.setSkewFactor(skewFor(minimum, maximum, initial));
    slider.setValue(initial, juce::dontSendNotification);
    // Alt-click resets too.
    slider.setDoubleClickReturnValue(true, initial, juce::ModifierKeys::altModifier);
}

void setUpScrollBar(juce::ScrollBar& bar, double minimum, double maximum)
{
    // Without this the bar would disappear whenever the visible range covers the whole limits,
    // leaving a hole in the edge.
    bar.setAutoHide(false);
    bar.setRangeLimits(minimum, maximum, juce::dontSendNotification);
}
} // namespace

// JUCE's own scroll bar would scroll itself on a wheel event. Skipping that class and calling the
// Component version leaves one place, the main panel, to interpret the wheel for the bars.
void MainPanel::ScrollBar::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The base Component hands the event to the nearest enabled ancestor, the main panel.
    juce::Component::mouseWheelMove(e, wheel);
}

// Works in a fixed order: create the children, add them back to front, connect the listeners, then
// set the first state by hand. The listener calls dereference the children, so they cannot move
// above the creation. The singer, its score, the status objects, the command manager, the owner
// and the clipboard are kept by reference and have to outlive this panel, since the destructor
// still uses several of them.
MainPanel::MainPanel(Singer& singer_, TransportPositionStatus& playStatus_, ControlPanelStatus& controlPanelStatus_,
                     juce::ApplicationCommandManager& commandManager_, AbstractPanelController& owner_,
                     Clipboard& clipboard_, juce::MidiKeyboardState* keyboardState)
    : singer(singer_), score(singer_.GetScore()), playStatus(playStatus_), controlPanelStatus(controlPanelStatus_),
      commandManager(commandManager_), owner(owner_), clipboard(clipboard_),
      allTrackNotes(AllTrackNotesMap::getSharedInstance())
{
    const auto transport = playStatus.GetSnapshot();
    const bool editable = transport.playingState != TransportPositionStatus::kNotTracked;
    const double playTime = getPlayHeadSeconds(transport.position);

    symbolPanel =
        std::make_unique<MusicalSymbolPanel>(&singer, editable, &score, &status, &controlPanelStatus, &commandManager);
    pianoKeys = std::make_unique<PianoKeys>(transport.playingState == TransportPositionStatus::kStopped, &status);
    background = std::make_unique<PianoRollBackground>(&score, &status, controlPanelStatus.GetQuantization().clocks);
    noteLabelSequence = std::make_unique<NoteLabelSequence>(&singer, &score, editable, playTime, &controlPanelStatus,
                                                            &status, &commandManager, keyboardState, false);
    otherTrackNotes = std::make_unique<OtherTrackNotesPanel>(*allTrackNotes, &status, singer.GetInstanceId());
    // Called by hand because the panel is registered with the shared map only further down; this
    // lets it take in what the map already holds.
    otherTrackNotes->allTrackNotesChanged();

    // Reads the singer's tuning each time it is called, not once here, so a later change of tuning
    // reaches the two pitch panels without rebuilding them. The other curves have no use for it
    // and get null.
    auto tuning = [this] { return singer.GetTuningPitch(); };
    durationPanel = std::make_unique<DurationPanel>(&singer, &score, editable, &controlPanelStatus, &status);
    volumePanel = std::make_unique<AcousticFeaturePanel>(&singer, &score, editable, &controlPanelStatus, &status,
                                                         AcousticFeatureInfo::forType(typeVolume), nullptr);
    pitchPanel = std::make_unique<AcousticFeaturePanel>(&singer, &score, editable, &controlPanelStatus, &status,
                                                        AcousticFeatureInfo::forType(typePitch), tuning);
    vibratoPanel = std::make_unique<VibratoPanel>(&singer, &score, editable, &controlPanelStatus, &status,
                                                  pitchMinimumLog, pitchMaximumLog);
    alphaPanel = std::make_unique<AcousticFeaturePanel>(&singer, &score, editable, &controlPanelStatus, &status,
                                                        AcousticFeatureInfo::forType(typeAlpha), nullptr);
    huskinessPanel = std::make_unique<AcousticFeaturePanel>(&singer, &score, editable, &controlPanelStatus, &status,
                                                            AcousticFeatureInfo::forType(typeHuskiness), nullptr);
    pitchWithVibratoPanel = std::make_unique<LogF0WithVibratoPanel>(&singer, &score, editable, &controlPanelStatus,
                                                                    &status, AcousticFeatureInfo::forType(11), tuning);
    // This panel is for display only: `displayPanelsChanged` shows it dimmed or hides it and does
    // not make it the main panel. That is why it is missing from `getCurvePanels` and from the
    // listener set-up below.
    pitchWithVibratoPanel->setEnabled(false);

    collectivePanel = std::make_unique<CollectiveSelectionPanel>(&singer, &score, editable, playTime,
                                                                 &controlPanelStatus, &status, false);
    playPositionPanel = std::make_unique<PlayPositionPanel>(&status);

    horizontalBar = std::make_unique<ScrollBar>(false);
    verticalBar = std::make_unique<ScrollBar>(true);
    setUpScrollBar(*horizontalBar, 0.0, totalRangeUnit);
    setUpScrollBar(*verticalBar, -0.5, 0.5);
    horizontalZoom = std::make_unique<ScaleBar>(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    verticalZoom = std::make_unique<ScaleBar>(juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    setUpZoomSlider(*horizontalZoom, 0.2, 100.0, 0.1, 5.0);
    setUpZoomSlider(*verticalZoom, 0.05, 0.8, 0.001, 0.5);
    // Assigned after the initial value is set, so building the sliders does not run
    // `onZoomChanged` on a half-built panel.
    horizontalZoom->onValueChange = [this] { onZoomChanged(Axis::horizontal); };
    verticalZoom->onValueChange = [this] { onZoomChanged(Axis::vertical); };

    // The order matches `zoomButtons`: even indices zoom in and odd ones zoom out, first
    // horizontally, then vertically. The `i % 2 == 0` below and the layout both rely on it.
    const std::array<juce::CommandID, 4> commands{zoomInHorizontal, zoomOutHorizontal, zoomInVertical, zoomOutVertical};
    for (size_t i = 0; i < zoomButtons.size(); ++i)
    {
        zoomButtons[i] = std::make_unique<ScaleBarButton>(i % 2 == 0);
        zoomButtons[i]->setCommandToTrigger(&commandManager, commands[i], true);
    }

    // Back to front.
    for (auto& button : zoomButtons)
        addAndMakeVisible(*button);
    addAndMakeVisible(*symbolPanel);
    addAndMakeVisible(*pianoKeys);
    addAndMakeVisible(*background);
    addAndMakeVisible(*otherTrackNotes);
    addAndMakeVisible(*noteLabelSequence);
    // The curve panels start hidden; the call to `displayPanelsChanged` near the end shows those
    // that are wanted.
    for (auto* panel : getCurvePanels())
        addChildComponent(*panel);
    addChildComponent(*pitchWithVibratoPanel);
    addAndMakeVisible(*collectivePanel);
    addAndMakeVisible(*playPositionPanel);
    addAndMakeVisible(*horizontalBar);
    addAndMakeVisible(*verticalBar);
    addAndMakeVisible(*horizontalZoom);
    addAndMakeVisible(*verticalZoom);

    // Both lie over the strip and the roll and let clicks through.
    for (juce::Component* top :
         {static_cast<juce::Component*>(collectivePanel.get()), static_cast<juce::Component*>(playPositionPanel.get())})
    {
        top->setAlwaysOnTop(true);
        top->setInterceptsMouseClicks(false, true);
    }

    // The first slot takes the note panel and the other six start null until the copy fills them
    // from the second slot on. The size has to stay one more than that of `getCurvePanels`, or the
    // copy overruns the array or leaves a null that the loop dereferences.
    std::array<BasePanel*, 7> editors{noteLabelSequence.get()};
    const auto curves = getCurvePanels();
    std::copy(curves.begin(), curves.end(), editors.begin() + 1);
    for (auto* editor : editors)
    {
        // The `true` also delivers events from nested children, so the main panel hears the mouse
        // wherever it is inside an editor.
        editor->addMouseListener(this, true);
        editor->setCollectiveSelectionPanel(collectivePanel.get());
        editor->addChangeListener(this);
    }
    vibratoPanel->setRangeSelector(collectivePanel.get());

    score.addChangeListener(noteLabelSequence.get());
    score.addChangeListener(symbolPanel.get());
    score.addChangeListener(this);
    // A singer may have no undo manager, so it is tested here and again in the destructor.
    if (auto* undo = singer.GetUndoManager())
        undo->addChangeListener(this);
    allTrackNotes->addListener(otherTrackNotes.get());
    symbolPanel->addChangeListener(this);
    symbolPanel->addComponentListener(this);
    symbolPanel->addMouseListener(this, true);
    symbolPanel->addPlayPositionListener(&owner);
    addMouseListener(pianoKeys.get(), true);
    pianoKeys->addListener(noteLabelSequence.get());
    horizontalBar->addListener(this);
    verticalBar->addListener(this);
    status.addCollectiveSelectedRangeListener(collectivePanel.get());
    status.addCollectiveSelectedRangeListener(noteLabelSequence.get());
    status.addCollectiveSelectedRangeListener(symbolPanel.get());
    controlPanelStatus.addDisplayPanelListener(this);
    controlPanelStatus.addQuantizationListener(background.get());

    updateTotalHorizontalRange();
    horizontalBar->setCurrentRange(status.viewStart, static_cast<double>(status.viewEnd) - status.viewStart,
                                   juce::dontSendNotification);
    // The bars already have this panel as a listener, so the range is set silently and the result
    // copied into `status` by hand. Starting at -0.1 with length 0.2, `top` becomes -0.1 and
    // `bottom` 0.1, the middle fifth of the limits -0.5 to 0.5.
    verticalBar->setCurrentRange(-0.1, 0.2, juce::dontSendNotification);
    status.top = verticalBar->getCurrentRangeStart();
    status.bottom = verticalBar->getCurrentRange().getEnd();
    // Registering as a listener reports only later changes, so the present choice of panels is
    // applied once directly.
    displayPanelsChanged(controlPanelStatus);
    // Once as if auto scroll were on in page mode.
    updatePlayPosition(true);
    readSettings();
    // The manager leaves out of a menu every id it does not know: the table goes in before any menu.
    registerSongEditorCommands(commandManager);
    commandManager.addListener(this);
}

// Undoes the constructor's connections before destroying any child, because the remove calls need
// the children's addresses and the broadcasters outside this panel live on. A listener added in
// the constructor needs its counterpart here, or a later broadcast would call a destroyed object.
MainPanel::~MainPanel()
{
    // Goes first so that no timer callback finds the panel partly taken apart.
    stopTimer();
    commandManager.removeListener(this);
    controlPanelStatus.removeQuantizationListener(background.get());
    controlPanelStatus.removeDisplayPanelListener(this);
    status.removeCollectiveSelectedRangeListener(symbolPanel.get());
    status.removeCollectiveSelectedRangeListener(noteLabelSequence.get());
    status.removeCollectiveSelectedRangeListener(collectivePanel.get());
    verticalBar->removeListener(this);
    horizontalBar->removeListener(this);
    pianoKeys->removeListener(noteLabelSequence.get());
    removeMouseListener(pianoKeys.get());
    symbolPanel->removePlayPositionListener(&owner);
    symbolPanel->removeMouseListener(this);
    symbolPanel->removeComponentListener(this);
    symbolPanel->removeChangeListener(this);
    allTrackNotes->removeListener(otherTrackNotes.get());
    if (auto* undo = singer.GetUndoManager())
        undo->removeChangeListener(this);
    score.removeChangeListener(this);
    score.removeChangeListener(symbolPanel.get());
    score.removeChangeListener(noteLabelSequence.get());
    // The editors keep a plain pointer to the collective selection panel, which is destroyed
    // before them. Here and in the loop below that pointer is cleared while the panel still
    // exists.
    vibratoPanel->setRangeSelector(nullptr);
    std::array<BasePanel*, 7> editors{noteLabelSequence.get()};
    const auto curves = getCurvePanels();
    std::copy(curves.begin(), curves.end(), editors.begin() + 1);
    for (auto* editor : editors)
    {
        editor->removeChangeListener(this);
        editor->setCollectiveSelectionPanel(nullptr);
        editor->removeMouseListener(this);
    }
    for (auto& button : zoomButtons)
        button->setCommandToTrigger(nullptr, 0, false);
    // The children go in reverse order of creation.
    verticalZoom.reset();
    // Resetting the children explicitly ends them while `status` and the other members they point
    // to are still alive, whatever order the members are declared in.
    horizontalZoom.reset();
    verticalBar.reset();
    horizontalBar.reset();
    playPositionPanel.reset();
    collectivePanel.reset();
    pitchWithVibratoPanel.reset();
    huskinessPanel.reset();
    alphaPanel.reset();
    vibratoPanel.reset();
    pitchPanel.reset();
    volumePanel.reset();
    durationPanel.reset();
    otherTrackNotes.reset();
    noteLabelSequence.reset();
    background.reset();
    pianoKeys.reset();
    symbolPanel.reset();
    for (auto& button : zoomButtons)
        button.reset();
}

std::array<BasePanel*, 6> MainPanel::getCurvePanels()
{
    return {durationPanel.get(), volumePanel.get(), pitchPanel.get(),
            vibratoPanel.get(),  alphaPanel.get(),  huskinessPanel.get()};
}

// Copies the settings into members, so a change in `Config` has no effect on this panel until this
// runs again.
void MainPanel::readSettings()
{
    auto& config = Config::getInstance();
    needAutoScroll = config.getNeedAutoScroll();
    autoScrollMode = config.getAutoScrollMode();
    config.getMouseWheelDirection(wheelReversal[0], wheelReversal[1], wheelReversal[2]);
}

// This is how an open editor picks up new preferences: the preference page writes a setting, then
// sends every window a look-and-feel change, which arrives here.
void MainPanel::lookAndFeelChanged()
{
    readSettings();
}

// ---- layout

void MainPanel::resized()
{
    layoutParameterPanels();
}

// Each piece gets the smaller of the size it wants and the space left, so a small window shrinks
// pieces to zero but gives none a negative size. With 50 pixels left and 120 wanted, a piece gets
// 50 and those after it get 0. The scroll bars take whatever remains.
void MainPanel::layoutParameterPanels()
{
    // Placing the strip tells us of its new size; that needs no second layout.
    const juce::ScopedValueSetter<bool> laying(layingOut, true);
    const int W = getWidth(), H = getHeight();
    const int rows = symbolPanel->countVisibleRows();
    const int stripFull = MusicalSymbolPanel::rowHeight * rows + MusicalSymbolPanel::topBandHeight;
    // The strip may cover all but the bottom edge. In a window lower than that edge it gets height
    // 0.
    const int S = std::min(std::max(H - edgeSize, 0), stripFull);

    // Bottom row, from the right.
    const int hb = std::min(H, edgeSize);
    const int yb = H - hb;
    const int keysAtBottom = std::min(W, keysWidth);
    int left = W - keysAtBottom;
    int x = W;
    auto takeFromRight = [&](int wanted)
    {
        const int w = std::min(left, wanted);
        x -= w;
        left -= w;
        return w;
    };
    // The result is dropped on purpose: this leaves the corner empty where the bottom row meets
    // the right column.
    takeFromRight(edgeSize);
    int w = takeFromRight(edgeSize);
    zoomButtons[0]->setBounds(x, yb, w, hb);
    w = takeFromRight(zoomSliderLength);
    horizontalZoom->setBounds(x, yb, w, hb);
    w = takeFromRight(edgeSize);
    zoomButtons[1]->setBounds(x, yb, w, hb);
    horizontalBar->setBounds(keysAtBottom, yb, left, hb);

    // Right column, from the bottom of the area above the bottom row up to the strip.
    const int wr = std::min(W, edgeSize);
    const int xr = W - wr;
    int above = std::max(yb - S, 0);
    int y = yb;
    auto takeFromBottom = [&](int wanted)
    {
        const int h = std::min(above, wanted);
        y -= h;
        above -= h;
        return h;
    };
    int h = takeFromBottom(edgeSize);
    zoomButtons[2]->setBounds(xr, y, wr, h);
    h = takeFromBottom(zoomSliderLength);
    verticalZoom->setBounds(xr, y, wr, h);
    h = takeFromBottom(edgeSize);
    zoomButtons[3]->setBounds(xr, y, wr, h);
    verticalBar->setBounds(xr, S, wr, above);

    symbolPanel->setBounds(0, 0, W - wr, S);
    const int kw = std::min(W - wr, keysWidth);
    const int rollHeight = std::max(H - hb - S, 0);
    pianoKeys->setBounds(0, S, kw, rollHeight);
    const juce::Rectangle<int> roll(kw, S, W - wr - kw, rollHeight);
    background->setBounds(roll);
    noteLabelSequence->setBounds(roll);
    otherTrackNotes->setBounds(roll);
    for (auto* panel : getCurvePanels())
        panel->setBounds(roll);
    pitchWithVibratoPanel->setBounds(roll);
    // The overlays span the strip at its full height, even when the window cuts it. With a full
    // height of 200 and only 150 shown, they start at y = -50, so the roll begins 200 below their
    // top in either case and their drawing needs no correction for a cut strip.
    const juce::Rectangle<int> over(kw, S - stripFull, roll.getWidth(), rollHeight + stripFull);
    collectivePanel->setBounds(over);
    playPositionPanel->setBounds(over);

    updateVisibleRange(Axis::horizontal);
    updateVisibleRange(Axis::vertical);
}

void MainPanel::setSymbolRowVisible(int row, bool visible)
{
    // The strip restacks its rows itself; other rows only lay out again.
    symbolPanel->setRowVisible(row, visible);
    // Has to follow the switch above, since the layout asks the strip how many rows are visible.
    layoutParameterPanels();
}

void MainPanel::paint(juce::Graphics& g)
{
    const int wr = std::min(getWidth(), edgeSize);
    const int hb = std::min(getHeight(), edgeSize);
    g.setColour(findColour(16));
    g.fillRect(getWidth() - wr, 0, wr, getHeight());
    // Stops short of the right column, which already covers the corner.
    g.fillRect(0, getHeight() - hb, getWidth() - wr, hb);
}

void MainPanel::componentMovedOrResized(juce::Component& component, bool, bool wasResized)
{
    // `setBounds` reports a new size before it returns, so the layout's own placing of the strip
    // arrives here with `layingOut` set and is ignored. Without that test the layout would start
    // again from inside itself. A mere move needs no layout either.
    if (&component == symbolPanel.get() && wasResized && !layingOut)
        layoutParameterPanels();
}

// ---- panel switching

juce::Component* MainPanel::getMainDisplayPanel()
{
    switch (controlPanelStatus.GetMainDisplayPanel())
    {
    case -1:
        return noteLabelSequence.get();
    case typeTiming:
        return durationPanel.get();
    case typeAlpha:
        return alphaPanel.get();
    case typeVolume:
        return volumePanel.get();
    case typePitch:
        return pitchPanel.get();
    case typeVibrato:
        return vibratoPanel.get();
    case typeHuskiness:
        return huskinessPanel.get();
    // A type without an editor of its own, 11 for example, gives null, so callers have to test the
    // result.
    default:
        return nullptr;
    }
}

// Puts a panel in one of three states: main, which takes input; behind, which is visible but
// dimmed and disabled; or hidden. `main` wins when both flags are set, so a caller need not
// exclude the main panel from those ticked.
void MainPanel::applyPanelVisibility(juce::Component& panel, bool main, bool behind)
{
    if (main)
    {
        panel.setVisible(true);
        panel.setEnabled(true);
        panel.setAlwaysOnTop(true);
        panel.setAlpha(1.0f);
    }
    else if (behind)
    {
        panel.setVisible(true);
        panel.setEnabled(false);
        panel.setAlwaysOnTop(false);
        // Alpha byte 127.
        panel.setAlpha(127.0f / 255.0f);
    }
    else
    {
        // Opacity and stacking stay as they were, since both other branches set them again when
        // the panel returns.
        panel.setVisible(false);
        panel.setEnabled(false);
    }
}

void MainPanel::displayPanelsChanged(ControlPanelStatus& panels)
{
    const int t = panels.GetMainDisplayPanel();
    // With the notes as main panel (-1) nothing counts as ticked, so all curves are hidden
    // whatever the user has ticked.
    auto ticked = [&](int type) { return t != -1 && panels.IsPanelDisplayed(type); };

    applyPanelVisibility(*durationPanel, t == typeTiming, ticked(typeTiming));
    applyPanelVisibility(*volumePanel, t == typeVolume, ticked(typeVolume));
    applyPanelVisibility(*vibratoPanel, t == typeVibrato, ticked(typeVibrato));
    applyPanelVisibility(*alphaPanel, t == typeAlpha, ticked(typeAlpha));
    applyPanelVisibility(*huskinessPanel, t == typeHuskiness, ticked(typeHuskiness));
    // Pitch is the exception among the curves. Its plain panel lies behind only the vibrato panel;
    // behind volume, say, a ticked pitch is shown by `pitchWithVibratoPanel` alone.
    applyPanelVisibility(*pitchPanel, t == typePitch, t == typeVibrato && panels.IsPanelDisplayed(typePitch));

    // The combined curve shows in two cases. With pitch as main panel it needs vibrato ticked and
    // in detailed mode; with any other curve as main panel a ticked pitch is enough. So vibrato as
    // main with pitch ticked shows both the plain and the combined curve behind it.
    bool withVibratoBehind = false;
    if (t == typePitch && panels.IsPanelDisplayed(typeVibrato) && vibratoPanel->isDetailedMode())
        withVibratoBehind = true;
    else if (t != typePitch && t != -1 && panels.IsPanelDisplayed(typePitch))
        withVibratoBehind = true;
    applyPanelVisibility(*pitchWithVibratoPanel, false, withVibratoBehind);

    if (t == -1)
    {
        otherTrackNotes->setVisible(true);
        noteLabelSequence->setAlwaysOnTop(true);
        noteLabelSequence->setEnabled(true);
        background->setEnabled(true);
    }
    else
    {
        otherTrackNotes->setVisible(false);
        // Comes before `toBack`, because JUCE keeps an always-on-top component above the ordinary
        // ones even when it is sent back.
        noteLabelSequence->setAlwaysOnTop(false);
        noteLabelSequence->toBack();
        // `toBack` has just put the notes below the background too; moving the background behind
        // them keeps the notes visible under the curves.
        background->toBehind(noteLabelSequence.get());
        noteLabelSequence->setEnabled(false);
        background->setEnabled(false);
    }
    // Making a panel always-on-top also raises it above others of that kind, so the two overlays
    // are lifted again. The play position goes last and ends in front; `false` leaves the keyboard
    // focus where it is.
    collectivePanel->toFront(false);
    playPositionPanel->toFront(false);
    repaint();
}

// ---- changes, selection, editability

void MainPanel::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &score)
    {
        updateTotalHorizontalRange();
        updateVisibleRange(Axis::horizontal);
        return;
    }
    // An edit, undo or redo may have altered any curve, so each panel drops or reloads what it
    // holds. The collective range is cleared as well, since it may no longer fit the data.
    if (source == singer.GetUndoManager())
    {
        durationPanel->clearTimingCaches();
        volumePanel->reload();
        pitchPanel->reload();
        alphaPanel->reload();
        huskinessPanel->reload();
        pitchWithVibratoPanel->reload();
        vibratoPanel->reloadValues();
        status.SetCollectiveSelectedRange(-1, -1);
        repaint();
        return;
    }
    // From here on the strip and the roll are kept from both holding a selection: a change in one
    // clears the other. Edit tool 1 is exempt.
    if (controlPanelStatus.editTool == 1)
        return;
    if (source == symbolPanel.get())
    {
        noteLabelSequence->clearSelection();
        return;
    }
    bool fromEditor = source == noteLabelSequence.get();
    for (auto* panel : getCurvePanels())
        fromEditor = fromEditor || source == panel;
    if (fromEditor)
        symbolPanel->deselectAll();
}

// The two kinds of selection are cleared separately. Tool 1 empties the second range and the
// selection of each panel; any other value drops only the collective range.
void MainPanel::clearSelection(std::int64_t tool)
{
    if (tool == 1)
    {
        status.secondRangeStart = -1;
        status.secondRangeEnd = -1;
        for (auto* panel : getCurvePanels())
            panel->clearSelection();
        pitchWithVibratoPanel->clearSelection();
        symbolPanel->deselectAll();
        noteLabelSequence->clearSelection();
    }
    else
    {
        status.SetCollectiveSelectedRange(-1, -1);
    }
}

void MainPanel::setEditable(bool editable)
{
    symbolPanel->setEditable(editable);
    noteLabelSequence->setEditable(editable);
    pianoKeys->setRespondsToClicks(editable);
    collectivePanel->setEditable(editable);
    for (auto* panel : getCurvePanels())
        panel->setEditable(editable);
    // The collective range is dropped whichever way editing is switched.
    status.SetCollectiveSelectedRange(-1, -1);
}

void MainPanel::rememberSelection()
{
    // The strip is asked first and the notes are the fallback, so with a selection in both only
    // the strip's is remembered.
    if (symbolPanel->hasSelection())
        symbolPanel->rememberSelectedClocks();
    else
        noteLabelSequence->rememberSelectedNotes();
}

// ---- view state

namespace
{
const juce::Identifier viewStateType{"MainPanelStatus"};
const juce::Identifier scaleXV2{"ScaleX_V2"}, scaleY{"ScaleY"}, scrollX{"ScrollX"}, scrollY{"ScrollY"},
    legacyScaleX{"ScaleX"};

// A finite number stored under `name`; nothing for a missing property, another type, NaN or infinity.
std::optional<double> finiteProperty(const juce::ValueTree& tree, const juce::Identifier& name)
{
    const auto* value = tree.getPropertyPointer(name);
    if (value == nullptr || !(value->isDouble() || value->isInt() || value->isInt64()))
        return std::nullopt;
    // An integer is converted here, so a stored 5 is read as 5.0.
    const double number = *value;
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}
} // namespace

void MainPanel::saveViewState(juce::ValueTree& parent) const
{
    // Restoring reads the first child of this type, so an old one left in place would hide the one
    // appended below. The null arguments keep the view state out of any undo history.
    if (auto old = parent.getChildWithName(viewStateType); old.isValid())
        parent.removeChild(old, nullptr);
    juce::ValueTree state(viewStateType);
    state.setProperty(scaleXV2, horizontalZoom->getValue(), nullptr);
    state.setProperty(scaleY, verticalZoom->getValue(), nullptr);
    state.setProperty(scrollX, horizontalBar->getCurrentRangeStart(), nullptr);
    state.setProperty(scrollY, verticalBar->getCurrentRangeStart(), nullptr);
    parent.appendChild(state, nullptr);
}

// Zoom is restored before scroll. The zoom sliders notify synchronously, so `onZoomChanged` has
// finished before the scroll positions are set and cannot disturb them afterwards. Each value
// stands alone: a missing one leaves that part of the view as it is.
void MainPanel::restoreViewState(const juce::ValueTree& parent)
{
    const auto state = parent.getChildWithName(viewStateType);
    if (!state.isValid())
        return;
    // Values come from a file: anything but a finite number counts as missing, and the rest is held
    // inside the ranges, so that no clock conversion ever sees NaN or an out-of-range number.
    auto clampTo = [](const juce::Slider& slider, double value)
    { return juce::jlimit(slider.getMinimum(), slider.getMaximum(), value); };
    // The older property holds the inverse scale and is read only when the newer one is unusable.
    // A stored 0.25 becomes 4, while 0.001 becomes 1000 and is then held at the slider's maximum
    // of 100. Zero and negative numbers are skipped, as is one so tiny that its inverse overflows
    // to infinity.
    std::optional<double> horizontal = finiteProperty(state, scaleXV2);
    if (!horizontal)
        if (const auto legacy = finiteProperty(state, legacyScaleX); legacy && *legacy > 0.0)
            if (const double inverse = 1.0 / *legacy; std::isfinite(inverse))
                horizontal = inverse;
    if (horizontal)
        horizontalZoom->setValue(clampTo(*horizontalZoom, *horizontal), juce::sendNotificationSync);
    if (const auto vertical = finiteProperty(state, scaleY))
        verticalZoom->setValue(clampTo(*verticalZoom, *vertical), juce::sendNotificationSync);
    for (auto [bar, name] : {std::pair{horizontalBar.get(), scrollX}, std::pair{verticalBar.get(), scrollY}})
        if (const auto start = finiteProperty(state, name))
        {
            const auto limits = bar->getRangeLimit();
            // The limit applies to the start alone; the bar then keeps its visible length inside
            // the limits. With length 0.2, a vertical start of 0.5 ends up at 0.3. Listeners hear
            // of the move later, not during this call.
            bar->setCurrentRangeStart(juce::jlimit(limits.getStart(), limits.getEnd(), *start),
                                      juce::sendNotificationAsync);
        }
}
