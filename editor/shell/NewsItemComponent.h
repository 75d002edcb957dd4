#pragma once
// One card of the news panel: the entry's title, release date and summary in the display language, a
// link to its page and a round toggle that marks it read or unread (on = unread); unread cards are
// tinted. The link opens only "https" addresses, through DialogService. Message thread.

#include "services/news/NewsInformation.h"

#include <juce_gui_basics/juce_gui_basics.h>

class NewsItemComponent : public juce::Component
{
public:
    NewsItemComponent(const NewsInformation& entry, bool read, const juce::Font& font, const juce::String& language);
    ~NewsItemComponent() override;

    // The height the card needs at `width`, at least 100.
    int getPreferredHeight(int width) const;
    // The toggle's click: flips the read mark, its tooltip and repaints.
    void toggleRead();

    bool isRead() const { return read; }
    const NewsInformation& getEntry() const { return entry; }
    juce::ShapeButton& getUnreadButton() { return unreadButton; }
    juce::HyperlinkButton& getLink();

    juce::AttributedString createTitleText() const;
    juce::AttributedString createDateText() const;
    juce::AttributedString createSummaryText() const;

    // "5 Mar 2024": day, translated short month name and year of `time` in local time.
    static juce::String formatDate(juce::Time time);

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    class Link;
    int textWidth() const { return juce::jmax(0, getWidth() - 65); }
    int availableHeight() const { return juce::jmax(0, getHeight() - 40); }
    void linkClicked();

    NewsInformation entry;
    bool read;
    juce::ShapeButton unreadButton;
    std::unique_ptr<Link> link;
    juce::Font font;
    juce::String language;

    JUCE_DECLARE_NON_COPYABLE(NewsItemComponent)
};
