#pragma once
// The strip that owns the collective range: with the Bulk Selection tool a press or drag on any curve
// strip (handed over through RangeSelector) or on the strip itself selects a stretch of the song that
// snaps to the grid and to note edges, and cut, copy, paste and delete act on the notes and every curve
// under it together, through the track's range interface. The range itself lives in MainPanelStatus.
//
// Message thread only.

#include "editor/widgets/ClippedField.h"

#include "document/ControlPanelStatus.h"
#include "document/ISongRange.h"
#include "document/MainPanelStatus.h"
#include "document/Score.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CollectiveSelectionPanel : public juce::Component,
                                 public ClippedField,
                                 public MainPanelStatus::CollectiveSelectedRangeListener
{
public:
    // The mix-in of the curve panels that hands Bulk Selection gestures to the strip; it does nothing
    // until the editor shell gives it the strip (not owned).
    class RangeSelector
    {
    public:
        virtual ~RangeSelector() = default;
        void setCollectiveSelectionPanel(CollectiveSelectionPanel* panel) { collectivePanel = panel; }
        CollectiveSelectionPanel* getCollectiveSelectionPanel() const { return collectivePanel; }
        void forwardMouseDown(const juce::MouseEvent& e);
        void forwardMouseDrag(const juce::MouseEvent& e);
        void forwardSelectRangeOfNote(const juce::ValueTree& note);

    private:
        CollectiveSelectionPanel* collectivePanel = nullptr;
    };

    // `range` is the track's wrapper; `score` its song document (notes and tempo); none is owned.
    // `wrapperOption` goes unchanged to the wrapper's paste and delete.
    CollectiveSelectionPanel(ISongRange* range, Score* score, bool editable, double playPosition,
                             ControlPanelStatus* controlPanelStatus, MainPanelStatus* mainPanelStatus,
                             bool wrapperOption);
    ~CollectiveSelectionPanel() override;

    // Stores the flag and clears the collective range.
    void setEditable(bool shouldBeEditable);
    bool isEditable() const { return editable; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    // Selects the note's [Clock, Clock + Duration) unless the collective range already holds it.
    void selectRangeOfNote(const juce::ValueTree& note);
    // Mouse x (strip coordinates) to a clock, snapped to the grid when asked and always to note edges.
    double positionToTime(float x, bool snap) const;
    juce::Range<int> getAnchorRange() const { return anchorRange; }

    void deleteSelection() override;
    void copySelection(Clipboard& clipboard) override;
    void pasteAt(Clipboard& clipboard, double seconds) override;
    void selectAll() override;

    void paint(juce::Graphics& g) override;
    void collectiveSelectedRangeChanged(MainPanelStatus& status) override;

    // The clipboard kind of a collective range.
    static constexpr int clipboardKind = 21;

private:
    bool gestureAllowed(const juce::MouseEvent& e) const;
    juce::Range<int> collectiveRange() const;
    void setCollectiveRange(int start, int end);

    ISongRange* range;
    Score* score;
    ControlPanelStatus* controlPanelStatus;
    MainPanelStatus* mainPanelStatus;
    juce::Range<int> anchorRange{0, 0};
    bool editable;
    bool wrapperOption;
    bool ctrlAtPress = false;
};
