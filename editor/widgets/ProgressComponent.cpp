#include "editor/widgets/ProgressComponent.h"

namespace
{
// As often as the bar itself looks at its value.
constexpr int copyMilliseconds = 30;
} // namespace

ProgressComponent::ProgressComponent() : cancel(TRANS("Cancel"))
{
    addAndMakeVisible(bar);
    addAndMakeVisible(cancel);
    cancel.addListener(this);
}

ProgressComponent::~ProgressComponent()
{
    stopTimer();
    cancel.removeListener(this);
}

void ProgressComponent::setMessage(const juce::String& text)
{
    message = text;
    repaint();
}

void ProgressComponent::timerCallback()
{
    shownProgress = juce::jlimit(0.0, 1.0, progress.load(std::memory_order_relaxed));
}

void ProgressComponent::buttonClicked(juce::Button* button)
{
    if (button == &cancel)
        if (auto* parent = getParentComponent())
            parent->postCommandMessage(commandId);
}

void ProgressComponent::visibilityChanged()
{
    const bool visible = isVisible();
    bar.setVisible(visible);
    cancel.setVisible(visible);
    if (visible)
    {
        timerCallback();
        startTimer(copyMilliseconds);
    }
    else
    {
        stopTimer();
    }
}

void ProgressComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    bar.setBounds(15, h / 2, w - 30, h / 6);
    cancel.setBounds((w - 80) / 2, h - 45, 80, 30);
}

void ProgressComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(15).withAlpha(static_cast<juce::uint8>(0xb2)));
    g.setColour(findColour(juce::TextEditor::textColourId));
    g.setFont(20.0f);
    const int h = getHeight();
    g.drawText(TRANS(message), 0, h / 4, getWidth(), h - h / 4 - h / 2, juce::Justification::centred, true);
}
