/*
 * Turns the play position into a clock in the score and shows the tempo and time signature found
 * there, next to the tuning. Edits go out through the singer, a popup or a command, and the labels
 * are then read again instead of keeping what was typed. Change messages from the Score refresh
 * tempo and beat, those from the undo manager the tuning. resized() picks one of the layout modes
 * by height, and paint() relies on that choice. Saved state covers the grid, the two record
 * switches and the tool, while the label texts are always derived.
 */
#include "standalone/songtrackview/SingerControlPanel.h"

#include "document/MarkTexts.h"
#include "editor/properties/TimeSignaturePopupComponent.h"

#include <cmath>

namespace
{

constexpr int fillColourId = 16;
// The order is that of the rows in resized(), which picks captions by index.
constexpr const char* captionTexts[]{"TEMPO", "BEAT", "TUNING", "QUANTIZE"};

const juce::Identifier statusId{"ControlPanelStatus"};
const juce::Identifier quantizationId{"Quantization"};
const juce::Identifier recordNoteId{"RecordNote"};
const juce::Identifier recordTempoId{"RecordTempo"};
const juce::Identifier editToolId{"EditTool"};

// A var holding a bool, a double or a string is refused, so such a value in a state tree is not
// converted.
bool isInteger(const juce::var& v)
{
    return v.isInt() || v.isInt64();
}

juce::String tuningTextFor(double tuningPitch)
{
    // The pitch is the natural logarithm of the ratio to 440 Hz: 0 gives "440.0 Hz" and about
    // 0.00454 gives "442.0 Hz".
    const double hz = std::round(std::exp(tuningPitch) * 440.0 * 10.0) / 10.0;
    return juce::String(hz, 1) + " Hz";
}

} // namespace

SingerControlPanel::SingerControlPanel(HVSingerWrapper& singer_, TransportPositionStatus& playStatus_,
                                       ControlPanelStatus& status_, juce::ApplicationCommandManager& commandManager_,
                                       AbstractPanelController* owner_)
    : singer(singer_), playStatus(playStatus_), status(status_), commandManager(commandManager_), owner(owner_),
      quantizeBox(&status_), editToolBar(commandManager_)
{
    addAndMakeVisible(quantizeBox);
    for (size_t i = 0; i < captions.size(); ++i)
    {
        auto& caption = captions[i];
        caption.setText(juce::translate(captionTexts[i]), juce::dontSendNotification);
        caption.setFont(juce::Font("Arial", 11.0f, juce::Font::plain));
        caption.setJustificationType(juce::Justification::centredTop);
        caption.setEditable(false, false, false);
        caption.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible(caption);
    }
    for (auto* value : {&tempoText, &beatText, &tuningText})
    {
        value->setFont(juce::Font("Arial", 18.0f, juce::Font::plain));
        value->setJustificationType(juce::Justification::centred);
        value->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible(*value);
    }
    tempoText.setName("tempo text");
    beatText.setName("beat text");
    tuningText.setName("tuning text");

    updateTempoEditability();
    tempoText.onTextChange = [this] { tempoTextEdited(); };
    // The two labels receive their own mouse events, so the panel has to listen to them for
    // mouseDoubleClick() to hear of a double-click there.
    beatText.addMouseListener(this, false);
    tuningText.addMouseListener(this, false);

    addAndMakeVisible(editToolBar);
    editToolBar.setSelectedTool(static_cast<int>(status.editTool));

    refreshTempoAndBeat();
    if (auto* undo = singer.GetUndoManager())
        undo->addChangeListener(this);
    refreshTuning();
}

SingerControlPanel::~SingerControlPanel()
{
    // The undo manager outlives the panel and would otherwise go on calling a destroyed listener.
    if (auto* undo = singer.GetUndoManager())
        undo->removeChangeListener(this);
    beatText.removeMouseListener(this);
    tuningText.removeMouseListener(this);
}

void SingerControlPanel::refreshTempoAndBeat()
{
    const auto snapshot = playStatus.GetSnapshot();
    const auto seconds = snapshot.position.getTimeInSeconds();
    if (!seconds.hasValue())
        return;
    auto& score = singer.GetScore();
    const int clock = score.GetTempoTrack().SecondsToClock(Seconds{*seconds}).value;
    // 120 and 4/4 are what the labels show if the lookups leave these variables untouched.
    double tempo = 120.0;
    score.GetTempoTrack().GetTempo(clock, tempo);
    int beats = 4, beatType = 4;
    score.GetTimeSignatureTrack().GetTimeSignature(clock, beats, beatType);
    // Without dontSendNotification this would fire onTextChange and so run tempoTextEdited() on
    // every refresh.
    tempoText.setText(juce::String(tempo, 2), juce::dontSendNotification);
    beatText.setText(juce::String::formatted("%u/%u", static_cast<unsigned>(beats), static_cast<unsigned>(beatType)),
                     juce::dontSendNotification);
}

