// The phoneme palette in a real window: its buttons per lyric language, their grid, and clicks that
// arrive as action messages once the message loop has run.
#include "editor/settings/ConstantTables.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"
#include "editor/widgets/PhonemePanel.h"

#include "document/LyricRules.h"

#include <gtest/gtest.h>

namespace
{

using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// Keeps the messages in order of arrival. They come through the message loop, so a test has to
// pump before it reads them.
struct Messages : juce::ActionListener
{
    void actionListenerCallback(const juce::String& message) override { received.add(message); }
    juce::StringArray received;
};

// Owns the look and feel, the palette and the message list. Members are destroyed in reverse
// order, so the look and feel outlives the palette, but the messages go before it and must be
// unregistered first.
struct Host : juce::Component
{
    // The default width of 480 is exactly twelve columns of 40, which puts the first column at x =
    // 0.
    explicit Host(bool dark, int width = 480) : lookAndFeel(dark)
    {
        // Also set as the global default, for components that find no look and feel through a
        // parent. Only one host should exist at a time, since each one replaces this default and
        // clears it at the end.
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        setLookAndFeel(&lookAndFeel);
        addAndMakeVisible(palette);
        palette.addActionListener(&messages);
        setSize(width, 200);
    }
    ~Host() override
    {
        // All references are dropped here, while the members still exist. JUCE expects a look and
        // feel to be out of use before it is deleted.
        palette.removeActionListener(&messages);
        setLookAndFeel(nullptr);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    void resized() override
    {
        // The palette takes the height its buttons need, up to the host's own. A test that sets a
        // language later has to call resized() again to apply the new height.
        palette.setBounds(0, 0, getWidth(), juce::jmin(getHeight(), palette.getRequiredHeight()));
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

    LookAndFeel_HV lookAndFeel;
    PhonemePanel palette;
    Messages messages;
};

juce::StringArray texts(const PhonemePanel& palette)
{
    juce::StringArray result;
    for (int i = 0; i < palette.getNumButtons(); ++i)
        result.add(palette.getButton(i).getButtonText());
    return result;
}

// The inventory is UTF-8, so it is converted explicitly; building a juce::String straight from a
// char pointer is meant for ASCII only.
juce::StringArray strings(const std::vector<std::string>& list)
{
    juce::StringArray result;
    for (const auto& s : list)
        result.add(juce::String::fromUTF8(s.c_str()));
    return result;
}

} // namespace

TEST(PhonemePanel, EachLanguageGivesItsPhonemesThenItsMarkers)
{
    struct Case
    {
        int language;
        int buttons;
        juce::StringArray markers; // the last buttons
        int requiredHeight;
    };
    // A height of -1 means no fixed figure is checked, only agreement with requiredHeightFor.
    // English has 43 symbols and 2 markers, 45 buttons in four rows, so 160. The numbers 7 and -1
    // are no known language and must give an empty palette.
    const Case cases[]{
        {kLyricJapanese, 37, {}, 160},
        {kLyricEnglish, 45, {"*", "~"}, 160},
        {kLyricMandarin,
         static_cast<int>(GetPhonemeInventory(kLyricMandarin).size()) + 5,
         {"0", "1", "2", "3", "4"},
         -1},
        {kLyricKorean, static_cast<int>(GetPhonemeInventory(kLyricKorean).size()), {}, -1},
        {7, 0, {}, 0},
        {-1, 0, {}, 0},
    };
    // One palette goes through all the languages, so each switch also has to remove the buttons of
    // the one before.
    Host host(true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.language);
        host.palette.setLanguage(c.language);
        const auto shown = texts(host.palette);
        // Stops on a wrong count, since the checks that follow would only repeat the failure.
        ASSERT_EQ(shown.size(), c.buttons);
        // Counts child components as well as listed buttons, so a button left over from the
        // previous language would show.
        EXPECT_EQ(host.palette.getNumChildComponents(), c.buttons);
        // The phonemes in the inventory's order, then the markers.
        auto expected = strings(GetPhonemeInventory(c.language));
        expected.addArray(c.markers);
        EXPECT_EQ(shown, expected);
        if (c.requiredHeight >= 0)
        {
            EXPECT_EQ(host.palette.getRequiredHeight(), c.requiredHeight);
        }
        EXPECT_EQ(host.palette.getRequiredHeight(), PhonemePanel::requiredHeightFor(c.buttons));
        for (int i = 0; i < host.palette.getNumButtons(); ++i)
        {
            const auto& button = host.palette.getButton(i);
            EXPECT_EQ(button.getName(), button.getButtonText());
            // A button marked as connected on every side tells the look and feel that it has
            // neighbours all round, so the grid can be drawn without rounded outer corners.
            EXPECT_TRUE(button.isConnectedOnLeft() && button.isConnectedOnRight() && button.isConnectedOnTop() &&
                        button.isConnectedOnBottom());
            EXPECT_TRUE(button.isVisible());
            EXPECT_EQ(button.getParentComponent(), &host.palette);
        }
    }
    // English is the vocabulary's own list of 43 symbols, in its order.
    host.palette.setLanguage(kLyricEnglish);
    // Compares with the vocabulary's list rather than the inventory used above, so the two sources
    // are held to the same order. Buttons 43 and 44 are the markers.
    for (int i = 0; i < 43; ++i)
        EXPECT_EQ(host.palette.getButton(i).getButtonText(), EnglishPhonemeSymbols()[i]) << i;
    // Four rows, nine in the last.
    EXPECT_EQ(host.palette.getButton(44).getBounds(), juce::Rectangle<int>(8 * 40, 3 * 40, 40, 40));
    EXPECT_EQ(host.palette.getName(), "PhonemePanel");
    host.palette.setSize(480, host.palette.getRequiredHeight());
    editor_testing::saveScreenshot(host.palette.createComponentSnapshot(host.palette.getLocalBounds()));
}

// The columns stay twelve at any width. Only the left edge moves, and it goes negative when the
// palette is narrower than the grid.
TEST(PhonemePanel, GridIsTwelveColumnsCentredAndGrowsDownwards)
{
    struct Case
    {
        int width;
        int x0;
    };
    // Integer division truncates toward zero: 399 - 480 = -81 gives -40, not -41.
    const Case cases[]{{480, 0}, {400, -40}, {399, -40}, {600, 60}, {601, 60}, {0, -240}};
    Host host(true);
    host.palette.setLanguage(kLyricEnglish);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        // Sizes the palette directly, without the host's layout, so its own resizing has to place
        // the buttons.
        host.palette.setSize(c.width, 160);
        // Buttons fill row by row. At width 600, button 13 is in column 1 of row 1, at x = 60 + 40
        // = 100 and y = 40.
        for (int i = 0; i < host.palette.getNumButtons(); ++i)
            EXPECT_EQ(host.palette.getButton(i).getBounds(),
                      juce::Rectangle<int>(c.x0 + (i % 12) * 40, (i / 12) * 40, 40, 40))
                << i;
    }
    // Narrower than the grid, the outer columns fall outside on both sides.
    host.palette.setSize(400, 160);
    editor_testing::saveScreenshot(host.palette.createComponentSnapshot(host.palette.getLocalBounds()));
}

