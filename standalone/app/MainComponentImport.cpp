// File import: the File menu's chooser, the entry point of each file kind, the marks question, the MIDI
// settings dialog, the save-first step of a mobile project, and the choice of the related-product song
// unit whose marks are taken. Every file is read and checked before anything is asked or changed.
#include "standalone/app/MainComponent.h"

#include "data/HVSynthesisDataManager.h"
#include "document/BinaryTreeReader.h"
#include "document/Score.h"
#include "document/ScoreTransfer.h"
#include "editor/settings/Config.h"
#include "editor/widgets/DialogService.h"
#include "standalone/app/MusicalSymbolMergeComponent.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace
{

// One importable file kind: its extensions, without the dot, and the member function that imports
// it. A kind with a single extension leaves the second place null, so every loop over the
// extensions must skip nulls.
struct ImportKind
{
    std::array<const char*, 2> extensions;
    void (MainComponent::*entry)(const juce::String&);
};

// In the order the chooser's filter lists them and the extension is matched.
const std::array<ImportKind, 5>& importKinds()
{
    // This table is the one source for the chooser's filter, the chooser's dispatch and dropped
    // files. A kind added here is offered by all three, and the array size in the type has to grow
    // with it.
    static const std::array<ImportKind, 5> kinds{{
        {{"zqx", "zqxt"}, &MainComponent::ImportSynthesisDataFile},
        {{"xml", "musicxml"}, &MainComponent::ImportMusicXMLFile},
        {{"mid", "midi"}, &MainComponent::ImportMIDIFile},
        {{"hvsprj", nullptr}, &MainComponent::ImportTrackDataFile},
        {{"hvmsln", nullptr}, &MainComponent::ImportMobileProjectFile},
    }};
    return kinds;
}

// Builds the chooser's pattern list from the table. Its beginning reads
// "*.zqx;*.zqxt;*.xml;*.musicxml", and the null second extensions leave no empty pattern behind.
juce::String importFilter()
{
    juce::StringArray patterns;
    for (const auto& kind : importKinds())
        for (const char* extension : kind.extensions)
            if (extension != nullptr)
                patterns.add(juce::String("*.") + extension);
    return patterns.joinIntoString(";");
}

// A FIFO or a device would block the message thread on its first read; only regular files are read.
bool isRegularFile(const juce::String& path)
{
    // The overload with an error code reports a missing or unreadable path as false instead of
    // throwing.
    std::error_code error;
    return path.isNotEmpty() && std::filesystem::is_regular_file(path.toStdString(), error);
}

bool readWholeFile(const juce::String& path, juce::MemoryBlock& bytes)
{
    return isRegularFile(path) && juce::File(path).loadFileAsData(bytes);
}

// The tree of a song-track file or a mobile project, when its bytes hold one with that root.
juce::ValueTree readTreeWithRoot(const juce::String& path, const juce::Identifier& root)
{
    juce::MemoryBlock bytes;
    if (!readWholeFile(path, bytes))
        return {};
    // Bytes that give a tree of another type end in the same invalid tree as a file that cannot be
    // read, so callers need only one isValid check.
    juce::ValueTree tree = readBinaryTree(bytes.getData(), bytes.getSize());
    return tree.hasType(root) ? tree : juce::ValueTree();
}

juce::File folderOf(const juce::String& path)
{
    return juce::File(path).getParentDirectory();
}

} // namespace

// Returns what follows the last dot of the file name, without the dot. A dot in a folder name does
// not count: "/a/take.1.mid" gives "mid", while "/a.b/song" has its last dot before its last slash
// and gives an empty string.
juce::String MainComponent::ImportExtensionOf(const juce::String& path)
{
    const int dot = path.lastIndexOfChar('.');
    if (dot < 0 || dot < path.lastIndexOfChar('/'))
        return {};
    return path.substring(dot + 1);
}

