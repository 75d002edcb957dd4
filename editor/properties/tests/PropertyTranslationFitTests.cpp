// The property panel with a tempo page, the page of several notes and the batch lyric entry in
// Japanese and Chinese: every text of their fixed boxes fits its box at the font it is drawn with (the
// look-and-feel's CJK face), measured on the real components, and each is drawn into the screenshots
// folder once per language for a person to read.
#include "editor/properties/LyricEditorComponent.h"
#include "editor/properties/MultipleNotePropertyContent.h"
#include "editor/properties/ObjectPropertyPanel.h"
#include "editor/properties/TempoPropertyContent.h"
#include "editor/settings/Translations.h"
#include "editor/testing/PropertySong.h"
#include "editor/testing/RecordingPanelParameters.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/TextFit.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using editor_testing::cjkFont;
using editor_testing::widestLine;

// A text and the width its box leaves it, as a component of the page draws it.
struct Box
{
    juce::String what, text;
    float fontHeight;
    int width;
};

Box ofLabel(const juce::String& what, juce::Label& label)
{
    const auto border = label.getBorderSize();
    return {what, label.getText(), label.getFont().getHeight(), label.getWidth() - border.getLeftAndRight()};
}

// A tick box or radio toggle: its mark and gaps, round(1.1 x font) + 10 and 2, leave the rest.
Box ofTick(const juce::String& what, const juce::String& text, juce::Component& c)
{
    const float font = std::min(15.0f, 0.75f * static_cast<float>(c.getHeight()));
    return {what, text, font, c.getWidth() - juce::roundToInt(1.1f * font) - 10 - 2};
}

// A text button less its two indents, at the look-and-feel's button font.
Box ofButton(const juce::String& what, juce::TextButton& button)
{
    const float font = std::min(16.0f, 0.6f * static_cast<float>(button.getHeight()));
    const int corner = std::min(button.getWidth(), button.getHeight()) / 2;
    const int indent = std::min(juce::roundToInt(font * 0.6f), 2 + corner / 2);
    return {what, button.getButtonText(), font, button.getWidth() - 2 * indent};
}

juce::Image drawn(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(c.findColour(15));
    c.paintEntireComponent(g, false);
    return image;
}

} // namespace

TEST(PropertyTranslationFit, PagesAndTheBatchLyricEntryHoldTheirJapaneseAndChineseTexts)
{
    ASSERT_NE(LookAndFeel_HV::cjkTypeface(false), nullptr) << "the installation's CJK font is missing";
    editor_testing::RecordingPanelParameters fake;
    for (const char* code : {"ja", "zh"})
    {
        SCOPED_TRACE(code);
        editor_testing::ScopedTheme language(true, code);
        std::vector<Box> boxes;

        // The property panel (270 wide, titled) with a tempo page.
        ObjectPropertyPanel panel;
        panel.setBounds(0, 0, 270, 200);
        juce::ValueTree tempo("Sound");
        tempo.setProperty("Clock", 0, nullptr).setProperty("Tempo", 120.0, nullptr);
        auto* page = new TempoPropertyContent(&fake, tempo, 0, 100, 200);
        panel.setContent(page);
        boxes.push_back({"panel title", TRANS("Property"), 18.0f, 270 - 10});
        boxes.push_back(ofLabel("tempo page title", page->getTitleLabel()));
        boxes.push_back({"recommended range", page->getRangeText(), page->getTitleLabel().getFont().getHeight() - 2.0f,
                         page->getWidth() - 20});
        editor_testing::saveScreenshot(drawn(panel), juce::String(code) + ".property-panel");
        // The range notice is translated, then its placeholders filled; a failure stays English.
        editor_testing::StatusHost host;
        host.addAndMakeVisible(panel);
        page->getSlider().setValue(300.0, juce::sendNotificationSync);
        page->getSlider().onDragEnd();
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].first, 2);
        EXPECT_TRUE(host.messages[0].second.contains("100") && host.messages[0].second.contains("200"));
        EXPECT_FALSE(host.messages[0].second.contains("XXX")) << host.messages[0].second;
        // Translated in both languages: no English is left in it.
        EXPECT_FALSE(host.messages[0].second.contains("recommended")) << host.messages[0].second;
        fake.markResult = false;
        page->getSlider().onDragEnd();
        fake.markResult = true;
        ASSERT_EQ(host.messages.size(), 2u);
        EXPECT_EQ(host.messages[1], std::make_pair(1, juce::String("Failed to change tempo mark.")));
        host.removeChildComponent(&panel);

        // The page of several notes with all fourteen expressions.
        juce::ValueTree note("Note");
        note.setProperty("Clock", 0, nullptr)
            .setProperty("Duration", 480, nullptr)
            .setProperty("PitchStep", 0, nullptr)
            .setProperty("PitchOctave", 5, nullptr)
            .setProperty("Lyric", "a", nullptr);
        MultipleNotePropertyContent notes(fake, {note, note.createCopy()}, {0, 1},
                                          editor_testing::PropertySong::voiceSymbols(14));
        notes.setBounds(0, 0, 270, notes.getHeight());
        for (auto* child : notes.getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child))
                boxes.push_back(ofLabel("note page label", *label));
        for (int i = 0; i < 5; ++i)
            boxes.push_back(
                ofTick("note page attribute", notes.getAttributeButton(i).getName(), notes.getAttributeButton(i)));
        for (int i = 0; i < notes.getNumExpressionButtons(); ++i)
            boxes.push_back(
                ofTick("note page expression", notes.getExpressionButton(i).getName(), notes.getExpressionButton(i)));
        editor_testing::saveScreenshot(drawn(notes), juce::String(code) + ".multiple-notes");

        // The batch lyric entry, 270 wide and titled, in both split modes.
        for (const int mode : {0, 1})
        {
            LyricEditorComponent lyrics(999, mode);
            lyrics.setBounds(0, 0, 270, 300);
            lyrics.setStartInfo(999, mode == 1);
            boxes.push_back({"lyric entry title", TRANS("Batch lyric entry"), 18.0f, 270 - 10});
            boxes.push_back({"lyric entry hint", lyrics.getHintText(), 15.0f, 270 - 10});
            boxes.push_back(
                ofTick("lyric entry toggle", lyrics.getSpaceButton().getButtonText(), lyrics.getSpaceButton()));
            boxes.push_back(
                ofTick("lyric entry toggle", lyrics.getModeButton().getButtonText(), lyrics.getModeButton()));
            boxes.push_back(ofButton("lyric entry button", lyrics.getUpdateButton()));
            EXPECT_LE(juce::StringArray::fromLines(lyrics.getHintText()).size(), 2);
            if (mode == 0)
                editor_testing::saveScreenshot(drawn(lyrics), juce::String(code) + ".batch-lyric-entry");
        }

        for (const auto& box : boxes)
        {
            ASSERT_FALSE(box.text.isEmpty()) << box.what;
            const float width = widestLine(cjkFont(box.fontHeight), box.text);
            EXPECT_LE(width, static_cast<float>(box.width))
                << box.what << ": \"" << box.text << "\" is " << width << " px wide in " << box.width;
        }
        panel.setContent(nullptr);
    }
}
