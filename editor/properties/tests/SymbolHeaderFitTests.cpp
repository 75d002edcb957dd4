// The symbol strip's row headers with the editor in Japanese and in Chinese: each row's name fits the
// 78-pixel name column at the face the look-and-feel draws "Arial" 15 with, and the real panel drawn in
// each language goes to the screenshots folder for a person to read. Any name that does not fit is listed.
#include "editor/properties/MusicalSymbolPanel.h"

#include "document/HVSingerWrapper.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/settings/Translations.h"
#include "editor/testing/Screenshots.h"
#include "editor/widgets/CommandTable.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace
{

// The strip of one song track, painted off screen in the program's dark look.
struct Strip
{
    explicit Strip(const char* language)
        : wrapper(log.pointer, juce::Identifier("SignerConfig"), &undo, nullptr, nullptr, nullptr,
                  std::make_unique<RecordingSingerEngine>())
    {
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        setDisplayLanguage(language);
        registerSongEditorCommands(commands);
        view.viewStart = 0;
        view.viewEnd = 7680;
        panel = std::make_unique<MusicalSymbolPanel>(&wrapper, true, &wrapper.GetScore(), &view, &control, &commands);
        // All four rows (the beat row is hidden at first).
        panel->setRowVisible(MusicalSymbolPanel::beatRow, true);
        panel->setSize(878, MusicalSymbolPanel::topBandHeight + 4 * MusicalSymbolPanel::rowHeight);
        panel->layoutRows();
    }
    ~Strip()
    {
        panel.reset();
        juce::LocalisedStrings::setCurrentMappings(nullptr);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    LookAndFeel_HV lookAndFeel{true};
    ScopedTrackFolders folders;
    BreadcrumbLog log;
    juce::UndoManager undo;
    HVSingerWrapper wrapper;
    MainPanelStatus view;
    ControlPanelStatus control;
    juce::ApplicationCommandManager commands;
    std::unique_ptr<MusicalSymbolPanel> panel;
};

// The columns of `area` holding ink (pixels other than `background`), as [first, last].
std::optional<std::pair<int, int>> inkColumns(const juce::Image& image, juce::Rectangle<int> area,
                                              juce::Colour background)
{
    std::optional<std::pair<int, int>> columns;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (image.getPixelAt(x, y) != background)
            {
                columns = columns ? std::pair<int, int>{columns->first, x} : std::pair<int, int>{x, x};
                break;
            }
    return columns;
}

} // namespace

TEST(TranslationFit, SymbolPanelRowHeadersHoldTheirNamesInJapaneseAndChinese)
{
    ASSERT_NE(LookAndFeel_HV::cjkTypeface(false), nullptr) << "the installation's CJK font is missing";
    for (const char* code : {"ja", "zh"})
    {
        Strip strip(code);
        const auto image = strip.panel->createComponentSnapshot(strip.panel->getLocalBounds(), true, 1.0f);
        editor_testing::saveScreenshot(image, code);
        // The header draws in (6, y + 2, 78 - 12, 24 - 4), right-aligned, dropping what does not fit.
        const juce::Font asked("Arial", 15.0f, juce::Font::plain);
        const juce::Font drawn = juce::Font(strip.lookAndFeel.getTypefaceForFont(asked)).withHeight(15.0f);
        const int room = MusicalSymbolPanel::headerWidth - 12;
        const auto background = strip.lookAndFeel.findColour(15);
        juce::StringArray overflowing;
        ASSERT_EQ(strip.panel->countVisibleRows(), 4);
        for (int row = 0; row < 4; ++row)
        {
            const auto name = strip.panel->getRow(row).getName();
            const float width = drawn.getStringWidthFloat(name);
            if (width > static_cast<float>(room))
                overflowing.add(name + " (" + juce::String(width, 1) + " px)");
            // What reached the picture: the whole name, its right end at the column's right indent.
            const int y = MusicalSymbolPanel::topBandHeight + row * MusicalSymbolPanel::rowHeight;
            const auto ink = inkColumns(image, {1, y + 2, MusicalSymbolPanel::headerWidth - 2, 20}, background);
            ASSERT_TRUE(ink.has_value()) << code << ", " << name;
            EXPECT_GE(ink->first, 6) << code << ", " << name;
            EXPECT_LE(ink->second, MusicalSymbolPanel::headerWidth - 6) << code << ", " << name;
            EXPECT_GE(ink->second - ink->first + 1, static_cast<int>(width) - 2) << code << ", " << name;
        }
        EXPECT_TRUE(overflowing.isEmpty()) << code << ": " << overflowing.joinIntoString(", ");
    }
}