void SingerControlPanel::refreshTuning()
{
    tuningText.setText(tuningTextFor(singer.GetTuningPitch()), juce::dontSendNotification);
}

void SingerControlPanel::updateTempoEditability()
{
    const bool stopped = playStatus.GetSnapshot().playingState == TransportPositionStatus::kStopped;
    // The last argument keeps an edit when the label loses focus, so clicking elsewhere enters the
    // typed text.
    tempoText.setEditable(false, stopped, false);
}

void SingerControlPanel::tempoTextEdited()
{
    const auto seconds = playStatus.GetSnapshot().position.getTimeInSeconds();
    if (!seconds.hasValue())
        return;
    auto& tempoTrack = singer.GetScore().GetTempoTrack();
    const int clock = tempoTrack.SecondsToClock(Seconds{*seconds}).value;
    int index = -1;
    const juce::ValueTree current = tempoTrack.GetEventAt(clock, index);
    // A ValueTree is a shared handle: editing `current` would change the score directly, bypassing
    // ChangeMark(). The conditions below run from left to right, so ChangeMark() is reached only
    // with an existing mark, an accepted text and a real difference. Typing 120 over 120 stops at
    // isEquivalentTo().
    juce::ValueTree edited = current.createCopy();
    // A text that is no acceptable tempo, or the tempo already in force, records nothing: the label
    // goes back to the tempo in force.
    const bool changed = index >= 0 && SetTempoValue(edited, tempoText.getText()) && !edited.isEquivalentTo(current) &&
                         singer.ChangeMark(index, edited, false);
    // Runs for stored and refused texts alike, and before the callback, so a listener already
    // finds the label up to date.
    refreshTempoAndBeat();
    if (changed && onTempoChanged)
        onTempoChanged(edited);
}

void SingerControlPanel::showTimeSignatureChooser()
{
    const auto snapshot = playStatus.GetSnapshot();
    const auto seconds = snapshot.position.getTimeInSeconds();
    if (!seconds.hasValue() || snapshot.playingState != TransportPositionStatus::kStopped)
        return;
    auto& score = singer.GetScore();
    const int clock = score.GetTempoTrack().SecondsToClock(Seconds{*seconds}).value;
    int index = -1;
    const juce::ValueTree mark = score.GetTimeSignatureTrack().GetEventAt(clock, index);
    if (index < 0)
        return;
    juce::PopupMenu menu;
    // The menu is shown asynchronously, so the panel may be gone by the time the popup calls back;
    // the pointer then reads null.
    juce::Component::SafePointer<SingerControlPanel> self(this);
    menu.addCustomItem(-1,
                       std::make_unique<TimeSignaturePopupComponent>(&singer, mark, index,
                                                                     [self]
                                                                     {
                                                                         if (self != nullptr)
                                                                             self->refreshTempoAndBeat();
                                                                     }),
                       nullptr, {});
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&beatText));
}

void SingerControlPanel::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &singer.GetScore())
        refreshTempoAndBeat();
    else if (source == singer.GetUndoManager())
        refreshTuning();
}

void SingerControlPanel::quantizationChanged(ControlPanelStatus&)
{
    repaint();
    if (owner != nullptr)
        owner->viewChanged();
}

void SingerControlPanel::mouseDoubleClick(const juce::MouseEvent& event)
{
    // Double-clicks on the panel's own background arrive here too and match neither label.
    if (event.eventComponent == &beatText)
        showTimeSignatureChooser();
    else if (event.eventComponent == &tuningText)
        commandManager.invokeDirectly(changeTuningPitchCommand, true);
}

void SingerControlPanel::paint(juce::Graphics& g)
{
    g.setColour(findColour(fillColourId));
    // The heights are three rows of resized(), 3 * 46 = 138 with captions and 3 * 33 = 99 without,
    // so they have to change together with `rowHeight`.
    g.fillRect(4, 0, juce::jmax(0, getWidth() - 8), captionsMode ? 138 : 99);
}

void SingerControlPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The thresholds grow with the width. At a width of 90, k is 60: margins start at a height of
    // 196 and captions at 235. Captions mode therefore implies margins mode.
    const int k = (2 * w) / 3;
    const int contentWidth = w >= 9 ? w - 8 : 0;
    marginsMode = h >= k + 136;
    captionsMode = h >= k + 175;
    for (auto& caption : captions)
        caption.setVisible(captionsMode);

    // Each step below takes at most what remains, so in a short column the lower rows shrink to
    // nothing and no height turns negative.
    int remaining = juce::jmax(h, 0);
    int y = 0;
    if (marginsMode)
    {
        const int m = juce::jmin(remaining, 5);
        remaining -= m;
        y = m;
    }
    // A captioned row of 46 holds a gap of 2, a caption of 11 and content of 30, with 3 to spare.
    // The quantize row uses those 3 as its `skip`, and so needs 35 instead of 33 when there are no
    // captions.
    const int rowHeight = captionsMode ? 46 : 33;
    const int quantizeRowHeight = captionsMode ? 46 : 35;

    // Lays out one row from `y`: the caption (in captions mode), then `skip` pixels, then `content`.
    auto layRow = [&](int height, juce::Label& caption, int skip, juce::Component& content)
    {
        const int rowHeightHere = juce::jmin(remaining, height);
        remaining -= rowHeightHere;
        int top = y;
        int rest = rowHeightHere;
        y += rowHeightHere;
        if (captionsMode)
        {
            const int gap = juce::jmin(rest, 2);
            rest -= gap;
            top += gap;
            const int c = juce::jmin(rest, 11);
            caption.setBounds(4, top, contentWidth, c);
            rest -= c;
            top += c;
        }
        const int s = juce::jmin(rest, skip);
        rest -= s;
        top += s;
        content.setBounds(4, top, contentWidth, juce::jmin(rest, 30));
    };
    layRow(rowHeight, captions[0], 0, tempoText);
    layRow(rowHeight, captions[1], 0, beatText);
    layRow(rowHeight, captions[2], 0, tuningText);
    layRow(quantizeRowHeight, captions[3], 3, quantizeBox);

    if (marginsMode)
    {
        const int gap = juce::jmin(remaining, 5);
        // The tool bar gets whatever is left. At 90 by 235, the margin and four rows of 46 take
        // 189 of the height, leaving 46; after the gap it is 41 high and starts at 194.
        editToolBar.setBounds(4, y + gap, contentWidth, remaining - gap);
    }
    else
        editToolBar.setBounds(4, y, contentWidth, remaining);
}

void SingerControlPanel::saveState(juce::ValueTree& state) const
{
    // Removing the old child first keeps repeated saves into one tree from piling up copies.
    if (auto old = state.getChildWithName(statusId); old.isValid())
        state.removeChild(old, nullptr);
    juce::ValueTree child(statusId);
    child.setProperty(quantizationId, status.GetQuantization().id, nullptr);
    child.setProperty(recordNoteId, status.recordNotes, nullptr);
    child.setProperty(recordTempoId, status.recordTempo, nullptr);
    child.setProperty(editToolId, static_cast<int>(status.editTool), nullptr);
    state.appendChild(child, nullptr);
}

void SingerControlPanel::restoreState(const juce::ValueTree& state)
{
    const auto child = state.getChildWithName(statusId);
    if (!child.isValid())
        return;
    // The stored value is an id that counts from 1, while the setter takes an index from 0: id 3
    // selects index 2. A missing property reads as a void var, fails the type check and leaves the
    // current setting alone, here and below.
    if (const auto& q = child[quantizationId]; isInteger(q))
        status.SetQuantizationByIndex(static_cast<int>(q) - 1);
    if (const auto& v = child[recordNoteId]; v.isBool())
        status.recordNotes = static_cast<bool>(v);
    if (const auto& v = child[recordTempoId]; v.isBool())
        status.recordTempo = static_cast<bool>(v);
    // Only a number of one of the six tools names a tool.
    if (const auto& e = child[editToolId];
        isInteger(e) && static_cast<juce::int64>(e) >= 0 && static_cast<juce::int64>(e) < EditToolBar::toolCount)
    {
        // The range was checked on the 64-bit value, so a huge number cannot wrap into a valid
        // tool when it is narrowed to int for the tool bar.
        status.editTool = static_cast<juce::int64>(e);
        editToolBar.setSelectedTool(static_cast<int>(status.editTool));
    }
}
