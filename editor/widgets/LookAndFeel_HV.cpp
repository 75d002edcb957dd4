/*
 * Extends JUCE's V4 look with a table of dark and light colours, its own drawing of several
 * widgets and the program's interface typefaces. The colours are written into the look-and-feel at
 * construction and on each change of mode, and the drawing methods read them back by id when they
 * paint. Fonts asked for by the default sans-serif name or as Arial get the program's face, and
 * whatever has no special case here falls back to V4.
 */
#include "editor/widgets/LookAndFeel_HV.h"

#include "editor/settings/ColourScheme.h"
#include "editor/settings/FolderLayout.h"

namespace
{

// Reads the whole file into memory, since the typeface is created from data and not from a path.
// An unset path, an unreadable file or an empty one gives null, which the callers treat as "no
// such face".
juce::Typeface::Ptr loadFace(const juce::File& file)
{
    juce::MemoryBlock data;
    if (file == juce::File() || !file.loadFileAsData(data) || data.isEmpty())
        return nullptr;
    // Face 0 of a collection: "Noto Sans CJK JP".
    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}

// The program's faces, loaded once and released when JUCE shuts down, before its leak checks run.
struct UiTypefaces : juce::DeletedAtShutdown
{
    // Clears the static instance pointer, which would otherwise still point at the deleted object
    // after shutdown.
    ~UiTypefaces() override { clearSingletonInstance(); }

    juce::Typeface::Ptr get(bool bold)
    {
        if (!loaded)
        {
            // Set before loading, so that a missing font file is tried once and not again at each
            // font lookup.
            loaded = true;
            regular = loadFace(FolderLayout::process().UiFontFile);
            boldFace = loadFace(FolderLayout::process().UiBoldFontFile);
        }
        // Bold text uses the regular face when there is no bold one. The result is null when the
        // regular face is missing too, and getTypefaceForFont then asks V4.
        return bold && boldFace != nullptr ? boldFace : regular;
    }

    juce::Typeface::Ptr regular, boldFace;
    bool loaded = false;
    // This variant creates the instance without a lock, so the first use must not come from two
    // threads at once.
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(UiTypefaces)
};

JUCE_IMPLEMENT_SINGLETON(UiTypefaces)

} // namespace

LookAndFeel_HV::LookAndFeel_HV(bool dark_) : dark(dark_)
{
    applyColourScheme();
}

// Changes only the colours stored here and tells no component. Widgets that copied colours, as
// EditToolBar does, pick up the new ones in lookAndFeelChanged, which the caller has to bring
// about.
void LookAndFeel_HV::setDarkMode(bool newDark)
{
    if (newDark == dark)
        return;
    dark = newDark;
    applyColourScheme();
}

void LookAndFeel_HV::applyColourScheme()
{
    // Overwrites what the V4 constructor set for the same ids; an id the table lacks keeps its V4
    // colour in both modes.
    for (const auto& record : ::ColourScheme)
        setColour(record.id, juce::Colour(dark ? record.dark : record.light));
    // In place: setColourScheme would set the V4 colours again over the table's.
    getCurrentColourScheme().setUIColour(juce::LookAndFeel_V4::ColourScheme::UIColour::widgetBackground,
                                         juce::Colour(dark ? widgetBackgroundDark : widgetBackgroundLight));
}

