/*
 * Draws and drives one menu row that carries a tick, a bar or no mark. A click arrives in mouseUp,
 * a keyboard choice through the action that addTo sets up; both end in choose, which moves the
 * state on and tells the owner. Only the first of these calls counts, so a component serves a
 * single choice. Text and colours are not stored here but read from the menu item when the row is
 * measured or painted.
 */
#include "editor/widgets/TriStatePopupMenuComponent.h"

#include <algorithm>
#include <cmath>

TriStatePopupMenuComponent::TriStatePopupMenuComponent(State initialState)
    : juce::PopupMenu::CustomComponent(true), state(initialState)
{
}

void TriStatePopupMenuComponent::addTo(juce::PopupMenu& menu, int itemId, const juce::String& text,
                                       std::unique_ptr<TriStatePopupMenuComponent> item, juce::Colour colour)
{
    // Ownership passes from the unique_ptr to a reference count shared by the item and its action,
    // so the component lives as long as either holds it.
    juce::ReferenceCountedObjectPtr<TriStatePopupMenuComponent> component(item.release());
    juce::PopupMenu::Item entry(text);
    entry.itemID = itemId;
    entry.isEnabled = true;
    entry.colour = colour;
    entry.customComponent = component;
    // A keyboard choice closes the menu without a click on the component; the action then applies it.
    entry.action = [component] { component->choose(); };
    menu.addItem(std::move(entry));
}

void TriStatePopupMenuComponent::choose()
{
    if (chosen)
        return;
    // Set before the callback, so neither a nested call nor the action that follows a click can
    // move the state again. Without it a click on an off item would turn it on here and off again
    // when the action runs.
    chosen = true;
    switch (state)
    {
    case off:
        state = on;
        break;
    case on:
        state = off;
        break;
    case mixed:
        state = leaveMixedOn ? on : off;
        break;
    }
    if (onStateChange)
        onStateChange(state);
}

void TriStatePopupMenuComponent::mouseUp(const juce::MouseEvent& event)
{
    // A press that is dragged off the row and released elsewhere chooses nothing.
    if (event.eventComponent != this || !contains(event.getPosition()))
        return;
    choose();
    triggerMenuItem();
}

juce::String TriStatePopupMenuComponent::itemText() const
{
    const auto* item = getItem();
    if (item == nullptr)
        return {};
    // The shortcut is measured as part of one line, although paint draws it apart at the right
    // end; the three spaces reserve a gap between the two.
    if (item->shortcutKeyDescription.isNotEmpty())
        return item->text + "   " + item->shortcutKeyDescription;
    return item->text;
}

void TriStatePopupMenuComponent::getIdealSize(int& idealWidth, int& idealHeight)
{
    getLookAndFeel().getIdealPopupMenuItemSize(itemText(), false, -1, idealWidth, idealHeight);
}

void TriStatePopupMenuComponent::paint(juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    const auto* item = getItem();
    const bool enabled = item == nullptr || item->isEnabled;
    const int w = getWidth(), h = getHeight();
    auto textColour =
        item != nullptr && item->colour != juce::Colour() ? item->colour : findColour(juce::PopupMenu::textColourId);
    juce::Rectangle<int> r(1, 1, w - 2, h - 2);
    if (isItemHighlighted() && enabled)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        textColour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    if (!enabled)
        textColour = textColour.withMultipliedAlpha(0.5f);
    g.setColour(textColour);

    auto font = lf.getPopupMenuFont();
    const float maxFontHeight = static_cast<float>(h - 2) / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight(std::clamp(maxFontHeight, 0.1f, 10000.0f));
    g.setFont(font);

    const int k = std::min(w / 20, 5);
    r = r.reduced(k, 0);
    const int left = r.getX();
    // The mark column follows the largest font the row allows: for h = 24 it is lround(22 / 1.3) =
    // 17 pixels, if the row is that wide. It is cut from the left in every state, so the text does
    // not shift when the mark changes.
    const int m = std::min(r.getWidth(), static_cast<int>(std::lround(static_cast<float>(h - 2) / 1.3f)));
    if (state == on)
    {
        const auto tick = lf.getTickShape(1.0f);
        const juce::Rectangle<float> area(static_cast<float>(left) + m / 5.0f, 1.0f, 3.0f * m / 5.0f,
                                          static_cast<float>(h - 2));
        g.fillPath(tick, tick.getTransformToScaleToFit(area, true));
    }
    else if (state == mixed)
    {
        g.fillRect(juce::Rectangle<float>(static_cast<float>(left + 4), 1.0f + 0.45f * static_cast<float>(h - 2),
                                          static_cast<float>(m - 8), static_cast<float>(h - 2) / 10.0f));
    }
    r.removeFromLeft(m);
    r.removeFromRight(3);
    if (item != nullptr)
    {
        g.drawFittedText(item->text, r, juce::Justification::centredLeft, 1);
        if (item->shortcutKeyDescription.isNotEmpty())
        {
            auto small = font;
            small.setHeight(std::clamp(font.getHeight() * 0.75f, 0.1f, 10000.0f));
            small.setHorizontalScale(0.95f);
            g.setFont(small);
            g.drawText(item->shortcutKeyDescription, r, juce::Justification::centredRight, true);
        }
    }
}
