// The grid chooser in a real window: presses arrive through the window's peer; the menu is inspected as
// built and chosen from as the user does.
#include "editor/settings/Translations.h"
#include "editor/testing/Pump.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"
#include "editor/widgets/QuantizeComboBox.h"

#include <gtest/gtest.h>

namespace
{

using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// Counts the notifications rather than keeping what changed, so a test can tell one notification
// for a choice from none or two.
struct CountingListener : ControlPanelStatus::QuantizationListener
{
    void quantizationChanged(ControlPanelStatus&) override { ++calls; }
    int calls = 0;
};

// The box with the status it edits, a listener and the theme, ready to put in a window. Member
// order matters: the box is built from the status's address and is declared last, so it is
// destroyed first and never outlives the status or the theme.
struct Strip : juce::Component
{
    explicit Strip(bool dark, int width = 90) : theme(dark), box(&status)
    {
        setLookAndFeel(&theme.lookAndFeel);
        status.addQuantizationListener(&listener);
        addAndMakeVisible(box);
        // Setting the size calls resized(), which places the box, so it comes after the box has
        // been added. A width of 90 makes the strip 110 wide, and the 10 pixel margins bring the
        // box back to 90.
        setSize(width + 20, 40);
    }
    ~Strip() override
    {
        // The destructor's body runs while the members still exist: the listener is taken off a
        // living status, and the strip lets go of the look-and-feel before the theme that holds it
        // is destroyed.
        status.removeQuantizationListener(&listener);
        setLookAndFeel(nullptr);
    }
    void resized() override { box.setBounds(10, 8, getWidth() - 20, 24); }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(15)); }

    editor_testing::ScopedTheme theme;
    ControlPanelStatus status;
    CountingListener listener;
    QuantizeComboBox box;
};

struct MenuItem
{
    juce::String text;
    int id;
    bool ticked, enabled;
};

// Copies each entry's fields, so the result may be kept after a temporary menu has gone. The
// iterator starts before the first item, hence next() as the loop condition, and it does not enter
// submenus.
std::vector<MenuItem> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back({item.text, item.itemID, item.isTicked, item.isEnabled});
    }
    return items;
}

// What the display says about a new window (its mapping, exposure and focus) is handled first.
void settle()
{
    editor_testing::pumpDisplayEvents();
}

// A menu without a parent component is a desktop window of its own and raises this number. The
// tests compare it with a count taken before the press.
int desktopWindows()
{
    return juce::Desktop::getInstance().getNumComponents();
}

// Paints without a window. The image starts out transparent, so whatever the component leaves
// unpainted stays transparent, which the narrow box check relies on.
juce::Image paint(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}

void saveThemed(const juce::Image& image, bool dark)
{
    editor_testing::saveScreenshot(image, dark ? "dark" : "light");
}

} // namespace

TEST(QuantizeComboBox, MenuOffersTheTenGridsWithTheCurrentOneTicked)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Strip strip(dark);
        EXPECT_EQ(strip.box.getName(), "QuantizeComboBox");
        const auto items = itemsOf(strip.box.createMenu());
        const char* const texts[]{"1/1", "1/2",          "1/2(Triplet)", "1/4",           "1/4(Triplet)",
                                  "1/8", "1/8(Triplet)", "1/16",         "1/16(Triplet)", "1/32"};
        ASSERT_EQ(items.size(), 10u);
        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ(items[i].text, texts[i]) << i;
            EXPECT_EQ(items[i].id, static_cast<int>(i) + 1) << i;
            // A new status has the grid with id 8, which is position 7 in the list, "1/16".
            EXPECT_EQ(items[i].ticked, items[i].id == 8) << i;
            EXPECT_TRUE(items[i].enabled) << i;
        }

        const auto options = strip.box.createMenuOptions();
        EXPECT_EQ(options.getTargetComponent(), &strip.box);
        // With no parent the menu opens as a separate desktop window, which is how the press tests
        // notice it.
        EXPECT_EQ(options.getParentComponent(), nullptr);
        EXPECT_EQ(options.getItemThatMustBeVisible(), 8);
        EXPECT_EQ(options.getInitiallySelectedItemId(), 8);
        EXPECT_EQ(options.getMaximumNumColumns(), 1);
        EXPECT_EQ(options.getMinimumWidth(), strip.box.getWidth());

        // The index counts from 0 and the ids from 1, so index 4 is id 5, "1/4(Triplet)". Menu and
        // options are built again because those made earlier show the former grid.
        strip.status.SetQuantizationByIndex(4);
        EXPECT_EQ(strip.box.createMenuOptions().getInitiallySelectedItemId(), 5);
        const auto after = itemsOf(strip.box.createMenu());
        EXPECT_TRUE(after[4].ticked);
        EXPECT_FALSE(after[7].ticked);
        saveThemed(paint(strip), dark);
    }
}

