#pragma once
// The central view of a song track's editor: the mark strip on top, the piano keys on the left, and
// one editing area that shows the note layer or one of the six curve panels, with the ticked curve
// panels dimmed behind it; scroll bars, zoom sliders and zoom buttons along the right and bottom
// edges. It owns the view state (MainPanelStatus) that every child draws from, keeps the children in
// step with the view, the score and the undo history, follows the play position, carries out its
// share of the song editor's commands (zoom, note moves, selection, clipboard, vowel timing) for the
// panel shown, and offers the editing area's right-click menu. It registers the command table with
// the manager it is given; its owner must claim the table's ids as a command target, or the manager
// tells the panel of none of them.
//
// Message thread only. The track's transport record is written by the audio thread; the panel reads
// it only through the record's one-copy read.

#include "editor/curves/AcousticFeaturePanel.h"
#include "editor/curves/CollectiveSelectionPanel.h"
#include "editor/curves/DurationPanel.h"
#include "editor/curves/VibratoPanel.h"
#include "editor/pianoroll/NoteLabelSequence.h"
#include "editor/pianoroll/OtherTrackNotesPanel.h"
#include "editor/pianoroll/PianoKeys.h"
#include "editor/pianoroll/PianoRollBackground.h"
#include "editor/properties/MusicalSymbolPanel.h"
#include "editor/widgets/AbstractPanelController.h"
#include "editor/widgets/MainPanelScroll.h"
#include "editor/widgets/PlayPositionPanel.h"
#include "editor/widgets/ScaleBar.h"
#include "editor/widgets/ScaleBarButton.h"

#include "document/AllTrackNotesMap.h"
#include "document/Clipboard.h"
#include "document/ControlPanelStatus.h"
#include "document/MainPanelStatus.h"
#include "document/Singer.h"
#include "document/TransportPositionStatus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>
#include <utility>

