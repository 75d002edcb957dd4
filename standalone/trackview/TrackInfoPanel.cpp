/*
 * Keeps one track's header in step with the song in both directions. Edits on the child controls
 * arrive in the listener callbacks and go on to `control`, while refresh() reads the track's
 * record back and sets the children without notifications, so that reading never turns into an
 * edit. A freeze starts from its button, is followed by polling in timerCallback() and shows a
 * window that the header holds only weakly. Requests from the voice box pass checks here before
 * they reach the control, the download manager or the disk.
 */
#include "standalone/trackview/TrackInfoPanel.h"

#include "editor/settings/Config.h"
#include "editor/widgets/Artwork.h"
#include "editor/widgets/DialogService.h"
#include "editor/widgets/StatusBarContainer.h"
#include "services/catalogue/CatalogueFolders.h"
#include "services/catalogue/VoiceCatalog.h"

#include <algorithm>
#include <cmath>

namespace
{

// Shared by the freeze window and the question asked before unfreezing.
const juce::String kTitle = "Voxtrel";

juce::Font labelFont()
{
    // "Arial" resolves to the look-and-feel's CJK face, so Japanese, Korean and Chinese names show.
    return juce::Font("Arial", 13.0f, juce::Font::plain);
}

// The transparent background lets the fill that paint() draws behind the children show through.
void setUpLabel(juce::Label& label, const juce::String& name, const juce::String& text)
{
    label.setName(name);
    label.setText(text, juce::dontSendNotification);
    label.setFont(labelFont());
    label.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
}

// There is no text box, so the value is readable only in the popup, shown on drag and on hover for
// up to 2000 ms. A double click returns to 0, which is 0 dB for the volume and the centre for the
// pan.
void setUpSlider(juce::Slider& slider, const juce::String& name, juce::Component& popupParent)
{
    slider.setName(name);
    slider.setSliderStyle(juce::Slider::LinearBar);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider.setDoubleClickReturnValue(true, 0.0);
    slider.setPopupDisplayEnabled(true, true, &popupParent, 2000);
}

// The window is deleted some time after it is dismissed, when the header may be gone: its progress bar
// reads a value that lives as long as the window.
class FreezeProgressWindow : public juce::AlertWindow
{
public:
    FreezeProgressWindow() : juce::AlertWindow(kTitle, TRANS("Freezing now..."), juce::MessageBoxIconType::NoIcon)
    {
        // The bar keeps a reference to `shown` and reads it whenever it updates, so
        // timerCallback() only has to store a new number there.
        addProgressBarComponent(shown);
        // Cancel ends the window with result 0, the one value startFreeze()'s callback acts on.
        addButton(TRANS("Cancel"), 0);
    }

    double shown = 0.0;
};

} // namespace

// Only the unlit colour is fixed here. The lit colour, tooltip and image depend on the owner and
// come from updateFromLookAndFeel(), which must run before the button is shown.
TrackInfoPanel::FreezeButton::FreezeButton() : juce::DrawableButton("FreezeButton", ImageOnButtonBackground)
{
    setColour(backgroundColourId, juce::Colour(offColour));
}

void TrackInfoPanel::FreezeButton::updateFromLookAndFeel(juce::Component& owner)
{
    setTooltip(TRANS("Freeze track") + "\n" + TRANS("By fixing the process, CPU usage can be reduced."));
    setColour(backgroundOnColourId, owner.findColour(0));
    // setImages() takes its own copy of the drawable, so the local one may go at the end of this
    // method.
    const auto image = Artwork::createDrawable("TrackFreeze.svg");
    setImages(image.get());
}

void TrackInfoPanel::FreezeButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    // The image is a child and paints itself over this face.
    SoloMuteButton::paintFace(g, *this, findColour(getToggleState() ? backgroundOnColourId : backgroundColourId),
                              highlighted, down);
}

