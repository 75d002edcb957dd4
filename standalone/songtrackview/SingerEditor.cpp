/*
 * Wraps one track's panel controller in a plugin editor window and ties it to the processor. The
 * constructor builds the controller from objects the processor supplies, sizes the window,
 * restores the panels and subscribes a relay last, so that command ids reach a finished editor.
 * One id makes it read the view back from the state tree; the rest go on to the controller. The
 * destructor works the other way round: commands are cut off, the view is saved while the panels
 * still exist, and the controller goes last.
 */
#include "standalone/songtrackview/SingerEditor.h"

#include "editor/settings/Config.h"
#include "services/catalogue/VoiceCatalog.h"

namespace
{

const juce::Identifier editorStateId{"SongEditor"};
constexpr int panelBackgroundColourId = 15;

// The result points into the catalogue itself and is null when the processor has none, which the
// controller treats as an empty voice list.
const std::vector<SpeakerInformation_V2>* installedVoices(const SingerProcessor& processor)
{
    const auto* catalog = processor.GetVoiceCatalog();
    return catalog != nullptr ? &catalog->getSpeakers() : nullptr;
}

// An empty result makes the controller take the voices folder from Config.
std::optional<juce::File> voicesFolderOf(const SingerProcessor& processor)
{
    const auto* catalog = processor.GetVoiceCatalog();
    return catalog != nullptr ? std::optional<juce::File>(catalog->getVoicesFolder()) : std::nullopt;
}

} // namespace

SingerEditor::SingerEditor(SingerProcessor& processor_, juce::ApplicationCommandManager& commandManager,
                           IPlayControl& playControl)
    : juce::AudioProcessorEditor(processor_), processor(processor_), clipboard(processor_.GetClipboard())
{
    jassert(processor.GetSinger() != nullptr && clipboard != nullptr);
    panelController = std::make_unique<SingerPanelController>(
        *processor.GetSinger(), processor.GetPlayStatus(), commandManager, playControl, *clipboard,
        &processor.GetKeyboardState(), installedVoices(processor), processor.GetDownloadManager(),
        voicesFolderOf(processor));
    // Capturing this holds because the editor owns the controller, and with it the callback.
    panelController->importState = [this](const juce::ValueTree& tree, bool keepSharedMarks, bool& voiceReplaced)
    { return processor.ImportState(tree, keepSharedMarks, true, voiceReplaced); };
    addAndMakeVisible(*panelController);

    setResizeLimits(minimumWidth, minimumHeight, maximumSize, maximumSize);
    setResizable(true, false);
    // Calls resized() at once, which lays out the controller, so the controller must exist by now.
    setSize(initialWidth, initialHeight);

    // Comes after setSize because the main panel's scroll is restored against its laid-out width.
    restoreViewState(processor.GetStateTree());

    relay = std::make_unique<ProcessorCommandRelay>([this](int id) { handleCommandMessage(id); });
    processor.addProcessorCommandIDListener(relay.get());
}

SingerEditor::~SingerEditor()
{
    juce::PopupMenu::dismissAllActiveMenus();
    // Once removed no broadcast reaches the relay; deleting it drops what it has not delivered yet.
    processor.removeProcessorCommandIDListener(relay.get());
    relay.reset();
    auto tree = processor.GetStateTree();
    // Must run before the controller is reset, since the panels write their own state here.
    saveViewState(tree);
    panelController.reset();
}

void SingerEditor::saveViewState(juce::ValueTree& tree) const
{
    if (!tree.isValid())
        return;
    // Removing the old node first keeps a single one however often the view is saved. The null
    // undo manager keeps view changes out of the undo history.
    tree.removeChild(tree.getChildWithName(editorStateId), nullptr);
    juce::ValueTree editorState(editorStateId);
    editorState.setProperty("EditorWidth", getWidth(), nullptr);
    editorState.setProperty("EditorHeight", getHeight(), nullptr);
    tree.appendChild(editorState, nullptr);
    panelController->savePanelState(tree);
}

void SingerEditor::restoreViewState(const juce::ValueTree& tree)
{
    // The size stays the host's: only the panels come back.
    if (tree.getChildWithName(editorStateId).isValid())
        panelController->restorePanelState(tree);
}

void SingerEditor::paint(juce::Graphics& g)
{
    g.fillAll(findColour(panelBackgroundColourId));
}

void SingerEditor::moved()
{
    repaint();
}

void SingerEditor::resized()
{
    panelController->setBounds(getLocalBounds());
}

void SingerEditor::handleCommandMessage(int commandId)
{
    // The state tree has new contents, so the panels are set from it again.
    if (commandId == SingerProcessor::kStateApplied)
        restoreViewState(processor.GetStateTree());
    else
        panelController->handleCommandMessage(commandId);
}

// The editor hook dereferences the command manager and the play control, so the processor must
// have both before an editor is requested.
void InstallSingerEditorHooks()
{
    SingerProcessor::ProgramHooks hooks;
    hooks.createEditor = [](SingerProcessor& processor) -> juce::AudioProcessorEditor*
    { return new SingerEditor(processor, *processor.GetCommandManager(), *processor.GetPlayControl()); };
    hooks.lastSelectedVoice = [] { return Config::getInstance().getLastSelectedVoiceInfo(); };
    hooks.rememberSelectedVoice = [](const juce::ValueTree& voice)
    { Config::getInstance().setLastSelectedVoiceInfo(voice); };
    hooks.initialLyric = [] { return Config::getInstance().getInitialLyric().toStdString(); };
    SingerProcessor::InstallProgramHooks(std::move(hooks));
}
