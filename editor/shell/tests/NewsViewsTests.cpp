// The news button and the "New Arrivals" panel: the panel opens in a call-out box beside the button,
// its cards are marked read and unread with clicks through the window, and closing it reports the
// read ids once.
#include "editor/settings/Translations.h"
#include "editor/shell/NewsComponent.h"
#include "editor/shell/NewsInfoButton.h"
#include "editor/testing/FakeDialogService.h"
#include "editor/testing/Pump.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// What the display says about a new window (its mapping, exposure and focus) is handled first.
void settle()
{
    editor_testing::pumpDisplayEvents();
}

NewsInformation entry(int id, const char* title, const char* url = "https://example.com/news")
{
    NewsInformation news;
    news.id = id;
    news.url = url;
    // JUCE counts months from 0, so the 2 is March, while the day counts from 1. Noon local time
    // keeps the formatted date on the 5th whatever the machine's time zone.
    news.releasedAt = juce::Time(2024, 2, 5, 12, 0); // local noon, 5 Mar 2024
    NewsInformation::LocaleInfo english;
    english.title = title;
    english.summary = "A new voice is ready to download, with expressions for soft and strained singing.";
    english.language = "en";
    news.locales.add(english);
    return news;
}

// The ids differ from the positions 0 to 2, so a report that held indices instead of ids would not
// match.
NewsList threeEntries()
{
    NewsList list;
    list.entries = {entry(11, "First news"), entry(22, "Second news"), entry(33, "Third news")};
    return list;
}

using Theme = editor_testing::ScopedTheme;

// The control strip's corner with the news button, which opens the panel as the programs do.
struct Strip : juce::Component
{
    // The panel's callback and the button's click handler both capture this object, so a strip has
    // to outlive the box it opens.
    Strip()
    {
        button.onClick = [this] { open(); };
        addAndMakeVisible(button);
        setSize(300, 520);
    }
    void resized() override { button.setBounds(10, 10, 30, 30); }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(16)); }

    void open()
    {
        auto panel = std::make_unique<NewsComponent>(news, readIds, 400, 480, 31, juce::Font(15.0f), "en");
        panel->onReadListReported = [this](const juce::Array<int>& ids)
        {
            // Each call is appended rather than overwriting the last, which lets a test tell one
            // report from two.
            reports.push_back(ids);
            readIds = ids;
            button.setUnreadMark(news.hasUnread(ids));
        };
        // The call-out box takes its own size from its content, so the panel is sized before it is
        // handed over.
        panel->setSize(400, 480);
        // The raw pointer is taken before the move below empties the unique_ptr. The box owns the
        // panel from then on, so this pointer is good just as long as the box exists.
        this->panel = panel.get();
        // With no parent component the box becomes a desktop window of its own, and the area it
        // points at is given in screen coordinates.
        box = &juce::CallOutBox::launchAsynchronously(std::move(panel), button.getScreenBounds(), nullptr);
    }

    NewsInfoButton button;
    NewsList news = threeEntries();
    juce::Array<int> readIds{22};
    std::vector<juce::Array<int>> reports;
    NewsComponent* panel = nullptr;
    // The box deletes itself some time after it is dismissed. The safe pointer turns null at that
    // moment, which is what the test waits for.
    juce::Component::SafePointer<juce::CallOutBox> box;
};

} // namespace

