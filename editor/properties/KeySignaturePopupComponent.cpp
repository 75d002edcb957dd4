/*
 * Draws the two rings of keys and turns a mouse release on one into a changed mark. Painting and
 * hit testing build their shapes with getSegmentPath, so what is lit is also what a release picks.
 * The mouse handlers just store a position and repaint; paint finds the segment under it. A
 * release goes through commit, which hands over the mark, runs the callback and closes the menu,
 * in that order.
 */
#include "editor/properties/KeySignaturePopupComponent.h"

#include "editor/settings/Config.h"

#include <array>

namespace
{

// The chooser's own names, clockwise from the top.
constexpr std::array<const char*, KeySignaturePopupComponent::segmentCount> majorNames{
    "C", "G", "D", "A", "E", "B", "F#", "Db", "Ab", "Eb", "Bb", "F"};
constexpr std::array<const char*, KeySignaturePopupComponent::segmentCount> minorNames{
    "Am", "Em", "Bm", "F#m", "C#m", "G#m", "D#m", "Bbm", "Fm", "Cm", "Gm", "Dm"};

constexpr float pi = juce::MathConstants<float>::pi;
// A point hits a segment within this distance of its outline.
constexpr float hitTolerance = 1.0f;

} // namespace

// The false passed to the base class keeps a click from triggering the menu item by itself, so the
// menu stays open until commit calls triggerMenuItem.
KeySignaturePopupComponent::KeySignaturePopupComponent(IMusicalMark* marks_, const juce::ValueTree& mark_, int index_,
                                                       std::function<void()> callback_)
    : juce::PopupMenu::CustomComponent(false), callback(std::move(callback_)), marks(marks_), mark(mark_), index(index_)
{
    currentMode = mark["Mode"];
    const int fifths = mark["Fifths"];
    // The second addition brings negative remainders into 0 to 11: -1 gives 11 (F) and -5 gives 7
    // (Db). Keys twelve fifths apart share a segment, so 7 gives 7 as well.
    currentSegment = (fifths % segmentCount + segmentCount) % segmentCount;
}

// At 240 x 240 the radius is 120 and the rings are 38 thick: the outer one covers 81 to 119 from
// the centre, the inner one 41 to 79, which leaves a gap of 2 between them.
KeySignaturePopupComponent::Geometry KeySignaturePopupComponent::getGeometry() const
{
    Geometry geometry;
    geometry.centre = {static_cast<float>(getWidth()) / 2.0f, static_cast<float>(getHeight()) / 2.0f};
    geometry.radius = static_cast<float>(juce::jmin(getWidth(), getHeight())) / 2.0f;
    geometry.thickness = geometry.radius / 3.0f - 2.0f;
    geometry.outerRadius = geometry.radius * 5.0f / 6.0f;
    geometry.innerRadius = geometry.radius / 2.0f;
    return geometry;
}

juce::Path KeySignaturePopupComponent::getSegmentPath(int segment, int mode) const
{
    const auto geometry = getGeometry();
    const float radius = mode == 0 ? geometry.outerRadius : geometry.innerRadius;
    juce::Path arc;
    // The ellipse turned back by half a segment centres segment j on j x 30 degrees.
    arc.addCentredArc(geometry.centre.x, geometry.centre.y, radius, radius, -pi / 12.0f,
                      static_cast<float>(segment) * pi / 6.0f, static_cast<float>(segment + 1) * pi / 6.0f, true);
    juce::Path outline;
    // Stroking the arc with flat ends turns it into the closed outline of a ring segment. The
    // thickness is negative for a radius below 6, hence the lower limit of 0.
    juce::PathStrokeType(juce::jmax(0.0f, geometry.thickness), juce::PathStrokeType::mitered,
                         juce::PathStrokeType::butt)
        .createStrokedPath(outline, arc);
    return outline;
}

juce::String KeySignaturePopupComponent::getSegmentText(int segment, int mode)
{
    if (segment < 0 || segment >= segmentCount)
        return {};
    return mode == 0 ? majorNames[static_cast<size_t>(segment)] : minorNames[static_cast<size_t>(segment)];
}

