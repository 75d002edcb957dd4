#pragma once
// The strip above the piano roll that edits the song's marks: four rows (tempo, time signature "Beat",
// key, dynamics; Beat hidden at first) under a measure band with measure numbers and beat ticks, the
// row names to the left. It keeps one selection across the rows, forwards the clipboard commands to the
// row concerned, reports selections to its listeners, moves the play position on a click on empty
// space, and warns when a typed tempo leaves the voice's recommended range. In a plug-in a small toggle
// in the tempo row switches host tempo sync (command 51).
//
// Message thread only.

#include "editor/properties/PlayPositionBroadcaster.h"
#include "editor/properties/SubMusicalSymbolPanel.h"
#include "editor/widgets/ClippedField.h"
#include "editor/widgets/CustomMouseCursor.h"

#include "document/ControlPanelStatus.h"
#include "document/MainPanelStatus.h"
#include "document/Score.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>
#include <vector>

class MusicalSymbolPanel : public juce::Component,
                           public juce::ChangeBroadcaster,
                           public juce::ChangeListener,
                           public ClippedField,
                           public MainPanelStatus::CollectiveSelectedRangeListener,
                           public PlayPositionBroadcaster,
                           public CustomMouseCursor
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Deep copies of the selected marks of the one row that holds a selection, and their label
        // indexes; both empty when nothing is selected.
        virtual void musicalSymbolSelectionChanged(std::vector<juce::ValueTree> marks, std::vector<int> indexes) = 0;
    };

    class TempoSyncButton : public juce::ToggleButton
    {
    public:
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    };

    static constexpr int tempoRow = 0, beatRow = 1, keyRow = 2, dynamicsRow = 3;
    static constexpr juce::CommandID switchTempoSyncCommand = 51;

    // None of the pointers is owned. The standalone program passes false for both sync flags.
    MusicalSymbolPanel(IMusicalMark* musicalMark, bool editable, Score* score, MainPanelStatus* mainPanelStatus,
                       ControlPanelStatus* controlPanelStatus, juce::ApplicationCommandManager* commandManager,
                       bool tempoSyncAvailable = false, bool tempoSync = false);
    ~MusicalSymbolPanel() override;

    void updateLayout();
    // Index 0 to 3; others are ignored.
    void setRowVisible(int index, bool visible);
    int countVisibleRows() const;
    void setEditable(bool shouldBeEditable);
    void setTempoSyncAvailable(bool available);
    void setTempoSync(bool sync);
    // Min = max switches the tempo notice off.
    void setRecommendedTempoRange(int min, int max);
    void deselectAll();
    bool hasSelection() const;
    SubMusicalSymbolPanel* findRowWithSelection();
    void rememberSelectedClocks();
    void rebuildRows();
    void layoutRows();
    // Nothing while the time area has no width or the view is empty.
    std::optional<int> positionToClock(float x) const;
    std::optional<float> clockToPosition(int clock) const;

    SubMusicalSymbolPanel& getRow(int index) { return rows[static_cast<size_t>(index)]; }
    TempoSyncButton& getTempoSyncButton() { return tempoSyncButton; }

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    // What the measure band draws, in drawing order (positions in panel coordinates).
    struct BandItem
    {
        enum Kind
        {
            measureLine,
            beatLine,
            number,
            letters,
            dot
        };
        Kind kind;
        float x;
        juce::String text;
        juce::Rectangle<float> area;
    };
    std::vector<BandItem> layoutBand() const;

    // The tempo row's typed edits.
    void checkRecommendedTempo(const std::vector<juce::ValueTree>& marks);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    juce::MouseCursor getMouseCursor() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void modifierKeysChanged(const juce::ModifierKeys& modifiers) override;
    void resized() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void deleteSelection() override;
    void cutSelection(Clipboard& clipboard) override;
    void copySelection(Clipboard& clipboard) override;
    void pasteAt(Clipboard& clipboard, double seconds) override;
    void selectAll() override;
    void collectiveSelectedRangeChanged(MainPanelStatus& status) override;

    static constexpr int headerWidth = 78;
    static constexpr int rowHeight = 24;
    static constexpr int topBandHeight = 24;

private:
    void paintTimeGrid(juce::Graphics& g);
    void paintRowHeaders(juce::Graphics& g);
    void updateTempoSyncTooltip();
    void tellListeners(const MusicalSymbolSelection& selection);
    bool isButtonDownHere() const;

    IMusicalMark* musicalMark;
    Score* score;
    MainPanelStatus* mainPanelStatus;
    ControlPanelStatus* controlPanelStatus;
    juce::ApplicationCommandManager* commandManager;
    std::array<SubMusicalSymbolPanel, 4> rows;
    TempoSyncButton tempoSyncButton;
    bool tempoSyncAvailable;
    bool tempoSync;
    bool editable;
    bool ctrlDown = false;
    bool ctrlAtPress = false;
    int recommendedMin = 0, recommendedMax = 0;
    // The mouse over the panel or its children, in panel coordinates, from the last move.
    std::optional<juce::Point<int>> hoverPosition;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MusicalSymbolPanel)
};
