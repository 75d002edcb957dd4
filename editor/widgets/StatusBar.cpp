#include "editor/widgets/StatusBar.h"

StatusBar::StatusBar(WidgetClock& widgetClock) : clock(widgetClock), expiry(widgetClock.makeAlarm([this] { expire(); }))
{
}

StatusBar::~StatusBar()
{
    expiry.reset();
}

void StatusBar::showMessage(int newLevel, const juce::String& newText)
{
    {
        const juce::ScopedLock scoped(lock);
        level = newLevel;
        text = newText;
    }
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        restart();
        return;
    }
    // JUCE repaints and starts timers on the message thread only.
    juce::MessageManager::callAsync(
        [safe = juce::Component::SafePointer<StatusBar>(this)]
        {
            if (auto* bar = safe.getComponent())
                bar->restart();
        });
}

std::pair<int, juce::String> StatusBar::getMessage() const
{
    const juce::ScopedLock scoped(lock);
    return {level, text};
}

void StatusBar::restart()
{
    repaint();
    expiry->setFor(clock.nowMilliseconds() + showMilliseconds);
}

void StatusBar::expire()
{
    {
        const juce::ScopedLock scoped(lock);
        text.clear();
        level = 0;
    }
    repaint();
}

void StatusBar::paint(juce::Graphics& g)
{
    const auto [shownLevel, shownText] = getMessage();
    paintMessage(g, shownLevel, shownText);
}

void StatusBar::paintMessage(juce::Graphics& g, int shownLevel, const juce::String& shownText)
{
    if (shownLevel == 0 || shownText.isEmpty())
    {
        g.fillAll(findColour(15));
        return;
    }
    switch (shownLevel)
    {
    case 1:
        g.fillAll(juce::Colour(failureColour));
        g.setColour(juce::Colours::white);
        break;
    case 2:
        g.fillAll(juce::Colour(noticeColour));
        g.setColour(juce::Colours::white);
        break;
    default:
        g.fillAll(findColour(15));
        g.setColour(findColour(juce::Label::textColourId));
        break;
    }
    g.setFont(juce::Font(15.0f, juce::Font::plain));
    g.drawText(shownText, juce::Rectangle<int>(10, 0, juce::jmax(0, getWidth() - 10), getHeight()),
               juce::Justification::centredLeft, true);
}