void KeySignaturePopupComponent::hover(const juce::MouseEvent& event)
{
    hoverPosition = event.getPosition();
    repaint();
}

void KeySignaturePopupComponent::mouseMove(const juce::MouseEvent& event)
{
    hover(event);
}

void KeySignaturePopupComponent::mouseEnter(const juce::MouseEvent& event)
{
    hover(event);
}

void KeySignaturePopupComponent::mouseDrag(const juce::MouseEvent& event)
{
    hover(event);
}

void KeySignaturePopupComponent::mouseExit(const juce::MouseEvent&)
{
    hoverPosition.reset();
    repaint();
}

void KeySignaturePopupComponent::mouseUp(const juce::MouseEvent& event)
{
    const bool adjust = Config::getInstance().getAdjustBackgroundAndLyrics();
    const auto position = event.position;
    for (int j = 0; j < segmentCount; ++j)
        for (int mode : {0, 1})
            if (getSegmentPath(j, mode).contains(position, hitTolerance))
            {
                // Nothing of this object is used after commit, which may have closed the menu that
                // owns it.
                commit(j, mode, adjust);
                return;
            }
}

void KeySignaturePopupComponent::commit(int segment, int mode, bool adjust)
{
    // Compares segments, not fifths: a mark with -6 sits on segment 6, and a release there leaves
    // it at -6 instead of writing 6.
    if (segment == currentSegment && mode == currentMode)
        return;
    // The edit goes into a detached copy without an undo manager; the document's own event is left
    // to ChangeMark.
    auto copy = mark.createCopy();
    copy.setProperty("Fifths", fifthsOfSegment(segment), nullptr);
    copy.setProperty("Mode", mode, nullptr);
    marks->ChangeMark(index, copy, adjust);
    if (callback)
        callback();
    triggerMenuItem();
}

void KeySignaturePopupComponent::paint(juce::Graphics& g)
{
    const auto geometry = getGeometry();
    const juce::PathStrokeType ring(juce::jmax(0.0f, geometry.thickness));
    const auto face = findColour(18);
    const auto menuBackground = findColour(juce::PopupMenu::backgroundColourId);

    const auto strokeCircle = [&](float radius, juce::Colour colour)
    {
        juce::Path circle;
        // Slightly more than a full turn, so that the ends of the stroke overlap and leave no gap.
        circle.addCentredArc(geometry.centre.x, geometry.centre.y, radius, radius, 0.0f, 0.0f, 2.01f * pi, true);
        g.setColour(colour);
        g.strokePath(circle, ring);
    };
    strokeCircle(geometry.outerRadius, face);
    strokeCircle(geometry.innerRadius, face.overlaidWith(menuBackground.withAlpha(static_cast<juce::uint8>(38))));

    const auto current = face.overlaidWith(menuBackground.withAlpha(static_cast<juce::uint8>(153)));
    const auto text = findColour(juce::TextButton::textColourOffId);
    for (int j = 0; j < segmentCount; ++j)
        for (int mode : {0, 1})
        {
            const auto path = getSegmentPath(j, mode);
            // The current key comes first, so hovering over it does not change its shade. The text
            // is drawn after either fill to stay on top.
            if (j == currentSegment && mode == currentMode)
            {
                g.setColour(current);
                g.fillPath(path);
            }
            else if (hoverPosition.has_value() && path.contains(hoverPosition->toFloat(), hitTolerance))
            {
                g.setColour(findColour(0));
                g.fillPath(path);
            }
            g.setColour(text);
            g.setFont(juce::Font("Arial", mode == 0 ? 15.0f : 13.0f, juce::Font::plain));
            g.drawFittedText(getSegmentText(j, mode), path.getBounds().toNearestInt(), juce::Justification::centred, 1);
        }
}

void KeySignaturePopupComponent::getIdealSize(int& idealWidth, int& idealHeight)
{
    idealWidth = 240;
    idealHeight = 240;
}
