/*
 * Places the plus button and the track headers within the column's bounds, and turns a click on
 * the button into TrackListContent's add-track menu, which calls the track control itself.
 */
#include "standalone/trackview/TrackListArea.h"

#include "editor/widgets/Artwork.h"

#include <algorithm>

TrackListArea::TrackListArea(ITrackControl& trackControl, std::vector<SpeakerInformation_V2> speakers,
                             SpeakerDataDownloadManager* downloads, std::optional<juce::File> voicesFolder)
    : control(trackControl), content(trackControl, std::move(speakers), downloads, std::move(voicesFolder))
{
    const auto plus = Artwork::createDrawable("TrackListPlus.svg");
    plusButton.setImages(plus.get());
    plusButton.setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight |
                                 juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    plusButton.addListener(this);
    addAndMakeVisible(plusButton);
    addAndMakeVisible(content);
}

TrackListArea::~TrackListArea()
{
    plusButton.removeListener(this);
}

void TrackListArea::paint(juce::Graphics& g)
{
    g.fillAll(findColour(15));
    g.setColour(findColour(21));
    g.drawRect(getLocalBounds(), 1);
}

void TrackListArea::resized()
{
    const int w = getWidth(), h = getHeight();
    const int top = std::min(h, 30);
    // Five pixels stay free on either side of the button: at a width of 200, usable is 190 and the
    // button spans x 175 to 195.
    const int usable = std::max(w - 10, 0);
    const int side = std::min(usable, 20);
    plusButton.setBounds(usable - side + 5, 5, side, std::max(top - 10, 0));
    // The inner min keeps the height from going negative: at a total height of 35, the 5 pixels
    // below the top strip go to the bottom one and the headers get 0.
    content.setBounds(0, top, w, (h - top) - std::min(h - top, 12));
}

void TrackListArea::buttonClicked(juce::Button* button)
{
    if (button == &plusButton)
        TrackListContent::showAddTrackMenu(control, *this);
}
