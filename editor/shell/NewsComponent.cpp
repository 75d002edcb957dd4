#include "editor/shell/NewsComponent.h"

NewsComponent::NewsComponent(const NewsList& news, const juce::Array<int>& readIds, int width, int componentHeight,
                             int header, const juce::Font& font, const juce::String& language)
    : juce::Component("NewsComponent"), contentWidth(width), headerHeight(header), itemFont(font)
{
    addAndMakeVisible(viewport);
    auto content = std::make_unique<NewsContent>(componentHeight - headerHeight);
    for (const auto& entry : news.entries)
        content->addItem(std::make_unique<NewsItemComponent>(entry, readIds.contains(entry.id), itemFont, language));
    content->setSize(contentWidth, 0);
    viewport.setViewedComponent(content.release(), true);
    fitContent();
}

NewsComponent::~NewsComponent()
{
    juce::Array<int> readIds;
    if (const auto* content = getContent())
        for (int i = 0; i < content->getNumItems(); ++i)
            if (const auto& item = content->getItem(i); item.isRead())
                readIds.add(item.getEntry().id);
    // An owner that set no callback simply hears nothing; the panel must not fail while it goes.
    if (onReadListReported)
        onReadListReported(readIds);
    viewport.setViewedComponent(nullptr);
}

void NewsComponent::fitContent()
{
    auto* content = getContent();
    if (content == nullptr)
        return;
    content->setSize(contentWidth, content->getHeight());
    if (viewport.isVerticalScrollBarShown() && content->getHeight() > viewport.getMaximumVisibleHeight())
        content->setSize(contentWidth - viewport.getScrollBarThickness(), content->getHeight());
}

void NewsComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(15));
    g.setColour(findColour(21));
    g.fillRect(juce::Rectangle<float>(10.0f, static_cast<float>(headerHeight) - 0.5f,
                                      static_cast<float>(getWidth() - 20), 1.0f));
    g.setColour(findColour(juce::Label::textColourId));
    g.setFont(itemFont.boldened());
    g.drawText(TRANS("New Arrivals"),
               juce::Rectangle<int>(10, 10, getWidth() - 20, juce::jmin(getHeight(), headerHeight) - 20),
               juce::Justification::centredLeft, true);
}

void NewsComponent::resized()
{
    viewport.setBounds(0, headerHeight, getWidth(), getHeight() - headerHeight);
    fitContent();
}
