#include "editor/widgets/SpeakerItemComponent.h"

#include "editor/settings/Config.h"
#include "editor/widgets/Artwork.h"

#include <cmath>

namespace
{

juce::Font sized(juce::Font font, float height)
{
    font.setHeight(juce::jlimit(0.1f, 10000.0f, height));
    return font;
}

int textWidth(const juce::Font& font, const juce::String& text)
{
    return static_cast<int>(std::ceil(font.getStringWidthFloat(text)));
}

} // namespace

SpeakerItemComponent::SpeakerItemComponent(juce::String language, std::vector<LanguageDescription> entries,
                                           int pictureWidth, int height)
    : juce::PopupMenu::CustomComponent(true), displayLanguage(Config::getInstance().getDisplayLanguage()),
      languageName(std::move(language)), speakerInformations(std::move(entries)), imageWidth(pictureWidth),
      rowHeight(height)
{
}

SpeakerItemComponent::~SpeakerItemComponent() = default;

void SpeakerItemComponent::lookAndFeelChanged()
{
    displayLanguage = Config::getInstance().getDisplayLanguage();
}

const LanguageDescription* SpeakerItemComponent::chooseEntry(const std::vector<LanguageDescription>& entries,
                                                             const juce::String& language)
{
    if (entries.empty())
        return nullptr;
    if (entries.size() == 1)
        return &entries.front();
    for (const auto& entry : entries)
        if (entry.language.substring(0, 2) == language)
            return &entry;
    return &entries.front();
}

void SpeakerItemComponent::getIdealSize(int& idealWidth, int& idealHeight)
{
    const auto font = getLookAndFeel().getPopupMenuFont();
    const float fh = font.getHeight();
    const int g = static_cast<int>(fh * 0.6f + 10.0f);
    const juce::String text = getItem() != nullptr ? getItem()->text : juce::String();
    int c = std::max(imageWidth - 4, g + textWidth(sized(font, fh - 1.5f), text));
    c = std::max(c, g + textWidth(sized(font, fh - 5.0f), languageName));
    if (const auto* entry = chosenEntry())
        c = std::max(c, g + textWidth(sized(font, fh - 5.0f), entry->name));
    idealWidth = imageWidth - 4 + c;
    idealHeight = rowHeight;
}

void SpeakerItemComponent::paint(juce::Graphics& g)
{
    const auto* item = getItem();
    if (item == nullptr)
        return;
    const int w = getWidth();
    const int h = getHeight();
    const bool highlighted = (item->isTicked || isItemHighlighted()) && item->isEnabled;

    g.setColour(highlighted ? findColour(juce::PopupMenu::highlightedBackgroundColourId) : findColour(16));
    g.fillRect(1, 1, std::max(0, w - 2), std::max(0, h - 2));

    const int ih = std::max(0, h - 4);
    const int ps = pictureBoxWidth(w);
    int rw = std::max(0, w - 4) - ps;
    const juce::Rectangle<float> pictureBox(2.0f, 2.0f, static_cast<float>(ps), static_cast<float>(ih));
    g.setColour(juce::Colours::white);
    g.fillRect(pictureBox);
    if (item->image != nullptr)
        item->image->drawWithin(g, pictureBox,
                                juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    else if (placeholder != nullptr || (placeholder = Artwork::createDrawable("SpeakerPlaceholder.png")))
        placeholder->drawWithin(g, pictureBox,
                                juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    if (highlighted)
        g.setColour(findColour(juce::PopupMenu::highlightedTextColourId));
    else
    {
        auto colour = findColour(juce::PopupMenu::textColourId);
        g.setColour(item->isEnabled ? colour : colour.withMultipliedAlpha(0.5f));
    }

    const auto font = getLookAndFeel().getPopupMenuFont();
    const float fh = font.getHeight();
    const float arrowH = fh * 0.6f;
    const int aw = std::min(rw, static_cast<int>(arrowH));
    const float x = static_cast<float>(ps + 2 + rw - aw);
    rw -= aw;
    const float ym = static_cast<float>(2 + (ih - aw) / 2);
    juce::Path arrow;
    arrow.startNewSubPath(x, ym - arrowH / 2.0f);
    arrow.lineTo(x + arrowH * 0.6f, ym);
    arrow.lineTo(x, ym + arrowH / 2.0f);
    g.strokePath(arrow, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const juce::Rectangle<int> textArea(ps + 2 + std::min(3, rw), 2, rw - std::min(3, rw), ih);
    g.setFont(sized(font, fh - 1.5f));
    g.drawFittedText(item->text, textArea, juce::Justification::topLeft, 1);
    g.setFont(sized(font, fh - 5.0f));
    if (const auto* entry = chosenEntry())
    {
        g.drawFittedText(entry->name, textArea, juce::Justification::centredLeft, 1);
        g.drawFittedText(languageName, textArea, juce::Justification::bottomLeft, 1);
    }
    else
        g.drawFittedText(languageName, textArea, juce::Justification::centredLeft, 1);
}
