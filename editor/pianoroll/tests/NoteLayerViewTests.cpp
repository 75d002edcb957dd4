// What the note layer does to the view and paints around its notes, through the real window over a real
// song track (a Singer over the recording engine): the nudges scroll the enclosing main panel so that
// the moved notes stay in sight, the guide line follows the pointer on the grid, and "..." stands where
// a note's expression icons run out of room.
#include "editor/pianoroll/NoteLabelSequence.h"

#include "document/EventTrees.h"
#include "document/ParameterTrees.h"
#include "document/Singer.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/settings/Config.h"
#include "editor/testing/NoteStage.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
using editor_testing::pumpFor;
using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// Notes at 4800 (key 64), 5760 (key 65) and 6720 (key 67), 960 long each, 4/4 from clock 0, grid 240;
// by default 0.1 px a clock from clock 3000 and 10 px a key from key 40 up to key 110. The host scrolls
// the shared visible range as the main panel does.
struct NoteLayerView : editor_testing::NoteStage
{
    NoteLayerView()
    {
        addThreeNotes();
        setView(3000, 14400, 40);
        control.editTool = 0;
        createLayer();
        host.view = &view;
        host.layer = sequence.get();
        show();
        settle();
        undo.clearUndoHistory();
        markStart();
    }
    void setNoteNumber(int index, int number)
    {
        auto changed = note(index);
        changed.setProperty("PitchOctave", number / 12, nullptr);
        changed.setProperty("PitchStep", number % 12, nullptr);
        ASSERT_TRUE(singer->ChangeNotes({index}, {changed}));
        settle();
    }
};