class MainPanel : public juce::Component,
                  public juce::ComponentListener,
                  public juce::ChangeListener,
                  public juce::ScrollBar::Listener,
                  public ControlPanelStatus::DisplayPanelListener,
                  public juce::ApplicationCommandManagerListener,
                  public juce::Timer,
                  public MainPanelScroll
{
public:
    // A scroll bar whose wheel events go to the main panel, which scrolls by its own rules.
    class ScrollBar : public juce::ScrollBar
    {
    public:
        using juce::ScrollBar::ScrollBar;
        void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    };

    enum class Axis
    {
        horizontal,
        vertical
    };

    // Nothing is owned; all must outlive the panel. `keyboardState` goes unchanged to the note layer.
    MainPanel(Singer& singer, TransportPositionStatus& playStatus, ControlPanelStatus& controlPanelStatus,
              juce::ApplicationCommandManager& commandManager, AbstractPanelController& owner, Clipboard& clipboard,
              juce::MidiKeyboardState* keyboardState);
    ~MainPanel() override;

    void layoutParameterPanels();
    // Rows 0 tempo, 1 beat, 2 key, 3 dynamics; other rows only lay out again.
    void setSymbolRowVisible(int row, bool visible);
    // The child that edits the main display type, nullptr for no such type.
    juce::Component* getMainDisplayPanel();
    void clearSelection(std::int64_t tool);
    void setEditable(bool editable);
    void rememberSelection();

    void saveViewState(juce::ValueTree& parent) const;
    // Ignores values that are not finite numbers and a "ScaleX" at or below 0; clamps the others to the
    // sliders' ranges and the scroll positions to the total range.
    void restoreViewState(const juce::ValueTree& parent);

    // Follows the play position of the transport record (seconds), turning pages or keeping the cursor
    // still while the track plays; `force` applies the page rule when it does not. Seconds become clocks
    // through the tempo track the score uses, or its own one while the transport is not tracked
    // (recording from MIDI).
    void updatePlayPosition(bool force);
    // Moves both visible ranges, keeping their sizes (clocks, and a share of the vertical extent).
    void scrollBy(int clocks, double verticalFraction) override;
    void scrollByExact(double clocks, double verticalFraction);
    void updateTotalHorizontalRange();
    void updateVisibleRange(Axis axis);

    // The main display type's panel switching (also run at construction).
    void displayPanelsChanged(ControlPanelStatus& status) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void scrollBarMoved(juce::ScrollBar* bar, double newRangeStart) override;
    void applicationCommandInvoked(const juce::ApplicationCommandTarget::InvocationInfo& info) override;
    void applicationCommandListChanged() override {}
    // The editing area's right-click menu for the shown panel; its command items invoke through the
    // panel's command manager.
    juce::PopupMenu createContextMenu();
    void timerCallback() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMagnify(const juce::MouseEvent& e, float scaleFactor) override;
    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // The view state and the children, for the owner and the tests.
    MainPanelStatus& getStatus() { return status; }
    MusicalSymbolPanel& getSymbolPanel() { return *symbolPanel; }
    PianoKeys& getPianoKeys() { return *pianoKeys; }
    PianoRollBackground& getBackground() { return *background; }
    OtherTrackNotesPanel& getOtherTrackNotes() { return *otherTrackNotes; }
    NoteLabelSequence& getNoteLabelSequence() { return *noteLabelSequence; }
    DurationPanel& getDurationPanel() { return *durationPanel; }
    AcousticFeaturePanel& getVolumePanel() { return *volumePanel; }
    AcousticFeaturePanel& getPitchPanel() { return *pitchPanel; }
    VibratoPanel& getVibratoPanel() { return *vibratoPanel; }
    AcousticFeaturePanel& getAlphaPanel() { return *alphaPanel; }
    AcousticFeaturePanel& getHuskinessPanel() { return *huskinessPanel; }
    LogF0WithVibratoPanel& getPitchWithVibratoPanel() { return *pitchWithVibratoPanel; }
    CollectiveSelectionPanel& getCollectiveSelectionPanel() { return *collectivePanel; }
    PlayPositionPanel& getPlayPositionPanel() { return *playPositionPanel; }
    juce::ScrollBar& getScrollBar(Axis axis) { return axis == Axis::horizontal ? *horizontalBar : *verticalBar; }
    ScaleBar& getZoomSlider(Axis axis) { return axis == Axis::horizontal ? *horizontalZoom : *verticalZoom; }
    // 0 zoom in horizontal (42), 1 zoom out horizontal (43), 2 zoom in vertical (44), 3 zoom out
    // vertical (45).
    ScaleBarButton& getZoomButton(int index) { return *zoomButtons[static_cast<size_t>(index)]; }
    // The six curve panels in the order timing, volume, pitch, vibrato, alpha, huskiness.
    std::array<BasePanel*, 6> getCurvePanels();
    // The editing area (the roll) in panel coordinates.
    juce::Rectangle<int> getEditingArea() const { return noteLabelSequence->getBounds(); }

    bool getNeedAutoScroll() const { return needAutoScroll; }
    int getAutoScrollMode() const { return autoScrollMode; }
    std::array<bool, 3> getWheelReversal() const { return wheelReversal; }
    juce::Point<double> getAutoScrollStep() const { return {autoScrollX, autoScrollY}; }

    static constexpr int edgeSize = 14;
    static constexpr int keysWidth = 78;
    static constexpr int zoomSliderLength = 140;
    static constexpr int totalRangeUnit = 122880;
    static constexpr int minimumGrowth = 3840;
    static constexpr int autoScrollMargin = 25;
    static constexpr int autoScrollMilliseconds = 100;
    static constexpr double wheelClocks = 960.0;
    static constexpr double wheelVertical = 0.01;
    static constexpr double zeroDelta = 2.220446e-16;
    static constexpr double pitchMinimumLog = 2.995732273553991;
    static constexpr double pitchMaximumLog = 8.77271977008;

private:
    void readSettings();
    // Sets a new visible size on a bar, keeping the centre, growing the total range when it is larger.
    void setVisibleSpan(juce::ScrollBar& bar, double size);
    void moveStart(juce::ScrollBar& bar, double delta, juce::NotificationType notification);
    void applyPanelVisibility(juce::Component& panel, bool main, bool behind);
    void zoomBy(ScaleBar& slider, double steps, juce::NotificationType notification);
    void onZoomChanged(Axis axis);
    bool isInsideSymbolPanel(const juce::Component* component) const;
    bool isOnMarkLabel(const juce::Component* component) const;
    void computeAutoScroll(const juce::MouseEvent& e);
    void performEditingCommand(juce::CommandID id);
    void showContextMenu(juce::Component* clicked);
    bool isRepeatedGesture(const juce::MouseEvent& e);

    Singer& singer;
    Score& score;
    TransportPositionStatus& playStatus;
    ControlPanelStatus& controlPanelStatus;
    juce::ApplicationCommandManager& commandManager;
    AbstractPanelController& owner;
    Clipboard& clipboard;
    std::shared_ptr<AllTrackNotesMap> allTrackNotes;
    MainPanelStatus status;

    std::array<std::unique_ptr<ScaleBarButton>, 4> zoomButtons;
    std::unique_ptr<MusicalSymbolPanel> symbolPanel;
    std::unique_ptr<PianoKeys> pianoKeys;
    std::unique_ptr<PianoRollBackground> background;
    std::unique_ptr<OtherTrackNotesPanel> otherTrackNotes;
    std::unique_ptr<NoteLabelSequence> noteLabelSequence;
    std::unique_ptr<DurationPanel> durationPanel;
    std::unique_ptr<AcousticFeaturePanel> volumePanel;
    std::unique_ptr<AcousticFeaturePanel> pitchPanel;
    std::unique_ptr<VibratoPanel> vibratoPanel;
    std::unique_ptr<AcousticFeaturePanel> alphaPanel;
    std::unique_ptr<AcousticFeaturePanel> huskinessPanel;
    std::unique_ptr<LogF0WithVibratoPanel> pitchWithVibratoPanel;
    std::unique_ptr<CollectiveSelectionPanel> collectivePanel;
    std::unique_ptr<PlayPositionPanel> playPositionPanel;
    std::unique_ptr<ScrollBar> horizontalBar;
    std::unique_ptr<ScrollBar> verticalBar;
    std::unique_ptr<ScaleBar> horizontalZoom;
    std::unique_ptr<ScaleBar> verticalZoom;

    bool layingOut = false;
    bool needAutoScroll = true;
    int autoScrollMode = 0;
    // Reverse horizontal scroll, reverse horizontal zoom, reverse vertical zoom.
    std::array<bool, 3> wheelReversal{false, false, false};

    double autoScrollX = 0.0, autoScrollY = 0.0;
    juce::Point<float> lastMousePosition;
    bool symbolDrag = false;
    bool dragAxisDecided = false;
    bool dragAxisVertical = false;
    // The time (ms) and screen position of the last wheel or pinch event handled.
    using Gesture = std::pair<juce::int64, juce::Point<int>>;
    std::optional<Gesture> lastGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainPanel)
};