// Card 22 starts read and card 11 is marked by a click, so the report must hold 11 and 22 and
// leave 33 out. The strip is built afresh for each theme, so the second pass starts again from 22
// alone.
TEST(NewsPanel, StartsCardsFromTheReadIdsAndReportsTheMarksOnceWhenClosed)
{
    for (const bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Theme theme(dark);
        Strip strip;
        // The strip sets no mark when it is built; later changes come through the report callback.
        // Here 11 and 33 are unread, so the mark goes on.
        strip.button.setUnreadMark(strip.news.hasUnread(strip.readIds));
        WindowDriver driver(strip);
        settle();
        EXPECT_TRUE(strip.button.getUnreadMark());

        driver.click(driver.centreOf(strip.button));
        ASSERT_TRUE(pumpUntil([&] { return strip.box != nullptr && strip.box->isShowing(); }, "the call-out box"));
        // The strip's driver sends its events to the strip's window, so clicks inside the box need
        // a second driver.
        auto boxDriver = WindowDriver::forDesktopWindow(*strip.box);
        settle();
        EXPECT_EQ(strip.panel->getName(), "NewsComponent");
        auto* content = strip.panel->getContent();
        ASSERT_NE(content, nullptr);
        ASSERT_EQ(content->getNumItems(), 3);
        EXPECT_EQ(content->getItem(0).getUnreadButton().getName(), "UnreadButton");
        EXPECT_FALSE(content->getItem(0).isRead());
        EXPECT_TRUE(content->getItem(1).isRead());
        EXPECT_FALSE(content->getItem(2).isRead());
        EXPECT_EQ(content->getItem(1).getUnreadButton().getTooltip(), "Mark as unread");
        EXPECT_EQ(content->getItem(0).getUnreadButton().getTooltip(), "Mark as read");
        EXPECT_GE(content->getHeight(), strip.panel->getViewport().getMaximumVisibleHeight());

        auto& first = content->getItem(0);
        boxDriver->click(boxDriver->centreOf(first.getUnreadButton()));
        ASSERT_TRUE(pumpUntil([&] { return first.isRead(); }, "the first card marked read"));
        EXPECT_EQ(first.getUnreadButton().getTooltip(), "Mark as unread");
        // The toggle state stands for unread: it is on for an unread card and goes off when the
        // card is marked read.
        EXPECT_FALSE(first.getUnreadButton().getToggleState());

        const auto image = boxDriver->snapshot();
        const auto file = editor_testing::screenshotFile();
        // The theme goes between the name and the extension, so a file shot.png gives
        // shot.dark.png and shot.light.png and the two passes don't overwrite each other.
        const auto target =
            file.getSiblingFile(file.getFileNameWithoutExtension() + (dark ? ".dark.png" : ".light.png"));
        ASSERT_TRUE(target.getParentDirectory().createDirectory().wasOk());
        // A FileOutputStream on an existing file continues at its end, so an older picture would
        // stay in front of the new one.
        target.deleteFile();
        {
            juce::FileOutputStream out(target);
            juce::PNGImageFormat png;
            EXPECT_TRUE(out.openedOk() && png.writeImageToStream(image, out));
        }

        // Marking a card reports nothing by itself; the ids are held back until the panel closes.
        EXPECT_TRUE(strip.reports.empty());
        // The driver is released while the window it drives still exists.
        boxDriver.reset();
        strip.box->dismiss();
        ASSERT_TRUE(pumpUntil([&] { return strip.box == nullptr; }, "the call-out box to close"));
        ASSERT_EQ(strip.reports.size(), 1u);
        EXPECT_EQ(strip.reports[0], (juce::Array<int>{11, 22}));
        EXPECT_TRUE(strip.button.getUnreadMark()); // the third is still unread
    }
}

// The report comes as the panel is destroyed, so the panel lives in an inner scope and the result
// is checked after it.
TEST(NewsPanel, EmptyListShowsNoNewArrivalsAndReportsNothingRead)
{
    Theme theme(true);
    NewsList none;
    // The optional separates a report with no ids, which is expected, from no report at all.
    std::optional<juce::Array<int>> report;
    {
        // Ids 1 and 2 were read earlier but match no entry in the list, and the report must leave
        // them out.
        NewsComponent panel(none, {1, 2}, 400, 300, 31, juce::Font(15.0f), "en");
        panel.onReadListReported = [&](const juce::Array<int>& ids) { report = ids; };
        panel.setSize(400, 300);
        auto* content = panel.getContent();
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->getNumItems(), 0);
        // The content fills the height left below the top 31 pixels: 300 - 31 = 269.
        EXPECT_EQ(content->getHeight(), 300 - 31);
        const auto image = panel.createComponentSnapshot(panel.getLocalBounds());
        // The message sits in the middle of the column.
        EXPECT_GT(editor_testing::fractionDiffering(image, {100, 31 + 120, 200, 30}, panel.findColour(15)), 0.01);
        // The band from y = 41 to 81 must be pure background, which shows that no card is drawn at
        // the top.
        EXPECT_EQ(editor_testing::fractionDiffering(image, {0, 31 + 10, 400, 40}, panel.findColour(15)), 0.0);
    }
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->isEmpty());

    // Without a callback the panel simply goes.
    {
        NewsList list = threeEntries();
        NewsComponent panel(list, {}, 400, 300, 31, juce::Font(15.0f), "en");
        panel.setSize(400, 300);
    }
}

