#pragma once
// The property page of one tempo mark: a slider from 20 to 400 BPM that moves in whole BPM while
// dragged and takes typed values to 0.001, under a read-out of the voice's recommended tempo range.
// The end of a gesture writes "Tempo" as one "Change Tempo" step; an accepted tempo that rounds
// outside the range shows a notice at level 2 (none when the range is empty, lower = upper).
//
// Message thread only.

#include "editor/properties/MarkPropertyContent.h"

class TempoPropertyContent : public MarkPropertyContent
{
public:
    class TempoSlider : public juce::Slider
    {
    public:
        // Whole BPM while dragging; other values unchanged.
        double snapValue(double attemptedValue, DragMode dragMode) override;
    };

    // `lower` and `upper`: the recommended range in whole BPM.
    TempoPropertyContent(IMusicalMark* marks, const juce::ValueTree& mark, int index, int lower, int upper);

    TempoSlider& getSlider() { return slider; }
    // " (Recommended Tempo: 90 - 140 BPM)", as drawn.
    juce::String getRangeText() const;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void commitTempo();

    TempoSlider slider;
    int lower, upper;
};
