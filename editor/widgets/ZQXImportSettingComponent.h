#pragma once
// The content of the "ZQX Import Setting" dialog: the loaded project's song units as radio buttons
// named after their groups (the last one ticked), and whether the project's tempo, time-signature and
// key marks come along. The caller owns the window and reads the choice back after it has closed, so
// the content outlives its window. The dialog ends with the ticked unit's index + 1, or 0 for "Cancel".
//
// The plug-in builds pass tempoBoxEnabled false: the box is never shown and the marks always come.
// A list longer than the display allows scrolls; a project with no listable unit leaves "Import"
// disabled, so the dialog can only be cancelled. Message thread.

#include "data/HVSynthesisDataManager.h"
#include "editor/widgets/ImportDialogSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

class ZQXImportSettingComponent : public juce::Component
{
public:
    static constexpr int radioGroupId = 12288;

    // `data` must outlive the content.
    explicit ZQXImportSettingComponent(hvsynthesisdata::HVSynthesisDataManager& data, bool tempoBoxEnabled = true);
    ~ZQXImportSettingComponent() override;

    // Called with the result before the dialog ends.
    std::function<void(int)> onImport;
    std::function<void()> onCancel;

    // False only when the box is shown and unticked.
    bool shouldLoadTempoAndMarks() const;
    // The project unit index of the first ticked unit button + 1, or 0 when none is ticked.
    int getImportResult() const;

    void fillLaunchOptions(juce::DialogWindow::LaunchOptions& options, const juce::String& title,
                           juce::Component* centreAround);

    int getNumUnitButtons() const { return unitButtons.size(); }
    juce::ToggleButton& getUnitButton(int k) { return *unitButtons[k]; }
    int64_t getUnitIndex(int k) const { return unitIndices[static_cast<size_t>(k)]; }
    juce::ToggleButton& getTempoBox() { return tempoBox; }
    juce::TextButton& getImportButton() { return importButton; }
    juce::TextButton& getCancelButton() { return cancelButton; }
    juce::Viewport& getUnitViewport() { return list.getViewport(); }

    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    hvsynthesisdata::HVSynthesisDataManager& data;
    juce::OwnedArray<juce::ToggleButton> unitButtons;
    std::vector<int64_t> unitIndices;
    juce::TextButton importButton, cancelButton;
    juce::ToggleButton tempoBox;
    const bool tempoBoxEnabled;
    ImportDialogSupport::ButtonList list;
    // How much shorter than the list's full height the dialog had to be.
    int overflow = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZQXImportSettingComponent)
};
