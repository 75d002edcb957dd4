/*
 * Takes a project through new, open and save without blocking: each dialog returns at once and the
 * work goes on in its callback, which first checks through a SafePointer that the component still
 * exists. Opening runs from reading the file, through a version warning and a choice of marks
 * track where needed, to a final step that alone replaces the project. While a question, warning
 * or file chooser is up, projectQuestionOpen is set, and a callback clears it before starting the
 * next step, which would otherwise be turned away. Whether there is anything to save is judged
 * against a snapshot taken after each new, opened or written project, so that snapshot has to come
 * after the last change to the state.
 */
#include "standalone/app/MainComponent.h"

#include "document/ParameterTrees.h"
#include "editor/widgets/DialogService.h"
#include "standalone/app/MusicalSymbolMergeComponent.h"
#include "standalone/app/SolutionFile.h"

namespace
{

// These ids lie inside the 8193-8209 range that MainWindow registers; an id outside its list would
// never be offered as a command.
constexpr juce::CommandID kSave = 8193;
constexpr juce::CommandID kSaveAs = 8194;
constexpr juce::CommandID kNewProject = 8195;
constexpr juce::CommandID kOpen = 8196;

// The answers of "Save the current project?" as the alert window numbers its three buttons.
constexpr int kYes = 1;
constexpr int kNo = 2;

// An empty path, which stands for a project without a file, gives an empty folder instead of the
// parent of a null File.
juce::String folderOf(const juce::String& path)
{
    return path.isEmpty() ? juce::String() : juce::File(path).getParentDirectory().getFullPathName();
}

} // namespace

// A file decoded and checked, waiting for the version warning and the merge dialog; nothing of the
// current project has changed yet.
struct MainComponent::PendingOpen
{
    juce::File file;
    juce::ValueTree tree;
    // Empty until loadOpenedSolution fills it. When the merge dialog is launched the scores are
    // moved out to it, so after that only the positions and names may be relied on.
    MarkCandidates candidates;
};

// Saving starts directly, while the two commands that replace the project go through ConfirmSave
// and run only once the old project is written, given up or unchanged. Their lambdas may run long
// after this call returns, hence the SafePointer instead of a plain this. Other command ids are
// ignored.
void MainComponent::performProjectCommand(juce::CommandID commandId)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const juce::Component::SafePointer<MainComponent> safe(this);
    switch (commandId)
    {
    case kSave:
        SaveSolution(false);
        break;
    case kSaveAs:
        SaveSolution(true);
        break;
    case kNewProject:
        ConfirmSave(
            [safe]
            {
                if (auto* self = safe.getComponent())
                    self->StartNewProject();
            });
        break;
    case kOpen:
        ConfirmSave(
            [safe]
            {
                if (auto* self = safe.getComponent())
                    self->ShowOpenDialog();
            });
        break;
    default:
        break;
    }
}

// Builds the tree from the live state, with the folder of currentPath as the base for paths.
// currentPath must therefore be up to date before the call; StartNewProject clears it first for
// this reason.
juce::ValueTree MainComponent::CreateSolutionTree()
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::ValueTree status("GUIStatus");
    if (trackPanel)
        trackPanel->storeGUIStatus(status);
    return SolutionFile::Build(controller.get(), folderOf(currentPath), status);
}

void MainComponent::refuseOpen(const juce::File& file)
{
    showStatusMessage(1, TRANS("The file could not be opened.") + " " + file.getFileName());
}

// Does not ask about unsaved changes: the Open command has been through ConfirmSave before it gets
// here, and any other caller must settle that itself. A missing file or a wrong extension is
// dropped silently, and only a file that cannot be decoded is reported. The project is still
// untouched when the version check takes over.
void MainComponent::OpenSolution(const juce::String& path)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (path.isEmpty() || isProjectQuestionOpen())
        return;
    const juce::File file(path);
    if (!file.existsAsFile() || !SolutionFile::HasExtension(file))
        return;
    auto pending = std::make_shared<PendingOpen>();
    pending->file = file;
    pending->tree = SolutionFile::Read(file);
    if (!pending->tree.isValid())
    {
        refuseOpen(file);
        return;
    }
    checkSolutionVersion(std::move(pending));
}

