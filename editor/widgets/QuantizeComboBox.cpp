#include "editor/widgets/QuantizeComboBox.h"

#include <juce_audio_processors/juce_audio_processors.h>

QuantizeComboBox::QuantizeComboBox(ControlPanelStatus* status_) : status(status_)
{
    setName("QuantizeComboBox");
}

const std::array<QuantizeComboBox::Quantization, 10>& QuantizeComboBox::quantizations()
{
    // The table is ControlPanelStatus's own: each row read back through a fresh status.
    static const std::array<Quantization, 10> table = []
    {
        std::array<Quantization, 10> rows{};
        for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        {
            ControlPanelStatus fresh;
            fresh.SetQuantizationByIndex(row);
            rows[static_cast<size_t>(row)] = fresh.GetQuantization();
        }
        return rows;
    }();
    return table;
}

juce::String QuantizeComboBox::menuText(const Quantization& entry)
{
    return "1/" + juce::String(entry.denominator) + (entry.triplet ? "(Triplet)" : "");
}

juce::String QuantizeComboBox::boxText(const Quantization& entry)
{
    return "1/" + juce::String(entry.denominator) + (entry.triplet ? " T " : "");
}

juce::PopupMenu QuantizeComboBox::createMenu()
{
    const int current = status->GetQuantization().id;
    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    const auto& rows = quantizations();
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
    {
        const auto& entry = rows[static_cast<size_t>(row)];
        juce::PopupMenu::Item item(menuText(entry));
        item.setID(entry.id).setEnabled(true).setTicked(entry.id == current);
        // The menu may close after the box is gone.
        item.setAction(
            [box = juce::Component::SafePointer<QuantizeComboBox>(this), row]
            {
                if (box != nullptr)
                    box->status->SetQuantizationByIndex(row);
            });
        menu.addItem(std::move(item));
    }
    return menu;
}

juce::PopupMenu::Options QuantizeComboBox::createMenuOptions()
{
    const int current = status->GetQuantization().id;
    return juce::PopupMenu::Options()
        .withTargetComponent(this)
        .withParentComponent(findParentComponentOfClass<juce::AudioProcessorEditor>())
        .withItemThatMustBeVisible(current)
        .withInitiallySelectedItem(current)
        .withMinimumWidth(getWidth())
        .withMaximumNumColumns(1);
}

void QuantizeComboBox::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || !isEnabled() || event.eventComponent != this)
        return;
    createMenu().showMenuAsync(createMenuOptions());
}

void QuantizeComboBox::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());

    auto background = findColour(juce::ComboBox::backgroundColourId);
    if (isMouseOver(true))
        background = background.contrasting(0.05f);
    g.setColour(background);
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 3.0f);

    g.setColour(findColour(juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle(0.5f, 0.5f, juce::jmax(0.0f, w - 1.0f), juce::jmax(0.0f, h - 1.0f), 3.0f, 1.0f);

    juce::Path arrow;
    arrow.startNewSubPath(w - 17.0f, h / 2.0f - 2.0f);
    arrow.lineTo(w - 12.5f, h / 2.0f + 3.0f);
    arrow.lineTo(w - 8.0f, h / 2.0f - 2.0f);
    g.setColour(findColour(juce::ComboBox::arrowColourId).withAlpha(isEnabled() ? 0.9f : 0.2f));
    g.strokePath(arrow, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const juce::Rectangle<int> textArea(8, 3, juce::jmax(0, getWidth() - 11), juce::jmax(0, getHeight() - 6));
    if (textArea.isEmpty())
        return;
    g.setColour(findColour(juce::Label::textColourId));
    g.setFont(juce::Font("Arial", 15.0f, juce::Font::plain));
    g.drawText(boxText(status->GetQuantization()), textArea, juce::Justification::centredLeft, true);
}
