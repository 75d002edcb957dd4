/*
 * Builds, lays out and closes the contents of the export dialogs. A derived constructor adds its
 * choices, the location row and the two buttons, then calls setSize(), which makes resized() place
 * them and collect the headings that paint() draws. Browsing goes through chooseFile() to
 * fileChosen(), which puts the path into the label and, in a file panel, also into confirmedPath.
 * OK and Cancel both end in closeDialog(), which in a file panel may ask about replacing a file
 * before the result goes to onResult and the modal state ends.
 */
#include "standalone/app/ExportSettingComponents.h"

#include "editor/widgets/DialogService.h"
#include "editor/widgets/ImportDialogSupport.h"

namespace
{
using Headings = std::vector<std::pair<juce::String, juce::Rectangle<int>>>;

constexpr int kMargin = 15;
constexpr int kRow = 30;

// A `radioGroup` of 0 leaves the toggle independent, as in the per-track list. Any other id makes
// it exclusive among the siblings in the same owner, so two panels can use one id without
// affecting each other.
void addToggle(juce::Component& owner, juce::ToggleButton& toggle, const juce::String& text, int radioGroup)
{
    toggle.setButtonText(text);
    if (radioGroup != 0)
        toggle.setRadioGroupId(radioGroup, juce::dontSendNotification);
    owner.addAndMakeVisible(toggle);
}

void addOkAndCancel(juce::Component& owner, juce::TextButton& ok, juce::TextButton& cancel)
{
    ok.setButtonText(TRANS("OK"));
    cancel.setButtonText(TRANS("Cancel"));
    owner.addAndMakeVisible(ok);
    owner.addAndMakeVisible(cancel);
}

// Measured from the bottom right corner: in a 400 by 400 panel OK covers x 210 to 290 and Cancel
// 305 to 385, both from y 355 to 385, with 15 pixels between them, to the right and below.
void placeOkAndCancel(juce::Component& owner, juce::TextButton& ok, juce::TextButton& cancel)
{
    ok.setBounds(owner.getWidth() - 190, owner.getHeight() - 45, 80, 30);
    cancel.setBounds(owner.getWidth() - 95, owner.getHeight() - 45, 80, 30);
}

// A heading row at (x, y) over `width`, then the row's y under it.
int heading(Headings& headings, const juce::String& text, int x, int width, int y)
{
    headings.emplace_back(text, juce::Rectangle<int>(x, y, width, kRow));
    return y + kRow;
}

// `row` is a copy that is cut up here: the button takes its width from the right and the label
// gets what is left. A text button starts at the row's full size and is then fitted to its
// caption; the cap at the row's width keeps a long caption from reaching past the row.
void placeLocation(ExportSettings::LocationRow& location, juce::Rectangle<int> row)
{
    if (location.browse != nullptr)
    {
        location.browse->setSize(row.getWidth(), row.getHeight());
        if (auto* text = dynamic_cast<juce::TextButton*>(location.browse.get()))
            text->changeWidthToFitText(row.getHeight());
        const int width = juce::jmin(location.browse->getWidth(), row.getWidth());
        location.browse->setBounds(row.removeFromRight(width));
    }
    if (location.label != nullptr)
        location.label->setBounds(row);
}

void paintHeadings(juce::Component& owner, juce::Graphics& g, const Headings& headings)
{
    g.setColour(owner.getLookAndFeel().findColour(juce::Label::textColourId));
    g.setFont(juce::Font(15.0f));
    for (const auto& [text, area] : headings)
        g.drawText(text, area, juce::Justification::centredLeft, true);
}

void launchChooser(DialogService& dialogs, const juce::String& title, const juce::String& initial,
                   const juce::String& patterns, int flags, std::function<void(const juce::File&)> chosen)
{
    DialogService::FileRequest request;
    request.title = title;
    // The label can be typed into, so its text may not be a full path; juce::File's constructor
    // expects an absolute one, and anything else becomes an empty File here.
    request.initialFileOrFolder = juce::File::isAbsolutePath(initial) ? juce::File(initial) : juce::File();
    request.patterns = patterns;
    request.flags = flags;
    dialogs.chooseFiles(request,
                        [chosen = std::move(chosen)](const juce::Array<juce::File>& files)
                        {
                            // An empty list or an empty first file means that nothing was picked;
                            // `chosen` isn't called then, and the caller's path stays as it was.
                            if (!files.isEmpty() && files[0] != juce::File())
                                chosen(files[0]);
                        });
}

constexpr int kSaveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                           juce::FileBrowserComponent::warnAboutOverwriting;

// Builds the chooser's filter: "xml" and "mid" give "*.xml;*.mid", and an empty list gives "*",
// which shows all files.
juce::String extensionPatterns(const juce::StringArray& extensions)
{
    if (extensions.isEmpty())
        return "*";
    juce::StringArray patterns;
    for (const auto& extension : extensions)
        patterns.add("*." + extension);
    return patterns.joinIntoString(";");
}

// The mobile and track-data panels' first path: the first track's name with the first extension.
juce::String defaultPath(Config& config, const juce::StringArray& extensions, const juce::StringArray& names)
{
    // With the extension "xml" a first track "Lead" gives "Lead.xml" in the default chooser
    // folder, and an empty name list gives "export.xml".
    const juce::String name = !names.isEmpty() && !extensions.isEmpty() ? names[0] : juce::String("export");
    return config.getDefaultChooserDir().getChildFile(name + "." + extensions[0]).getFullPathName();
}

// The first extension is appended, not swapped in: with "xml" listed, "song.txt" becomes
// "song.txt.xml". hasFileExtension() takes the list joined by semicolons and ignores case, so
// "song.XML" is kept as it is.
juce::File withListedExtension(const juce::File& file, const juce::StringArray& extensions)
{
    if (extensions.isEmpty() || file.hasFileExtension(extensions.joinIntoString(";")))
        return file;
    return juce::File(file.getFullPathName() + "." + extensions[0]);
}

// OK on a path that names an existing file asks first, unless the chooser confirmed that very path;
// the answer (1 replace, 0 keep) is the dialog's result.
void finishWithQuestion(DialogService& dialogs, juce::Component& owner, int result, const juce::String& path,
                        const juce::String& confirmed, const std::function<void(int)>& onResult)
{
    // The answer may come after the panel is gone, so the panel is held by a SafePointer and
    // `onResult` by copy. For a deleted panel neither `onResult` nor endModal() runs.
    auto finish = [safe = juce::Component::SafePointer<juce::Component>(&owner), onResult](int answer)
    {
        if (safe == nullptr)
            return;
        if (onResult)
            onResult(answer);
        ImportDialogSupport::endModal(*safe, answer);
    };
    const juce::File target = juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
    // Cancel (0) doesn't ask, and neither does a path that isn't absolute, since the empty target
    // is no existing file. Paths are compared as text: once "/out/a.wav" is confirmed, editing the
    // label to an existing "/out/b.wav" brings the question up.
    if (result == 1 && path != confirmed && target.existsAsFile())
    {
        dialogs.showMessageBox(
            juce::MessageBoxOptions()
                .withIconType(juce::MessageBoxIconType::WarningIcon)
                .withTitle(TRANS("Confirm Save As"))
                .withMessage(target.getFileName() + " " + TRANS("already exists.\nDo you want to replace it?"))
                .withButton(TRANS("OK"))
                .withButton(TRANS("Cancel"))
                .withAssociatedComponent(&owner),
            [finish](int answer) { finish(answer == 1 ? 1 : 0); });
        // The callback above ends the dialog; falling through would end it with 1 whatever the
        // answer.
        return;
    }
    finish(result);
}

// `count` may be less than the number of toggles, which lets a caller leave out trailing ones;
// `none` is returned when no toggle in that range is ticked.
int firstTicked(const juce::OwnedArray<juce::ToggleButton>& toggles, int count, int none)
{
    for (int i = 0; i < count; ++i)
        if (toggles[i]->getToggleState())
            return i;
    return none;
}

void fill(juce::Component& panel, juce::DialogWindow::LaunchOptions& options, const juce::String& title,
          juce::Component* centreAround)
{
    ImportDialogSupport::fillLaunchOptions(options, title, panel, centreAround);
}
} // namespace