TrackInfoPanel::TrackInfoPanel(int index, ITrackControl& trackControl, std::vector<SpeakerInformation_V2> list,
                               SpeakerDataDownloadManager* downloadManager, std::optional<juce::File> folder)
    : trackIndex(index), control(trackControl), speakers(std::move(list)), downloads(downloadManager),
      voicesFolder(folder ? *folder : Config::getInstance().getSingerVoicesFolder())
{
    TrackRecord record;
    control.GetTrackRecord(trackIndex, record);
    // Read once and never again: the type decides whether the freeze button and voice box exist at
    // all, so other methods test those pointers for null.
    songTrack = record.type == TrackRecord::SongTrack;
    selected = record.selected;

    setUpLabel(nameLabel, "name label", record.name);
    // Editing starts on a double click, not a single one, and losing the focus keeps the typed
    // text instead of discarding it.
    nameLabel.setEditable(false, true, false);
    nameLabel.addListener(this);
    // Presses on the label, and on the text editor nested in it, also reach this header's
    // mouseDown() and mouseUp(), so clicking the name selects the track too.
    nameLabel.addMouseListener(this, true);
    addAndMakeVisible(nameLabel);

    for (auto* label : {&volumeLabel, &panLabel})
    {
        setUpLabel(*label, label == &volumeLabel ? "volume label" : "pan label", label == &volumeLabel ? "VOL" : "PAN");
        // Clicks fall through these two labels to the header, which then handles them as its own.
        label->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*label);
    }

    soloButton.setClickingTogglesState(true);
    soloButton.setConnectedEdges(juce::Button::ConnectedOnLeft);
    soloButton.setToggleState(record.state == TrackRecord::Solo, juce::dontSendNotification);
    soloButton.addListener(this);
    addAndMakeVisible(soloButton);

    muteButton.setClickingTogglesState(true);
    muteButton.setConnectedEdges(juce::Button::ConnectedOnRight);
    // A track silenced by another track's solo shows its mute button lit as well, although its own
    // state is not Muted. refresh() uses the same rule.
    muteButton.setToggleState(record.state == TrackRecord::Muted || record.state == TrackRecord::SilencedBySolo,
                              juce::dontSendNotification);
    muteButton.addListener(this);
    addAndMakeVisible(muteButton);

    if (songTrack)
    {
        freezeButton = std::make_unique<FreezeButton>();
        freezeButton->setClickingTogglesState(true);
        freezeButton->setToggleState(control.IsTrackFrozen(trackIndex), juce::dontSendNotification);
        freezeButton->addListener(this);
        addAndMakeVisible(*freezeButton);
    }

    setUpSlider(volumeSlider, "volume slider", *this);
    // Ranges in single precision, as the post stage keeps them.
    volumeSlider.setRange(-100.0, 10.0, static_cast<double>(0.1f));
    // Half of the slider's length covers -100 to -6 dB and the other half -6 to 10 dB, which gives
    // the levels near 0 dB finer control than an even scale would.
    volumeSlider.setSkewFactorFromMidPoint(-6.0);
    volumeSlider.setTextValueSuffix(" dB");
    volumeSlider.setValue(record.volume, juce::dontSendNotification);
    volumeSlider.addListener(this);
    addAndMakeVisible(volumeSlider);

    setUpSlider(panSlider, "pan slider", *this);
    panSlider.setRange(-1.0, 1.0, static_cast<double>(0.01f));
    panSlider.setValue(record.pan, juce::dontSendNotification);
    panSlider.addListener(this);
    addAndMakeVisible(panSlider);

    if (songTrack)
    {
        voiceBox = std::make_unique<SpeakerSelectionBox>(this, speakers, currentVoice(),
                                                         juce::Font("Arial", 16.0f, juce::Font::plain), voicesFolder);
        voiceBox->addMouseListener(this, true);
        addAndMakeVisible(*voiceBox);
    }

    // JUCE calls this only when the look-and-feel changes, so the first call is made by hand. It
    // needs the freeze button to exist already and loads the images and colours the header starts
    // with.
    lookAndFeelChanged();
}

TrackInfoPanel::~TrackInfoPanel()
{
    nameLabel.removeListener(this);
    nameLabel.removeMouseListener(this);
    volumeSlider.removeListener(this);
    panSlider.removeListener(this);
    if (voiceBox != nullptr)
        voiceBox->removeMouseListener(this);
    // The timer stops before the window is closed, so no further tick can touch either. A
    // rendering that is still running is not stopped from here; only its display ends.
    stopTimer();
    endFreezeWindow();
}