// Opens the chooser and hands the first chosen file to the entry of its kind. The filter does not
// replace the extension check: a path whose extension is not in the table is dropped without a
// message.
void MainComponent::ImportFile()
{
    JUCE_ASSERT_MESSAGE_THREAD
    DialogService::FileRequest request;
    request.title = TRANS("Import File");
    request.initialFileOrFolder = config().getDefaultChooserDir();
    request.patterns = importFilter();
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    // The import chooser only reads the folder setting; it never stores the chosen one.
    dialogs().chooseFiles(request,
                          [safe = juce::Component::SafePointer<MainComponent>(this)](const auto& files)
                          {
                              // The chooser answers later, so the component may be gone by then.
                              // An empty list means that no file was chosen.
                              if (safe == nullptr || files.isEmpty())
                                  return;
                              const auto path = files.getFirst().getFullPathName();
                              if (path.isEmpty())
                                  return;
                              const auto extension = ImportExtensionOf(path);
                              for (const auto& kind : importKinds())
                                  for (const char* candidate : kind.extensions)
                                      if (candidate != nullptr && extension == candidate)
                                      {
                                          (safe.getComponent()->*kind.entry)(path);
                                          return;
                                      }
                          });
}

// Returns true when the file was handed to an importer, not when the import succeeded, since the
// importer may still refuse the content or the user may cancel its question. False means that the
// file is not a regular one or has no kind that can be dropped.
bool MainComponent::ImportDroppedFile(const juce::File& file)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto path = file.getFullPathName();
    if (!isRegularFile(path))
        return false;
    const auto extension = ImportExtensionOf(path);
    // The mobile kind is only ever imported through the chooser.
    for (const auto& kind : importKinds())
        for (const char* candidate : kind.extensions)
            if (candidate != nullptr && extension == candidate && kind.entry != &MainComponent::ImportMobileProjectFile)
            {
                (this->*kind.entry)(path);
                return true;
            }
    return false;
}

// Tells whether the project is still the blank one, which an import may replace. It must have no
// file and no unsaved changes, and hold exactly one song track followed by one audio track, both
// empty. A single note, or a third track, is enough to keep the tracks.
bool MainComponent::isUntouchedNewProject() const
{
    if (controller == nullptr || currentPath.isNotEmpty() || HasUnsavedChanges())
        return false;
    const auto& records = controller->GetTrackRecords();
    if (records.size() != 2 || records[0].type != TrackRecord::SongTrack || records[1].type != TrackRecord::AudioTrack)
        return false;
    const auto* song = controller->GetSingerProcessor(0);
    const auto* notes = song != nullptr ? song->GetNoteTrack() : nullptr;
    return notes != nullptr && notes->GetNumEvents() == 0 && controller->GetNumEvents(1) == 0;
}

// Selects the first song track at or after the given index and shows its editor. A negative index
// counts as 0. When no song track follows, the selection stays as it was and the result is false.
bool MainComponent::selectFirstSongTrack(int first)
{
    if (controller == nullptr)
        return false;
    const auto& records = controller->GetTrackRecords();
    for (size_t i = static_cast<size_t>(juce::jmax(first, 0)); i < records.size(); ++i)
        if (records[i].type == TrackRecord::SongTrack)
        {
            controller->SetSelected(static_cast<int>(i), true);
            showSelectedTrackEditor();
            return true;
        }
    return false;
}

// The common frame around the actual imports: it compares the track count before and after to
// learn whether anything was added. An import that adds nothing leaves the selection and the title
// alone.
void MainComponent::importTracks(const std::function<void()>& import)
{
    if (controller == nullptr)
        return;
    // Both values must be taken before the import runs, because the added tracks would make a
    // blank project look used and change the count.
    const bool replace = isUntouchedNewProject();
    const int before = controller->GetNumTracks();
    import();
    if (controller == nullptr || controller->GetNumTracks() <= before)
        return;
    // In a blank project before is 2. If the import adds one track the count becomes 3, the first
    // two are removed and the search starts at 0. Where the tracks are kept, or the removal fails,
    // the search starts at the old count, which is the index of the first new track.
    if (replace && controller->RemoveFirstTracksInLastStep(before))
        selectFirstSongTrack(0);
    else
        selectFirstSongTrack(before);
    UpdateTitle();
}

