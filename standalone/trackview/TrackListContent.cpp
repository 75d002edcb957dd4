/*
 * Keeps one header panel per track and turns mouse gestures on them into calls on the track
 * control. Row height and vertical offset come in through setters, and layoutHeaders derives the
 * headers' bounds from them. The headers' mouse events arrive here through nested listeners:
 * mouseDrag sets dropIndex, paintOverChildren draws it as a line, and mouseUp clears it and
 * requests the move. Once tracks have been added or removed, rebuildHeaders(false) has to run,
 * because a refresh keeps the old set of headers.
 */
#include "standalone/trackview/TrackListContent.h"

#include <algorithm>

TrackListContent::TrackListContent(ITrackControl& trackControl, std::vector<SpeakerInformation_V2> list,
                                   SpeakerDataDownloadManager* downloadManager, std::optional<juce::File> folder)
    : control(trackControl), speakers(std::move(list)), downloads(downloadManager), voicesFolder(std::move(folder))
{
    rebuildHeaders(false);
}

TrackListContent::~TrackListContent()
{
    for (auto& header : headers)
        header->removeMouseListener(this);
}

void TrackListContent::setRowHeight(double pixels)
{
    rowHeight = pixels;
    rebuildHeaders(true);
    layoutHeaders();
}

void TrackListContent::setVerticalOffset(double pixels)
{
    verticalOffset = pixels;
    rebuildHeaders(true);
    layoutHeaders();
}

void TrackListContent::rebuildHeaders(bool refreshOnly)
{
    if (refreshOnly)
    {
        for (auto& header : headers)
            header->refresh();
        return;
    }
    for (auto& header : headers)
        header->removeMouseListener(this);
    // Pointers obtained earlier from getHeader dangle from here on.
    headers.clear();
    for (int i = 0; i < control.GetNumTracks(); ++i)
    {
        auto header = std::make_unique<TrackInfoPanel>(i, control, speakers, downloads, voicesFolder);
        // The true includes nested children, so a drag that starts on the name label reaches
        // mouseDrag too.
        header->addMouseListener(this, true);
        headers.push_back(std::move(header));
    }
    layoutHeaders();
}

void TrackListContent::setSpeakers(const std::vector<SpeakerInformation_V2>& list)
{
    // The copy is kept because rebuildHeaders hands it to headers made later.
    speakers = list;
    for (auto& header : headers)
        header->setSpeakers(speakers);
}

void TrackListContent::layoutHeaders()
{
    // Row height and offset are truncated separately, before multiplying, so rows stay evenly
    // spaced: with height 60 and offset 90.5, header 2 lies at -90 + 120 = 30.
    const int row = static_cast<int>(rowHeight);
    for (size_t i = 0; i < headers.size(); ++i)
    {
        addAndMakeVisible(*headers[i]);
        headers[i]->setBounds(0, -static_cast<int>(verticalOffset) + static_cast<int>(i) * row, getWidth(), row);
    }
}

TrackInfoPanel* TrackListContent::getHeader(int index) const
{
    return index >= 0 && index < getNumHeaders() ? headers[static_cast<size_t>(index)].get() : nullptr;
}

int TrackListContent::dropIndexAt(int y) const
{
    // At least 1, since it is the divisor below. Adding half a row rounds to the nearest gap: with
    // rows of 60 and no offset, y = 80 gives 110 / 60 = 1 and y = 100 gives 130 / 60 = 2.
    const int row = std::max(1, static_cast<int>(rowHeight));
    const int gap = (static_cast<int>(verticalOffset) + y + row / 2) / row;
    return std::clamp(gap, 0, control.GetNumTracks());
}

juce::PopupMenu TrackListContent::createAddTrackMenu()
{
    juce::PopupMenu menu;
    menu.addItem(TrackInfoPanel::menuAddSongTrack, TRANS("Add Song Track"));
    menu.addItem(TrackInfoPanel::menuAddAudioTrack, TRANS("Add Audio Track"));
    return menu;
}

void TrackListContent::showAddTrackMenu(ITrackControl& control, juce::Component& owner)
{
    // The menu outlives this call. If the owner is deleted before a choice is made, the callback
    // returns without touching control; a dismissed menu yields 0, which matches neither item.
    juce::Component::SafePointer<juce::Component> safe(&owner);
    createAddTrackMenu().showMenuAsync(juce::PopupMenu::Options(),
                                       [safe, &control](int item)
                                       {
                                           if (safe == nullptr)
                                               return;
                                           if (item == TrackInfoPanel::menuAddSongTrack)
                                               control.AddTrack(TrackRecord::SongTrack, -1, {});
                                           else if (item == TrackInfoPanel::menuAddAudioTrack)
                                               control.AddTrack(TrackRecord::AudioTrack, -1, {});
                                       });
}

void TrackListContent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(16));
    g.setColour(findColour(21));
    g.drawRect(getLocalBounds(), 1);
}

void TrackListContent::paintOverChildren(juce::Graphics& g)
{
    if (dropIndex == -1)
        return;
    g.setColour(findColour(juce::CaretComponent::caretColourId));
    // Three pixels centred on the gap's edge: gap 2 with rows of 60 and offset 30 covers y 89 to
    // 91.
    g.fillRect(0, static_cast<int>(dropIndex * rowHeight - verticalOffset) - 1, getWidth(), 3);
}

void TrackListContent::resized()
{
    layoutHeaders();
}

bool TrackListContent::isHeaderOrItsName(const juce::Component* component) const
{
    for (const auto& header : headers)
        if (component == header.get() || component == &header->getNameLabel())
            return true;
    return false;
}

void TrackListContent::mouseDrag(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || !event.mouseWasDraggedSinceMouseDown() ||
        !isHeaderOrItsName(event.eventComponent))
        return;
    // The event's position is relative to the header or label that was pressed, hence the
    // conversion.
    dropIndex = dropIndexAt(event.getEventRelativeTo(this).getPosition().y);
    repaint();
}

void TrackListContent::mouseUp(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() && event.eventComponent == this)
    {
        showAddTrackMenu(control, *this);
        return;
    }
    if (dropIndex == -1)
        return;
    // The drop state is ended before the move is requested, so whatever the call sets off no
    // longer finds a drag in progress. The target is a gap, not a row, and can equal the track
    // count.
    const int target = dropIndex;
    dropIndex = -1;
    repaint();
    control.MoveSelectedTracks(target);
}