// Must not notify: with notifications on, each value just read would come back through the
// listeners as a SetVolume(), SetPan() or similar call on the control.
void TrackInfoPanel::refresh()
{
    TrackRecord record;
    control.GetTrackRecord(trackIndex, record);
    nameLabel.setText(record.name, juce::dontSendNotification);
    soloButton.setToggleState(record.state == TrackRecord::Solo, juce::dontSendNotification);
    muteButton.setToggleState(record.state == TrackRecord::Muted || record.state == TrackRecord::SilencedBySolo,
                              juce::dontSendNotification);
    volumeSlider.setValue(record.volume, juce::dontSendNotification);
    panSlider.setValue(record.pan, juce::dontSendNotification);
    if (freezeButton != nullptr)
        freezeButton->setToggleState(control.IsTrackFrozen(trackIndex), juce::dontSendNotification);
    selected = record.selected;

    if (voiceBox != nullptr && voiceListRequested)
    {
        // Cleared before the list opens, so that another refresh() arriving meanwhile does not
        // open it a second time.
        voiceListRequested = false;
        voiceBox->showVoiceList();
    }
    repaint();
}

// The item ids start at 1 because JUCE reports 0 for a menu dismissed without a choice; 0 matches
// no branch in mouseUp().
juce::PopupMenu TrackInfoPanel::createContextMenu()
{
    juce::PopupMenu menu;
    menu.addItem(menuAddSongTrack, TRANS("Add Song Track"));
    menu.addItem(menuAddAudioTrack, TRANS("Add Audio Track"));
    menu.addSeparator();
    menu.addItem(menuDuplicate, TRANS("Duplicate Track"));
    menu.addItem(menuRemove, TRANS("Remove Track"));
    return menu;
}

// Receives presses on the header itself and, through the mouse listeners, on the name label and
// voice box. `event.eventComponent` tells them apart.
void TrackInfoPanel::mouseDown(const juce::MouseEvent& event)
{
    // Duplicate and Remove in the menu act on the selected tracks, so a right press on a selected
    // header leaves the selection as it is. On an unselected header the track is selected first,
    // before mouseUp() opens the menu.
    if (event.mods.isRightButtonDown() && selected)
        return;
    // A press inside the open name editor belongs to the text being typed and must not count as a
    // press on the header.
    if (auto* editor = nameLabel.getCurrentTextEditor();
        editor != nullptr && (event.eventComponent == editor || editor->isParentOf(event.eventComponent)))
        return;
    // The list is not opened here but by the next refresh(). The request is set before
    // SetSelected(), so that a refresh made during that call already finds it.
    if (voiceBox != nullptr && event.eventComponent == voiceBox.get() && event.mods.isLeftButtonDown())
        voiceListRequested = true;
    control.SetSelected(trackIndex, true);
}

void TrackInfoPanel::mouseUp(const juce::MouseEvent& event)
{
    // JUCE still reports the released button in the modifiers of mouseUp().
    if (event.mods.isRightButtonDown())
    {
        juce::Component::SafePointer<TrackInfoPanel> safe(this);
        createContextMenu().showMenuAsync(juce::PopupMenu::Options(),
                                          [safe](int item)
                                          {
                                              // The menu answers later, when the header may have
                                              // been deleted.
                                              if (safe == nullptr)
                                                  return;
                                              // Both are taken out of the header before a command
                                              // runs, so nothing is read from it should adding or
                                              // removing tracks delete it.
                                              auto& control = safe->control;
                                              const int index = safe->trackIndex;
                                              if (item == menuAddSongTrack)
                                                  control.AddTrack(TrackRecord::SongTrack, index, {});
                                              else if (item == menuAddAudioTrack)
                                                  control.AddTrack(TrackRecord::AudioTrack, index, {});
                                              else if (item == menuDuplicate)
                                                  control.CopySelectedTracks();
                                              else if (item == menuRemove)
                                                  control.DeleteSelectedTracks();
                                          });
        return;
    }
    if (event.eventComponent == &nameLabel && event.getNumberOfClicks() >= 2 && nameLabel.isEnabled() &&
        nameLabel.isEditableOnDoubleClick())
        nameLabel.showEditor();
}

void TrackInfoPanel::lookAndFeelChanged()
{
    if (freezeButton != nullptr)
        freezeButton->updateFromLookAndFeel(*this);
    if (!songTrack)
    {
        // Loaded afresh each time because the recolouring looks for black: in a drawable already
        // recoloured there would be none left to replace, and the icon would keep its old colour.
        noteIcon = Artwork::createDrawable("AudioTrackNote.svg");
        if (noteIcon != nullptr)
            noteIcon->replaceColour(juce::Colours::black, findColour(0));
    }
    repaint();
}