TEST_F(NoteLayerView, NudgesScrollTheMainPanelSoThatTheMovedNoteStaysInSight)
{
    struct Case
    {
        const char* name;
        int index, number, kind;
        int viewStart, viewEnd;
        // The scroll asked of the main panel; none when nullopt.
        std::optional<std::pair<int, double>> scroll;
    };
    // With keys 40 to 110 in view (top -0.44, bottom 0.26): a move up scrolls once the moved note's
    // display pitch plus one passes key 108, a move down once it goes below key 40, a move in time once
    // the moved note reaches the edge of the view.
    const std::vector<Case> cases{
        {"up near the top", 1, 96, 0, 3000, 14400, std::pair<int, double>{0, -0.01}},
        {"up in the middle", 1, 80, 0, 3000, 14400, std::nullopt},
        {"octave up", 1, 86, 4, 3000, 14400, std::pair<int, double>{0, -0.02}},
        {"down at the bottom", 1, 28, 1, 3000, 14400, std::pair<int, double>{0, 0.01}},
        {"octave down onto the bottom", 1, 40, 5, 3000, 14400, std::nullopt},
        {"left at the view start", 0, 52, 2, 4600, 16000, std::pair<int, double>{-240, 0.0}},
        {"left in the middle", 0, 52, 2, 3000, 14400, std::nullopt},
        {"right at the view end", 2, 55, 3, 3000, 7800, std::pair<int, double>{240, 0.0}},
        // Refused by the neighbours on both sides: nothing moves and nothing scrolls.
        {"left refused", 1, 53, 2, 5700, 17100, std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        setView(c.viewStart, c.viewEnd, 40);
        if (GetNoteNumber(note(c.index)) != c.number)
            setNoteNumber(c.index, c.number);
        const auto before = singer->GetScore().CreateSongTree().toXmlString();
        driver->click(driver->centreOf(*sequence->getNoteLabels()[static_cast<size_t>(c.index)]));
        ASSERT_EQ(sequence->getSelectedIndices(), std::vector<int>{c.index});
        host.scrolls.clear();
        sequence->moveSelectedNotes(c.kind);
        settle();
        if (!c.scroll.has_value())
        {
            EXPECT_TRUE(host.scrolls.empty());
        }
        else
        {
            ASSERT_EQ(host.scrolls.size(), 1u);
            EXPECT_EQ(host.scrolls[0].first, c.scroll->first);
            EXPECT_NEAR(host.scrolls[0].second, c.scroll->second, 1e-9);
        }
        if (std::string(c.name) == "left refused")
        {
            EXPECT_EQ(singer->GetScore().CreateSongTree().toXmlString(), before);
            continue;
        }
        EXPECT_NE(singer->GetScore().CreateSongTree().toXmlString(), before);
        // The moved note is selected again and lies inside the scrolled view.
        ASSERT_EQ(sequence->getSelectedIndices(), std::vector<int>{c.index});
        const auto bounds = sequence->getNoteLabels()[static_cast<size_t>(c.index)]->getBounds();
        EXPECT_TRUE(sequence->getLocalBounds().contains(bounds)) << bounds.toString();
        undo.undo();
        settle();
    }
    editor_testing::saveScreenshot(driver->snapshot());
    undoAllAndCompare();
}

// "Select a series of notes (right)" brings the added note into view when it sticks out at the right.
TEST_F(NoteLayerView, ExtendingTheSelectionScrollsTheAddedNoteIntoView)
{
    // Note 2 (6720 to 7680) ends 360 clocks past the view end 7320.
    setView(3000, 7320, 40);
    driver->click(driver->centreOf(*sequence->getNoteLabels()[1]));
    host.scrolls.clear();
    sequence->extendSelection(true);
    EXPECT_EQ(sequence->getSelectedIndices().size(), 2u);
    ASSERT_EQ(host.scrolls.size(), 1u);
    // About 95 px at 3.79 clocks a pixel, from the label's rounded bounds.
    EXPECT_NEAR(host.scrolls[0].first, 360, 5);
    EXPECT_EQ(host.scrolls[0].second, 0.0);
    EXPECT_FALSE(undo.canUndo());
}

// The line is one pixel wide, centred on the grid line nearest the pointer (antialiased over the two
// columns beside it).
TEST_F(NoteLayerView, TheGuideLineStandsOnTheGridLineNearestThePointer)
{
    const auto background = host.findColour(15);
    const auto guide = sequence->findColour(26);
    const auto expected = background.interpolatedWith(guide, 0.5f);
    const auto near = [](juce::Colour a, juce::Colour b)
    {
        return std::abs(a.getRed() - b.getRed()) <= 3 && std::abs(a.getGreen() - b.getGreen()) <= 3 &&
               std::abs(a.getBlue() - b.getBlue()) <= 3;
    };
    // The pointer at clock 6170 (an empty row, key 100) snaps to 6240: x = 324.
    driver->pointAt(driver->toWindow(*sequence, local(6170, 100.5)));
    auto image = driver->snapshot();
    editor_testing::saveScreenshot(image, "guide");
    for (int y : {5, 100, 690})
    {
        EXPECT_TRUE(near(image.getPixelAt(323, y), expected)) << y << " " << image.getPixelAt(323, y).toString();
        EXPECT_TRUE(near(image.getPixelAt(324, y), expected)) << y;
        EXPECT_EQ(image.getPixelAt(321, y), background) << y;
        EXPECT_EQ(image.getPixelAt(326, y), background) << y;
    }
    // Over a note label (a child of the layer) it shows too: 5290 snaps to 5280, x = 228.
    driver->pointAt(driver->toWindow(*sequence, local(5290, 65.5)));
    image = driver->snapshot();
    EXPECT_TRUE(near(image.getPixelAt(227, 100), expected));
    EXPECT_TRUE(near(image.getPixelAt(228, 100), expected));

    // Disabled, the layer draws none.
    driver->pointAt(driver->toWindow(*sequence, local(6170, 100.5)));
    sequence->setEnabled(false);
    image = driver->snapshot();
    EXPECT_EQ(image.getPixelAt(323, 100), background);
    EXPECT_EQ(image.getPixelAt(324, 100), background);
    sequence->setEnabled(true);
    // With the pointer outside the layer (the splash strip under the content) there is none either.
    driver->pointAt(driver->toWindow(host, {324.0f, 720.0f}));
    image = driver->snapshot();
    EXPECT_EQ(image.getPixelAt(323, 100), background);
}

// Four icons fill a 96-pixel note; a fifth does not fit and "..." is drawn in its place, in the label
// colour, left-aligned in its box.
TEST_F(NoteLayerView, ThreeDotsStandWhereTheFirstIconDoesNotFit)
{
    const char* names[] = {"SpecialSymbolBreathy", "SpecialSymbolEdgeVoice", "SpecialSymbolExhale",
                           "SpecialSymbolFalsetto", "SpecialSymbolHeadFall"};
    // Note 2 has nothing to its right; the place after note 0's icons lies above note 1's phoneme label.
    auto five = note(2);
    auto four = note(0);
    for (int i = 0; i < 5; ++i)
    {
        five.setProperty(names[i], true, nullptr);
        if (i < 4)
            four.setProperty(names[i], true, nullptr);
    }
    ASSERT_TRUE(singer->ChangeNotes({0, 2}, {four, five}));
    settle();
    const auto& icons = sequence->getExpressionIcons();
    ASSERT_EQ(icons[2].size(), 5u);
    ASSERT_EQ(icons[0].size(), 4u);
    ASSERT_EQ(sequence->getNoteLabels()[2]->getWidth(), 96);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(icons[2][i]->isVisible(), i < 4) << i;
    for (const auto& icon : icons[0])
        EXPECT_TRUE(icon->isVisible());

    const auto image = driver->snapshot();
    editor_testing::saveScreenshot(image, "dots");
    const auto text = sequence->findColour(juce::Label::textColourId);
    const auto background = host.findColour(15);
    const auto inked = [&](juce::Rectangle<int> area, bool full)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt(x, y);
                const auto distance = [&](juce::Colour c)
                {
                    return std::abs(p.getRed() - c.getRed()) + std::abs(p.getGreen() - c.getGreen()) +
                           std::abs(p.getBlue() - c.getBlue());
                };
                // `full`: nearer the label colour than the background.
                count += full ? distance(text) < distance(background) : p != background;
            }
        return count;
    };
    const auto box = icons[2][4]->getBounds();
    // The dots sit in the left part of the box, below its middle (on the text's baseline).
    EXPECT_GT(inked(box.withWidth(14), true), 2) << "the three dots";
    EXPECT_EQ(inked(box.withTrimmedLeft(16), false), 0) << "right of the dots";
    EXPECT_EQ(inked(box.withHeight(box.getHeight() / 2 - 2), false), 0) << "above the dots";
    // Where all icons fit, the place after the last one stays empty.
    const auto after = icons[0][3]->getBounds().translated(24, 0).withHeight(16);
    EXPECT_EQ(inked(after, false), 0) << "no dots when every icon fits";
    undoAllAndCompare();
}

} // namespace
