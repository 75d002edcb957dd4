/*
 * Builds a dialog from a MIDI file's tracks and keeps the user's choices in its own widgets, which
 * the getters read on demand. Both public constructors delegate to the private one, which creates
 * the widgets and sets the size last, because setSize calls resized() and that needs overflow.
 * resized() and paint() share the same row arithmetic, so the two must change together.
 */
#include "editor/widgets/MidiImportSettingComponent.h"

#include "editor/settings/Config.h"
#include "editor/settings/ConstantTables.h"
#include "editor/widgets/QuantizeComboBox.h"

#include <algorithm>

MidiImportSettingComponent::MidiImportSettingComponent(const juce::MidiFile& file_, bool multipleTracksMode_)
    : MidiImportSettingComponent(file_, multipleTracksMode_, true)
{
}

MidiImportSettingComponent::MidiImportSettingComponent(const juce::MidiFile& file_)
    : MidiImportSettingComponent(file_, false, false)
{
}

MidiImportSettingComponent::MidiImportSettingComponent(const juce::MidiFile& file_, bool multipleTracksMode_,
                                                       bool tempoBoxEnabled_)
    : file(file_), multipleTracksMode(multipleTracksMode_), tempoBoxEnabled(tempoBoxEnabled_)
{
    auto& config = Config::getInstance();
    const int middleC = config.getDisplayMiddleC();
    for (int i = 0; i < file.getNumTracks(); ++i)
    {
        const auto text = TRANS("Track") + juce::String(i + 1) + describeTrack(*file.getTrack(i), middleC);
        auto* button = trackButtons.add(new juce::ToggleButton(text));
        // Independent ticks can all be cleared, so each click rechecks the import button. In a
        // radio group a click cannot untick the ticked button, so no recheck is needed there.
        if (multipleTracksMode)
            button->onClick = [this] { updateImportButton(); };
        else
            button->setRadioGroupId(radioGroupId);
        list.add(*button);
    }
    addAndMakeVisible(list);
    // The last track starts ticked, so a file with at least one track opens with the import button
    // enabled.
    if (!trackButtons.isEmpty())
        trackButtons.getLast()->setToggleState(true, juce::dontSendNotification);

    autoQuantizeBox.setButtonText(TRANS("Auto Quantize"));
    autoQuantizeBox.setToggleState(config.getNeedToQuantize(), juce::dontSendNotification);
    autoQuantizeBox.onClick = [this] { quantizeList.setEnabled(autoQuantizeBox.getToggleState()); };
    addAndMakeVisible(autoQuantizeBox);

    // The item ids are the lengths in clocks, which lets getQuantizeLength return the selected id
    // as it is.
    for (const auto& entry : QuantizeComboBox::quantizations())
        quantizeList.addItem(TRANS(QuantizeComboBox::menuText(entry)), entry.clocks);
    // 240 clocks is a sixteenth note, a quarter of 960.
    quantizeList.setSelectedId(240, juce::dontSendNotification);
    // The tick was set without notification, so onClick has not run and the list's state is set
    // here.
    quantizeList.setEnabled(autoQuantizeBox.getToggleState());
    addAndMakeVisible(quantizeList);

    ImportDialogSupport::addTempoBox(*this, tempoBox, TRANS("Load tempo and time signature"), tempoBoxEnabled);
    ImportDialogSupport::addImportAndCancel(*this, importButton, cancelButton);
    // The callback runs before the modal state ends, so it sees the dialog still open.
    importButton.onClick = [this]
    {
        if (onImport)
            onImport();
        ImportDialogSupport::endModal(*this, 1);
    };
    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
        ImportDialogSupport::endModal(*this, 0);
    };
    updateImportButton();

    const int n = trackButtons.size();
    const int wanted = (n + 7) * 30 + (tempoBoxEnabled ? 45 : 0);
    const int height = ImportDialogSupport::fittedHeight(wanted);
    // The shortage comes out of the track list, but one 30 px row stays. Five tracks with the
    // tempo box want 12 * 30 + 45 = 405 px; if 345 fit, overflow is min(60, 120) = 60. Two tracks
    // that are 100 px short give up only 30, and the dialog stays taller than the fitted height.
    overflow = std::min(wanted - height, std::max(n * 30 - 30, 0));
    setSize(400, wanted - overflow);
}

