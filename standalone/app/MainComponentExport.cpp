// The Export commands: the project, one track or one event into WAV, ZQX, MIDI, mobile-app, song-track,
// ZQXT and MusicXML files. Every file goes through the atomic writer, so a failed or cut-off write
// leaves the earlier file as it was.
#include "standalone/app/MainComponent.h"

#include "standalone/app/AtomicFileWriter.h"

#include "data/HVSynthesisDataManager.h"
#include "editor/settings/Config.h"
#include "editor/widgets/DialogService.h"

#include <sstream>

namespace
{
// Kinds that exportOneTrack hands through to writeOneTrack, where a value other than the first two
// takes the track file branch.
constexpr int kMusicXML = 0;
constexpr int kZQXT = 1;
constexpr int kTrackFile = 2;

// Open in a dialog window: its content may not be replaced yet.
bool isShown(const juce::Component* content)
{
    return content != nullptr && content->getParentComponent() != nullptr;
}

// Passes the length explicitly, so zero bytes inside the data do not cut the file short.
bool writeStreamBytes(const juce::File& target, const std::ostringstream& bytes)
{
    const auto text = bytes.str();
    return AtomicFileWriter::writeBytes(target, text.data(), text.size());
}
} // namespace

// Two parallel lists: names[n] is the text of a dialog row and tracks[n] the controller's track
// number for it. With an audio track at 0 and song tracks at 1 and 2, rows 0 and 1 stand for
// tracks 1 and 2. Both lists must grow together.
struct MainComponent::ProjectRows
{
    juce::StringArray names;
    std::vector<int> tracks;
};

MainComponent::ProjectRows MainComponent::collectSongRows() const
{
    ProjectRows rows;
    for (int i = 0; i < controller->GetNumTracks(); ++i)
    {
        TrackRecord record;
        if (controller->GetTrackRecord(i, record) && record.type == TrackRecord::SongTrack)
        {
            rows.names.add(record.name);
            rows.tracks.push_back(i);
        }
    }
    return rows;
}

// Takes the latest end time among the tracks. The result is 0 without a controller or tracks,
// which the WAV commands treat as nothing to export.
double MainComponent::GetProjectLength() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    double length = 0.0;
    if (controller != nullptr)
        for (int i = 0; i < controller->GetNumTracks(); ++i)
            length = juce::jmax(length, controller->GetTrackEndTime(i));
    return length;
}

// Shared path of the export dialogs: fill prepares the launch options, the window opens without
// blocking, and handler receives the result when it closes. Handlers may capture a plain this
// pointer, because the callback checks that the component still exists before calling them. If no
// window could be opened, handler is never called.
void MainComponent::launchExportDialog(
    juce::Component& content, const std::function<void(juce::Component&, juce::DialogWindow::LaunchOptions&)>& fill,
    std::function<void(int)> handler)
{
    juce::DialogWindow::LaunchOptions options;
    fill(content, options);
    auto* window = options.launchAsync();
    if (window == nullptr)
        return;
    juce::ModalComponentManager::getInstance()->attachCallback(
        window, juce::ModalCallbackFunction::create(
                    [safe = juce::Component::SafePointer<MainComponent>(this), handler = std::move(handler)](int result)
                    {
                        if (safe != nullptr)
                            handler(result);
                    }));
}

// ---- One track into a file ----

void MainComponent::ExportMusicXML()
{
    exportOneTrack({"xml", "musicxml"}, kMusicXML);
}

void MainComponent::ExportZQXT()
{
    exportOneTrack({"zqxt"}, kZQXT);
}

void MainComponent::ExportTrackData()
{
    exportOneTrack({"hvsprj"}, kTrackFile);
}