TEST(QuantizeComboBox, EveryItemSelectsItsGridAndTheTickedOneNotifiesNobody)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Strip strip(dark);
        // The clocks expected for each row. A whole note is 3840, a plain grid divides it, and a
        // triplet is two thirds of its plain grid: 1/4 is 3840 / 4 = 960 and 1/4(Triplet) is 640.
        const int clocks[]{3840, 1920, 1280, 960, 640, 480, 320, 240, 160, 120};
        for (int row = 0; row < 10; ++row)
        {
            SCOPED_TRACE(row);
            // The selection carries over from row to row. It starts at id 8 and the first round
            // chooses id 1, so each round moves to a new grid; the unchanged case comes after the
            // loop.
            const int before = strip.listener.calls;
            const int currentId = strip.status.GetQuantization().id;
            // The item's action, as the menu runs it when the item is chosen.
            auto menu = strip.box.createMenu();
            for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
                if (it.getItem().itemID == row + 1)
                    it.getItem().action();
            EXPECT_EQ(strip.status.GetQuantization().id, row + 1);
            EXPECT_EQ(strip.status.GetQuantization().clocks, clocks[row]);
            EXPECT_EQ(strip.listener.calls - before, row + 1 == currentId ? 0 : 1);
        }
        // Choosing the ticked entry again changes nothing.
        const int before = strip.listener.calls;
        auto menu = strip.box.createMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().isTicked)
                it.getItem().action();
        EXPECT_EQ(strip.listener.calls, before);
        saveThemed(paint(strip), dark);
    }
}

TEST(QuantizeComboBox, PressOpensTheMenuAndChoosingAnItemSetsTheGrid)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Strip strip(dark);
        WindowDriver driver(strip);
        settle();
        const int windows = desktopWindows();
        driver.press(driver.centreOf(strip.box));
        driver.release(driver.centreOf(strip.box));
        ASSERT_TRUE(pumpUntil([&] { return desktopWindows() > windows; }, "the grid menu"));
        // New windows join the end of the desktop's list, so the menu that has just opened is the
        // last one.
        auto* menuWindow = juce::Desktop::getInstance().getComponent(desktopWindows() - 1);
        ASSERT_NE(menuWindow, nullptr);
        saveThemed(menuWindow->createComponentSnapshot(menuWindow->getLocalBounds()), dark);

        juce::Component* item = nullptr;
        // The row classes of a popup menu are internal to JUCE, so the item is found by its
        // accessible title. Each attempt searches afresh, as the rows may not be showing yet.
        ASSERT_TRUE(pumpUntil(
            [&item]
            {
                item = editor_testing::findOnDesktop<juce::Component>(
                    [](juce::Component& c)
                    {
                        auto* accessible = c.getAccessibilityHandler();
                        return c.isShowing() && accessible != nullptr && accessible->getTitle() == "1/8(Triplet)";
                    });
                return item != nullptr;
            },
            "the 1/8(Triplet) item"));
        // The item lies in the menu's own window, so the pointer needs a driver for that window
        // and not the strip's.
        auto menuDriver = WindowDriver::forDesktopWindow(*item->getTopLevelComponent());
        // The pointer comes onto the item, and the click comes once the menu takes clicks.
        menuDriver->moveTo(menuDriver->centreOf(*item));
        editor_testing::waitUntilMenuTakesClicks();
        menuDriver->click(menuDriver->centreOf(*item));
        ASSERT_TRUE(pumpUntil([&] { return strip.listener.calls > 0; }, "the grid change"));
        // The wait above ends at the first notification. Handling what is still posted gives a
        // second one the chance to arrive before the count is compared with 1.
        editor_testing::pumpPosted();
        EXPECT_EQ(strip.status.GetQuantization().id, 7);
        EXPECT_EQ(strip.status.GetQuantization().clocks, 320);
        EXPECT_EQ(strip.listener.calls, 1);
        // The menu must be gone before the strip is, and before the next theme's round takes its
        // own window count.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpUntil([&] { return desktopWindows() == windows; }, "the menu to close");
    }
}

