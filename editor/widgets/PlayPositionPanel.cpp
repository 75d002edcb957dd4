#include "editor/widgets/PlayPositionPanel.h"

PlayPositionPanel::PlayPositionPanel(const MainPanelStatus* view_) : view(view_)
{
    setInterceptsMouseClicks(false, false);
}

void PlayPositionPanel::setPosition(double clock)
{
    if (clock != position)
        position = clock;
}

void PlayPositionPanel::paint(juce::Graphics& g)
{
    const int start = view->viewStart;
    const int end = view->viewEnd;
    if (end <= start)
        return;
    const double span = static_cast<double>(end) - static_cast<double>(start);
    const auto x = static_cast<float>((position - start) * (getWidth() / span));
    g.setColour(juce::Colour(0xffffffffu));
    g.fillRect(x - 0.5f, 2.0f, 1.0f, static_cast<float>(getHeight() - 2));
    juce::Path head;
    head.addTriangle(x - 4.5f, 1.0f, x + 4.5f, 1.0f, x, 7.0f);
    g.fillPath(head);
}

double getPlayHeadSeconds(const juce::AudioPlayHead::PositionInfo& position)
{
    if (const auto seconds = position.getTimeInSeconds())
        return *seconds;
    return 0.0;
}
