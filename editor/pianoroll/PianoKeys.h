#pragma once
// The keyboard strip at the left of the piano roll: its keys line up with the roll's rows, every C is
// labelled with its octave, the key under the mouse shows its name, a key outside the range
// recommended for the voice warns by tooltip, and presses, releases and double clicks go to the
// listeners (the note layer, which plays the key). Message thread.

#include "document/MainPanelStatus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class PianoKeys : public juce::Component, public juce::SettableTooltipClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void pianoKeyDoubleClicked(int key) = 0;
        virtual void pianoKeyPressed(int key) = 0;
        virtual void pianoKeyReleased() = 0;
    };

    // `view` is the shared visible range, not owned. Reads "diplay_middle_c".
    PianoKeys(bool respondsToClicks, const MainPanelStatus* view);

    // Whether presses and double clicks reach the listeners (off while the track plays).
    void setRespondsToClicks(bool responds) { respondsToClicks = responds; }
    // Equal keys mean no recommendation.
    void setRecommendedRange(int low, int high);

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    // "C4" for key 60 with a middle-C offset of 0.
    juce::String keyName(int key) const;

    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;

    // The key the hover box names, -1 when none.
    int getHoveredKey() const;

private:
    int keyAt(float y) const;

    bool respondsToClicks;
    const MainPanelStatus* view;
    int middleCOffset = 0;
    int recommendedLow = 0, recommendedHigh = 0;
    // Where the last mouse event over the strip was; the hover box follows it.
    std::optional<juce::Point<float>> mousePosition;
    juce::ListenerList<Listener> listeners;
};