// Offers the song tracks in a dialog and leaves the writing to writeOneTrack once the user has
// confirmed. It does nothing while the previous dialog is still shown, since assigning a new
// content would delete the component that the window is displaying.
void MainComponent::exportOneTrack(const juce::StringArray& extensions, int kind)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (controller == nullptr || isShown(trackDataExportSetting.get()))
        return;
    auto rows = collectSongRows();
    if (rows.tracks.empty())
        return;
    // Kept in a member because the handler runs long after this method has returned, and the row
    // it gets refers to the list as it was when the dialog opened.
    songRowTracks = rows.tracks;
    trackDataExportSetting =
        std::make_unique<TrackDataExportSettingComponent>(extensions, rows.names, config(), &dialogs());
    launchExportDialog(
        *trackDataExportSetting,
        [this](juce::Component& content, juce::DialogWindow::LaunchOptions& options)
        {
            TrackDataExportSettingComponent::fillLaunchOptions(static_cast<TrackDataExportSettingComponent&>(content),
                                                               options, TRANS("Export Settings"),
                                                               getTopLevelComponent());
        },
        [this, kind](int result)
        {
            // Only result 1 leads to a write; closing the dialog in another way ends here.
            if (result != 1 || trackDataExportSetting == nullptr)
                return;
            const int row = trackDataExportSetting->getSelectedTrackIndex();
            // Also covers a negative index, which would become a huge position in the cast below.
            if (row < 0 || row >= static_cast<int>(songRowTracks.size()))
                return;
            writeOneTrack(kind, songRowTracks[static_cast<size_t>(row)], trackDataExportSetting->getFilePath());
        });
}

// Each kind makes its data in its own way, but all end in the single flag written, so a missing
// singer, a failed serialization and a failed write give the user the same message. An unusable
// path returns before that, without a message.
void MainComponent::writeOneTrack(int kind, int track, const juce::String& path)
{
    if (controller == nullptr || !juce::File::isAbsolutePath(path))
        return;
    const juce::File target(path);
    auto* processor = controller->GetSingerProcessor(track);
    bool written = false;
    if (kind == kMusicXML)
    {
        // A track without a singer leaves this null, and the export then counts as failed.
        Singer* singer = processor != nullptr ? processor->GetSinger() : nullptr;
        // The score writer takes a path: it writes the temporary file, which is then renamed.
        written =
            singer != nullptr && AtomicFileWriter::writeThrough(target, [singer](const juce::File& temporary)
                                                                { return singer->SaveScoreToFile(temporary) == 1; });
    }
    else if (kind == kZQXT)
    {
        hvsynthesisdata::HVSynthesisDataManager data;
        // Fills the data from the controller first; SaveUnit then writes just the unit with this
        // track's number.
        controller->ExportSynthesisData(data, target.getParentDirectory());
        // Collected in memory, so the target is not touched unless SaveUnit returned 0 and the
        // stream is still good.
        std::ostringstream bytes;
        written =
            data.SaveUnit(bytes, static_cast<uint64_t>(track)) == 0 && bytes.good() && writeStreamBytes(target, bytes);
    }
    else
    {
        // The track file is the processor's own state block, written byte for byte.
        juce::MemoryBlock state;
        if (processor != nullptr)
            processor->getStateInformation(state);
        written = processor != nullptr && AtomicFileWriter::writeBytes(target, state.getData(), state.getSize());
    }
    if (!written)
        reportWriteFailure(target);
}

// Reports a failure twice, as a status message and in a message box. The text names the file
// without its folder.
void MainComponent::reportWriteFailure(const juce::File& target)
{
    const auto text = TRANS("The file could not be saved.") + " " + target.getFileName();
    showStatusMessage(1, text);
    dialogs().showMessageBox(juce::MessageBoxOptions()
                                 .withIconType(juce::MessageBoxIconType::WarningIcon)
                                 .withTitle("Voxtrel")
                                 .withMessage(text)
                                 .withButton(TRANS("OK"))
                                 .withAssociatedComponent(this),
                             [](int) {});
}

// ---- Mobile project ----

