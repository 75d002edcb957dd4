#pragma once
// The left column of the track panel: a 30-pixel strip with a plus button that adds a song or an audio
// track at the end, the track headers (TrackListContent) below it and a 12-pixel strip at the bottom.
// Message thread.

#include "standalone/trackview/TrackListContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

class TrackListArea : public juce::Component, public juce::Button::Listener
{
public:
    TrackListArea(ITrackControl& control, std::vector<SpeakerInformation_V2> speakers,
                  SpeakerDataDownloadManager* downloads, std::optional<juce::File> voicesFolder = std::nullopt);
    ~TrackListArea() override;

    TrackListContent& getContent() { return content; }
    void setSpeakers(const std::vector<SpeakerInformation_V2>& list) { content.setSpeakers(list); }
    juce::DrawableButton& getPlusButton() { return plusButton; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    ITrackControl& control;
    juce::DrawableButton plusButton{"plus button", juce::DrawableButton::ImageOnButtonBackground};
    TrackListContent content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TrackListArea)
};
