// The Japanese and Chinese texts on screen: every character has a glyph in the look-and-feel's CJK
// face, and the texts that the editor draws into boxes of a fixed width fit them at their fonts, without
// squeezing or an ellipsis. The boxes are a table (box, key, font, width) that new panels join; the bars
// that exist are drawn in each language into the screenshots folder beside the table's boxes.
#include "editor/curves/AdjustToolBar.h"
#include "editor/curves/SimplifiedAdjustToolBar.h"

#include "editor/settings/Translations.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/TextFit.h"
#include "editor/widgets/CommandTable.h"
#include "editor/widgets/EditToolBar.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <vector>

namespace
{

using editor_testing::cjkFont;
using editor_testing::widestLine;

// A text the editor draws into a box of a fixed width: `width` is what the box leaves for the text
// (its indents taken off); a text of several lines must fit line by line. Placeholders are filled with
// the widest values they take.
struct FitBox
{
    const char* box;
    const char* key;
    float fontHeight;
    int width;
};

// The 78-pixel name column of the symbol rows draws in (6, y, 78 - 12): "Arial" 15.
// A side panel (270 wide) draws its title in (5, 5, 270 - 10): height 18.
// An 80-pixel text button leaves 80 less its two indents, min(0.6 x font height, 2 + height / 4),
// at JUCE's button font min(16, 0.6 x height): 62 at 30 pixels high (font 16), 64 at 25 (font 15).
// A tick box or toggle leaves its width less the mark and its gaps (round(1.1 x 15) + 10 + 2) at font
// 15: 61 of the multiple-note page's 90 (left attributes and expressions), 116 of its
// right column's 270 - 10 - 115, 103 of the batch lyric entry's
// (270 - 5) / 2. A row label leaves 80 less its border of 5 each side; the two-line hint 270 - 10.
const FitBox fitBoxes[]{
    {"symbol row header", "Tempo", 15.0f, 66},
    {"symbol row header", "Beat", 15.0f, 66},
    {"symbol row header", "Key", 15.0f, 66},
    {"symbol row header", "Dynamics", 15.0f, 66},
    {"side panel title", "Property", 18.0f, 260},
    {"side panel title", "Global Parameters", 18.0f, 260},
    {"side panel title", "Batch lyric entry", 18.0f, 260},
    {"batch lyric entry: button 80 x 25", "Update", 15.0f, 64},
    {"batch lyric entry: toggle", "Space", 15.0f, 132 - 29},
    {"batch lyric entry: toggle", "One note per character", 15.0f, 132 - 29},
    {"batch lyric entry: toggle", "One note with one syllable", 15.0f, 132 - 29},
    {"batch lyric entry: hint", "Set lyrics to start from the first note.\n(Up to XXX notes)", 15.0f, 260},
    {"batch lyric entry: hint", "Set lyrics to start from the selected note.\n(Up to XXX notes)", 15.0f, 260},
    {"measures dialog: button 80 x 30", "Insert", 16.0f, 62},
    {"measures dialog: button 80 x 30", "Delete", 16.0f, 62},
    {"measures dialog: button 80 x 30", "Cancel", 16.0f, 62},
    {"tuning dialog: button 80 x 30", "Change", 16.0f, 62},
    {"multiple-note page: label 80", "Pitch", 15.0f, 70},
    {"multiple-note page: label 80", "Lyric", 15.0f, 70},
    {"multiple-note page: label 80", "Phoneme", 15.0f, 70},
    {"multiple-note page: tick box 90", "Accent", 15.0f, 61},
    {"multiple-note page: tick box 145", "Staccato", 15.0f, 116},
    {"multiple-note page: tick box 90", "Breath", 15.0f, 61},
    {"multiple-note page: tick box 90", "Slur start", 15.0f, 61},
    {"multiple-note page: tick box 145", "Slur end", 15.0f, 116},
    {"multiple-note page: tick box 90", "Breathy", 15.0f, 61},
    {"multiple-note page: tick box 90", "Edge voice", 15.0f, 61},
    {"multiple-note page: tick box 90", "Exhale", 15.0f, 61},
    {"multiple-note page: tick box 90", "Falsetto", 15.0f, 61},
    {"multiple-note page: tick box 90", "Head fall", 15.0f, 61},
    {"multiple-note page: tick box 90", "Pitch flip up", 15.0f, 61},
    {"multiple-note page: tick box 90", "Raspy", 15.0f, 61},
    {"multiple-note page: tick box 90", "Rolled Rs", 15.0f, 61},
    {"multiple-note page: tick box 90", "Shakey", 15.0f, 61},
    {"multiple-note page: tick box 90", "Soft", 15.0f, 61},
    {"multiple-note page: tick box 90", "Strained", 15.0f, 61},
    {"multiple-note page: tick box 90", "Tail fall", 15.0f, 61},
    {"multiple-note page: tick box 90", "Weary", 15.0f, 61},
    {"multiple-note page: tick box 90", "Whisper", 15.0f, 61},
};

juce::String textOf(const FitBox& box)
{
    return translateReplacing(box.key, {{"XXX", "999"}, {"YYY", "999"}});
}

// The boxes that exist on screen now, built as their owners build them, in one picture.
juce::Image drawBarsAndBoxes(LookAndFeel_HV& lookAndFeel)
{
    juce::ApplicationCommandManager commands;
    registerSongEditorCommands(commands);
    ControlPanelStatus status;
    juce::Component sheet;
    sheet.setLookAndFeel(&lookAndFeel);
    EditToolBar editTools(commands);
    AdjustToolBar tabs(status, commands);
    SimplifiedAdjustToolBar simplified(status, commands);
    const int rowHeight = 24, boxesTop = 190;
    sheet.setSize(760, boxesTop + rowHeight * static_cast<int>(std::size(fitBoxes)) + 10);
    for (juce::Component* bar : std::initializer_list<juce::Component*>{&editTools, &tabs, &simplified})
        sheet.addAndMakeVisible(bar);
    editTools.setBounds(10, 10, 132, 88);
    tabs.setBounds(10, 110, 700, 26);
    simplified.setBounds(10, 146, 126, 26);

    juce::Image image(juce::Image::ARGB, sheet.getWidth(), sheet.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(lookAndFeel.findColour(15));
    sheet.paintEntireComponent(g, false);

    // The bars' own texts are tooltips: listed beside them as they read.
    juce::StringArray tooltips;
    for (int tool = 0; tool < 6; ++tool)
        tooltips.add(editTools.getButton(tool).getTooltip());
    g.setColour(lookAndFeel.findColour(juce::Label::textColourId));
    g.setFont(cjkFont(13.0f));
    for (int i = 0; i < tooltips.size(); ++i)
        g.drawText(tooltips[i], 160, 10 + i * 15, 580, 15, juce::Justification::centredLeft, false);

    int y = boxesTop;
    for (const auto& box : fitBoxes)
    {
        const auto font = cjkFont(box.fontHeight);
        const auto text = textOf(box);
        const bool fits = widestLine(font, text) <= static_cast<float>(box.width);
        g.setColour(lookAndFeel.findColour(juce::Label::textColourId).withAlpha(0.6f));
        g.setFont(cjkFont(12.0f));
        g.drawText(box.box, 10, y, 200, rowHeight, juce::Justification::centredLeft, false);
        const juce::Rectangle<int> area(220, y + 1, box.width, rowHeight - 2);
        g.setColour(fits ? lookAndFeel.findColour(21) : juce::Colours::red);
        g.drawRect(area);
        g.setColour(lookAndFeel.findColour(juce::Label::textColourId));
        // The translation in its box at its font (a hint's longer line), the English key beside it.
        g.setFont(font);
        juce::String shown;
        for (const auto& line : juce::StringArray::fromLines(text))
            if (font.getStringWidthFloat(line) >= font.getStringWidthFloat(shown))
                shown = line;
        g.drawText(shown, area, juce::Justification::centredLeft, false);
        g.setColour(lookAndFeel.findColour(juce::Label::textColourId).withAlpha(0.6f));
        g.setFont(cjkFont(12.0f));
        g.drawText(juce::String(box.key).replace("\n", " / "), area.getRight() + 8, y, 760 - area.getRight() - 8,
                   rowHeight, juce::Justification::centredLeft, true);
        y += rowHeight;
    }
    sheet.setLookAndFeel(nullptr);
    return image;
}

} // namespace

TEST(TranslationGlyphs, EveryCharacterOfBothTextsHasAGlyphInTheCjkFace)
{
    const auto face = LookAndFeel_HV::cjkTypeface(false);
    ASSERT_NE(face, nullptr) << "the installation's CJK font is missing";
    // A character the face lacks gets its "missing" glyph: Thai is not in the face.
    std::map<juce::juce_wchar, juce::String> outlines;
    auto outline = [&](juce::juce_wchar c) -> const juce::String&
    {
        auto found = outlines.find(c);
        if (found == outlines.end())
        {
            juce::Path path;
            face->getOutlineForGlyph(static_cast<int>(c), path);
            found = outlines.emplace(c, path.toString()).first;
        }
        return found->second;
    };
    const auto missing = outline(0x0e01);
    ASSERT_EQ(outline(0x0e02), missing);
    ASSERT_NE(outline('A'), missing);

    int characters = 0;
    for (const auto* text : {&Translations::japaneseText(), &Translations::chineseText()})
    {
        const juce::LocalisedStrings strings(*text, false);
        for (const auto& value : strings.getMappings().getAllValues())
            for (auto p = value.getCharPointer(); !p.isEmpty();)
            {
                const auto c = p.getAndAdvance();
                if (c == '\n')
                    continue;
                ++characters;
                EXPECT_NE(outline(c), missing)
                    << "U+" << juce::String::toHexString(static_cast<int>(c)) << " in \"" << value << "\"";
            }
    }
    EXPECT_GT(characters, 5000);
}

TEST(TranslationFit, FixedBoxesHoldTheirJapaneseAndChineseTexts)
{
    ASSERT_NE(LookAndFeel_HV::cjkTypeface(false), nullptr) << "the installation's CJK font is missing";
    for (const char* code : {"ja", "zh"})
    {
        editor_testing::ScopedTheme language(true, code);
        for (const auto& box : fitBoxes)
        {
            const auto text = textOf(box);
            // Keys after "Menu" stay English in Chinese: they are measured all the same.
            const auto width = widestLine(cjkFont(box.fontHeight), text);
            EXPECT_LE(width, static_cast<float>(box.width))
                << code << ", " << box.box << ": \"" << text << "\" is " << width << " px wide";
        }
        editor_testing::saveScreenshot(drawBarsAndBoxes(language.lookAndFeel), code);
    }
}

TEST(TranslationFit, TheCheckFindsATextTooWideForItsBox)
{
    // The measure the check relies on: a long English title does not fit a row header.
    editor_testing::ScopedTheme language;
    EXPECT_GT(widestLine(cjkFont(15.0f), TRANS("Global Parameters")), 66.0f);
    EXPECT_LE(widestLine(cjkFont(15.0f), TRANS("Tempo")), 66.0f);
    // Line by line: the two-line hint is measured by its longer line.
    const auto hint = translateReplacing("Set lyrics to start from the first note.\n(Up to XXX notes)", {{"XXX", "9"}});
    EXPECT_FLOAT_EQ(widestLine(cjkFont(15.0f), hint),
                    cjkFont(15.0f).getStringWidthFloat("Set lyrics to start from the first note."));
}
