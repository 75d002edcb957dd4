#include "editor/shell/NewsItemComponent.h"

#include "editor/widgets/DialogService.h"

namespace
{

constexpr int backgroundColour = 15;
constexpr int accentColour = 0;
constexpr int frameColour = 21;
constexpr float lineHeightFactor = 1.4285715f;

juce::Colour scaled(juce::Colour colour, float factor)
{
    const auto channel = [factor](juce::uint8 value) { return static_cast<juce::uint8>(value * factor); };
    return juce::Colour(channel(colour.getRed()), channel(colour.getGreen()), channel(colour.getBlue()),
                        colour.getAlpha());
}

float laidOutHeight(const juce::AttributedString& text, int width)
{
    juce::TextLayout layout;
    layout.createLayout(text, static_cast<float>(width), 10000000.0f);
    return layout.getHeight();
}

// Only a secure web page is opened; anything else the service sends is shown, never started.
bool isOpenableAddress(const juce::String& address)
{
    const juce::URL url(address.trim());
    return url.getScheme().equalsIgnoreCase("https") && url.getDomain().isNotEmpty();
}

} // namespace

class NewsItemComponent::Link : public juce::HyperlinkButton
{
public:
    Link(const juce::String& address, std::function<void()> afterClick)
        : juce::HyperlinkButton(address, juce::URL()), address(address), afterClick(std::move(afterClick))
    {
    }

protected:
    void clicked() override
    {
        if (isOpenableAddress(address))
            DialogService::get().openAddress(juce::URL(address.trim()));
        afterClick();
    }

private:
    juce::String address;
    std::function<void()> afterClick;
};

NewsItemComponent::NewsItemComponent(const NewsInformation& newsEntry, bool isRead, const juce::Font& sharedFont,
                                     const juce::String& displayLanguage)
    : entry(newsEntry), read(isRead), unreadButton("UnreadButton", {}, {}, {}), font(sharedFont),
      language(displayLanguage)
{
    const auto accent = findColour(accentColour);
    juce::Path circle;
    circle.addEllipse(2.0f, 2.0f, 11.0f, 11.0f);
    circle.closeSubPath();
    unreadButton.setShape(circle, true, false, false);
    unreadButton.setColours(juce::Colours::transparentBlack, accent.withAlpha(static_cast<juce::uint8>(0x4c)),
                            accent.withAlpha(static_cast<juce::uint8>(0x99)));
    unreadButton.setOnColours(accent, scaled(accent, 0.7692308f), scaled(accent, 0.625f));
    unreadButton.shouldUseOnColours(true);
    unreadButton.setOutline(findColour(frameColour), 1.5f);
    unreadButton.setClickingTogglesState(true);
    unreadButton.setToggleState(!read, juce::dontSendNotification);
    unreadButton.setTooltip(TRANS(read ? "Mark as unread" : "Mark as read"));
    unreadButton.onClick = [this] { toggleRead(); };
    addAndMakeVisible(unreadButton);

    link = std::make_unique<Link>(entry.url, [this] { linkClicked(); });
    link->setFont(font, false, juce::Justification::centredLeft);
    addAndMakeVisible(*link);
}

NewsItemComponent::~NewsItemComponent() = default;

void NewsItemComponent::linkClicked()
{
    // Opening the page counts as reading it; the toggle keeps showing what the user set.
    read = true;
}

void NewsItemComponent::toggleRead()
{
    read = !read;
    unreadButton.setTooltip(TRANS(read ? "Mark as unread" : "Mark as read"));
    repaint();
}

juce::String NewsItemComponent::formatDate(juce::Time time)
{
    return juce::String(time.getDayOfMonth()) + " " + TRANS(juce::Time::getMonthName(time.getMonth(), true)) + " " +
           juce::String(time.getYear()).paddedLeft('0', 4);
}

juce::AttributedString NewsItemComponent::createTitleText() const
{
    juce::AttributedString text;
    text.setWordWrap(juce::AttributedString::byWord);
    text.setJustification(juce::Justification::left);
    text.append(entry.getTitle(language), font.withTypefaceStyle("Bold"), findColour(juce::Label::textColourId));
    return text;
}

juce::AttributedString NewsItemComponent::createDateText() const
{
    juce::AttributedString text;
    text.setWordWrap(juce::AttributedString::byWord);
    text.setJustification(juce::Justification::centredRight);
    const auto dateFont =
        font.withTypefaceStyle("Regular").withHeight(juce::jlimit(0.1f, 10000.0f, font.getHeight() - 2.0f));
    text.append(formatDate(entry.releasedAt), dateFont,
                findColour(juce::Label::textColourId).withAlpha(static_cast<juce::uint8>(0xcc)));
    return text;
}

juce::AttributedString NewsItemComponent::createSummaryText() const
{
    juce::AttributedString text;
    text.setWordWrap(juce::AttributedString::byWord);
    text.setJustification(juce::Justification::left);
    text.append(entry.getSummary(language), font.withTypefaceStyle("Regular"), findColour(juce::Label::textColourId));
    return text;
}

int NewsItemComponent::getPreferredHeight(int width) const
{
    const auto textColumn = juce::jmax(0, width - 65);
    const auto height = font.getHeight() * lineHeightFactor + 40.0f + laidOutHeight(createTitleText(), textColumn) +
                        laidOutHeight(createDateText(), textColumn) + 10.0f +
                        laidOutHeight(createSummaryText(), textColumn);
    return juce::jmax(100, static_cast<int>(height));
}

void NewsItemComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(backgroundColour));
    if (!read)
        g.fillAll(findColour(accentColour).withAlpha(static_cast<juce::uint8>(0x33)));
    g.setColour(findColour(frameColour));
    g.drawRoundedRectangle(
        juce::Rectangle<int>(35, 10, juce::jmax(0, getWidth() - 45), juce::jmax(0, getHeight() - 20)).toFloat(), 5.0f,
        1.0f);

    auto y = 20.0f;
    auto left = static_cast<float>(availableHeight());
    const auto draw = [&](const juce::AttributedString& text)
    {
        juce::TextLayout layout;
        layout.createLayout(text, static_cast<float>(textWidth()), 10000000.0f);
        const auto height = juce::jmin(layout.getHeight(), left);
        layout.draw(g, {45.0f, y, static_cast<float>(textWidth()), height});
        y += height;
        left -= height;
    };
    draw(createTitleText());
    draw(createDateText());
    const auto gap = juce::jmin(10.0f, left);
    y += gap;
    left -= gap;
    draw(createSummaryText());
}

void NewsItemComponent::resized()
{
    unreadButton.setBounds(10, 10, 15, 15);
    const auto available = static_cast<float>(availableHeight());
    const auto linkHeight = juce::jmin(available, font.getHeight() * lineHeightFactor);
    link->setBounds(
        juce::Rectangle<float>(45.0f, 20.0f + available - linkHeight, static_cast<float>(textWidth()), linkHeight)
            .toNearestInt());
}

juce::HyperlinkButton& NewsItemComponent::getLink()
{
    return *link;
}
