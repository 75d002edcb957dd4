#pragma once
// The vibrato strip of a song track's editor: two complete editors of the same vibrato data, the
// simplified one (blocks over the sung pitch) and the detailed one (the depth and rate curves), of
// which it shows one, chosen by the "Simplified" and "Detailed" buttons in its top right corner. The
// choice is read from "vibrato_edit_mode" at construction and written back at destruction, only when it
// differs from what the settings hold. The editor routes clipboard commands to the active editor
// through this strip, calls reloadValues() from its asynchronous change message (never from inside a
// write) and updateBlockLayout() after scrolling or zooming; the main panel reads isDetailedMode() to
// know whether to show the pitch with vibrato behind it.
//
// Message thread only.

#include "editor/curves/BasePanel.h"
#include "editor/curves/DetailedVibratoPanel.h"
#include "editor/curves/SimplifiedVibratoPanel.h"

#include "document/HVSingerWrapper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// A mode button whose colours follow the look-and-feel: colour 15 off, 15 % towards colour 0 on.
class VibratoEditModeButton : public juce::TextButton
{
public:
    explicit VibratoEditModeButton(const juce::String& text);
    void lookAndFeelChanged() override;
    void applyColours();
};

class VibratoPanel : public BasePanel
{
public:
    // `minLog` and `maxLog` bound the simplified editor's pitch axis (natural-log Hz).
    VibratoPanel(HVSingerWrapper* wrapper, Score* score, bool editable, ControlPanelStatus* controlPanelStatus,
                 MainPanelStatus* mainPanelStatus, double minLog, double maxLog);
    // The same over the wrapper's two parameter faces (tests hand a recorder of the first).
    VibratoPanel(IFrameParameter* frameParameter, IGlobalParameter* globalParameter, Score* score, bool editable,
                 ControlPanelStatus* controlPanelStatus, MainPanelStatus* mainPanelStatus, double minLog,
                 double maxLog);
    ~VibratoPanel() override;

    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    void resized() override;

    void setEditable(bool shouldBeEditable) override;
    void clearSelection() override;

    void deleteSelection() override;
    void copySelection(Clipboard& clipboard) override;
    void pasteAt(Clipboard& clipboard, double seconds) override;
    void selectAll() override;

    // Gives the collective strip to both editors.
    void setRangeSelector(CollectiveSelectionPanel* strip);
    // Empties both editors' caches (and the simplified editor's blocks).
    void reloadValues();
    // Rebuilds and places the simplified editor's blocks.
    void updateBlockLayout();

    // 0 simplified, 1 detailed.
    int getEditMode() const { return editMode; }
    bool isDetailedMode() const { return editMode == 1; }
    DetailedVibratoPanel& getDetailedPanel() { return *detailed; }
    SimplifiedVibratoPanel& getSimplifiedPanel() { return *simplified; }
    // 0 "Simplified", 1 "Detailed".
    VibratoEditModeButton& getModeButton(int index) { return *buttons[static_cast<size_t>(index)]; }

    static constexpr int radioGroup = 12345;

private:
    void applyVisibility();
    void setMode(int mode);
    ClippedField& activeEditor();

    std::array<std::unique_ptr<VibratoEditModeButton>, 2> buttons;
    std::unique_ptr<DetailedVibratoPanel> detailed;
    std::unique_ptr<SimplifiedVibratoPanel> simplified;
    IFrameParameter* frameParameter;
    int editMode = 0;
};