void MainComponent::ExportMobileProject()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (controller == nullptr || isShown(mobileExportSetting.get()))
        return;
    auto rows = collectSongRows();
    if (rows.tracks.empty())
        return;
    // Parallel lists again: each name belongs to the pair of track and event number at the same
    // place in audioRows.
    juce::StringArray audioNames;
    std::vector<std::pair<int, int>> audioRows;
    // Every event on an audio track becomes a row of its own, so a track with three events is
    // listed three times.
    for (int i = 0; i < controller->GetNumTracks(); ++i)
    {
        TrackRecord record;
        if (!controller->GetTrackRecord(i, record) || record.type != TrackRecord::AudioTrack)
            continue;
        for (int j = 0; j < controller->GetNumEvents(i); ++j)
        {
            AudioEventInfo event;
            controller->GetEventInfo(i, j, event);
            // Keeps what follows the last slash: track "Drums" with "/audio/loop.wav" is listed as
            // "Drums - loop.wav". A path without a slash is used whole.
            audioNames.add(record.name + " - " + event.path.fromLastOccurrenceOf("/", false, false));
            audioRows.emplace_back(i, j);
        }
    }
    // Both lists are stored for the handler, which turns the chosen rows back into track and event
    // numbers.
    songRowTracks = rows.tracks;
    mobileAudioRows = audioRows;
    mobileExportSetting = std::make_unique<MobileFileExportSettingComponent>(juce::StringArray{"hvmsln"}, rows.names,
                                                                             audioNames, config(), &dialogs());
    launchExportDialog(
        *mobileExportSetting,
        [this](juce::Component& content, juce::DialogWindow::LaunchOptions& options)
        {
            MobileFileExportSettingComponent::fillLaunchOptions(static_cast<MobileFileExportSettingComponent&>(content),
                                                                options, TRANS("Export Settings"),
                                                                getTopLevelComponent());
        },
        [this](int result)
        {
            if (result != 1 || mobileExportSetting == nullptr || controller == nullptr)
                return;
            const int row = mobileExportSetting->getSelectedSongTrackIndex();
            if (row < 0 || row >= static_cast<int>(songRowTracks.size()))
                return;
            // The song track is required but the audio is optional: without a valid audio row both
            // numbers stay -1 and are passed on like that.
            int audioTrack = -1;
            int event = -1;
            const int audio = mobileExportSetting->getSelectedAudioIndex();
            if (audio >= 0 && audio < static_cast<int>(mobileAudioRows.size()))
                std::tie(audioTrack, event) = mobileAudioRows[static_cast<size_t>(audio)];
            const juce::String path = mobileExportSetting->getFilePath();
            if (!juce::File::isAbsolutePath(path))
                return;
            juce::ValueTree tree;
            controller->ExportMobileProjectData(songRowTracks[static_cast<size_t>(row)], audioTrack, event, tree);
            if (!AtomicFileWriter::write(juce::File(path),
                                         [&tree](juce::OutputStream& out)
                                         {
                                             tree.writeToStream(out);
                                             return true;
                                         }))
                reportWriteFailure(juce::File(path));
        });
}

// ---- Chooser commands ----

void MainComponent::exportThroughSaveChooser(const juce::String& title, const juce::String& patterns,
                                             std::function<juce::File(const juce::File&)> withExtension,
                                             std::function<bool(MainComponent&, const juce::File&)> write)
{
    JUCE_ASSERT_MESSAGE_THREAD
    DialogService::FileRequest request;
    // Common path of the exports that need just a file name. The caller supplies withExtension,
    // which settles the final name, and write, which produces the file and answers false on
    // failure; the failure message is shown here.
    request.title = title;
    request.initialFileOrFolder = config().getDefaultChooserDir();
    request.patterns = patterns;
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                    juce::FileBrowserComponent::warnAboutOverwriting;
    // Both functions are moved into the callback, because the choice can arrive after this method
    // has returned.
    dialogs().chooseFiles(request,
                          [safe = juce::Component::SafePointer<MainComponent>(this),
                           withExtension = std::move(withExtension),
                           write = std::move(write)](const juce::Array<juce::File>& files)
                          {
                              // An empty list or an empty file means that nothing was chosen.
                              if (safe == nullptr || files.isEmpty() || files[0] == juce::File())
                                  return;
                              const auto target = withExtension(files[0]);
                              // The folder is remembered before the write, so it is offered next
                              // time even if this write fails.
                              safe->config().setDefaultChooserDir(target.getParentDirectory());
                              // The pointer is tested again because the component may have gone
                              // while write was running.
                              if (!write(*safe, target) && safe != nullptr)
                                  safe->reportWriteFailure(target);
                          });
}