void LookAndFeel_HV::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                      bool shouldDrawButtonAsDown)
{
    // Only buttons in a radio group get the round mark; a group id of 0 means a plain tick box,
    // drawn by V4.
    if (button.getRadioGroupId() == 0)
    {
        LookAndFeel_V4::drawToggleButton(g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }
    // Font and ring scale with the height up to a 15-point font. A button 24 high gives font 15, a
    // ring of 16.5 and y = 3.75; one 10 high gives font 7.5.
    const auto fontSize = juce::jmin(15.0f, static_cast<float>(button.getHeight()) * 0.75f);
    const auto mark = fontSize * 1.1f;
    const auto y = (static_cast<float>(button.getHeight()) - mark) * 0.5f;

    g.setColour(button.findColour(juce::ToggleButton::tickDisabledColourId));
    g.drawEllipse(4.0f, y, mark, mark, 1.0f);
    if (button.getToggleState())
    {
        const auto inset = 0.25f * mark + 1.0f;
        // The dot is half the ring less 2 pixels: a ring of 16.5 has an inset of 5.125 and a dot
        // of 6.25. For a ring under 4 pixels that would be negative, hence the lower bound.
        const auto size = juce::jmax(0.0f, mark - 2.0f * inset);
        g.setColour(button.findColour(juce::ToggleButton::tickColourId));
        g.fillEllipse(4.0f + inset, y + inset, size, size);
    }

    g.setColour(button.findColour(juce::ToggleButton::textColourId));
    g.setFont(fontSize);
    // Changes the opacity of the colour already set, so it has to follow setColour, which would
    // reset it.
    if (!button.isEnabled())
        g.setOpacity(0.5f);
    // The ring ends at 4 + mark, so about 6 pixels remain between it and the text.
    const auto left = juce::roundToInt(mark) + 10;
    g.drawFittedText(button.getButtonText(), {left, 0, juce::jmax(0, button.getWidth() - left - 2), button.getHeight()},
                     juce::Justification::centredLeft, 10);
}

void LookAndFeel_HV::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                  juce::ComboBox& box)
{
    // Boxes inside a property panel's choice row get square corners, others a radius of 3.
    const auto corner = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
    const juce::Rectangle<float> bounds(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle(bounds, corner);
    g.setColour(box.findColour(juce::ComboBox::outlineColourId));
    // Half a pixel inwards, so the 1-pixel line lies wholly inside the box and is not clipped at
    // its edge.
    g.drawRoundedRectangle(bounds.reduced(0.5f, 0.5f), corner, 1.0f);

    const auto w = static_cast<float>(width);
    const auto h2 = static_cast<float>(height / 2);
    juce::Path chevron;
    // Placed from the right edge; the button rectangle JUCE passes in is ignored. In a box of 100
    // x 24 the points are (83, 10), (87, 15) and (92, 10).
    chevron.startNewSubPath(w - 17.0f, h2 - 2.0f);
    chevron.lineTo(w - 13.0f, h2 + 3.0f);
    chevron.lineTo(w - 8.0f, h2 - 2.0f);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId).withAlpha(box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath(chevron, juce::PathStrokeType(1.0f));
}

void LookAndFeel_HV::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // Ends at width - 19, just left of the arrow that drawComboBox starts at width - 17. The two
    // offsets have to change together, or long text runs under the arrow.
    label.setBounds(1, 1, box.getWidth() - 20, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

void LookAndFeel_HV::drawMenuBarBackground(juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll(findColour(16));
}

void LookAndFeel_HV::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                  juce::TextLayout& textLayout)
{
    // As V4 draws the box, but with the icon inside the 80-pixel column left of the text instead of a
    // disc that the box's corner cuts off.
    constexpr float cornerSize = 4.0f;
    constexpr int iconColumn = 80;
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle(alert.getLocalBounds().toFloat(), cornerSize, 2.0f);
    const auto bounds = alert.getLocalBounds().reduced(1);
    // The outline is drawn first and the fill is then confined to one pixel inside the window, so
    // a 1-pixel rim of it stays visible.
    g.reduceClipRegion(bounds);
    g.setColour(alert.findColour(juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle(bounds.toFloat(), cornerSize);

    // Stays 0 for a box without an icon, so its text starts at the left edge.
    int iconSpaceUsed = 0;
    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        // As high as the text, but kept between 16 and 48. Text 30 high gives an icon of 30,
        // placed (80 - 30) / 2 = 25 pixels into the column.
        const int size = juce::jmin(48, juce::jmax(16, textArea.getHeight()));
        const juce::Rectangle<float> icon(static_cast<float>(bounds.getX() + (iconColumn - size) / 2),
                                          static_cast<float>(bounds.getY() + 30), static_cast<float>(size),
                                          static_cast<float>(size));
        juce::Path shape;
        juce::Colour colour;
        char character = '?';
        if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
        {
            character = '!';
            shape.addTriangle(icon.getCentreX(), icon.getY(), icon.getRight(), icon.getBottom(), icon.getX(),
                              icon.getBottom());
            shape = shape.createPathWithRoundedCorners(4.0f);
            colour = juce::Colour(0xffff2a00).withAlpha(0.6f);
        }
        else
        {
            if (alert.getAlertType() == juce::MessageBoxIconType::InfoIcon)
                character = 'i';
            shape.addEllipse(icon);
            colour = juce::Colour(0xff00b0b9).withAlpha(0.6f);
        }
        juce::GlyphArrangement glyph;
        // The exclamation mark is laid out in the lower 85 percent of the square, where the
        // triangle is wide enough for it; the other characters use the full height of the disc.
        glyph.addFittedText({icon.getHeight() * 0.7f, juce::Font::bold},
                            juce::String::charToString(static_cast<juce::juce_wchar>(character)), icon.getX(),
                            icon.getY() + (character == '!' ? icon.getHeight() * 0.15f : 0.0f), icon.getWidth(),
                            icon.getHeight() * (character == '!' ? 0.85f : 1.0f), juce::Justification::centred, 1);
        glyph.createPath(shape);
        // The character's outline was added to the same path as the shape. With even-odd filling
        // the overlap counts as outside, so one fill leaves the character as a hole through which
        // the background shows.
        shape.setUsingNonZeroWinding(false);
        g.setColour(colour);
        g.fillPath(shape);
        iconSpaceUsed = iconColumn;
    }

    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    const juce::Rectangle<int> text(bounds.getX() + iconSpaceUsed, 30, bounds.getWidth(),
                                    bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw(g, text.toFloat());
}

void LookAndFeel_HV::drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                                     const juce::String& textToShow)
{
    // Progress outside 0 to 1 is how JUCE marks a bar of unknown length. That case and square bars
    // are left to V4.
    if (width == height || progress < 0.0 || progress > 1.0)
    {
        juce::LookAndFeel_V4::drawProgressBar(g, bar, width, height, progress, textToShow);
        return;
    }
    // The filled part is cut from the rounded track, so that a few percent is a sliver of the bar and
    // not a small oval of its own.
    const auto track = bar.getLocalBounds().toFloat();
    const float corner = track.getHeight() * 0.5f;
    g.setColour(bar.findColour(juce::ProgressBar::backgroundColourId));
    g.fillRoundedRectangle(track, corner);
    {
        // Limits the rounded clip to this block; without the restore the text below would be
        // clipped to the track as well.
        juce::Graphics::ScopedSaveState saved(g);
        juce::Path shape;
        shape.addRoundedRectangle(track, corner);
        g.reduceClipRegion(shape);
        g.setColour(bar.findColour(juce::ProgressBar::foregroundColourId));
        // On a bar of 200 x 20, progress 0.05 fills 10 pixels, which the clip shapes to the
        // track's rounded left end.
        g.fillRect(track.withWidth(track.getWidth() * static_cast<float>(progress)));
    }
    if (textToShow.isNotEmpty())
    {
        // Contrasts with both bar colours, since the centred text may lie across the filled and
        // the empty part.
        g.setColour(juce::Colour::contrasting(bar.findColour(juce::ProgressBar::backgroundColourId),
                                              bar.findColour(juce::ProgressBar::foregroundColourId)));
        g.setFont(static_cast<float>(height) * 0.6f);
        g.drawText(textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}

void LookAndFeel_HV::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<int> bounds(width, height);
    const auto background = findColour(juce::TooltipWindow::backgroundColourId);
    // The whole rectangle first, so that the rounded corners are not see-through.
    g.setColour(background);
    g.fillRect(bounds);
    g.fillRoundedRectangle(bounds.toFloat(), 5.0f);
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    // The half-pixel offset and the size less 1 keep the line inside the tip; the lower bound
    // avoids a negative size for an empty one.
    g.drawRoundedRectangle(0.5f, 0.5f, static_cast<float>(juce::jmax(0, width - 1)),
                           static_cast<float>(juce::jmax(0, height - 1)), 5.0f, 1.0f);

    // Laid out as V4 lays it out.
    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::centred);
    attributed.append(text, juce::Font(13.0f, juce::Font::bold), findColour(juce::TooltipWindow::textColourId));
    juce::TextLayout layout;
    // The font and the 400-pixel limit decide the line breaks. Changing either can give a layout
    // that no longer fits the width and height passed in.
    layout.createLayoutWithBalancedLineLengths(attributed, 400.0f);
    layout.draw(g, {static_cast<float>(width), static_cast<float>(height)});
}

void LookAndFeel_HV::drawStretchableLayoutResizerBar(juce::Graphics& g, int, int, bool, bool isMouseOver,
                                                     bool isMouseDragging)
{
    // At rest nothing is drawn and the bar is invisible. The cast selects the 0-255 overload of
    // withAlpha, where 0x80 is about half opaque.
    if (isMouseOver || isMouseDragging)
        g.fillAll(findColour(0).withAlpha(static_cast<juce::uint8>(0x80)));
}

juce::Typeface::Ptr LookAndFeel_HV::getTypefaceForFont(const juce::Font& font)
{
    const auto name = font.getTypefaceName();
    // A font that names another typeface skips this and keeps its own. When the program's face
    // could not be loaded, V4's choice is used for these names as well.
    if (name == juce::Font::getDefaultSansSerifFontName() || name == "Arial")
        if (auto face = cjkTypeface(font.isBold()))
            return face;
    return LookAndFeel_V4::getTypefaceForFont(font);
}

juce::Typeface::Ptr LookAndFeel_HV::cjkTypeface(bool bold)
{
    return UiTypefaces::getInstance()->get(bold);
}