// Asks whether the file's marks should be loaded and passes the answer on reversed: Yes calls
// proceed with skip = false, No with skip = true. Cancel calls nothing, so the import ends there.
void MainComponent::askToLoadImportMarks(const juce::String& title, std::function<void(bool skip)> proceed)
{
    if (controller == nullptr)
        return;
    // With no tracks in the project the question is left out and the marks are loaded. In that
    // case proceed runs before this method returns.
    if (controller->GetNumTracks() < 1)
    {
        proceed(false);
        return;
    }
    const auto options = juce::MessageBoxOptions()
                             .withIconType(juce::MessageBoxIconType::QuestionIcon)
                             .withTitle(TRANS(title))
                             .withMessage(TRANS("Load tempo, time signature, and key signature?"))
                             .withButton(TRANS("Yes"))
                             .withButton(TRANS("No"))
                             .withButton(TRANS("Cancel"))
                             .withAssociatedComponent(this);
    dialogs().showMessageBox(
        options,
        [safe = juce::Component::SafePointer<MainComponent>(this), proceed = std::move(proceed)](int answer)
        {
            // The functions passed as proceed hold a plain pointer to this component and use its
            // controller without checking either. This test is what keeps them from running after
            // one of the two has gone.
            if (safe == nullptr || safe->controller == nullptr)
                return;
            if (answer == 1)
                proceed(false);
            else if (answer == 2)
                proceed(true);
        });
}

// Loads and checks the document first and asks about its marks afterwards. With the marks skipped,
// the import runs at once; otherwise ChooseMarksTrack decides which song unit supplies them.
void MainComponent::ImportSynthesisDataFile(const juce::String& path)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (controller == nullptr || path.isEmpty() || !isRegularFile(path))
        return;
    const auto folder = folderOf(path);
    std::ifstream input(std::filesystem::path(path.toStdString()), std::ios::binary);
    if (!input.is_open())
        return;
    // Shared ownership, because the loaded data has to outlast this method: the question and the
    // merge dialog are answered later, and their callbacks hold the manager until then.
    auto manager = std::make_shared<hvsynthesisdata::HVSynthesisDataManager>();
    try
    {
        if (manager->Load(input) != 0)
            return;
    }
    catch (const std::exception&)
    {
        // A malformed value in the document: it is refused like one that does not parse.
        return;
    }
    askToLoadImportMarks("Import ZQX",
                         [this, manager, folder](bool skip)
                         {
                             if (skip)
                                 importTracks([&] { controller->ImportSynthesisData(*manager, true, 0, folder); });
                             else
                                 ChooseMarksTrack(manager, folder);
                         });
}

void MainComponent::ImportMusicXMLFile(const juce::String& path)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The importer adds its track before it reads the score: a file that is not there adds nothing.
    if (controller == nullptr || path.isEmpty() || !isRegularFile(path))
        return;
    // Both settings are read before the question, so the import uses the values that held when it
    // was started.
    const bool adjust = config().getAdjustBackgroundAndLyrics();
    const auto initialLyric = config().getInitialLyric();
    askToLoadImportMarks(
        "Load MusicXML", [this, path, adjust, initialLyric](bool skip)
        { importTracks([&] { controller->ImportMusicXML(juce::File(path), skip, adjust, initialLyric); }); });
}

void MainComponent::ImportTrackDataFile(const juce::String& path)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (controller == nullptr || path.isEmpty())
        return;
    // Read and checked before the question, so that a damaged file asks nothing.
    juce::MemoryBlock bytes;
    // The tree is used only for checking its root here and is then dropped. The bytes are what the
    // import receives, so the file is not read a second time and a change to it while the question
    // is open has no effect.
    if (!readWholeFile(path, bytes) || !readBinaryTree(bytes.getData(), bytes.getSize()).hasType("StateInformation"))
        return;
    askToLoadImportMarks("Load hvsprj", [this, path, bytes](bool skip)
                         { importTracks([&] { controller->ImportTrackData(path, bytes, skip); }); });
}

// Reads the MIDI file and opens the settings dialog. The dialog itself asks about tempo and time
// signature, so this path does not go through askToLoadImportMarks.
void MainComponent::ImportMIDIFile(const juce::String& path)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (path.isEmpty() || !isRegularFile(path))
        return;
    juce::FileInputStream stream{juce::File(path)};
    if (!stream.openedOk())
        return;
    juce::MidiFile file;
    int type = 0;
    // A file that does not read whole is refused: what parsed before the damage is no song.
    if (!file.readFrom(stream, true, &type) || (type != 0 && type != 1) || file.getNumTracks() < 1)
        return;

    // The old dialog must be closed before the next line replaces the setting component. It may
    // still be showing the old one, which endImportDialog hands over to it.
    endImportDialog();
    midiImportSetting = std::make_unique<MidiImportSettingComponent>(file, true);
    juce::DialogWindow::LaunchOptions options;
    midiImportSetting->fillLaunchOptions(options, TRANS("MIDI Import Setting"), getTopLevelComponent());
    auto* shown = midiImportSetting.get();
    launchImportDialog(options,
                       [safe = juce::Component::SafePointer<MainComponent>(this), file, shown](int result)
                       {
                           // A setting component replaced meanwhile belongs to its own window now.
                           if (safe != nullptr && safe->midiImportSetting.get() == shown)
                               safe->midiImportDialogClosed(result, file);
                       });
}