namespace ExportSettings
{

// Creates the button and the label, so a click handler can be set on `browse` only after this
// call. The label's colours are read from the owner's look and feel once, here, and don't follow a
// later change of it.
void LocationRow::attachTo(juce::Component& owner, const juce::String& path)
{
    browse.reset(owner.getLookAndFeel().createFilenameComponentBrowseButton("..."));
    owner.addAndMakeVisible(*browse);
    label = std::make_unique<juce::Label>("FilePathLabel", path);
    auto& lf = owner.getLookAndFeel();
    label->setColour(juce::Label::textColourId, lf.findColour(juce::Label::textColourId));
    label->setColour(juce::Label::backgroundColourId, lf.findColour(16));
    // Typed into at a click, as a path field is.
    label->setEditable(true, true, false);
    // A scale of 1 keeps the text at its normal width; a path too long for the label is cut short,
    // not squeezed.
    label->setMinimumHorizontalScale(1.0f);
    owner.addAndMakeVisible(*label);
}

// The item ids of the three boxes are the values themselves (24 for 24 bit, 48000 for 48 kHz, 1
// for mono), and the getters return or compare them directly, so a new entry needs its value as
// id. A `bits` other than 24 or 32 selects 16.
void WavFormat::attachTo(juce::Component& owner, double loopStart, double loopEnd, int bits)
{
    bitDepth.addItem("16 bit", 16);
    bitDepth.addItem("24 bit", 24);
    bitDepth.addItem("32 bit float", 32);
    bitDepth.setSelectedId(bits == 24 || bits == 32 ? bits : 16, juce::dontSendNotification);
    sampleRate.addItem("44.1 kHz", 44100);
    sampleRate.addItem("48 kHz", 48000);
    sampleRate.addItem("88.2 kHz", 88200);
    sampleRate.addItem("96 kHz", 96000);
    sampleRate.setSelectedId(48000, juce::dontSendNotification);
    channels.addItem(TRANS("Mono"), 1);
    channels.addItem(TRANS("Stereo"), 2);
    channels.setSelectedId(2, juce::dontSendNotification);
    // Each label is attached to the left of its box and follows it, which is why layOut() places
    // only the boxes.
    const std::pair<juce::Label*, juce::ComboBox*> rows[]{
        {&bitDepthLabel, &bitDepth}, {&sampleRateLabel, &sampleRate}, {&channelLabel, &channels}};
    const juce::String texts[]{TRANS("Bit Depth:"), TRANS("Sample rate:"), TRANS("Channel:")};
    for (size_t i = 0; i < 3; ++i)
    {
        owner.addAndMakeVisible(*rows[i].second);
        rows[i].first->setText(texts[i], juce::dontSendNotification);
        rows[i].first->setJustificationType(juce::Justification::centredRight);
        rows[i].first->attachToComponent(rows[i].second, true);
    }
    addToggle(owner, betweenLoop, TRANS("Between Loop"), kRangeRadioGroup);
    addToggle(owner, entireProject, TRANS("Entire Project"), kRangeRadioGroup);
    // Equal loop ends mean that there is no loop: with 0 and 0 the whole project is ticked and
    // "Between Loop" can't be chosen. With 4 and 8 the loop is ticked and both choices stay open.
    if (loopStart != loopEnd)
        betweenLoop.setToggleState(true, juce::dontSendNotification);
    else
    {
        entireProject.setToggleState(true, juce::dontSendNotification);
        betweenLoop.setEnabled(false);
    }
}

// A combo box reports id 0 when nothing is selected; 16 stands in for that, so callers don't
// receive a depth of 0.
int WavFormat::getBitDepth() const
{
    return bitDepth.getSelectedId() != 0 ? bitDepth.getSelectedId() : 16;
}

double WavFormat::getSampleRate() const
{
    return sampleRate.getSelectedId() != 0 ? static_cast<double>(sampleRate.getSelectedId()) : 48000.0;
}

// In the 400 wide mixdown panel this gets column 15, width 370, y 90 and right edge 370. The range
// heading is at 90, its toggles at 120 and 150, the format heading at 195 and the boxes at 227,
// 257 and 287; the result is 315, above the buttons at 355.
int WavFormat::layOut(int columnX, int columnWidth, int y, int boxRight, Headings& headings)
{
    const int contentX = columnX + kMargin;
    const int contentWidth = columnWidth - 2 * kMargin;
    y = heading(headings, TRANS("Export Range"), columnX, columnWidth, y);
    betweenLoop.setBounds(contentX, y, contentWidth, kRow);
    entireProject.setBounds(contentX, y + kRow, contentWidth, kRow);
    y = heading(headings, TRANS("Format"), columnX, columnWidth, y + 2 * kRow + kMargin);
    // The first 30 percent of the column are left to the attached labels: for width 370 the boxes
    // start at 30 + 111 = 141. In a column too narrow for that, the jmax below keeps their width
    // from going negative.
    const int boxX = contentX + static_cast<int>(0.3 * columnWidth);
    for (auto* box : {&bitDepth, &sampleRate, &channels})
    {
        box->setBounds(boxX, y + 2, juce::jmax(0, boxRight - boxX), 26);
        y += kRow;
    }
    return y;
}

} // namespace ExportSettings

