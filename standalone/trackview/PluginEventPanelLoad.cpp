// The song lane's file loads: drag and drop, the "Load File" menu and chooser, the questions and the
// dialogs, and the track control's loaders.
#include "standalone/trackview/PluginEventPanel.h"

#include "document/BinaryTreeReader.h"
#include "editor/settings/Config.h"
#include "editor/widgets/DialogService.h"

namespace
{

enum class Kind
{
    none,
    zqx,
    midi,
    musicXml,
    trackFile
};

// Compared exactly: an upper-case extension is not one of them.
Kind kindOf(const juce::String& path)
{
    const auto extension = "." + ScoreImportDialogs::extensionOf(path);
    // Both zqx extensions share a kind, as do both MIDI and both MusicXML ones, so loadFile needs
    // one branch per loader. The names carry their dot, which is why one is put in front of the
    // extension above.
    const std::pair<const char*, Kind> table[]{
        {".zqx", Kind::zqx},      {".zqxt", Kind::zqx},          {".mid", Kind::midi},        {".midi", Kind::midi},
        {".xml", Kind::musicXml}, {".musicxml", Kind::musicXml}, {".hvsprj", Kind::trackFile}};
    for (const auto& [name, kind] : table)
        if (extension == name)
            return kind;
    return Kind::none;
}

} // namespace

PluginEventPanel::~PluginEventPanel()
{
    // Must happen while the lane is still whole: the answer handlers in loadMusicXml and
    // loadTrackFile hold a plain this, and an answer of 0 makes them return before they use it.
    importDialogs.closeOpenDialog();
}

bool PluginEventPanel::isInterestedInFileDrag(const juce::StringArray& files)
{
    // Only the first file counts, here and in filesDropped; the others are ignored.
    return !files.isEmpty() && kindOf(files[0]) != Kind::none;
}

void PluginEventPanel::fileDragEnter(const juce::StringArray&, int, int)
{
    fileHover = true;
    repaint();
}

void PluginEventPanel::fileDragMove(const juce::StringArray&, int, int)
{
    if (fileHover)
        return;
    fileHover = true;
    repaint();
}

void PluginEventPanel::fileDragExit(const juce::StringArray&)
{
    fileHover = false;
    repaint();
}

void PluginEventPanel::filesDropped(const juce::StringArray& files, int, int)
{
    // Cleared before the load so that the outline goes even when the file is refused.
    fileHover = false;
    repaint();
    if (!files.isEmpty())
        loadFile(files[0]);
}

void PluginEventPanel::mouseUp(const juce::MouseEvent& e)
{
    // isPopupMenu also covers a Ctrl-click on macOS, which is no right-button press.
    if (!e.mods.isRightButtonDown() && !e.mods.isPopupMenu())
        return;
    juce::PopupMenu menu;
    menu.addItem(1, juce::translate("Load File"));
    // The menu returns at once and answers later, when a rebuild of the lanes may already have
    // deleted this one; the weak reference then turns the answer into nothing. Dismissing the menu
    // gives 0.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                       [self = juce::WeakReference<PluginEventPanel>(this)](int chosen)
                       {
                           if (chosen == 1 && self.get() != nullptr)
                               self->chooseFileToLoad();
                       });
}

void PluginEventPanel::chooseFileToLoad()
{
    DialogService::FileRequest request;
    request.title = juce::translate("Load File");
    // Has to list the same extensions as the table in kindOf: one missing here is not offered, and
    // one missing there is ignored by loadFile after the user chose it.
    request.patterns = "*.zqx;*.zqxt;*.mid;*.midi;*.xml;*.musicxml;*.hvsprj";
    DialogService::get().chooseFiles(
        request,
        [self = juce::WeakReference<PluginEventPanel>(this)](const juce::Array<juce::File>& files)
        {
            if (self.get() != nullptr && !files.isEmpty())
                self->loadFile(files.getFirst().getFullPathName());
        });
}

void PluginEventPanel::loadFile(const juce::String& path)
{
    // Takes any string without the absolute-path check of the File constructor; the test below
    // then turns away what is not a regular file.
    const auto file = juce::File::createFileWithoutCheckingPath(path);
    if (path.isEmpty() || !ScoreImportDialogs::isRegularFile(file))
        return;
    // Local copies let the zqx and MIDI handlers work on the track index and the track control
    // without touching the lane's members.
    const int index = trackIndex;
    ITrackControl& control = tracks;
    switch (kindOf(path))
    {
    case Kind::zqx:
        // The dialog answers whether marks are to be loaded, while the loader's last argument is
        // the opposite, hence the negation.
        importDialogs.openZqxFile(file, [index, &control](hvsynthesisdata::HVSingerData& data, bool loadMarks)
                                  { return control.LoadFromZQX(index, data, !loadMarks); });
        break;
    case Kind::midi:
        importDialogs.openMidiFile(file,
                                   [index, &control](const ScoreImportDialogs::MidiLoad& load)
                                   {
                                       return control.LoadFromMIDI(index, load.track, load.tempo, load.timeSignatures,
                                                                   load.timeFormat, load.grid, load.skipTempo,
                                                                   load.adjustBackgroundAndLyrics, load.initialLyric);
                                   });
        break;
    case Kind::musicXml:
        loadMusicXml(file);
        break;
    case Kind::trackFile:
        loadTrackFile(file);
        break;
    case Kind::none:
        break;
    }
}

void PluginEventPanel::loadMusicXml(const juce::File& file)
{
    // The lane reports nothing of a refused load.
    importDialogs.askTempoAndMarks("Load MusicXML",
                                   [this, file](int answer)
                                   {
                                       // Answers 1 and 2 both load and differ only in the flag
                                       // passed below, which is true for 2. Any other answer, such
                                       // as the 0 of a closed dialog, loads nothing.
                                       if (answer != 1 && answer != 2)
                                           return;
                                       // The settings are read when the answer comes, so a change
                                       // made while the question was open still counts.
                                       auto& config = Config::getInstance();
                                       tracks.LoadFromMusicXML(trackIndex, file, answer == 2,
                                                               config.getAdjustBackgroundAndLyrics(),
                                                               config.getInitialLyric());
                                   });
}

void PluginEventPanel::loadTrackFile(const juce::File& file)
{
    juce::MemoryBlock bytes;
    juce::ValueTree tree;
    // If the file can't be read the tree stays invalid, has no type, and is turned away by the
    // type test below.
    if (file.loadFileAsData(bytes))
        tree = readBinaryTree(bytes.getData(), bytes.getSize());
    // Not a track state: refused before anything is asked.
    if (!tree.hasType("StateInformation"))
        return;
    // The handler holds its own reference to the tree, so the parsed state outlives this method
    // until the answer arrives.
    importDialogs.askTempoAndMarks("Load hvsprj",
                                   [this, tree](int answer)
                                   {
                                       if (answer != 1 && answer != 2)
                                           return;
                                       // Filled in by the load; the notice appears only when the
                                       // load succeeded and also reported a replaced voice.
                                       bool voiceReplaced = false;
                                       if (tracks.LoadTrackState(trackIndex, tree, answer == 2, voiceReplaced) &&
                                           voiceReplaced)
                                           importDialogs.showVoiceReplacedNotice();
                                   });
}
