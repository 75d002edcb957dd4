/*
 * Paints the keyboard strip and turns mouse positions into keys, using KeyRows for both directions
 * so that drawing and hit testing agree. Mouse moves and drags store a position and repaint;
 * paintOverChildren then derives the hovered key from it and draws the name box on top. Presses,
 * double clicks and releases go to the listeners and leave that position alone.
 */
#include "editor/pianoroll/PianoKeys.h"
#include "editor/pianoroll/KeyRows.h"

#include "editor/settings/Config.h"
#include "editor/settings/ConstantTables.h"

namespace
{
constexpr float labelLeft = 0.6333f;
constexpr float labelWidth = 0.36667f;

bool isBlack(int pitchClass)
{
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

// How far above its row a white key starts (in rows) and how many rows tall it is.
void whiteKeyShape(int pitchClass, double& raise, double& factor)
{
    // Seven white keys share twelve rows without gaps or overlap. Counting rows down from the top
    // of E, E covers 0 to 1.75, D starts a quarter above its row at 1.75 and ends at 3.25, and C
    // runs from 3.25 to 5. Changing one value therefore means changing its neighbour.
    switch (pitchClass)
    {
    case 0:
    case 5:
        raise = 0.75, factor = 1.75;
        break;
    case 2:
        raise = 0.25, factor = 1.5;
        break;
    case 7:
        raise = 0.5, factor = 1.75;
        break;
    case 9:
        raise = 0.25, factor = 1.75;
        break;
    default:
        raise = 0.0, factor = 1.75;
        break; // E and B
    }
}
} // namespace

PianoKeys::PianoKeys(bool respondsToClicks, const MainPanelStatus* view)
    : respondsToClicks(respondsToClicks), view(view)
{
    middleCOffset = Config::getInstance().getDisplayMiddleC();
}

void PianoKeys::setRecommendedRange(int low, int high)
{
    recommendedLow = low;
    recommendedHigh = high;
    repaint();
}

juce::String PianoKeys::keyName(int key) const
{
    // The double modulo keeps the table index within 0 to 11 for negative keys too. Key 60 with an
    // offset of 1 gives 60 / 12 - 1 - 1 = 3, so "C3".
    return PitchClassNames()[((key % 12) + 12) % 12] + juce::String(key / 12 - middleCOffset - 1);
}

int PianoKeys::keyAt(float y) const
{
    return KeyRows(*view, getWidth(), getHeight()).keyAt(y);
}

void PianoKeys::paint(juce::Graphics& g)
{
    g.fillAll(findColour(16));
    const KeyRows rows(*view, getWidth(), getHeight());
    if (!rows.verticalValid())
        return;
    const double h = rows.rowHeight();
    const float width = static_cast<float>(getWidth());
    // Goes one key past each end because white keys reach outside their own row and may still show
    // at the edge.
    for (int k = rows.lowestKey() - 1; k <= rows.topKey() + 1; ++k)
    {
        const int pitchClass = ((k % 12) + 12) % 12;
        if (isBlack(pitchClass))
            continue;
        double raise = 0.0, factor = 0.0;
        whiteKeyShape(pitchClass, raise, factor);
        const double top = rows.rowTop(k);
        g.setColour(juce::Colours::white);
        // Starting 2 pixels left of the strip hides the rounded left corners. The offset of 1 and
        // the height reduced by 2 let the background show as a thin line between keys.
        g.fillRoundedRectangle(-2.0f, static_cast<float>(top - raise * h + 1.0), width + 2.0f,
                               static_cast<float>(factor * h - 2.0), 3.0f);
        if (pitchClass == 0)
        {
            g.setColour(juce::Colours::black);
            g.setFont(juce::Font("Arial", 14.0f, juce::Font::plain));
            g.drawText("C" + juce::String(k / 12 - middleCOffset - 1),
                       juce::Rectangle<float>(labelLeft * width, static_cast<float>(top), labelWidth * width,
                                              static_cast<float>(h)),
                       juce::Justification::centred, true);
        }
    }
    // Black keys come second, as they lie over the white shapes that extend into their rows.
    g.setColour(juce::Colours::black);
    for (int k = rows.lowestKey() - 1; k <= rows.topKey(); ++k)
        if (isBlack(((k % 12) + 12) % 12))
            g.fillRoundedRectangle(-3.0f, static_cast<float>(rows.rowTop(k)), labelLeft * width + 3.0f,
                                   static_cast<float>(h), 3.0f);
}

int PianoKeys::getHoveredKey() const
{
    // The bottom edge is exclusive: at height 300, y = 300 is already outside. No stored position
    // also means no key.
    if (!mousePosition || mousePosition->y < 0.0f || mousePosition->y >= static_cast<float>(getHeight()))
        return -1;
    return keyAt(mousePosition->y);
}

void PianoKeys::paintOverChildren(juce::Graphics& g)
{
    const int key = getHoveredKey();
    if (key < 0)
        return;
    const KeyRows rows(*view, getWidth(), getHeight());
    const float width = static_cast<float>(getWidth());
    const juce::Rectangle<float> box(labelLeft * width, static_cast<float>(rows.rowTop(key)), labelWidth * width,
                                     static_cast<float>(rows.rowHeight()));
    g.setColour(juce::Colour(0xffefefefu));
    g.fillRect(box);
    g.setColour(juce::Colours::black);
    g.setFont(juce::Font("Arial", 14.0f, juce::Font::plain));
    g.drawText(keyName(key), box, juce::Justification::centred, true);
}

void PianoKeys::mouseMove(const juce::MouseEvent& event)
{
    mousePosition = event.getEventRelativeTo(this).position;
    // Clearing first removes an old warning once the mouse is back in range. With a range of 48 to
    // 72, key 73 warns and 72 does not; equal bounds switch the warning off.
    setTooltip({});
    const int key = keyAt(event.position.y);
    if (recommendedLow != recommendedHigh && key >= 0 && (key < recommendedLow || key > recommendedHigh))
        setTooltip(TRANS("This note is outside the recommended range for the selected voice library."));
    repaint();
}

void PianoKeys::mouseDown(const juce::MouseEvent& event)
{
    // Events that began on another component can arrive here as well and are not key presses.
    if (event.eventComponent != this || !respondsToClicks)
        return;
    if (const int key = keyAt(event.position.y); key >= 0)
        listeners.call([key](Listener& l) { l.pianoKeyPressed(key); });
}

void PianoKeys::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (event.eventComponent != this || !respondsToClicks)
        return;
    if (const int key = keyAt(event.position.y); key >= 0)
        listeners.call([key](Listener& l) { l.pianoKeyDoubleClicked(key); });
}

// Does not ask respondsToClicks, so a key pressed before clicks were switched off still gets its
// release. Listeners must therefore accept a release without a press.
void PianoKeys::mouseUp(const juce::MouseEvent& event)
{
    if (event.eventComponent == this)
        listeners.call([](Listener& l) { l.pianoKeyReleased(); });
}

void PianoKeys::mouseDrag(const juce::MouseEvent& event)
{
    mousePosition = event.getEventRelativeTo(this).position;
    repaint();
}

void PianoKeys::mouseExit(const juce::MouseEvent&)
{
    mousePosition.reset();
    repaint();
}

void PianoKeys::lookAndFeelChanged()
{
    // The offset is cached for painting, so a changed setting shows only after this call.
    middleCOffset = Config::getInstance().getDisplayMiddleC();
    repaint();
}
