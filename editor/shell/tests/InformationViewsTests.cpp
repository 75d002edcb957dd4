// The system and version information views: the report built from a filled record of facts, the
// copy button and the licence button clicked in their dialog windows.
#include "editor/settings/Translations.h"
#include "editor/shell/SystemInfoComponent.h"
#include "editor/shell/VersionInfoContent.h"
#include "editor/testing/FakeDialogService.h"
#include "editor/testing/Pump.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include <gtest/gtest.h>

namespace
{

using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// What the display says about a new window (its mapping, exposure and focus) is handled first.
void settle()
{
    editor_testing::pumpDisplayEvents();
}

// Fixed values, so that the report can be compared literally on whatever machine runs the test.
SystemFacts filledFacts()
{
    SystemFacts facts;
    facts.deviceName = "studio-pc";
    facts.cpuBrand = "Example CPU 3000";
    // The cast comes before the shift because 16 << 30 is 17179869184, too large for a 32-bit int.
    facts.memoryBytes = juce::int64(16) << 30;
    facts.operatingSystem = "Linux";
    facts.hasAvx = true;
    return facts;
}

using Theme = editor_testing::ScopedTheme;

// The suffix keeps the pictures of the two themes apart.
void saveThemed(const juce::Image& image, bool dark)
{
    editor_testing::saveScreenshot(image, dark ? "dark" : "light");
}

// The dialog window the view was shown in, once it is on screen.
juce::DialogWindow* shownDialog(const juce::String& title)
{
    // Filled by the polling lambda through its reference capture, so it keeps the result of the
    // last search: the window found, or null if none showed up in time. Callers therefore assert
    // on the returned pointer.
    juce::DialogWindow* dialog = nullptr;
    pumpUntil(
        [&]
        {
            dialog = editor_testing::findOnDesktop<juce::DialogWindow>(
                [&](juce::DialogWindow& d) { return d.getName() == title && d.isShowing(); });
            return dialog != nullptr;
        },
        "the dialog window");
    return dialog;
}

} // namespace

TEST(SystemInformation, ReportListsTheFactsLineByLine)
{
    // With plugin type and host both empty, the report has no "PluginType" or "Host" line. The RAM
    // figure is whole megabytes plus one: 17179869184 / 1048576 = 16384, shown as 16385.
    const auto standalone = SystemInfoComponent::createReport(filledFacts(), {}, {}, true);
    EXPECT_EQ(standalone, "## System Information ##\r\n"
                          "\r\n"
                          "[Machine Information]\r\n"
                          "DeviceName: studio-pc\r\n"
                          "CPU:        Example CPU 3000\r\n"
                          "RAM:        16385 MB\r\n"
                          "OS:         Linux\r\n"
                          "64-bit:     yes\r\n"
                          "AVX:        yes\r\n"
                          "\r\n"
                          "[App Information]\r\n"
                          "Version:    1.12.2.1\r\n"
                          "ARA:        yes\r\n");

    auto facts = filledFacts();
    // Longer than the report allows: of these 200 characters, 127 are expected to remain.
    facts.deviceName = juce::String::repeatedString("h", 200);
    facts.cpuBrand = "  Padded CPU \t";
    // One byte short of a megabyte: the division gives 0 and the added one makes it "1 MB".
    facts.memoryBytes = 1048575;
    facts.hasAvx = false;
    const auto plugin = SystemInfoComponent::createReport(facts, "VST3", "Some Host", false);
    // Splitting at "\n" leaves the "\r" at the end of each piece, so a line ended by a bare "\n"
    // shows up as a piece without it. The empty piece after the final break has no character to
    // test and is passed over below.
    const auto lines = juce::StringArray::fromTokens(plugin, "\n", "");
    for (const auto& line : lines)
    {
        if (line.isNotEmpty())
        {
            EXPECT_TRUE(line.endsWithChar('\r')) << line;
        }
    }
    EXPECT_TRUE(plugin.endsWith("\r\n"));
    EXPECT_TRUE(plugin.contains("DeviceName: " + juce::String::repeatedString("h", 127) + "\r\n"));
    EXPECT_TRUE(plugin.contains("CPU:        Padded CPU\r\n"));
    EXPECT_TRUE(plugin.contains("RAM:        1 MB\r\n"));
    EXPECT_TRUE(plugin.contains("AVX:        no\r\n"));
    // Matched as one string to fix the order too: type and host come directly under the heading,
    // before the version.
    EXPECT_TRUE(plugin.contains("[App Information]\r\nPluginType: VST3\r\nHost:       Some Host\r\nVersion:    "));
    EXPECT_TRUE(plugin.endsWith("ARA:        no\r\n"));

    // The machine's own record fills every fact the report needs.
    const auto own = SystemFacts::ofThisMachine();
    // These values differ between machines, so the test asks just that they are present.
    EXPECT_GT(own.memoryBytes, 0);
    EXPECT_TRUE(own.operatingSystem.isNotEmpty());
}

