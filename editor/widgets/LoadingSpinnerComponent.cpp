/*
 * Animates by an alarm that tick sets again for as long as the component is visible.
 */
#include "editor/widgets/LoadingSpinnerComponent.h"

LoadingSpinnerComponent::LoadingSpinnerComponent(WidgetClock& widgetClock)
    : clock(widgetClock), ticks(widgetClock.makeAlarm([this] { tick(); }))
{
}

LoadingSpinnerComponent::~LoadingSpinnerComponent()
{
    // The alarm's callback captures this, so it is dropped before anything else.
    ticks.reset();
}

void LoadingSpinnerComponent::visibilityChanged()
{
    animating = isVisible();
    if (animating)
        ticks->setFor(clock.nowMilliseconds() + tickMilliseconds);
    else
        ticks->cancel();
}

void LoadingSpinnerComponent::tick()
{
    repaint();
    // Counted from now, not from the missed deadline, so late ticks do not pile up.
    if (animating)
        ticks->setFor(clock.nowMilliseconds() + tickMilliseconds);
}

void LoadingSpinnerComponent::paint(juce::Graphics& g)
{
    auto& lookAndFeel = getLookAndFeel();
    g.fillAll(
        lookAndFeel.findColour(juce::ResizableWindow::backgroundColourId).withAlpha(static_cast<juce::uint8>(0x99)));
    const int side = 288;
    // Amounts to centring: at width 800, 144 + 112 = 256 = (800 - 288) / 2.
    lookAndFeel.drawSpinningWaitAnimation(g, lookAndFeel.findColour(juce::Label::textColourId),
                                          (getWidth() - 512) / 2 + 112, (getHeight() - side) / 2, side, side);
}