void TrackInfoPanel::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour(findColour(16));
    g.fillRect(0, 1, w, std::max(0, h - 2));
    // A selected header gets its outline in paintOverChildren() instead, where the children cannot
    // cover it.
    if (!selected)
    {
        g.setColour(findColour(21));
        g.drawRect(0, 0, w, h, 1);
    }
    g.setColour(nameLabel.findColour(juce::Label::textColourId));
    g.setFont(juce::Font(12.0f, juce::Font::plain));
    g.drawText(juce::String(trackIndex), juce::Rectangle<int>(0, 0, 20, 20), juce::Justification::centred, true);

    if (!songTrack)
    {
        // The same width as resized() gives the voice box, so audio and song tracks line up: a
        // height of 58 gives 100 pixels, a height of 40 gives 68, never more than the header has
        // left after the 20-pixel number column.
        const int b = std::max(0, std::min(w - 20, h * 100 / 58));
        g.setColour(findColour(juce::ComboBox::backgroundColourId));
        g.drawRect(20, 0, b, h, 2);
        g.setColour(juce::Colours::white);
        g.fillRect(24, 4, std::max(0, b - 8), std::max(0, h - 8));
        // The icon sits 9 pixels inside the frame on each side, hence 18 off both dimensions. A
        // frame of 100 by 58 leaves it 82 by 40; at 18 or less nothing would be left to draw into.
        if (noteIcon != nullptr && b > 18 && h > 18)
            noteIcon->drawWithin(g, juce::Rectangle<float>(29.0f, 9.0f, float(b - 18), float(h - 18)),
                                 juce::RectanglePlacement::centred, 1.0f);
    }
}

void TrackInfoPanel::paintOverChildren(juce::Graphics& g)
{
    if (!selected)
        return;
    g.setColour(findColour(0));
    g.drawRect(0, 1, getWidth(), std::max(0, getHeight() - 2), 2);
}

// Lays out number column, voice area and controls from left to right, clamping sizes at 0 so that
// a very small header yields empty children and no negative bounds. With w = 300 and h = 58,
// `unit` is 100, the controls start at x0 = 122 and `areaWidth` is 176.
void TrackInfoPanel::resized()
{
    const auto clamp0 = [](int v) { return std::max(0, v); };
    const int w = getWidth(), h = getHeight();
    const int unit = h * 100 / 58;
    const int voiceWidth = clamp0(std::min(w - 20, unit));
    if (voiceBox != nullptr)
        voiceBox->setBounds(20, 0, voiceWidth, h);

    const int x0 = 20 + voiceWidth + 2;
    int areaWidth = clamp0(w - 20 - voiceWidth - 4);
    // A header wider than three voice boxes keeps a further 20 pixels free on the right: at h = 58
    // and w = 400 the area shrinks from 276 to 256.
    if (w > 3 * unit)
        areaWidth = clamp0(areaWidth - 20);
    const int row1 = clamp0(std::min(h - 4, 20));
    // Compares the width with two and a half voice boxes: at h = 58 the labels shorten to one
    // letter below a width of 250.
    const bool shortLabels = unit * 2.5 > w;
    const int labelWidth = shortLabels ? 15 : 30;
    volumeLabel.setText(shortLabels ? "V" : "VOL", juce::dontSendNotification);
    panLabel.setText(shortLabels ? "P" : "PAN", juce::dontSendNotification);

    // A label and its slider share what is left of a row from x.
    const auto placeLabelAndSlider = [&](juce::Label& label, juce::Slider& slider, int x, int y, int width, int height)
    {
        // The label is served first and the slider gets the rest: with 30 wanted and 20 available,
        // the label takes all 20 and the slider is 0 wide.
        const int l = std::min(labelWidth, clamp0(width));
        label.setBounds(x, y, l, clamp0(height));
        slider.setBounds(x + l, y, clamp0(width - l), clamp0(height));
    };

    // Below 58 pixels there is room for two rows: buttons beside the name, then volume and pan
    // sharing a row. From 58 on there are three: name, volume, pan.
    if (h < 58)
    {
        const int buttonHeight = clamp0(row1 - 2);
        muteButton.setBounds(x0, 3, 20, buttonHeight);
        soloButton.setBounds(x0 + 20, 3, 20, buttonHeight);
        if (freezeButton != nullptr)
            freezeButton->setBounds(x0 + 40, 3, 20, buttonHeight);
        // A gap between the lock and the name, so that a click meant for the name never freezes the track.
        constexpr int nameX = 60 + 12;
        nameLabel.setBounds(x0 + nameX, 2, clamp0(areaWidth - nameX), row1);
        const int y2 = 2 + row1;
        const int row2 = clamp0(std::min(h - 24, 17));
        // The pan half takes the rounding: an area of 175 splits into 87 and 88, leaving no gap at
        // the right edge.
        const int half = areaWidth / 2;
        placeLabelAndSlider(volumeLabel, volumeSlider, x0, y2, half, row2);
        placeLabelAndSlider(panLabel, panSlider, x0 + half, y2, areaWidth - half, row2);
    }
    else
    {
        nameLabel.setBounds(x0, 2, areaWidth, row1);
        muteButton.setBounds(x0, 22, 20, 17);
        soloButton.setBounds(x0 + 20, 22, 20, 17);
        placeLabelAndSlider(volumeLabel, volumeSlider, x0 + 40, 22, areaWidth - 40, 17);
        const int row3 = clamp0(std::min(h - 41, 17));
        if (freezeButton != nullptr)
            freezeButton->setBounds(x0 + 20, 39, 20, row3);
        placeLabelAndSlider(panLabel, panSlider, x0 + 40, 39, areaWidth - 40, row3);
    }

    // Sliders and their labels show only with a full 17-pixel row under the name. With row1 at 20
    // that starts at a height of 41, where `row2` also reaches 17; at 40 they are hidden.
    const bool slidersShown = h - 4 - row1 >= 17;
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&volumeSlider, &panSlider, &volumeLabel, &panLabel})
        c->setVisible(slidersShown);
}