TEST(PhonemePanel, RequiredHeightIsWholeRowsOfForty)
{
    // A row that has been started counts in full: 12 buttons fit in 40, the 13th opens a second
    // row and makes it 80. No buttons need no height.
    const std::pair<int, int> cases[]{{0, 0}, {1, 40}, {12, 40}, {13, 80}, {24, 80}, {25, 120}, {45, 160}};
    for (const auto& [buttons, height] : cases)
        EXPECT_EQ(PhonemePanel::requiredHeightFor(buttons), height) << buttons;
    // Korean: 43 buttons in four rows.
    Host host(false);
    host.palette.setLanguage(kLyricKorean);
    EXPECT_EQ(host.palette.getNumButtons(), 43);
    EXPECT_EQ(host.palette.getRequiredHeight(), 160);
    host.palette.setSize(480, host.palette.getRequiredHeight());
    editor_testing::saveScreenshot(host.palette.createComponentSnapshot(host.palette.getLocalBounds()));
}

TEST(PhonemePanel, ClickSendsTheSymbolAfterTheLoopRunsAndAGoneButtonSendsNothing)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        // At 520 wide the grid starts at x = 20, so the click also has to land on a button that is
        // shifted by the centring.
        Host host(dark, 520);
        host.palette.setLanguage(kLyricEnglish);
        // Setting the language does not lay out the host, so the palette is given its height here
        // before the window is opened and clicked.
        host.resized();
        WindowDriver driver(host);
        editor_testing::pumpPosted();
        editor_testing::saveScreenshot(driver.snapshot(), dark ? "dark" : "light");

        auto& ax = host.palette.getButton(2);
        // Fixes which symbol the click should send; if the order differed, the message check below
        // would be misleading.
        ASSERT_EQ(ax.getButtonText(), "ax");
        driver.click(driver.centreOf(ax));
        ASSERT_TRUE(pumpUntil([&] { return host.messages.received.size() > 0; }, "the symbol sent"));
        EXPECT_EQ(host.messages.received, juce::StringArray({"ax"}));

        // The message is asynchronous: nothing has arrived when the click handler returns.
        host.messages.received.clear();
        // Button 44 is the last one, the second marker, so markers send their text in the same way
        // as phonemes.
        host.palette.getButton(44).triggerClick();
        // triggerClick posts the click itself; the handler then posts the message.
        ASSERT_TRUE(pumpUntil([&] { return host.messages.received.size() > 0; }, "the marker message"));
        EXPECT_EQ(host.messages.received, juce::StringArray({"~"}));
        host.messages.received.clear();
        // Calls the handler directly, with no posted click in between. If it sent its message at
        // once, the list would already be filled on the next line.
        host.palette.getButton(0).onClick();
        EXPECT_TRUE(host.messages.received.isEmpty());
        pumpUntil([&] { return host.messages.received.size() > 0; }, "the direct message");
        EXPECT_EQ(host.messages.received, juce::StringArray({"aa"}));

        // A handler kept past a rebuild refers to a deleted button: it sends nothing.
        auto stale = host.palette.getButton(5).onClick;
        host.palette.setLanguage(kLyricMandarin);
        host.messages.received.clear();
        stale();
        // Lets any posted message arrive first; without this the empty list would prove nothing.
        editor_testing::pumpPosted();
        EXPECT_TRUE(host.messages.received.isEmpty());
    }
}

TEST(PhonemePanel, EmptyPaletteShowsOnlyItsBackground)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Host host(dark);
        // Fills the palette first, so that the unknown language 7 has buttons to remove.
        host.palette.setLanguage(kLyricJapanese);
        host.palette.setLanguage(7);
        EXPECT_EQ(host.palette.getNumChildComponents(), 0);
        EXPECT_EQ(host.palette.getRequiredHeight(), 0);
        // The required height is 0, so the palette is given an area by hand to have something to
        // paint.
        host.palette.setSize(200, 40);
        const auto image = host.palette.createComponentSnapshot(host.palette.getLocalBounds());
        // A fraction of exactly 0.0 means no pixel differs from colour 19 of the look and feel, so
        // no trace of a button or border remains.
        EXPECT_EQ(editor_testing::fractionDiffering(image, image.getBounds(), host.lookAndFeel.findColour(19)), 0.0);
        editor_testing::saveScreenshot(image, dark ? "dark" : "light");
    }
}