// Applies the dialog's choices. Only result 1 imports; any other result leaves both the project
// and the settings unchanged.
void MainComponent::midiImportDialogClosed(int result, const juce::MidiFile& file)
{
    if (result != 1 || midiImportSetting == nullptr)
        return;
    const bool quantize = midiImportSetting->getAutoQuantizeBox().getToggleState();
    // Stored before the track selection is checked, so the quantize choice is remembered even when
    // no track was chosen and nothing is imported.
    config().setNeedToQuantize(quantize);
    const int grid = quantize ? midiImportSetting->getQuantizeList().getSelectedId() : 40;
    const auto chosen = midiImportSetting->getSelectedTrackIndices();
    if (chosen.isEmpty() || controller == nullptr)
        return;
    // The dialog asks whether to load the marks, while the importer takes whether to skip them,
    // hence the negation.
    const bool skipMarks = !midiImportSetting->shouldLoadTempoAndTimeSignature();
    importTracks(
        [&]
        {
            controller->ImportMIDIData(file, grid, std::vector<int>(chosen.begin(), chosen.end()), skipMarks,
                                       config().getAdjustBackgroundAndLyrics(), config().getInitialLyric());
        });
}

// Imports a mobile project. If it carries audio and the current project has no file yet, the user
// is asked to save first; otherwise the import goes straight to the marks question.
void MainComponent::ImportMobileProjectFile(const juce::String& path)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (controller == nullptr || path.isEmpty())
        return;
    const juce::ValueTree tree = readTreeWithRoot(path, "MobileSongEditor");
    if (!tree.isValid())
        return;
    const auto name = juce::File(path).getFileNameWithoutExtension();
    // The folder is worked out when this function runs, not when it is created. After a save
    // through saveBeforeImport, currentPath is already set and the folder is that of the new file.
    auto import = [this, tree, name]
    {
        const auto folder = currentPath.isNotEmpty() ? folderOf(currentPath) : juce::File();
        askToLoadImportMarks("Load hvmsln", [this, tree, name, folder](bool skip)
                             { importTracks([&] { controller->ImportMobileProjectData(tree, name, folder, skip); }); });
    };

    // A missing child gives an invalid tree and its property an empty value, so a project without
    // audio needs no separate check and simply yields hasAudio = false.
    const juce::var& audio = tree.getChildWithName("MobileAudio")["ModileAudioData"];
    const bool hasAudio = audio.isString() && audio.toString().isNotEmpty();
    if (currentPath.isNotEmpty() || !hasAudio)
    {
        import();
        return;
    }
    // The audio becomes files beside the solution, so the project needs a file first.
    const auto options = juce::MessageBoxOptions()
                             .withIconType(juce::MessageBoxIconType::QuestionIcon)
                             .withTitle("Voxtrel")
                             .withMessage(TRANS("Save the current project?"))
                             .withButton(TRANS("OK"))
                             .withButton(TRANS("Cancel"))
                             .withAssociatedComponent(this);
    dialogs().showMessageBox(options,
                             [safe = juce::Component::SafePointer<MainComponent>(this), import](int answer)
                             {
                                 if (safe == nullptr || answer != 1)
                                     return;
                                 safe->saveBeforeImport(import);
                             });
}

// Runs the import once the project has a file. The result passed by the save is ignored: a
// non-empty currentPath decides.
void MainComponent::saveBeforeImport(std::function<void()> import)
{
    SaveSolution(true,
                 [safe = juce::Component::SafePointer<MainComponent>(this), import = std::move(import)](bool)
                 {
                     // A cancelled chooser leaves the project without a file: nothing is imported.
                     if (safe != nullptr && safe->currentPath.isNotEmpty())
                         import();
                 });
}