// The buttons toggle on click, so the state read here is already the new one. For the freeze
// button, on therefore means a request to freeze and off a request to unfreeze.
void TrackInfoPanel::buttonClicked(juce::Button* button)
{
    if (button == &soloButton)
        control.SetSolo(trackIndex, soloButton.getToggleState());
    else if (button == &muteButton)
        control.SetMute(trackIndex, muteButton.getToggleState());
    else if (freezeButton != nullptr && button == freezeButton.get())
    {
        if (freezeButton->getToggleState())
            startFreeze();
        else
            askToUnfreeze();
    }
}

// Reached by edits in the label only, since refresh() sets the text without a notification.
void TrackInfoPanel::labelTextChanged(juce::Label* label)
{
    if (label == &nameLabel)
        control.SetTrackName(trackIndex, nameLabel.getText());
}

// Runs for each step of a drag, so the change is heard at once. The undo entry is left to
// sliderDragEnded(), which makes one entry out of the whole drag.
void TrackInfoPanel::sliderValueChanged(juce::Slider* slider)
{
    if (slider == &volumeSlider)
        control.SetVolume(trackIndex, volumeSlider.getValue());
    else if (slider == &panSlider)
        control.SetPan(trackIndex, panSlider.getValue());
}

// JUCE reports the start of a drag before it applies the first new value, so the record still
// holds the value that undo has to restore.
void TrackInfoPanel::sliderDragStarted(juce::Slider* slider)
{
    TrackRecord record;
    control.GetTrackRecord(trackIndex, record);
    if (slider == &volumeSlider)
        volumeAtDragStart = record.volume;
    else if (slider == &panSlider)
        panAtDragStart = record.pan;
}

namespace
{

// The slider snaps to its single-precision step, so 0 reads back as a few millionths: a value within
// half a step of the start is the same position, and a click that moved nothing records nothing.
bool movedFrom(const juce::Slider& slider, double start)
{
    // For the volume half a step is 0.05 dB: a start of 0 that reads back as 0.000004 has not
    // moved, while one step of 0.1 has.
    return std::abs(slider.getValue() - start) >= slider.getInterval() / 2.0;
}

} // namespace

void TrackInfoPanel::sliderDragEnded(juce::Slider* slider)
{
    if (slider == &volumeSlider && movedFrom(volumeSlider, volumeAtDragStart))
        control.SetVolumeToUndoManager(trackIndex, volumeAtDragStart, volumeSlider.getValue());
    else if (slider == &panSlider && movedFrom(panSlider, panAtDragStart))
        control.SetPanToUndoManager(trackIndex, panAtDragStart, panSlider.getValue());
}

