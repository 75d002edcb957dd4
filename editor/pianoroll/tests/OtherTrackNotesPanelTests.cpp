// The other tracks' bars painted from the process's note map: placed by real time through both tempo
// trees, coloured by the entry's position, and absent without this track's own entry.
#include "editor/pianoroll/KeyRows.h"
#include "editor/pianoroll/OtherTrackNotesPanel.h"

#include "editor/widgets/LookAndFeel_HV.h"

#include "document/EventTrees.h"
#include "document/ParameterTrees.h"

#include <gtest/gtest.h>

namespace
{
juce::ValueTree otherNotes(double bpm, std::initializer_list<std::pair<int, int>> notes)
{
    juce::ValueTree tree("OtherNotes");
    juce::ValueTree score("Score");
    for (const auto& [clock, noteNumber] : notes)
        score.appendChild(CreateNoteTree(clock, 480, "a", noteNumber, 0, 0, false, false, false, false), nullptr);
    juce::ValueTree tempo("Tempo");
    tempo.appendChild(CreateTempoTree(0, bpm), nullptr);
    tree.appendChild(score, nullptr);
    tree.appendChild(tempo, nullptr);
    return tree;
}

struct OtherNotes : ::testing::Test
{
    OtherNotes()
    {
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        view.viewStart = 0;
        view.viewEnd = 7680;
        view.top = -0.5;
        view.bottom = 0.5;
    }
    ~OtherNotes() override
    {
        for (const auto& id : ids)
            map->removeTrack(id);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    juce::Uuid add(const juce::ValueTree& tree)
    {
        ids.emplace_back();
        map->setTrackNotes(ids.back(), tree);
        return ids.back();
    }
    juce::Image paint(const juce::Uuid& own)
    {
        OtherTrackNotesPanel panel(*map, &view, own);
        panel.setSize(768, 700);
        juce::Image image(juce::Image::ARGB, 768, 700, true);
        juce::Graphics g(image);
        panel.paintEntireComponent(g, false);
        return image;
    }
    // The colour in the middle of the bar of a note starting at `clock` on note number `noteNumber`.
    juce::Colour barAt(const juce::Image& image, int clock, int noteNumber) const
    {
        const KeyRows rows(view, 768, 700);
        const int key = displayKeyOf(noteNumber);
        return image.getPixelAt(static_cast<int>(rows.xOf(clock)) + 10,
                                static_cast<int>(rows.rowTop(key) + rows.rowHeight() / 2));
    }

    LookAndFeel_HV lookAndFeel{true};
    std::shared_ptr<AllTrackNotesMap> map = AllTrackNotesMap::getSharedInstance();
    std::vector<juce::Uuid> ids;
    MainPanelStatus view;
};

TEST_F(OtherNotes, BarsFollowRealTimeAndEachPositionHasItsColour)
{
    // This track at 60 BPM, the others at 120: another track's clock 960 (0.5 s) is this track's 480.
    const auto own = add(otherNotes(60.0, {}));
    EXPECT_EQ(OtherTrackNotesPanel::toOwnClock(960, otherNotes(120.0, {}).getChildWithName("Tempo"),
                                               otherNotes(60.0, {}).getChildWithName("Tempo")),
              480);
    for (int i = 0; i < 7; ++i)
        add(otherNotes(120.0, {{960 + 960 * i, 48 + 2 * i}}));
    const auto image = paint(own);
    // Positions count over the map's order, own entry included: colour ids 2, 3, 4, 7, 8, 9 in turn.
    const int colourIds[] = {2, 3, 4, 7, 8, 9};
    int position = 0, drawn = 0;
    for (const auto& [id, tree] : map->GetAll())
    {
        const int p = position++;
        if (id == own)
            continue;
        const auto note = tree.getChildWithName("Score").getChild(0);
        const int otherClock = note["Clock"];
        const int ownClock = otherClock / 2;
        EXPECT_EQ(barAt(image, ownClock, GetNoteNumber(note)), lookAndFeel.findColour(colourIds[p % 6]))
            << "position " << p;
        ++drawn;
    }
    EXPECT_EQ(drawn, 7);
}

TEST_F(OtherNotes, NothingWithoutTheOwnEntryOrWhenZoomedFarOut)
{
    add(otherNotes(120.0, {{960, 60}}));
    const auto blank = juce::Colours::transparentBlack;
    auto image = paint(juce::Uuid());
    EXPECT_EQ(barAt(image, 960, 60), blank);
    const auto own = add(otherNotes(120.0, {}));
    EXPECT_NE(barAt(paint(own), 960, 60), blank);
    // More than 40 clocks a pixel.
    view.viewEnd = 768 * 41;
    EXPECT_EQ(barAt(paint(own), 960, 60), blank);
}
} // namespace