TEST(NewsCard, MeasuresItsTextAndFormatsTheDate)
{
    Theme theme(true);
    const auto news = entry(5, "Title");
    NewsItemComponent card(news, false, juce::Font(15.0f), "en");
    EXPECT_EQ(NewsItemComponent::formatDate(news.releasedAt), "5 Mar 2024");
    // Very narrow cards, even one of width 0, must still get a usable height of at least 100.
    for (const int width : {0, 30, 64})
        EXPECT_GE(card.getPreferredHeight(width), 100) << width;
    // A wider card needs fewer lines for the same text.
    EXPECT_GE(card.getPreferredHeight(120), card.getPreferredHeight(400));

    // An entry without locales: empty texts, and the date of time 0.
    NewsItemComponent bare(NewsInformation(), true, juce::Font(15.0f), "en");
    EXPECT_EQ(bare.createTitleText().getText(), "");
    EXPECT_EQ(bare.createDateText().getText(), NewsItemComponent::formatDate(juce::Time()));
    // With no text to measure, the height is exactly the minimum of 100.
    EXPECT_EQ(bare.getPreferredHeight(400), 100);

    // The toggle twice returns the card to where it started.
    card.toggleRead();
    EXPECT_TRUE(card.isRead());
    EXPECT_EQ(card.getUnreadButton().getTooltip(), "Mark as unread");
    card.toggleRead();
    EXPECT_FALSE(card.isRead());
    EXPECT_EQ(card.getUnreadButton().getTooltip(), "Mark as read");
}

// Whatever the address, a click on the link marks the card read; the https scheme, in either case
// of letters, decides whether the address is passed on to be opened.
TEST(NewsCard, LinkOpensOnlySecureAddressesAndCountsAsRead)
{
    Theme theme(false);
    struct Case
    {
        const char* url;
        bool opens;
    };
    for (const auto& c : {Case{"https://example.com/news/1", true}, Case{"HTTPS://example.com/a", true},
                          Case{"http://example.com/news/1", false}, Case{"file:///etc/passwd", false},
                          Case{"javascript:alert(1)", false}, Case{"", false}})
    {
        SCOPED_TRACE(c.url);
        // A new fake for each case starts with no recorded addresses, so the count below belongs
        // to this click.
        editor_testing::FakeDialogService dialogs;
        NewsItemComponent card(entry(1, "Linked", c.url), false, juce::Font(15.0f), "en");
        card.setSize(380, card.getPreferredHeight(380));
        WindowDriver driver(card);
        settle();
        EXPECT_EQ(card.getLink().getButtonText(), c.url);
        driver.click(driver.centreOf(card.getLink()));
        // Becoming read is the one effect common to all the cases, so it is what the wait can rely
        // on before the addresses are counted.
        ASSERT_TRUE(pumpUntil([&] { return card.isRead(); }, "the card counted as read"));
        ASSERT_EQ(dialogs.addresses.size(), c.opens ? 1u : 0u);
        if (c.opens)
        {
            EXPECT_EQ(dialogs.addresses[0].toString(false), juce::String(c.url));
        }
        // The toggle keeps showing unread.
        EXPECT_TRUE(card.getUnreadButton().getToggleState());
    }
}

TEST(NewsButton, DrawsItsRedDotOnlyWhileNewsIsUnread)
{
    Theme theme(true);
    NewsInfoButton button;
    EXPECT_EQ(button.getName(), "NewsInfoButton");
    EXPECT_FALSE(button.getWantsKeyboardFocus());
    EXPECT_EQ(button.getTooltip(), "New Arrivals");
    button.setSize(40, 40);
    EXPECT_EQ(button.getImageBounds(), juce::Rectangle<float>(7, 7, 26, 26));

    // The dot's centre is (7, 7) and its radius 5. The square's farthest corner, (4, 4), is about
    // 4.2 away, so its pixels are fully covered and no softened edge spoils the exact colour
    // match.
    const juce::Rectangle<int> dot{4, 4, 5, 5}; // inside the 10-pixel dot at (2, 2)
    const auto red = [&](const juce::Image& image)
    {
        int count = 0;
        for (int y = dot.getY(); y < dot.getBottom(); ++y)
            for (int x = dot.getX(); x < dot.getRight(); ++x)
                count += image.getPixelAt(x, y) == juce::Colour(0xffff0000) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(red(button.createComponentSnapshot(button.getLocalBounds())), 0);
    button.setUnreadMark(true);
    // All 5 x 5 = 25 pixels must be red. The square reaches into the icon's area, which starts at
    // (7, 7), so the icon must not cover the dot there.
    EXPECT_EQ(red(button.createComponentSnapshot(button.getLocalBounds())), dot.getWidth() * dot.getHeight());
    button.setUnreadMark(false);
    EXPECT_EQ(red(button.createComponentSnapshot(button.getLocalBounds())), 0);
    // The icon is drawn in the text colour.
    const auto icon = button.createComponentSnapshot(button.getLocalBounds());
    // The mark is off by now, so the dot adds nothing to the pixels counted as drawn.
    EXPECT_GT(editor_testing::fractionDiffering(icon, {7, 7, 26, 26}, juce::Colours::transparentBlack), 0.05);
}