void MainComponent::ExportMIDI()
{
    // The extension test ignores case and accepts both forms: "song.MID" stays as it is, while
    // "song.txt" becomes "song.txt.midi".
    JUCE_ASSERT_MESSAGE_THREAD
    exportThroughSaveChooser(
        TRANS("Export MIDI File"), "*.midi;*.mid",
        [](const juce::File& file)
        { return file.hasFileExtension("midi;mid") ? file : juce::File(file.getFullPathName() + ".midi"); },
        [](MainComponent& self, const juce::File& target)
        {
            juce::MidiFile midi;
            // Time stamps in the sequences are written as ticks, so this sets their meaning: 960
            // of them make a quarter note.
            midi.setTicksPerQuarterNote(960);
            if (auto* controller = self.getController())
            {
                juce::Array<juce::MidiMessageSequence> sequences;
                controller->ExportMIDIData(sequences);
                for (const auto& sequence : sequences)
                    midi.addTrack(sequence);
            }
            // Type 1 keeps each sequence as a separate track in the file.
            return AtomicFileWriter::write(target, [&midi](juce::OutputStream& out) { return midi.writeTo(out, 1); });
        });
}

void MainComponent::ExportZQX()
{
    JUCE_ASSERT_MESSAGE_THREAD
    exportThroughSaveChooser(
        TRANS("Export ZQX File"), "*.zqx",
        // Case matters: "x.ZQX" becomes "x.ZQX.zqx".
        [](const juce::File& file)
        { return file.getFileExtension() == ".zqx" ? file : juce::File(file.getFullPathName() + ".zqx"); },
        [](MainComponent& self, const juce::File& target)
        {
            auto* controller = self.getController();
            // Answering false shows the failure message, unlike the dialog commands, which return
            // silently without a controller.
            if (controller == nullptr)
                return false;
            hvsynthesisdata::HVSynthesisDataManager data;
            controller->ExportSynthesisData(data, target.getParentDirectory());
            std::ostringstream bytes;
            // Save writes the whole project, where the one-track export uses SaveUnit. Bytes reach
            // the target only after both checks have passed.
            return data.Save(bytes) == 0 && bytes.good() && writeStreamBytes(target, bytes);
        });
}

// ---- WAV ----

void MainComponent::stopPlaybackForExport()
{
    // The controller must exist here; both callers test it first.
    if (!controller->IsPlaying())
        return;
    // Stopped with notification so that the panels show it, and left where it is.
    const auto position = controller->GetPlayHead().GetPositionSeconds();
    controller->TransportPlay(false, true);
    // Set after the stop from the value read before it, so the position holds even if stopping
    // moved the play head.
    controller->SetPlayPosition(position);
}

// Opens the dialog for a single WAV of the whole mix. It is refused during a render, since the
// graph is then driven by the render's play head, and for a project of zero length.
void MainComponent::ExportAudioMixdown()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (controller == nullptr || exportRendering || isShown(mixdownExportSetting.get()) || GetProjectLength() <= 0.0)
        return;
    stopPlaybackForExport();
    // The handler captures this copy, so the render uses the range that the dialog was given, even
    // if the loop is changed while the window is open.
    const auto loop = controller->GetLoopRange();
    mixdownExportSetting =
        std::make_unique<WavExportSettingComponent>(loop.start.value, loop.end.value, config(), &dialogs());
    launchExportDialog(
        *mixdownExportSetting,
        [this](juce::Component& content, juce::DialogWindow::LaunchOptions& options)
        {
            WavExportSettingComponent::fillLaunchOptions(static_cast<WavExportSettingComponent&>(content), options,
                                                         TRANS("Export Settings"), getTopLevelComponent());
        },
        [this, loop](int result)
        {
            if (result == 1 && mixdownExportSetting != nullptr)
                startWavExport(false, loop.start.value, loop.end.value);
        });
}