// ---- Shared ----

ExportSettingPanel::ExportSettingPanel(Config& settings, DialogService* service, Chooser chooserToUse)
    : config(settings), dialogs(service != nullptr ? *service : DialogService::get()), chooser(std::move(chooserToUse))
{
}

// attachTo() creates the button, so the handler is set after it.
void ExportSettingPanel::attachLocation(const juce::String& path)
{
    location.attachTo(*this, path);
    location.browse->onClick = [this] { chooseFile(); };
}

void ExportSettingPanel::attachOkAndCancel()
{
    addOkAndCancel(*this, ok, cancel);
    ok.onClick = [this] { closeDialog(1); };
    cancel.onClick = [this] { closeDialog(0); };
}

// The leading :: reaches the helper above; inside the class this member's name hides it.
void ExportSettingPanel::placeOkAndCancel()
{
    ::placeOkAndCancel(*this, ok, cancel);
}

void ExportSettingPanel::fillLaunchOptions(ExportSettingPanel& panel, juce::DialogWindow::LaunchOptions& options,
                                           const juce::String& title, juce::Component* centreAround)
{
    fill(panel, options, title, centreAround);
}

// Starts from the label's present text, so a typed absolute path is where the chooser opens. The
// SafePointer covers a panel deleted while the chooser is still open.
void ExportSettingPanel::chooseFile()
{
    launchChooser(dialogs, chooser.title, location.getText(), chooser.patterns, chooser.flags,
                  [safe = juce::Component::SafePointer<ExportSettingPanel>(this)](const juce::File& file)
                  {
                      if (safe != nullptr)
                          safe->fileChosen(file);
                  });
}

