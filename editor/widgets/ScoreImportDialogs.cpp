#include "editor/widgets/ScoreImportDialogs.h"

#include "editor/settings/Config.h"
#include "editor/widgets/DialogService.h"
#include "editor/widgets/StatusBarContainer.h"

#include <filesystem>
#include <fstream>

ScoreImportDialogs::ScoreImportDialogs(juce::Component& owner_, bool translateEverything_)
    : owner(owner_), translateEverything(translateEverything_)
{
}

ScoreImportDialogs::~ScoreImportDialogs()
{
    closeOpenDialog();
}

juce::String ScoreImportDialogs::extensionOf(const juce::String& path)
{
    if (path.isEmpty())
        return {};
    return juce::File::createFileWithoutCheckingPath(path).getFileExtension().fromFirstOccurrenceOf(".", false, false);
}

bool ScoreImportDialogs::isRegularFile(const juce::File& file)
{
    std::error_code error;
    return file.getFullPathName().isNotEmpty() &&
           std::filesystem::is_regular_file(file.getFullPathName().toStdString(), error);
}

void ScoreImportDialogs::report(const juce::String& key, bool translatedByEditor)
{
    StatusBarContainer::report(owner, 1, translateEverything || translatedByEditor ? juce::translate(key) : key);
}

void ScoreImportDialogs::launch(juce::DialogWindow::LaunchOptions& options, std::function<void(int)> closed)
{
    auto* window = options.launchAsync();
    openDialog = window;
    if (window == nullptr)
        return;
    juce::ModalComponentManager::getInstance()->attachCallback(
        window, juce::ModalCallbackFunction::create(
                    [self = juce::WeakReference<ScoreImportDialogs>(this), closed = std::move(closed)](int result)
                    {
                        auto* dialogs = self.get();
                        if (dialogs == nullptr)
                            return;
                        dialogs->openDialog = nullptr;
                        if (closed)
                            closed(result);
                    }));
}

void ScoreImportDialogs::closeOpenDialog()
{
    if (auto* dialog = openDialog.getComponent())
        dialog->exitModalState(0);
}

bool ScoreImportDialogs::openZqxFile(const juce::File& file, ZqxLoader loader)
{
    zqxData = std::make_unique<hvsynthesisdata::HVSynthesisDataManager>();
    // A FIFO would block the message thread; anything but a regular file fails like a missing one.
    std::ifstream input;
    if (isRegularFile(file))
        input.open(std::filesystem::path(file.getFullPathName().toStdString()));
    if (!input.is_open() || zqxData->Load(input) != 0)
    {
        report("Failed to read ZQX file.", true);
        return false;
    }
    bool hasSongUnit = false;
    for (uint64_t k = 0; k < zqxData->GetUnitCount() && !hasSongUnit; ++k)
        hasSongUnit = zqxData->GetUnitType(k) == 1;
    if (!hasSongUnit)
    {
        report("No singer track in ZQX file.", true);
        return false;
    }
    zqxContent = std::make_unique<ZQXImportSettingComponent>(*zqxData);
    zqxLoader = std::move(loader);
    juce::DialogWindow::LaunchOptions options;
    zqxContent->fillLaunchOptions(options, juce::translate("ZQX Import Setting"), owner.getTopLevelComponent());
    launch(options, [this](int result) { zqxImportDialogClosed(result); });
    return true;
}

void ScoreImportDialogs::zqxImportDialogClosed(int result)
{
    if (result < 1 || zqxData == nullptr || zqxContent == nullptr)
        return;
    const auto index = static_cast<uint64_t>(result - 1);
    if (index >= zqxData->GetUnitCount() || zqxData->GetUnitType(index) != 1)
        return;
    hvsynthesisdata::HVSingerData data;
    if (zqxData->GetSingerData(index, data) != 0)
    {
        report("Failed to Load ZQX.", true);
        return;
    }
    if (zqxLoader && !zqxLoader(data, zqxContent->shouldLoadTempoAndMarks()))
        report("Failed to Load ZQX.", false);
}

bool ScoreImportDialogs::openMidiFile(const juce::File& file, MidiLoader loader)
{
    std::unique_ptr<juce::FileInputStream> stream;
    if (isRegularFile(file))
        stream = std::make_unique<juce::FileInputStream>(file);
    if (stream == nullptr || !stream->openedOk())
    {
        report("Failed to open MIDI file.", false);
        return false;
    }
    // An unreadable file ends as one without tracks.
    juce::MidiFile read;
    int type = 0;
    read.readFrom(*stream, true, &type);
    if (type > 1 || read.getNumTracks() == 0)
    {
        report("Invalid midi file format.", false);
        return false;
    }
    midiFile = read;
    midiTempo.clear();
    midiTimeSignatures.clear();
    midiFile.findAllTempoEvents(midiTempo);
    midiFile.findAllTimeSigEvents(midiTimeSignatures);
    midiContent = std::make_unique<MidiImportSettingComponent>(midiFile, false);
    midiLoader = std::move(loader);
    juce::DialogWindow::LaunchOptions options;
    midiContent->fillLaunchOptions(options, juce::translate("MIDI Import Setting"), owner.getTopLevelComponent());
    launch(options, [this](int result) { midiImportDialogClosed(result); });
    return true;
}

void ScoreImportDialogs::midiImportDialogClosed(int result)
{
    if (result != 1 || midiContent == nullptr)
        return;
    auto& config = Config::getInstance();
    const bool quantize = midiContent->shouldAutoQuantize();
    config.setNeedToQuantize(quantize);
    const double grid = quantize ? static_cast<double>(midiContent->getQuantizeLength()) : 40.0;
    const auto chosen = midiContent->getSelectedTrackIndices();
    if (chosen.isEmpty() || midiFile.getNumTracks() == 0)
        return;
    const int track = juce::jlimit(0, midiFile.getNumTracks() - 1, chosen.getFirst());
    const MidiLoad load{midiFile.getTrack(track),
                        midiTempo,
                        midiTimeSignatures,
                        midiFile.getTimeFormat(),
                        grid,
                        !midiContent->shouldLoadTempoAndTimeSignature(),
                        config.getAdjustBackgroundAndLyrics(),
                        config.getInitialLyric()};
    if (midiLoader && !midiLoader(load))
        report("Failed to Load MIDI.", false);
}

void ScoreImportDialogs::askTempoAndMarks(const juce::String& title, std::function<void(int)> answered)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType(juce::MessageBoxIconType::QuestionIcon)
                             .withTitle(juce::translate(title))
                             .withMessage(juce::translate("Load tempo, time signature, and key signature?"))
                             .withButton(TRANS("Yes"))
                             .withButton(TRANS("No"))
                             .withButton(TRANS("Cancel"))
                             .withAssociatedComponent(&owner);
    DialogService::get().showMessageBox(
        options,
        [self = juce::WeakReference<ScoreImportDialogs>(this), answered = std::move(answered)](int answer)
        {
            if (self.get() != nullptr && answered)
                answered(answer);
        });
}

void ScoreImportDialogs::showVoiceReplacedNotice()
{
    const auto options =
        juce::MessageBoxOptions()
            .withIconType(juce::MessageBoxIconType::InfoIcon)
            .withTitle("Voxtrel")
            .withMessage(juce::translate("The following tracks are assigned different voice libraries because the "
                                         "voice libraries do not exist in the current environment."))
            .withButton(TRANS("OK"))
            .withAssociatedComponent(&owner);
    DialogService::get().showMessageBox(options, [](int) {});
}