void MainComponent::ExportWAVPerTrack()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (controller == nullptr || exportRendering || isShown(perTrackExportSetting.get()) || GetProjectLength() <= 0.0)
        return;
    stopPlaybackForExport();
    const auto loop = controller->GetLoopRange();
    juce::StringArray names;
    // Adds a name for every track, even if its record could not be read, so a row number is also
    // the track number. startWavExport relies on this and uses the selected indices directly, with
    // no lookup list as for the song tracks.
    for (int i = 0; i < controller->GetNumTracks(); ++i)
    {
        TrackRecord record;
        controller->GetTrackRecord(i, record);
        names.add(record.name);
    }
    perTrackExportSetting = std::make_unique<WavPerTrackExportSettingComponent>(loop.start.value, loop.end.value, names,
                                                                                config(), &dialogs());
    launchExportDialog(
        *perTrackExportSetting,
        [this](juce::Component& content, juce::DialogWindow::LaunchOptions& options)
        {
            WavPerTrackExportSettingComponent::fillLaunchOptions(
                static_cast<WavPerTrackExportSettingComponent&>(content), options, TRANS("Export Settings"),
                getTopLevelComponent());
        },
        [this, loop](int result)
        {
            if (result == 1 && perTrackExportSetting != nullptr)
                startWavExport(true, loop.start.value, loop.end.value);
        });
}

// Turns the values of the confirmed dialog into render settings. The panel that matches perTrack
// must exist, which the handlers check. The controller and the render flag are tested again,
// because both may have changed while the dialog was open.
void MainComponent::startWavExport(bool perTrack, double loopStart, double loopEnd)
{
    if (controller == nullptr || exportRendering)
        return;
    ExportWAVSettings settings;
    if (perTrack)
    {
        auto& panel = *perTrackExportSetting;
        // Stored before the folder is checked, so the choice is kept even when no render follows.
        config().setNeedToCreateLabFile(panel.isExportTimingData());
        // No folder, no render: a relative or empty path would land beside the working directory.
        if (!juce::File::isAbsolutePath(panel.getFilePath()) || !juce::File(panel.getFilePath()).isDirectory())
            return;
        const juce::File folder(panel.getFilePath());
        for (const int i : panel.getSelectedTrackIndices())
        {
            TrackRecord record;
            if (!controller->GetTrackRecord(i, record))
                continue;
            // A legal name has no path separators, so the file stays inside the folder.
            const auto target =
                folder.getChildFile(juce::String(i) + "_" + juce::File::createLegalFileName(record.name) + ".wav");
            // The track number in front keeps equal names apart: two tracks called "Vocal" at 1
            // and 3 give "1_Vocal.wav" and "3_Vocal.wav".
            settings.outputs.push_back({target, i});
            // The timing file is produced right away, before the render starts, and only for
            // tracks that have a singer processor.
            if (panel.isExportTimingData())
                if (auto* processor = controller->GetSingerProcessor(i))
                    processor->ExportLabFile(target);
        }
        settings.bitDepth = panel.getBitDepth();
        settings.sampleRate = panel.getSampleRate();
        settings.mono = panel.isMono();
        settings.startTime = panel.isBetweenLoop() ? loopStart : 0.0;
        // Without the loop option the render runs from 0 to the end of the last track.
        settings.endTime = panel.isBetweenLoop() ? loopEnd : GetProjectLength();
    }
    else
    {
        auto& panel = *mixdownExportSetting;
        juce::String path = panel.getFilePath();
        if (!juce::File::isAbsolutePath(path))
            return;
        // The comparison is case-sensitive: "mix.wav" is kept, "mix" becomes "mix.wav" and
        // "mix.WAV" becomes "mix.WAV.wav".
        if (juce::File(path).getFileExtension() != ".wav")
            path += ".wav";
        // The number -1 takes the place of a track index, as this output is the mix and not a
        // single track.
        settings.outputs.push_back({juce::File(path), -1});
        settings.bitDepth = panel.getBitDepth();
        settings.sampleRate = panel.getSampleRate();
        settings.mono = panel.isMono();
        settings.startTime = panel.isBetweenLoop() ? loopStart : 0.0;
        settings.endTime = panel.isBetweenLoop() ? loopEnd : GetProjectLength();
    }
    // Reached only after the path checks, so a refused export leaves the remembered bit depth
    // alone.
    config().setExportBitDepth(settings.bitDepth);
    beginRender(settings);
}