// Compares the program's version with the one stored in the file. A result of zero or more, or a
// file without the property, goes straight on to loading. Otherwise the warning comes first, and
// loading follows whatever way it is closed, since it only informs.
void MainComponent::checkSolutionVersion(std::shared_ptr<PendingOpen> pending)
{
    if (controller == nullptr)
        return;
    const juce::var* version = pending->tree.getPropertyPointer("VersionOfAppFileSaved");
    if (version == nullptr || CompareVersionStrings(SolutionFile::kVersion, version->toString().toStdString()) >= 0)
    {
        loadOpenedSolution(std::move(pending));
        return;
    }
    // Set before the box appears, so that no other project command can start while the decoded
    // file waits in the callback.
    projectQuestionOpen = true;
    const juce::Component::SafePointer<MainComponent> safe(this);
    dialogs().showMessageBox(
        juce::MessageBoxOptions()
            .withIconType(juce::MessageBoxIconType::WarningIcon)
            .withTitle("Warning")
            .withMessage(TRANS("This file was created with a newer version of Voxtrel (XXX) and some information may "
                               "not be loaded correctly.\nPlease get the latest version of Voxtrel from the website.")
                             .replace("XXX", version->toString()))
            .withButton("OK")
            .withAssociatedComponent(this),
        [safe, pending](int)
        {
            if (auto* self = safe.getComponent())
            {
                // Cleared before loading goes on, because the warning is over and loading may open
                // a dialog of its own.
                self->projectQuestionOpen = false;
                self->loadOpenedSolution(pending);
            }
        });
}

// Decides whether the user has to choose which track supplies tempo, time signature and key. With
// fewer than two candidates, or when their marks agree, there is nothing to choose and -1 is
// passed on as the marks track. Otherwise the merge dialog is launched and
// loadSolutionWithMarksTrack finishes the job with its result.
void MainComponent::loadOpenedSolution(std::shared_ptr<PendingOpen> pending)
{
    if (controller == nullptr)
        return;
    pending->candidates = CollectSolutionMarkCandidates(pending->tree);
    if (pending->candidates.scores.size() < 2 || !MarksDisagree(pending->candidates.scores))
    {
        finishOpeningSolution(*pending, -1);
        return;
    }

    // The dialog owns the candidates' scores; the positions stay here for the result.
    auto* merge = new MusicalSymbolMergeComponent(pending->candidates.names, std::move(pending->candidates.scores));
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS("Musical Symbol Merge Setting");
    options.content.setOwned(merge);
    options.dialogBackgroundColour = juce::LookAndFeel::getDefaultLookAndFeel().findColour(15);
    options.componentToCentreAround = getTopLevelComponent();
    // Escape does not close the dialog, so a stray key press cannot drop the opening half way.
    options.escapeKeyTriggersCloseButton = false;
    options.useNativeTitleBar = false;
    options.resizable = false;
    auto* window = options.launchAsync();
    // Remembered while the dialog is up; loadSolutionWithMarksTrack resets it to null as soon as
    // the result arrives.
    mergeDialog = window;
    if (window == nullptr)
        return;
    const juce::Component::SafePointer<MainComponent> safe(this);
    // The callback can be attached only now, because launchAsync is what makes the window modal.
    // It shares ownership of the pending file, which keeps the tree and positions alive until the
    // user answers.
    juce::ModalComponentManager::getInstance()->attachCallback(window, juce::ModalCallbackFunction::create(
                                                                           [safe, pending](int result)
                                                                           {
                                                                               if (auto* self = safe.getComponent())
                                                                                   self->loadSolutionWithMarksTrack(
                                                                                       pending, result);
                                                                           }));
}

// The result is the one-based number of the chosen candidate, with 0 for Cancel. It is turned into
// that candidate's position in the solution: with positions 0 and 3, result 2 reads positions[1]
// and gives 3. A result beyond the list falls back to the first candidate.
void MainComponent::loadSolutionWithMarksTrack(std::shared_ptr<PendingOpen> pending, int result)
{
    mergeDialog = nullptr;
    // A cancelled dialog leaves the project, its file and its history as they were.
    if (result <= 0 || controller == nullptr)
        return;
    const auto& positions = pending->candidates.positions;
    const int index = result - 1 < positions.size() ? positions[result - 1] : positions[0];
    finishOpeningSolution(*pending, index);
}

// The one place where an opened file replaces the current project. The controller is used without
// a test, so callers must have checked it, as both do. The steps are ordered: tracks first, then
// the view state that refers to them, then the clean-up of history and the saved snapshot.
void MainComponent::finishOpeningSolution(const PendingOpen& pending, int marksTrack)
{
    const auto path = pending.file.getFullPathName();
    controller->LoadSolutionTracks(pending.tree, marksTrack, folderOf(path));
    currentPath = path;
    solutionTree = pending.tree;
    recentFiles.addFile(pending.file);
    const auto status = solutionTree.getChildWithName("GUIStatus");
    if (status.isValid() && trackPanel)
        trackPanel->restoreGUIStatus(status);
    // The song shows at once, not after a click on its header.
    selectFirstSongTrack();
    // Loading must not be undoable step by step, and markSaved counts the undo steps, so the
    // history is emptied before the snapshot is taken. The snapshot also covers the restored view
    // state; taken earlier, it would make a freshly opened project look changed.
    controller->GetUndoManager().clearUndoHistory();
    markSaved();
    UpdateTitle();
}