// Closes any earlier window, starts the rendering, then opens the progress window and the timer
// that follows it. It returns at once; the end is noticed in timerCallback().
void TrackInfoPanel::startFreeze()
{
    endFreezeWindow();
    control.FreezeTrack(trackIndex);

    freezeProgress = 0.0;
    auto* window = new FreezeProgressWindow();
    // Centring is left out when the header has no enclosing top-level component to centre on.
    if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
        window->centreAroundComponent(top, window->getWidth(), window->getHeight());
    // Held as a SafePointer because the window owns itself: the pointer turns null when the window
    // is deleted.
    freezeWindow = window;
    startTimer(freezeTimerMs);

    // Entered without a modal loop; the window deletes itself when it is dismissed.
    juce::Component::SafePointer<TrackInfoPanel> safe(this);
    window->enterModalState(false,
                            juce::ModalCallbackFunction::create(
                                [safe](int result)
                                {
                                    // Acts on Cancel only. endFreezeWindow() closes the window
                                    // with -1, so a freeze that has run to its end is not undone
                                    // here.
                                    if (result != 0 || safe == nullptr)
                                        return;
                                    safe->control.StopTrackSynthesis(safe->trackIndex);
                                    safe->control.UnfreezeTrack(safe->trackIndex);
                                    // Switched off without a notification; a click notification
                                    // would lead to askToUnfreeze().
                                    if (safe != nullptr && safe->freezeButton != nullptr)
                                        safe->freezeButton->setToggleState(false, juce::dontSendNotification);
                                }),
                            true);
}

void TrackInfoPanel::endFreezeWindow()
{
    // Any result but 0 would do: 0 means Cancel to the callback in startFreeze() and would stop
    // and unfreeze the track.
    if (auto* window = freezeWindow.getComponent())
        window->exitModalState(-1);
    // Cleared right away because the window is deleted only later; until then
    // getFreezeProgressWindow() would still return a closed window.
    freezeWindow = nullptr;
}

// Polls the control while it renders and does the closing work on the first tick that finds the
// rendering over, whether it finished or was cancelled.
void TrackInfoPanel::timerCallback()
{
    if (control.IsTrackFreezing(trackIndex))
    {
        // The length is the divisor below, so a track of length 0 shows no progress.
        if (const auto length = control.GetTrackLengthInSamples(trackIndex); length != 0)
        {
            // Rendered samples over the track's length: 110250 of 441000 gives 0.25.
            freezeProgress = static_cast<double>(static_cast<std::uint64_t>(control.GetFreezeProgress(trackIndex))) /
                             static_cast<double>(static_cast<std::uint64_t>(length));
            if (auto* window = dynamic_cast<FreezeProgressWindow*>(freezeWindow.getComponent()))
            {
                // The listener hears only what the window shows, so without a window it is not
                // called.
                window->shown = freezeProgress;
                if (freezeListener != nullptr)
                    freezeListener->freezeProgressShown(freezeProgress);
            }
        }
        return;
    }
    // The order matters to the listener: freezeEnded() comes last, when the timer is stopped, the
    // window closed and the button already shows the result.
    stopTimer();
    endFreezeWindow();
    const bool frozen = control.IsTrackFrozen(trackIndex);
    if (freezeButton != nullptr)
        freezeButton->setToggleState(frozen, juce::dontSendNotification);
    if (freezeListener != nullptr)
        freezeListener->freezeEnded(frozen);
}

// The click has already switched the button off while the track is still frozen. OK makes the
// track follow the button; any other answer switches the button back on.
void TrackInfoPanel::askToUnfreeze()
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType(juce::MessageBoxIconType::NoIcon)
                             .withTitle(kTitle)
                             .withMessage(TRANS("Unlock the track?"))
                             .withButton(TRANS("OK"))
                             .withButton(TRANS("Cancel"))
                             .withAssociatedComponent(getTopLevelComponent());
    juce::Component::SafePointer<TrackInfoPanel> safe(this);
    DialogService::get().showMessageBox(options,
                                        [safe](int result)
                                        {
                                            if (safe == nullptr)
                                                return;
                                            if (result == 1)
                                                safe->control.UnfreezeTrack(safe->trackIndex);
                                            else if (safe->freezeButton != nullptr)
                                                safe->freezeButton->setToggleState(true, juce::dontSendNotification);
                                        });
}

// In this class level 1 goes with refusals and failures, level 3 with a success.
void TrackInfoPanel::report(int level, const juce::String& text)
{
    StatusBarContainer::report(*this, level, text);
}