MidiImportSettingComponent::~MidiImportSettingComponent() = default;

void MidiImportSettingComponent::updateImportButton()
{
    importButton.setEnabled(!getSelectedTrackIndices().isEmpty());
}

// Button k stands for track k because the constructor adds one button per track in file order.
juce::Array<int> MidiImportSettingComponent::getSelectedTrackIndices() const
{
    juce::Array<int> indices;
    for (int k = 0; k < trackButtons.size(); ++k)
        if (trackButtons[k]->getToggleState())
            indices.add(k);
    return indices;
}

// Gives the length even while quantizing is switched off, so callers check shouldAutoQuantize as
// well.
int MidiImportSettingComponent::getQuantizeLength() const
{
    return quantizeList.getSelectedId();
}

bool MidiImportSettingComponent::shouldLoadTempoAndTimeSignature() const
{
    return !tempoBoxEnabled || tempoBox.getToggleState();
}

void MidiImportSettingComponent::fillLaunchOptions(juce::DialogWindow::LaunchOptions& options,
                                                   const juce::String& title, juce::Component* centreAround)
{
    ImportDialogSupport::fillLaunchOptions(options, title, *this, centreAround);
}

// Pitch 67 with middleC 1 takes class 7 and octave 67 / 12 - 1 - 1 = 3. The pitch must not be
// negative, or the remainder would be a negative index.
juce::String MidiImportSettingComponent::pitchName(int pitch, int middleC)
{
    return PitchClassNames()[pitch % 12] + juce::String(pitch / 12 - middleC - 1);
}

juce::String MidiImportSettingComponent::describeTrack(const juce::MidiMessageSequence& track, int middleC)
{
    // The limits start reversed so that the first note sets both.
    int count = 0, lowest = 127, highest = 0;
    for (const auto* event : track)
    {
        // isNoteOn leaves out velocity 0, which ends a note.
        if (!event->message.isNoteOn())
            continue;
        ++count;
        lowest = std::min(lowest, event->message.getNoteNumber());
        highest = std::max(highest, event->message.getNoteNumber());
    }
    auto text = "(" + juce::String(count) + TRANS("note(s)");
    // Without notes the range would read from 127 down to 0, so it is left out.
    if (count > 0)
        text << ", " << pitchName(lowest, middleC) << " - " << pitchName(highest, middleC);
    return text + ")";
}

void MidiImportSettingComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int n = trackButtons.size();
    // Top of the options. With five tracks and overflow 60 the list covers y 45 to 135 and the
    // options start at 180; the 45 px between them hold the heading that paint() draws.
    const int b = (n + 3) * 30 - overflow;
    list.layOut({30, 45, w - 60, n * 30 - overflow});
    autoQuantizeBox.setBounds(30, b, w - 60, 30);
    quantizeList.setBounds(60, b + 30, w - 120, 30);
    tempoBox.setBounds(30, b + 75, w - 60, 30);
    importButton.setBounds(w - 190, h - 45, 80, 30);
    cancelButton.setBounds(w - 95, h - 45, 80, 30);
}

void MidiImportSettingComponent::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int listHeight = trackButtons.size() * 30 - overflow;
    // a is the height inside the 15 px margins. Each strip takes at most what the ones above it
    // leave, so a very small dialog gives empty rectangles, not negative sizes.
    const int a = std::max(0, h - 30);
    const int t = std::min(a, 30);
    const int c = std::max(0, w - 30);
    const int e = std::min(a - t, listHeight + 15);
    g.setFont(juce::Font(17.0f, juce::Font::bold));
    g.setColour(getLookAndFeel().findColour(juce::Label::textColourId));
    g.drawText(TRANS("Track to load"), juce::Rectangle<int>(15, 15, c, t), juce::Justification::topLeft, true);
    // For the same five tracks e is 90 + 15 = 105, which puts this heading at y 150, right above
    // the options at 180.
    g.drawText(TRANS("Option"), juce::Rectangle<int>(15, e + t + 15, c, std::min(a - t - e, 30)),
               juce::Justification::topLeft, true);
}