// Without an extension rule the panel exports into a folder: the chosen folder itself becomes the
// default chooser folder, and confirmedPath stays empty. A file panel applies its rule first and
// remembers the file's parent folder.
void ExportSettingPanel::fileChosen(const juce::File& chosen)
{
    if (location.label == nullptr)
        return;
    if (!chooser.withExtension)
    {
        config.setDefaultChooserDir(chosen);
        location.label->setText(chosen.getFullPathName(), juce::sendNotification);
        return;
    }
    const auto file = chooser.withExtension(chosen);
    config.setDefaultChooserDir(file.getParentDirectory());
    location.label->setText(file.getFullPathName(), juce::sendNotification);
    // Holds the same text as the label, extension included, because closeDialog() compares the
    // two; an edit of the label ends the match.
    confirmedPath = file.getFullPathName();
}

// An empty withExtension marks a folder panel, whose result is passed on at once. File panels go
// through finishWithQuestion(), where the final result can differ from `result`: OK followed by a
// refusal to replace ends the dialog with 0.
void ExportSettingPanel::closeDialog(int result)
{
    if (!chooser.withExtension)
    {
        // A folder replaces nothing as a whole.
        if (onResult)
            onResult(result);
        ImportDialogSupport::endModal(*this, result);
        return;
    }
    finishWithQuestion(dialogs, *this, result, location.getText(), confirmedPath, onResult);
}

// Headings are no child components; they are drawn from the list that the last resized() filled,
// so a section added there needs nothing here.
void ExportSettingPanel::paint(juce::Graphics& g)
{
    paintHeadings(*this, g, headings);
}

namespace
{
// The rule keeps its own copy of `extensions`, since it is called long after the constructor's
// argument may be gone.
ExportSettingPanel::Chooser fileChooser(const juce::StringArray& extensions)
{
    return {TRANS("Choose a export file"), extensionPatterns(extensions), kSaveFlags,
            [extensions](const juce::File& file) { return withListedExtension(file, extensions); }};
}
} // namespace

// ---- Mixdown ----

WavExportSettingComponent::WavExportSettingComponent(double loopStart, double loopEnd, Config& settings,
                                                     DialogService* service)
    : ExportSettingPanel(settings, service,
                         {TRANS("Choose a export file"), "*.wav", kSaveFlags,
                          // Case matters: "x.WAV" becomes "x.WAV.wav".
                          [](const juce::File& file) {
                              return file.getFileExtension() == ".wav" ? file
                                                                       : juce::File(file.getFullPathName() + ".wav");
                          }})
{
    format.attachTo(*this, loopStart, loopEnd, config.getExportBitDepth());
    attachLocation(config.getDefaultChooserDir().getChildFile("export.wav").getFullPathName());
    attachOkAndCancel();
    // Comes last because it triggers resized(): a child added afterwards would keep empty bounds
    // until the next resize.
    setSize(400, 400);
}