TEST(SystemInformation, DialogShowsTheReportAndCopiesItToTheClipboard)
{
    for (const bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Theme theme(dark);
        auto* window = showSystemInfoDialog(nullptr);
        // This also waits for the window to appear, which has to happen before it is driven by
        // clicks.
        ASSERT_NE(shownDialog("System information"), nullptr);
        auto* view = dynamic_cast<SystemInfoComponent*>(window->getContentComponent());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getBounds().getWidth(), 500);
        EXPECT_EQ(view->getBounds().getHeight(), 400);
        EXPECT_TRUE(view->getEditor().isReadOnly());
        EXPECT_TRUE(view->getEditor().isMultiLine());
        EXPECT_EQ(view->getCopyButton().getButtonText(), "Copy to clipboard");
        // In the 500 by 400 view the button spans 360 to 390 and the editor 10 to 350, leaving 10
        // pixels at the edges and between the two.
        EXPECT_EQ(view->getCopyButton().getBounds(), juce::Rectangle<int>(10, 360, 480, 30));
        EXPECT_EQ(view->getEditor().getBounds(), juce::Rectangle<int>(10, 10, 480, 340));
        // The editor holds plain "\n" breaks where the report has "\r\n", hence the conversion in
        // the comparison after copying.
        EXPECT_TRUE(view->getEditor().getText().startsWith("## System Information ##\n\n[Machine Information]\n"));

        auto driver = WindowDriver::forDesktopWindow(*window);
        settle();
        // A known text gives the wait below something to see change. Without it, the second
        // theme's pass would start with the report still on the clipboard from the first.
        juce::SystemClipboard::copyTextToClipboard("before");
        driver->click(driver->centreOf(view->getCopyButton()));
        ASSERT_TRUE(pumpUntil([&] { return juce::SystemClipboard::getTextFromClipboard() != "before"; },
                              "the clipboard to change"));
        const auto copied = juce::SystemClipboard::getTextFromClipboard();
        // The expected text is built anew from this machine's facts, so they must read the same as
        // when the dialog was opened.
        EXPECT_EQ(copied, SystemInfoComponent::createReport(SystemFacts::ofThisMachine(), {}, {}, true));
        EXPECT_EQ(copied.replace("\r\n", "\n"), view->getEditor().getText());
        saveThemed(view->createComponentSnapshot(view->getLocalBounds()),
                   dark); // the content: JUCE's splash sits on the window

        // Escape closes it.
        juce::Component::SafePointer<juce::Component> alive(window);
        // Closing deletes the window, which turns `alive` null; the raw `window` and `view`
        // pointers must not be used from here on. The driver is released before the wait for that
        // deletion.
        driver->pressKey(juce::KeyPress(juce::KeyPress::escapeKey));
        driver.reset();
        ASSERT_TRUE(pumpUntil([&] { return alive == nullptr; }, "the dialog to close"));
    }
}

TEST(VersionInformation, OpensAnExistingLicenceFolderOnly)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("voxtrel-third-party", "", false);
    ASSERT_TRUE(folder.createDirectory().wasOk());
    for (const bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Theme theme(dark);
        // One path exists and the other is a child that was never created, so each theme opens two
        // dialogs in turn.
        for (const auto& path : {folder.getFullPathName(), folder.getChildFile("missing").getFullPathName()})
        {
            // A new recorder for each dialog, so a folder noted in one pass cannot count in the
            // next.
            editor_testing::FakeDialogService dialogs;
            auto* window = showVersionInfoDialog(nullptr, juce::File(path));
            ASSERT_NE(shownDialog("Version information"), nullptr);
            auto* view = dynamic_cast<VersionInfoContent*>(window->getContentComponent());
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->getWidth(), 300);
            EXPECT_EQ(view->getHeight(), 200);
            EXPECT_TRUE(view->getLabel().getText().startsWith("Voxtrel Version 1.12.2.1\n"));
            EXPECT_EQ(juce::StringArray::fromLines(view->getLabel().getText()).size(), 3);
            EXPECT_EQ(view->getLicenceButton().getButtonText(), "Third Party Licensing");
            // Centred in the width of 300, with 90 pixels on either side, and ending 5 above the
            // lower edge.
            EXPECT_EQ(view->getLicenceButton().getBounds(), juce::Rectangle<int>(90, 175, 120, 20));

            auto driver = WindowDriver::forDesktopWindow(*window);
            settle();
            driver->click(driver->centreOf(view->getLicenceButton()));
            // For the missing folder there is no change to wait for. Running the posted messages
            // gives the click its chance to act before the lists are found empty.
            editor_testing::pumpPosted();
            if (path == folder.getFullPathName())
            {
                ASSERT_EQ(dialogs.folders.size(), 1u);
                EXPECT_EQ(dialogs.folders[0], folder);
                saveThemed(view->createComponentSnapshot(view->getLocalBounds()),
                           dark); // the content: JUCE's splash sits on the window
            }
            else
                EXPECT_TRUE(dialogs.folders.empty());
            EXPECT_TRUE(dialogs.addresses.empty());

            juce::Component::SafePointer<juce::Component> alive(window);
            driver->pressKey(juce::KeyPress(juce::KeyPress::escapeKey));
            driver.reset();
            ASSERT_TRUE(pumpUntil([&] { return alive == nullptr; }, "the dialog to close"));
        }
    }
    // An empty or relative path opens nothing either.
    editor_testing::FakeDialogService dialogs;
    for (const auto* path : {"", "docs/third-party"})
    {
        VersionInfoContent view("text", path);
        // The handler is called directly, without a window, since what matters here is how the
        // path is judged and not how the click arrives.
        view.buttonClicked(&view.getLicenceButton());
    }
    // Checked once for both paths, as they share this recorder.
    EXPECT_TRUE(dialogs.folders.empty());
    folder.deleteRecursively();
}
