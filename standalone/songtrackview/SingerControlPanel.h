#pragma once
// The narrow column at the left of a song track's editor: the tempo, time signature and tuning in force
// at the play position, the grid chooser and the edit tools. The tempo is typed in place (while stopped),
// a double-click on the time signature opens its chooser and one on the tuning asks for the tuning
// dialog (command 55). It also keeps the track's control state in the "ControlPanelStatus" child of the
// track's state tree. Captions show when the column is tall enough, margins a little before.
//
// Message thread only. The transport record is read only as one copy (TransportPositionStatus::GetSnapshot).

#include "document/ControlPanelStatus.h"
#include "document/HVSingerWrapper.h"
#include "document/TransportPositionStatus.h"
#include "editor/widgets/AbstractPanelController.h"
#include "editor/widgets/EditToolBar.h"
#include "editor/widgets/QuantizeComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class SingerControlPanel : public juce::Component,
                           public juce::ChangeListener,
                           public ControlPanelStatus::QuantizationListener
{
public:
    static constexpr juce::CommandID changeTuningPitchCommand = 55;

    // Everything must outlive the panel; `owner` (the panel controller) may be null. The owner registers
    // the panel with the song's Score and with `status`; the panel registers itself with the undo manager.
    SingerControlPanel(HVSingerWrapper& singer, TransportPositionStatus& playStatus, ControlPanelStatus& status,
                       juce::ApplicationCommandManager& commandManager, AbstractPanelController* owner);
    ~SingerControlPanel() override;

    // Called with the changed tempo mark after a typed tempo was stored; never for a refused text.
    std::function<void(const juce::ValueTree&)> onTempoChanged;

    // The tempo and time signature at the play position (nothing when the position has no time).
    void refreshTempoAndBeat();
    void refreshTuning();
    // The tempo text edits on double-click exactly while the transport is stopped.
    void updateTempoEditability();

    bool isMarginsMode() const { return marginsMode; }
    bool isCaptionsMode() const { return captionsMode; }

    juce::Label& getTempoText() { return tempoText; }
    juce::Label& getBeatText() { return beatText; }
    juce::Label& getTuningText() { return tuningText; }
    // 0 "TEMPO", 1 "BEAT", 2 "TUNING", 3 "QUANTIZE".
    juce::Label& getCaption(int row) { return captions[static_cast<size_t>(row)]; }
    QuantizeComboBox& getQuantizeBox() { return quantizeBox; }
    EditToolBar& getEditToolBar() { return editToolBar; }

    void saveState(juce::ValueTree& state) const;
    // Applies only the properties present with their expected type.
    void restoreState(const juce::ValueTree& state);

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void quantizationChanged(ControlPanelStatus& status) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void tempoTextEdited();
    void showTimeSignatureChooser();

    HVSingerWrapper& singer;
    TransportPositionStatus& playStatus;
    ControlPanelStatus& status;
    juce::ApplicationCommandManager& commandManager;
    AbstractPanelController* owner;
    QuantizeComboBox quantizeBox;
    std::array<juce::Label, 4> captions;
    juce::Label tempoText, beatText, tuningText;
    EditToolBar editToolBar;
    bool marginsMode = false;
    bool captionsMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SingerControlPanel)
};