void WavExportSettingComponent::resized()
{
    // resized() runs at every change of size, and the old headings would otherwise stay in the
    // list and be painted at their former places.
    headings.clear();
    const int w = getWidth();
    int y = heading(headings, TRANS("Location"), kMargin, w - 2 * kMargin, kMargin);
    placeLocation(location, {2 * kMargin, y, w - 4 * kMargin, kRow});
    format.layOut(kMargin, w - 2 * kMargin, y + kRow + kMargin, w - 2 * kMargin, headings);
    placeOkAndCancel();
}

// ---- Per track ----

WavPerTrackExportSettingComponent::WavPerTrackExportSettingComponent(double loopStart, double loopEnd,
                                                                     const juce::StringArray& trackNames,
                                                                     Config& settings, DialogService* service)
    : ExportSettingPanel(settings, service,
                         {TRANS("Choose a export directory"),
                          "*",
                          juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          {}})
{
    // The toggles are in no radio group, so several tracks can be ticked, and a click on one
    // rechecks whether OK may be pressed.
    for (const auto& name : trackNames)
    {
        auto* toggle = trackToggles.add(std::make_unique<juce::ToggleButton>());
        addToggle(*this, *toggle, name, 0);
        toggle->onClick = [this] { updateOkButton(); };
    }
    if (!trackToggles.isEmpty())
        trackToggles[0]->setToggleState(true, juce::dontSendNotification);
    format.attachTo(*this, loopStart, loopEnd, config.getExportBitDepth());
    attachLocation(config.getDefaultChooserDir().getFullPathName());
    addToggle(*this, timingData, TRANS("Export Timing Data"), 0);
    timingData.setToggleState(config.getNeedToCreateLabFile(), juce::dontSendNotification);
    attachOkAndCancel();
    // Needed even though the first toggle is ticked above: that was done without a notification,
    // and with no tracks at all OK must start disabled.
    updateOkButton();
    // The track rows end at 45 + 30 per track, just where the buttons begin once the height
    // exceeds 400. With 11 tracks the height is 420, and both are at 375; up to 10 tracks the
    // minimum of 400 applies.
    setSize(600, juce::jmax(400, (trackNames.size() + 3) * kRow));
}

// The indices are positions in the constructor's `trackNames`, in ascending order, since the
// toggles were added in that order.
std::vector<int> WavPerTrackExportSettingComponent::getSelectedTrackIndices() const
{
    std::vector<int> indices;
    for (int i = 0; i < trackToggles.size(); ++i)
        if (trackToggles[i]->getToggleState())
            indices.push_back(i);
    return indices;
}

void WavPerTrackExportSettingComponent::updateOkButton()
{
    ok.setEnabled(!getSelectedTrackIndices().empty());
}

void WavPerTrackExportSettingComponent::resized()
{
    headings.clear();
    const int w = getWidth();
    // Splits the width between the margins into two columns: at 600 both are 285 wide, the right
    // one starting at 300. With an odd width the right column takes the extra pixel.
    const int leftWidth = (w - 2 * kMargin) / 2;
    int y = heading(headings, TRANS("Track"), kMargin, leftWidth, kMargin);
    for (auto* toggle : trackToggles)
    {
        toggle->setBounds(2 * kMargin, y, leftWidth - 2 * kMargin, kRow);
        y += kRow;
    }
    const int rightX = kMargin + leftWidth;
    const int rightWidth = w - 2 * kMargin - leftWidth;
    y = heading(headings, TRANS("Location"), rightX, rightWidth, kMargin);
    placeLocation(location, {rightX + kMargin, y, rightWidth - 2 * kMargin, kRow});
    timingData.setBounds(rightX + kMargin, y + kRow, rightWidth - 2 * kMargin, kRow);
    format.layOut(rightX, rightWidth, y + 2 * kRow + kMargin, w - 2 * kMargin, headings);
    placeOkAndCancel();
}

// ---- Mobile project ----

