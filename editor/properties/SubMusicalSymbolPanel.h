#pragma once
// One row of the symbol strip: the marks of one kind (tempo, time signature, key or dynamics) as mark
// labels at their clocks on the editor's time axis. The user selects, adds, types, opens, erases, drags
// (a move, or a copy with Alt) and copies them; every change is one call of the track's IMusicalMark,
// hence one undo step, and the row rebuilds its labels when the owner reports a document change.
// Selections survive a rebuild only through the remembered clocks. A change message goes out whenever
// the user changes the selection.
//
// Message thread only.

#include "editor/properties/MarkLabel.h"
#include "editor/properties/MusicalSymbolRowInfo.h"

#include "document/Clipboard.h"
#include "document/ControlPanelStatus.h"
#include "document/MainPanelStatus.h"
#include "document/Score.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The selected marks of a row: label indexes in row order and deep copies of their trees.
struct MusicalSymbolSelection
{
    std::vector<int> indexes;
    std::vector<juce::ValueTree> marks;
};

class SubMusicalSymbolPanel : public juce::Component,
                              public juce::ChangeBroadcaster,
                              public juce::ChangeListener,
                              public juce::DragAndDropContainer,
                              public juce::DragAndDropTarget,
                              public juce::Label::Listener
{
public:
    static constexpr int labelWidth = 40;

    // None of the pointers is owned; `markType` must outlive the row.
    SubMusicalSymbolPanel(const juce::String& name, IMusicalMark* musicalMark, bool editable, Score* score,
                          EventTrack* track, const juce::Identifier* markType, MainPanelStatus* mainPanelStatus,
                          ControlPanelStatus* controlPanelStatus, juce::ApplicationCommandManager* commandManager,
                          const MusicalSymbolRowInfo& info);
    ~SubMusicalSymbolPanel() override;

    // Called with the new mark after a typed edit was committed.
    std::function<void(std::vector<juce::ValueTree>)> onMarksChanged;

    void rebuildMarks();
    void layoutMarks();
    void setEditable(bool shouldBeEditable);
    bool isEditable() const { return editable; }
    MusicalSymbolSelection getSelection() const;
    void deselectAllMarks();
    void selectAllMarks();
    bool hasSelection() const;
    void rememberSelectedClocks();
    void selectCollectiveRange(juce::Range<int> range);

    int snapClock(int clock, bool byMeasure) const;
    // Nothing while the row has no width or the view is empty: there is no mapping then.
    std::optional<int> xToClock(float x) const;
    std::optional<float> clockToX(int clock) const;

    // The context menu of a right click, over a label or over the row itself.
    juce::PopupMenu createContextMenu(bool onLabel) const;

    // The clipboard operations that the panel forwards to the row.
    void copySelection(Clipboard& clipboard);
    void cutSelection(Clipboard& clipboard);
    void deleteSelection();
    void pasteAt(Clipboard& clipboard, double seconds);

    const MusicalSymbolRowInfo& getInfo() const { return info; }
    const juce::Identifier& getMarkType() const { return *markType; }
    int getNumLabels() const { return static_cast<int>(labels.size()); }
    MarkLabel& getLabel(int index) const { return *labels[static_cast<size_t>(index)]; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override;
    void labelTextChanged(juce::Label* label) override;

private:
    // The label an event came from (the label itself or one of its children), or -1.
    int labelIndexOf(const juce::Component* component) const;
    bool keyFlag() const;
    bool isEraseRole(bool ctrl) const;
    // The popup of label i, or its text editor for a row without popups.
    void openEditor(int index);
    int64_t measureOf(int clock) const;
    double measurePosition(int clock) const;
    // Clocks per measure at the clock; a signature whose measure is under a clock counts as 4/4.
    int64_t measureLengthAt(int clock) const;
    std::optional<int64_t> dragTarget(int clock, int dropClock, int grabbedClock) const;
    void retimeByMeasures(int dropClock, int grabbedClock, bool alt, std::vector<int>& indexes,
                          std::vector<juce::ValueTree>& trees) const;

    IMusicalMark* musicalMark;
    Score* score;
    bool editable;
    EventTrack* track;
    const juce::Identifier* markType;
    MainPanelStatus* mainPanelStatus;
    std::vector<std::unique_ptr<MarkLabel>> labels;
    ControlPanelStatus* controlPanelStatus;
    juce::ApplicationCommandManager* commandManager;
    MusicalSymbolRowInfo info;
    int pendingEditClock = -1;
    std::vector<int> pendingSelectClocks;
    // Where the running drag's mouse is, in row coordinates (the preview follows the gesture's events).
    juce::Point<int> dragPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SubMusicalSymbolPanel)
};