void MainComponent::ShowOpenDialog()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (isProjectQuestionOpen())
        return;
    projectQuestionOpen = true;
    DialogService::FileRequest request;
    request.title = TRANS("Open");
    request.patterns = "*.hvsln";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    const juce::Component::SafePointer<MainComponent> safe(this);
    dialogs().chooseFiles(request,
                          [safe](const juce::Array<juce::File>& files)
                          {
                              auto* self = safe.getComponent();
                              if (self == nullptr)
                                  return;
                              // Has to be cleared before OpenSolution, which returns at once while
                              // a project question is open. It is cleared on a cancelled chooser
                              // too, or every later project command would be refused.
                              self->projectQuestionOpen = false;
                              if (!files.isEmpty())
                                  self->OpenSolution(files.getFirst().getFullPathName());
                          });
}

// Writes to the current file when there is one, and otherwise asks for a name. As long as the
// component lives, done is called once: false when another question is open, the chooser is
// cancelled or writing fails, true when the project is in its file. It may be called before this
// method returns.
void MainComponent::SaveSolution(bool saveAs, std::function<void(bool written)> done)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto finish = [&done](bool written)
    {
        if (done)
            done(written);
    };
    if (isProjectQuestionOpen())
    {
        finish(false);
        return;
    }
    const juce::File current = currentPath.isNotEmpty() ? juce::File(currentPath) : juce::File();
    // A file that has been moved or deleted since it was opened does not count, and even a plain
    // Save then goes to the chooser, starting from the old path.
    if (!saveAs && currentPath.isNotEmpty() && current.existsAsFile())
    {
        // The file already holds this project.
        if (!HasUnsavedChanges())
        {
            finish(true);
            return;
        }
        writeSolution(current, false, done);
        return;
    }

    projectQuestionOpen = true;
    DialogService::FileRequest request;
    request.title = TRANS("Save As");
    request.initialFileOrFolder = current;
    // A project without a file is offered the name of its first song track.
    if (currentPath.isEmpty() && controller != nullptr)
        for (const auto& record : controller->GetTrackRecords())
            if (record.type == TrackRecord::SongTrack && record.name.isNotEmpty())
            {
                // The track name is free text, so characters a file name cannot hold are removed
                // first. Only the first named song track counts; without one the chooser starts
                // from the null File.
                request.initialFileOrFolder = config().getDefaultChooserDir().getChildFile(
                    juce::File::createLegalFileName(record.name) + SolutionFile::kExtension);
                break;
            }
    request.patterns = "*.hvsln";
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                    juce::FileBrowserComponent::warnAboutOverwriting;
    const juce::Component::SafePointer<MainComponent> safe(this);
    dialogs().chooseFiles(request,
                          [safe, done](const juce::Array<juce::File>& files)
                          {
                              auto* self = safe.getComponent();
                              if (self == nullptr)
                                  return;
                              self->projectQuestionOpen = false;
                              if (files.isEmpty())
                              {
                                  if (done)
                                      done(false);
                                  return;
                              }
                              self->writeSolution(SolutionFile::WithExtension(files.getFirst()), true, done);
                          });
}

// State changes only after a successful write. On failure currentPath, solutionTree and the saved
// snapshot stay as they were, so the project still counts as unsaved. The tree is built afresh
// instead of reusing solutionTree because Save As may move the project to another folder.
void MainComponent::writeSolution(const juce::File& target, bool chosen, const std::function<void(bool)>& done)
{
    // Paths inside are relative to the folder the file goes into.
    juce::ValueTree status("GUIStatus");
    if (trackPanel)
        trackPanel->storeGUIStatus(status);
    auto tree = SolutionFile::Build(controller.get(), target.getParentDirectory().getFullPathName(), status);
    const bool written = SolutionFile::Write(target, tree);
    if (written)
    {
        currentPath = target.getFullPathName();
        solutionTree = tree;
        // A plain Save goes to a file already in use, so only a name picked in the chooser is
        // added to the recent files.
        if (chosen)
            recentFiles.addFile(target);
        markSaved();
        UpdateTitle();
    }
    else
    {
        // Unheard, a failed save would lose the project at the next quit.
        reportWriteFailure(target);
    }
    if (done)
        done(written);
}

// Replaces the project without asking; ConfirmSave has to come first. The view is reset and the
// path cleared before the tree is built, since both go into it, and the snapshot is taken last,
// when the history is empty.
void MainComponent::StartNewProject()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (controller != nullptr)
    {
        controller->ResetProject();
        controller->NewProject();
    }
    if (trackPanel)
        trackPanel->resetView();
    currentPath = {};
    solutionTree = CreateSolutionTree();
    if (controller != nullptr)
        controller->GetUndoManager().clearUndoHistory();
    markSaved();
    UpdateTitle();
}

