// The panel controller's file drops: the kind by extension, the questions, and the loads into its own
// track.
#include "standalone/songtrackview/SingerPanelController.h"

#include "document/BinaryTreeReader.h"
#include "document/StoredRanges.h"
#include "editor/settings/Config.h"
#include "services/diagnostics/SentryWrapper.h"

namespace
{

// Sends a dropped path into one of four loads. The extension alone picks the load, both while the
// drag hovers and at the drop; the content is looked at only inside the load functions. A project
// file is read and checked before its question appears, a MusicXML file is loaded only after the
// answer, and zqx and MIDI files go to importDialogs with a callback that performs the load on the
// singer. The project path alone goes through importState, which must have been set before the
// drop.
enum class Kind
{
    none,
    zqx,
    project,
    midi,
    musicXml
};

// Compares without case, so "Song.MID" gives midi. The table's names carry no dot, so extensionOf
// must return the extension without one. An extension outside the table, or none at all, ends at
// Kind::none.
Kind kindOf(const juce::String& path)
{
    const auto extension = ScoreImportDialogs::extensionOf(path);
    const std::pair<const char*, Kind> table[]{
        {"zqx", Kind::zqx},   {"zqxt", Kind::zqx},     {"hvsprj", Kind::project},   {"mid", Kind::midi},
        {"midi", Kind::midi}, {"xml", Kind::musicXml}, {"musicxml", Kind::musicXml}};
    for (const auto& [name, kind] : table)
        if (extension.equalsIgnoreCase(name))
            return kind;
    return Kind::none;
}

} // namespace

// Judges by name only: a folder called "a.mid" is accepted while it hovers and is then ignored by
// the regular-file test in filesDropped.
bool SingerPanelController::isInterestedInFileDrag(const juce::StringArray& files)
{
    return !files.isEmpty() && kindOf(files[0]) != Kind::none;
}

void SingerPanelController::filesDropped(const juce::StringArray& files, int, int)
{
    if (files.isEmpty() || !ScoreImportDialogs::isRegularFile(juce::File::createFileWithoutCheckingPath(files[0])))
        return;
    const auto& path = files[0];
    // The results of the loads are dropped here; a load that refuses its file simply ends the
    // drop.
    switch (kindOf(path))
    {
    case Kind::zqx:
        openZqxFile(path);
        break;
    case Kind::project:
        loadProjectFile(path);
        break;
    case Kind::midi:
        openMidiFile(path);
        break;
    case Kind::musicXml:
        loadMusicXmlFile(path);
        break;
    case Kind::none:
        break;
    }
}

bool SingerPanelController::loadProjectFile(const juce::String& path)
{
    const auto file = juce::File::createFileWithoutCheckingPath(path);
    // Repeats the test made in filesDropped because this function is public and can be called with
    // a path that never went through a drop.
    if (path.isEmpty() || !ScoreImportDialogs::isRegularFile(file))
        return false;
    juce::MemoryBlock bytes;
    juce::ValueTree tree;
    if (file.loadFileAsData(bytes))
        tree = readBinaryTree(bytes.getData(), bytes.getSize());
    // If the read fails, tree stays invalid and hasType is false for it, so this one test also
    // covers an unreadable file. The type is tested before the ranges, so IsTrackStateInRange sees
    // only a tree with the right root.
    if (!tree.hasType("StateInformation") || !StoredRanges::IsTrackStateInRange(tree) || !importState)
    {
        singer.AddBreadcrumb(SentryWrapper::Problem, "Failed to read hvsprj file.");
        return false;
    }
    // The lambda holds its own reference to the parsed tree, so the tree outlives this function
    // and the file isn't read again after the answer.
    importDialogs->askTempoAndMarks("Load hvsprj",
                                    [this, tree](int answer)
                                    {
                                        // 1 and 2 are the two ways to load; any other answer
                                        // leaves the track alone. 2 keeps the shared marks.
                                        if (answer != 1 && answer != 2)
                                            return;
                                        bool voiceReplaced = false;
                                        // The order matters: importState fills voiceReplaced, so
                                        // the flag is read only after the import has run and
                                        // succeeded.
                                        if (importState(tree, answer == 2, voiceReplaced) && voiceReplaced)
                                            importDialogs->showVoiceReplacedNotice();
                                    });
    return true;
}

bool SingerPanelController::loadMusicXmlFile(const juce::String& path)
{
    const auto file = juce::File::createFileWithoutCheckingPath(path);
    if (path.isEmpty() || !ScoreImportDialogs::isRegularFile(file))
        return false;
    // A refused load leaves the wrapper's breadcrumb and shows nothing here.
    importDialogs->askTempoAndMarks("Load MusicXML",
                                    [this, file](int answer)
                                    {
                                        if (answer != 1 && answer != 2)
                                            return;
                                        // Read when the answer comes, not at the drop, so the load
                                        // uses the settings in force at that moment.
                                        auto& config = Config::getInstance();
                                        const bool skip = answer == 2;
                                        // One answer fills both skip arguments: 2 passes true,
                                        // true and 1 passes false, false.
                                        singer.LoadFromMusicXML(file, skip, skip, config.getAdjustBackgroundAndLyrics(),
                                                                config.getInitialLyric(), true);
                                    });
    return true;
}

bool SingerPanelController::openZqxFile(const juce::String& path)
{
    // loadMarks has the opposite sense to the two skip arguments, hence the negation: loadMarks
    // true passes false, false.
    return importDialogs->openZqxFile(juce::File::createFileWithoutCheckingPath(path),
                                      [this](hvsynthesisdata::HVSingerData& data, bool loadMarks)
                                      { return singer.LoadFromZQX(data, !loadMarks, !loadMarks, true); });
}

bool SingerPanelController::openMidiFile(const juce::String& path)
{
    return importDialogs->openMidiFile(juce::File::createFileWithoutCheckingPath(path),
                                       [this](const ScoreImportDialogs::MidiLoad& load)
                                       {
                                           return singer.LoadFromMIDI(load.track, load.tempo, load.timeSignatures,
                                                                      load.timeFormat, load.grid, load.skipTempo,
                                                                      load.skipTempo, load.adjustBackgroundAndLyrics,
                                                                      load.initialLyric, true);
                                       });
}

void SingerPanelController::zqxImportDialogClosed(int result)
{
    importDialogs->zqxImportDialogClosed(result);
}

void SingerPanelController::midiImportDialogClosed(int result)
{
    importDialogs->midiImportDialogClosed(result);
}
