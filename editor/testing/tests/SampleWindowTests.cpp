// A window driven as a person drives it: a button clicked and Japanese, Korean and Chinese typed into
// text editors, all through the window's peer, on the display ./test provides.
#include "editor/testing/CjkLookAndFeel.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"

#include <gtest/gtest.h>

namespace editor_testing
{
namespace
{

// Background and outlines of the editors all take this colour, so a pixel in a text's area that
// differs from it in the screenshot belongs to the text. The check on the share of differing
// pixels relies on that.
const juce::Colour editorBackground{0xffffffff};

struct SampleContent : juce::Component
{
    SampleContent()
    {
        button.onClick = [this] { ++clicks; };
        addAndMakeVisible(button);
        for (auto& editor : editors)
        {
            editor.setColour(juce::TextEditor::backgroundColourId, editorBackground);
            editor.setColour(juce::TextEditor::textColourId, juce::Colours::black);
            editor.setColour(juce::TextEditor::outlineColourId, editorBackground);
            editor.setColour(juce::TextEditor::focusedOutlineColourId, editorBackground);
            // A blinking caret could show in one snapshot and not in the other, and would count as
            // differing pixels.
            editor.setCaretVisible(false);
            editor.setFont(juce::Font(32.0f));
            addAndMakeVisible(editor);
        }
        // Comes after the children are added: the size change calls resized(), which places them.
        setSize(360, 260);
    }
    void resized() override
    {
        button.setBounds(10, 10, 120, 30);
        // Rows start at 60, 120 and 180 and are 50 high, so the last ends at 230 of the content's
        // 260.
        for (int i = 0; i < 3; ++i)
            editors[static_cast<size_t>(i)].setBounds(10, 60 + i * 60, 340, 50);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgrey); }

    juce::TextButton button{"Press"};
    std::array<juce::TextEditor, 3> editors;
    int clicks = 0;
};

// Where the editor's text lies, in the content's coordinates.
juce::Rectangle<int> textArea(const juce::TextEditor& editor)
{
    // The text's bounds are relative to the editor. Adding the editor's position suffices because
    // the editors are direct children of the content.
    return editor.getTextBounds({0, editor.getTotalNumChars()}).getBounds() + editor.getPosition();
}

TEST(SampleWindow, ClickAndCjkTypingThroughThePeer)
{
    // Asserted, not expected: without the typeface the glyph checks below would mean nothing.
    ASSERT_NE(loadCjkTypeface(false), nullptr) << cjkTypefaceError();
    ScopedCjkLookAndFeel lookAndFeel;
    SampleContent content;
    WindowDriver driver(content);

    driver.click(driver.centreOf(content.button));
    EXPECT_EQ(content.clicks, 1);

    const std::array<juce::String, 3> texts{juce::CharPointer_UTF8("\xe3\x81\x95\xe3\x81\x8f\xe3\x82\x89"),
                                            juce::CharPointer_UTF8("\xec\x82\xac\xeb\x9e\x91"),
                                            juce::CharPointer_UTF8("\xe4\xbd\xa0\xe5\xa5\xbd")};
    for (size_t i = 0; i < texts.size(); ++i)
    {
        auto& editor = content.editors[i];
        // The click gives the editor the keyboard focus, which the typed text then follows.
        driver.click(driver.centreOf(editor));
        EXPECT_TRUE(editor.hasKeyboardFocus(false));
        driver.type(texts[i]);
        EXPECT_EQ(editor.getText(), texts[i]);
        EXPECT_EQ(editor.getFont().getTypefacePtr()->getName(), cjkFamily);
    }

    const auto shot = driver.snapshot();
    // Measured before the font is changed below, since another face gives the text other bounds.
    // Both comparisons thus look at the same pixels.
    std::array<juce::Rectangle<int>, 3> areas;
    for (size_t i = 0; i < areas.size(); ++i)
        areas[i] = textArea(content.editors[i]);
    const auto file = saveScreenshot(shot);
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(file.getParentDirectory().getFileName(), "editor_testing");

    // The same texts in a face without these glyphs must look different, or boxes would pass.
    for (auto& editor : content.editors)
        editor.applyFontToAllText(juce::Font("DejaVu Sans", 32.0f, juce::Font::plain));
    const auto withoutGlyphs = driver.snapshot();
    for (size_t i = 0; i < texts.size(); ++i)
    {
        const auto area = areas[i];
        SCOPED_TRACE(texts[i].toStdString());
        // An empty or tiny area would make the fractions below meaningless.
        ASSERT_GT(area.getWidth(), 20);
        EXPECT_GE(fractionDiffering(shot, area, editorBackground), 0.05);
        EXPECT_GE(fractionDiffering(shot, withoutGlyphs, area), 0.05);
    }
}

} // namespace
} // namespace editor_testing