// Sets the name only when it differs. Does nothing while the component is not yet inside a window;
// MainWindow sets the first title itself.
void MainComponent::UpdateTitle()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        if (const auto title = MakeTitle("Voxtrel"); window->getName() != title)
            window->setName(title);
}

// Records three things HasUnsavedChanges compares later: the number of undoable steps, the time of
// the latest one and a digest of stored state. The count alone is not enough: after saving at 5
// steps, one undo and a new edit make 5 again, but the latest step has another time. Undo followed
// by redo restores both values, and the project counts as saved again.
void MainComponent::markSaved()
{
    auto* undo = getUndoManager();
    savedUndoCount = undo != nullptr ? undo->getUndoDescriptions().size() : 0;
    savedMarker = undo != nullptr && undo->canUndo() ? undo->getTimeOfUndoTransaction().toMilliseconds() : 0;
    savedStoredState = storedStateDigest();
}

// Puts into one string the state that can change without an undo step: looping and its range, the
// values of each track and the view. It is compared only for equality, so the format is free but
// must stay the same between snapshot and check. A stored setting changed outside the undo history
// must be added here, or changing it will not prompt a save.
juce::String MainComponent::storedStateDigest() const
{
    juce::String digest;
    if (controller == nullptr)
        return digest;
    const auto loop = controller->GetLoopRange();
    digest << (controller->GetPlayHead().isLooping() ? 1 : 0) << " " << loop.start.value << " " << loop.end.value;
    const auto records = controller->GetTrackRecords();
    for (size_t i = 0; i < records.size(); ++i)
    {
        const auto& record = records[i];
        const int index = static_cast<int>(i);
        // A track being frozen and one already frozen both give 1, so the end of a freeze does not
        // by itself mark the project as changed.
        digest << "\n"
               << record.type << " " << record.state << " " << record.volume << " " << record.pan << " "
               << (controller->IsTrackFrozen(index) || controller->IsTrackFreezing(index) ? 1 : 0) << " "
               << record.name;
    }
    if (trackPanel)
    {
        juce::ValueTree status("GUIStatus");
        trackPanel->storeGUIStatus(status);
        if (auto xml = status.createXml())
            digest << "\n" << xml->toString(juce::XmlElement::TextFormat().singleLine());
    }
    return digest;
}

// The cheap undo comparisons come first, and the digest, which walks the tracks and builds XML, is
// made only when they match. Without an undo manager nothing counts as unsaved.
bool MainComponent::HasUnsavedChanges() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* undo = getUndoManager();
    if (undo == nullptr)
        return false;
    const int count = undo->getUndoDescriptions().size();
    const std::int64_t last = undo->canUndo() ? undo->getTimeOfUndoTransaction().toMilliseconds() : 0;
    return count != savedUndoCount || last != savedMarker || storedStateDigest() != savedStoredState;
}

// Runs goOn at once when nothing is unsaved, otherwise after the answer. No runs it without
// saving, Yes runs it only after a successful write, and any other answer, Cancel included, drops
// it. The call is ignored while another project question is open.
void MainComponent::ConfirmSave(std::function<void()> goOn)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (isProjectQuestionOpen())
        return;
    if (!HasUnsavedChanges())
    {
        if (goOn)
            goOn();
        return;
    }
    projectQuestionOpen = true;
    const juce::Component::SafePointer<MainComponent> safe(this);
    dialogs().showMessageBox(juce::MessageBoxOptions()
                                 .withIconType(juce::MessageBoxIconType::QuestionIcon)
                                 .withTitle("Voxtrel")
                                 .withMessage(TRANS("Save the current project?"))
                                 .withButton(TRANS("Yes"))
                                 .withButton(TRANS("No"))
                                 .withButton(TRANS("Cancel")),
                             [safe, goOn](int button)
                             {
                                 auto* self = safe.getComponent();
                                 if (self == nullptr)
                                     return;
                                 // Must come before the answer is acted on: goOn may open the next
                                 // dialog, and SaveSolution refuses to work while this flag is
                                 // set.
                                 self->projectQuestionOpen = false;
                                 if (button == kNo)
                                 {
                                     if (goOn)
                                         goOn();
                                 }
                                 else if (button == kYes)
                                 {
                                     // Only a project that is in its file may be replaced.
                                     self->SaveSolution(false,
                                                        [goOn](bool written)
                                                        {
                                                            if (written && goOn)
                                                                goOn();
                                                        });
                                 }
                             });
}