MobileFileExportSettingComponent::MobileFileExportSettingComponent(const juce::StringArray& extensions,
                                                                   const juce::StringArray& songTrackNames,
                                                                   const juce::StringArray& audioNames,
                                                                   Config& settings, DialogService* service)
    : ExportSettingPanel(settings, service, fileChooser(extensions))
{
    // Song and audio toggles share one owner, so they need different group ids; with a single id,
    // ticking an audio entry would untick the song track.
    for (const auto& name : songTrackNames)
        addToggle(*this, *songToggles.add(std::make_unique<juce::ToggleButton>()), name,
                  ExportSettings::kSongRadioGroup);
    for (const auto& name : audioNames)
        addToggle(*this, *audioToggles.add(std::make_unique<juce::ToggleButton>()), name,
                  ExportSettings::kRangeRadioGroup);
    // "None" is added last and unconditionally. So audioToggles[0] exists even without audio
    // names, and getSelectedAudioIndex() can leave out the last toggle.
    addToggle(*this, *audioToggles.add(std::make_unique<juce::ToggleButton>()), TRANS("None"),
              ExportSettings::kRangeRadioGroup);
    if (!songToggles.isEmpty())
        songToggles[0]->setToggleState(true, juce::dontSendNotification);
    audioToggles[0]->setToggleState(true, juce::dontSendNotification);
    attachLocation(defaultPath(config, extensions, songTrackNames));
    attachOkAndCancel();
    // The fixed 225 pixels hold the headings, the location row, the gaps and the buttons. With two
    // songs and one audio name the height is 4 * 30 + 225 = 345; the last toggle row ends at 285
    // and the buttons start at 300.
    setSize(400, (songTrackNames.size() + audioNames.size() + 1) * kRow + 225);
}

// Returns 0 also when there are no song toggles, so the caller must know from its own list whether
// track 0 exists.
int MobileFileExportSettingComponent::getSelectedSongTrackIndex() const
{
    return firstTicked(songToggles, songToggles.size(), 0);
}

int MobileFileExportSettingComponent::getSelectedAudioIndex() const
{
    // The last toggle is "None".
    return firstTicked(audioToggles, audioToggles.size() - 1, -1);
}

void MobileFileExportSettingComponent::resized()
{
    headings.clear();
    const int w = getWidth();
    const int headingWidth = w - 2 * kMargin;
    const int contentWidth = w - 4 * kMargin;
    int y = heading(headings, TRANS("Location"), kMargin, headingWidth, kMargin);
    placeLocation(location, {2 * kMargin, y, contentWidth, kRow});
    y = heading(headings, TRANS("Song Track"), kMargin, headingWidth, y + kRow + kMargin);
    for (auto* toggle : songToggles)
    {
        // Toggles are 26 high in rows of 30, centred by the offset of 2.
        toggle->setBounds(2 * kMargin, y + 2, contentWidth, 26);
        y += kRow;
    }
    y = heading(headings, TRANS("Audio Event"), kMargin, headingWidth, y + kMargin);
    for (auto* toggle : audioToggles)
    {
        toggle->setBounds(2 * kMargin, y + 2, contentWidth, 26);
        y += kRow;
    }
    placeOkAndCancel();
}

// ---- One track into a file ----

TrackDataExportSettingComponent::TrackDataExportSettingComponent(const juce::StringArray& extensions,
                                                                 const juce::StringArray& trackNames, Config& settings,
                                                                 DialogService* service)
    : ExportSettingPanel(settings, service, fileChooser(extensions))
{
    for (const auto& name : trackNames)
        addToggle(*this, *trackToggles.add(std::make_unique<juce::ToggleButton>()), name,
                  ExportSettings::kSongRadioGroup);
    if (!trackToggles.isEmpty())
        trackToggles[0]->setToggleState(true, juce::dontSendNotification);
    attachLocation(defaultPath(config, extensions, trackNames));
    attachOkAndCancel();
    // Six rows of 30 cover everything but the tracks. With three tracks the height is 270, the
    // last track row ends at 210 and the buttons start at 225.
    setSize(400, (trackNames.size() + 6) * kRow);
}

// As for the song tracks of the mobile panel, 0 is also the answer for an empty track list.
int TrackDataExportSettingComponent::getSelectedTrackIndex() const
{
    return firstTicked(trackToggles, trackToggles.size(), 0);
}

void TrackDataExportSettingComponent::resized()
{
    headings.clear();
    const int w = getWidth();
    int y = heading(headings, TRANS("Location"), kMargin, w - 2 * kMargin, kMargin);
    placeLocation(location, {2 * kMargin, y, w - 4 * kMargin, kRow});
    y = heading(headings, TRANS("Track"), kMargin, w - 2 * kMargin, y + kRow + kMargin);
    for (auto* toggle : trackToggles)
    {
        toggle->setBounds(2 * kMargin, y + 2, w - 4 * kMargin, 26);
        y += kRow;
    }
    placeOkAndCancel();
}