// Takes the graph away from the device and hands it to a render thread. The order matters: the
// device has to be silent before the graph is prepared for another play head, and the thread
// starts last. finishRender or stopExportForDestruction gives the graph back.
void MainComponent::beginRender(const ExportWAVSettings& settings)
{
    auto& graph = controller->GetGraph();
    graph.setNonRealtime(true);
    {
        // The device callback reads the flag under this lock: once it is free, a device block that
        // began before the switch has ended, and every later one outputs silence.
        const juce::ScopedLock barrier(graph.getCallbackLock());
    }
    // The render advances a play head of its own, so the user's transport position is left alone.
    // It is a member because the process works with a reference to it and must not outlive it.
    exportPlayHead = std::make_unique<HostAudioPlayHead>();
    exportPlayHead->setSampleRate(controller->GetPlayHead().getSampleRate());
    exportPlayHead->transportPlay(true);
    controller->PrepareGraph(*exportPlayHead);
    // Set before the thread starts, since finishRender ignores a completion that arrives while the
    // flag is false.
    exportRendering = true;
    exportProcess = std::make_unique<ExportWAVProcess>(controller.get(), *exportPlayHead, settings, this);
    exportProcess->onComplete = [safe = juce::Component::SafePointer<MainComponent>(this)](bool)
    {
        if (safe != nullptr)
            safe->finishRender();
    };
    exportProcess->launchThread();
}

// Undoes beginRender after a render, whether it succeeded or not. The flag makes a second call
// return at once.
void MainComponent::finishRender()
{
    if (!exportRendering)
        return;
    exportRendering = false;
    // Read now, because the process is deleted later. An empty file means that no output failed.
    const auto failed = exportProcess != nullptr ? exportProcess->getFailedOutput() : juce::File();
    if (controller != nullptr)
    {
        auto& head = controller->GetPlayHead();
        controller->PrepareGraph(head);
        // The song tracks last saw the render's head: their editors would keep its end (and a playing
        // state) until a block came, and without a device none comes.
        for (int i = 0; i < controller->GetNumTracks(); ++i)
            if (auto* song = controller->GetSingerProcessor(i))
                song->SyncTransport(head);
        // Comes last, so the device stays silent until the graph is back on the normal play head
        // and the song tracks are in step with it.
        controller->GetGraph().setNonRealtime(false);
    }
    if (failed != juce::File())
        reportWriteFailure(failed);
    // The process is still in its own completion call: it goes once that has returned.
    juce::MessageManager::callAsync(
        [safe = juce::Component::SafePointer<MainComponent>(this)]
        {
            // If another render has started before this message runs, the two members belong to it
            // and must stay.
            if (safe != nullptr && !safe->exportRendering)
            {
                // The process goes first, as it refers to the play head.
                safe->exportProcess.reset();
                safe->exportPlayHead.reset();
            }
        });
}

// Ends a running export when the component goes away. The completion callback is removed first, so
// finishRender is not entered from here; the graph is then restored directly, without a failure
// message or a later call that would need the component.
void MainComponent::stopExportForDestruction()
{
    if (exportProcess == nullptr)
        return;
    exportProcess->onComplete = nullptr;
    exportProcess.reset();
    // False if finishRender has already restored the graph and only the delayed deletion was still
    // waiting; then just the objects are released.
    if (exportRendering && controller != nullptr)
    {
        for (int i = 0; i < controller->GetNumTracks(); ++i)
            controller->ConnectTrack(i, false);
        controller->PrepareGraph(controller->GetPlayHead());
        controller->GetGraph().setNonRealtime(false);
    }
    exportRendering = false;
    // Released after the process and after the graph has been prepared with the controller's own
    // play head, so neither still refers to it.
    exportPlayHead.reset();
}