TEST(QuantizeComboBox, RightPressOrDisabledBoxOpensNothing)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Strip strip(dark);
        WindowDriver driver(strip);
        settle();
        const int windows = desktopWindows();
        driver.rightClick(driver.centreOf(strip.box));
        editor_testing::pumpDisplayEvents();
        EXPECT_EQ(desktopWindows(), windows);

        // Disabling the parent is enough: JUCE counts a component as enabled only if its parents
        // are too.
        strip.setEnabled(false);
        settle();
        driver.click(driver.centreOf(strip.box));
        editor_testing::pumpDisplayEvents();
        EXPECT_EQ(desktopWindows(), windows);
        // The call reports whether a menu was open, so false confirms what the window count says.
        EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
        EXPECT_EQ(strip.listener.calls, 0);

        // The same left press on the enabled box does open it.
        strip.setEnabled(true);
        settle();
        driver.click(driver.centreOf(strip.box));
        EXPECT_TRUE(pumpUntil([&] { return desktopWindows() > windows; }, "the grid menu"));
        EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
        pumpUntil([&] { return desktopWindows() == windows; }, "the menu to close");
        saveThemed(driver.snapshot(), dark);
    }
}

TEST(QuantizeComboBox, ShowsTheCurrentGridAndNarrowBoxesOnlyTheirFrame)
{
    const QuantizeComboBox::Quantization fourthTriplet{5, 4, 640, true};
    EXPECT_EQ(QuantizeComboBox::boxText(fourthTriplet), "1/4 T ");
    EXPECT_EQ(QuantizeComboBox::menuText(fourthTriplet), "1/4(Triplet)");
    EXPECT_EQ(QuantizeComboBox::boxText({8, 16, 240, false}), "1/16");

    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Strip strip(dark);
        WindowDriver driver(strip);
        strip.status.SetQuantizationByIndex(4);
        strip.box.repaint();
        editor_testing::pumpPosted();
        saveThemed(driver.snapshot(), dark);

        // The text is drawn in the label colour, left of the arrow: pixels nearer to it than to the face.
        const auto shown = paint(strip.box);
        const auto ink = strip.box.findColour(juce::Label::textColourId);
        const auto face = strip.box.findColour(juce::ComboBox::backgroundColourId);
        // Sum of the channel differences, from 0 for equal colours to 765 between black and white.
        const auto distance = [](juce::Colour a, juce::Colour b)
        {
            return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
                   std::abs(a.getBlue() - b.getBlue());
        };
        // The margins keep the frame and the arrow out of the count. In the 90 by 24 box, x runs
        // from 8 to 69 and y from 3 to 20, which is 1116 pixels. A pixel equally far from both
        // colours counts as face.
        int inked = 0;
        for (int y = 3; y < shown.getHeight() - 3; ++y)
            for (int x = 8; x < shown.getWidth() - 20; ++x)
                inked += distance(shown.getPixelAt(x, y), ink) < distance(shown.getPixelAt(x, y), face) ? 1 : 0;
        EXPECT_GT(inked, 5);

        // Under 11 pixels wide there is no room for text: two different grids paint alike.
        strip.box.setSize(10, 24);
        const auto eighth = paint(strip.box);
        strip.status.SetQuantizationByIndex(0);
        const auto whole = paint(strip.box);
        EXPECT_EQ(editor_testing::fractionDiffering(eighth, whole, eighth.getBounds()), 0.0);
        // Two empty pictures would also be alike; more than half of the pixels must have been
        // painted.
        EXPECT_GT(editor_testing::fractionDiffering(whole, eighth.getBounds(), juce::Colours::transparentBlack), 0.5);
        // Wide enough, they differ.
        strip.box.setSize(60, 24);
        const auto wideWhole = paint(strip.box);
        strip.status.SetQuantizationByIndex(4);
        EXPECT_GT(editor_testing::fractionDiffering(wideWhole, paint(strip.box), wideWhole.getBounds()), 0.0);
    }
}
