#include "editor/widgets/LoadingSpinnerComponent.h"

LoadingSpinnerComponent::~LoadingSpinnerComponent()
{
    stopTimer();
}

void LoadingSpinnerComponent::visibilityChanged()
{
    if (isVisible())
        startTimer(tickMilliseconds);
    else
        stopTimer();
}

void LoadingSpinnerComponent::paint(juce::Graphics& g)
{
    auto& lookAndFeel = getLookAndFeel();
    g.fillAll(
        lookAndFeel.findColour(juce::ResizableWindow::backgroundColourId).withAlpha(static_cast<juce::uint8>(0x99)));
    const int side = 288;
    lookAndFeel.drawSpinningWaitAnimation(g, lookAndFeel.findColour(juce::Label::textColourId),
                                          (getWidth() - 512) / 2 + 112, (getHeight() - side) / 2, side, side);
}