// Shows an import dialog, of which there is one at a time, and passes its result to closed. The
// closed function is not called once this component has gone, so it may use a plain pointer to it.
void MainComponent::launchImportDialog(juce::DialogWindow::LaunchOptions& options, std::function<void(int)> closed)
{
    endImportDialog();
    auto* window = options.launchAsync();
    importDialog = window;
    if (window == nullptr)
        return;
    // The callback keeps its own pointer to the window, because importDialog may refer to a newer
    // dialog by the time the result of this one is delivered.
    juce::ModalComponentManager::getInstance()->attachCallback(
        window,
        juce::ModalCallbackFunction::create(
            [safe = juce::Component::SafePointer<MainComponent>(this),
             shown = juce::Component::SafePointer<juce::DialogWindow>(window), closed = std::move(closed)](int result)
            {
                if (safe == nullptr)
                    return;
                // Only this dialog's own pointer is cleared: a later one may have replaced it.
                if (safe->importDialog == shown)
                    safe->importDialog = nullptr;
                if (closed)
                    closed(result);
            }));
}

// Closes the open import dialog, if any, with result 0, which the closing functions of both the
// MIDI and the merge dialog treat as a cancel. The pointer is cleared first, so a second call
// finds nothing to do.
void MainComponent::endImportDialog()
{
    auto* window = importDialog.getComponent();
    importDialog = nullptr;
    if (window == nullptr)
        return;
    // The window is deleted only after its result has been delivered, so a setting component it still
    // shows is handed to it and goes with it.
    if (midiImportSetting != nullptr && window->getContentComponent() == midiImportSetting.get())
        window->setContentOwned(midiImportSetting.release(), false);
    window->exitModalState(0);
}

// Collects the song units of the document and compares their marks. If they agree there is nothing
// to choose and the import runs at once; if not, a dialog lets the user pick the unit whose marks
// are taken.
void MainComponent::ChooseMarksTrack(std::shared_ptr<hvsynthesisdata::HVSynthesisDataManager> manager,
                                     const juce::File& folder)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (controller == nullptr || manager == nullptr)
        return;
    MarkCandidates candidates;
    for (std::uint64_t a = 0; a < manager->GetUnitCount(); ++a)
    {
        hvsynthesisdata::HVSingerData data;
        hvsynthesisdata::GroupInformation group;
        // Units that are not songs, or whose data cannot be fetched, are left out. An index in the
        // candidate lists can therefore differ from the unit's position in the document, which is
        // why positions is kept.
        if (manager->GetUnitType(a) != hvsynthesisdata::kUnitSong || manager->GetSingerData(a, data) != 0 ||
            manager->GetGroupInformation(a, group) != 0)
            continue;
        auto score = std::make_unique<Score>();
        {
            // The inner scope ends the writer, which works on the score by reference, before the
            // score is moved into the list.
            Score::ScoreForHVScore writer(*score, nullptr, false, false);
            data.GetScore().CopyTo(writer);
        }
        // The three lists must grow together, since the same index stands for the same unit in
        // each of them.
        candidates.positions.add(static_cast<int>(a));
        candidates.names.add(juce::String::fromUTF8(group.name.c_str()));
        candidates.scores.push_back(std::move(score));
    }
    if (!MarksDisagree(candidates.scores))
    {
        // Here -1 is passed in place of a unit position, as no particular unit was chosen.
        importTracks([&] { controller->ImportSynthesisData(*manager, false, -1, folder); });
        return;
    }

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS("Musical Symbol Merge Setting");
    // The scores are moved into the dialog's component, and the window owns that component. Only
    // positions is still needed afterwards, and the callback takes its own copy.
    options.content.setOwned(new MusicalSymbolMergeComponent(candidates.names, std::move(candidates.scores)));
    options.dialogBackgroundColour = juce::LookAndFeel::getDefaultLookAndFeel().findColour(15);
    options.componentToCentreAround = getTopLevelComponent();
    options.escapeKeyTriggersCloseButton = false;
    options.useNativeTitleBar = false;
    options.resizable = false;
    launchImportDialog(options,
                       [this, manager, folder, units = candidates.positions](int result)
                       {
                           if (result <= 0 || controller == nullptr)
                               return;
                           // The result counts candidates from 1. With songs at positions 0 and 2,
                           // positions is [0, 2], so result 2 reads index 1 and gives unit 2. A
                           // result beyond the list falls back to unit 0.
                           const int unit = result - 1 < units.size() ? units[result - 1] : 0;
                           importTracks([&] { controller->ImportSynthesisData(*manager, false, unit, folder); });
                       });
}