// Looked up on each call, so the answer follows both the control and the current speaker list.
std::optional<VoiceInformation_V2> TrackInfoPanel::currentVoice() const
{
    return findVoiceInformation(control.GetVoiceInformation(trackIndex), speakers);
}

// A `kind` of 0 accepts speakers of any type. The first match wins, and the pointer refers into
// `speakers`, so it is good only until that list is replaced.
const SpeakerInformation_V2* TrackInfoPanel::findSpeakerOf(const VoiceInformation_V2& voice, int kind) const
{
    for (const auto& speaker : speakers)
        if (kind == 0 || speaker.type == kind)
            for (const auto& candidate : speaker.voices)
                if (candidate == voice)
                    return &speaker;
    return nullptr;
}

// Returns true only once the control has loaded the voice. An unknown or uninstalled voice leaves
// the box's selection alone; a failed load clears it.
bool TrackInfoPanel::selectVoice(const VoiceInformation_V2& voice)
{
    const auto* speaker = findSpeakerOf(voice, 1);
    if (speaker == nullptr)
        return false;
    // A copy, because the messages below still need the name after LoadVoice() and the speaker
    // pointer should not be relied on by then.
    const auto name = speaker->name;
    if (!voice.isInstalled(1))
    {
        report(1, TRANS("Not Selectable: ") + name);
        return false;
    }
    const auto tree = createVoiceTree(voice, name, speaker->language);
    // The check comes first, so an invalid tree never reaches the control and ends in the same
    // failure message as a refused load.
    if (isValidVoiceTree(tree) && control.LoadVoice(trackIndex, tree))
    {
        // The box keeps its old selection until its owner names the loaded voice.
        if (voiceBox != nullptr)
            voiceBox->setSelectedVoice(voice);
        return true;
    }
    if (voiceBox != nullptr)
        voiceBox->setSelectedVoice(std::nullopt);
    report(1, TRANS("Failed to load voice: ") + name);
    return false;
}

void TrackInfoPanel::downloadVoice(const VoiceInformation_V2& voice)
{
    // A request is dropped silently without a manager, for a voice no listed speaker has, or while
    // the same voice is already downloading.
    if (downloads == nullptr || findSpeakerOf(voice, 0) == nullptr || downloads->isDownloading(voice))
        return;
    downloads->downloadVoice(voice);
}

bool TrackInfoPanel::isVoiceDownloading(const VoiceInformation_V2& voice)
{
    return downloads != nullptr && downloads->isDownloading(voice);
}

int TrackInfoPanel::getDownloadProgress(const VoiceInformation_V2& voice)
{
    return downloads != nullptr ? downloads->getDownloadProgress(voice) : 0;
}

void TrackInfoPanel::downloadSpeakerFile(const juce::URL& address, const SpeakerInformation_V2& speaker)
{
    // The speaker's last voice stands for the whole speaker when looking for a running download.
    // One without voices skips the test, as back() on an empty list is undefined.
    if (downloads == nullptr || (!speaker.voices.empty() && downloads->isDownloading(speaker.voices.back())))
        return;
    downloads->downloadSpeakerFile(address, speaker);
}

void TrackInfoPanel::deleteVoice(const VoiceInformation_V2& voice)
{
    // Compares the voice records; the loop further down compares file paths, which covers the
    // other tracks. All these refusals return without a message.
    if (const auto own = currentVoice(); own && *own == voice)
        return;
    // Only a folder inside the voices folder, whatever the record's names say.
    const auto folder = CatalogueFolders::voiceFolder(voice, voicesFolder);
    const auto file = CatalogueFolders::voiceFile(voice, voicesFolder);
    if (!folder || !file)
        return;
    // A voice that any song track sings with stays, this track's included.
    for (const auto& [id, path] : control.GetSelectedVoices(trackIndex))
        if (path == file->getFullPathName())
            return;

    // Links inside are removed as links, never followed.
    if (folder->deleteRecursively(false))
        report(3, TRANS("Voice files have been deleted."));
    else
        report(1, TRANS("Error in deleting voice files."));
    // Runs after a failure too, since a failed deletion may already have removed some of the
    // files.
    if (voiceBox != nullptr)
        voiceBox->updateSpeakerList(speakers);
}

std::map<juce::Uuid, juce::String> TrackInfoPanel::getSelectedVoices()
{
    const auto entries = control.GetSelectedVoices(trackIndex);
    // The map holds one path per id, should an id come up more than once.
    return {entries.begin(), entries.end()};
}
