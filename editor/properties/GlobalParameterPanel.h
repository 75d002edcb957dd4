#pragma once
// The song track's global parameter panel: five vertical sliders for the track-wide parameters
// (tune, vibrato depth and rate, alpha, huskiness) and one ratio slider per emotion of the voice,
// in a horizontally scrolling viewport under the title "Global Parameters" (shown above 160 pixels).
// Each slider commits at the end of a gesture only (drag, typed value, wheel step, double-click
// return), never while it moves; the emotion ratios always add up to 1, the others sharing a change
// equally. External changes (undo, project load) arrive through the wrapper's global-parameter tree.
//
// Message thread only.

#include "document/ParameterInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// One row of the global parameter table.
struct GlobalParameterSliderRow
{
    int index;
    double minimum, maximum, interval, defaultValue;
    bool explicitSkew;
    double skew;
    juce::String name;
    juce::Identifier property;
    bool effectMode; // stays editable while an effect build sings through the incoming voice
    int colourId;
    juce::String description;

    // The explicit factor, or the one that puts the default at the middle of the travel.
    double skewFactor() const;
};
// The five rows in parameter order, built once.
const std::vector<GlobalParameterSliderRow>& GlobalParameterSliderInfo();

// A global slider: a mark at the middle of its track (the default's position), dimmed when disabled.
class GlobalParamSlider : public juce::Slider
{
public:
    void paint(juce::Graphics& g) override;
};

class GlobalParameterPanel : public juce::Component
{
public:
    class Content : public juce::Component, private juce::ValueTree::Listener
    {
    public:
        static constexpr int columnWidth = 54;

        // `parameters` (not owned) must outlive the content.
        explicit Content(IGlobalParameter& parameters);
        ~Content() override;

        // Builds the emotion columns, or refreshes them in place when the count is the same.
        void updateEmotions(const juce::ValueTree& emotionList);

        GlobalParamSlider& getGlobalSlider(int i) { return *globalSliders[static_cast<size_t>(i)]; }
        juce::Label& getGlobalLabel(int i) { return *globalLabels[static_cast<size_t>(i)]; }
        int getNumEmotions() const { return static_cast<int>(emotionValues.size()); }
        juce::Slider& getEmotionSlider(int i) { return *emotionSliders[static_cast<size_t>(i)]; }
        juce::Label& getEmotionLabel(int i) { return *emotionLabels[static_cast<size_t>(i)]; }
        double getEmotionValue(int i) const { return emotionValues[static_cast<size_t>(i)].getValue(); }

        void lookAndFeelChanged() override;
        void resized() override;
        void paint(juce::Graphics&) override {}

    private:
        void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
        void rebalance(juce::Slider* changed);
        void commitEmotions();

        IGlobalParameter& parameters;
        const std::vector<GlobalParameterSliderRow>* rows;
        std::vector<std::unique_ptr<GlobalParamSlider>> globalSliders;
        std::vector<std::unique_ptr<juce::Label>> globalLabels;
        std::vector<juce::Value> emotionValues;
        std::vector<std::unique_ptr<juce::Slider>> emotionSliders;
        std::vector<std::unique_ptr<juce::Label>> emotionLabels;
        // Set while the content itself sets emotion values: no rebalance then.
        bool settingEmotions = false;
    };

    // `parameters` (not owned) must outlive the panel.
    explicit GlobalParameterPanel(IGlobalParameter& parameters);

    // With both flags, only the rows that stay editable in effect mode are enabled.
    void setParametersEnabled(bool enabled, bool effectMode);
    void updateContent(const juce::ValueTree& emotionList);
    Content* getContent() const { return dynamic_cast<Content*>(viewport.getViewedComponent()); }
    juce::Viewport& getViewport() { return viewport; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::Viewport viewport{"Content of global parameter panel"};
};
