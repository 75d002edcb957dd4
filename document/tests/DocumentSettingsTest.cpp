/*
 * Checks the settings object that readers fetch with get() and that install() swaps for another.
 * install() hands back the settings it replaces, and the scoped helper relies on this to restore
 * them when a test ends. Settings are shared as pointers to const objects, so a reader that holds
 * one keeps a complete set while others are installed; the last test checks this with three
 * threads.
 */
#include "document/DocumentSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

// Installs settings for one test and puts back what was there before.
class ScopedDocumentSettings
{
public:
    explicit ScopedDocumentSettings(std::shared_ptr<const DocumentSettings> settings)
        : previous(DocumentSettings::install(std::move(settings)))
    {
    }
    ~ScopedDocumentSettings() { DocumentSettings::install(previous); }

private:
    std::shared_ptr<const DocumentSettings> previous;
};

juce::File temporaryFolder(const char* name)
{
    // Only forms a path. The tests compare paths and names, so the folder need not exist.
    return juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(name);
}

} // namespace

TEST(DocumentSettings, NoneInstalledGivesEmptyFoldersAndNoLog)
{
    // Null may be installed, yet get() must still return an object, so readers can use the result
    // without a null check.
    ScopedDocumentSettings none(nullptr);
    const auto settings = DocumentSettings::get();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getVoicesFolder(), juce::File());
    EXPECT_EQ(settings->getDictionaryFolder(), juce::File());
    EXPECT_EQ(settings->getFreezeFolder(), juce::File());
    EXPECT_FALSE(settings->getGenerateLogFile());
}

TEST(DocumentSettings, InstalledSettingsAreWhatTheLayerReadsUntilReplaced)
{
    const auto voices = temporaryFolder("voices");
    ScopedDocumentSettings scoped(
        std::make_shared<FixedDocumentSettings>(voices, temporaryFolder("dic"), temporaryFolder("freeze"), true));
    EXPECT_EQ(DocumentSettings::get()->getVoicesFolder(), voices);
    EXPECT_EQ(DocumentSettings::get()->getDictionaryFolder(), temporaryFolder("dic"));
    EXPECT_EQ(DocumentSettings::get()->getFreezeFolder(), temporaryFolder("freeze"));
    EXPECT_TRUE(DocumentSettings::get()->getGenerateLogFile());

    // A reader keeps the settings it holds alive after they are replaced.
    const auto held = DocumentSettings::get();
    // This replaces the settings of the scoped object too; its destructor still puts back those
    // from before the test.
    const auto replaced = DocumentSettings::install(std::make_shared<FixedDocumentSettings>());
    EXPECT_EQ(replaced, held);
    EXPECT_EQ(held->getVoicesFolder(), voices);
    EXPECT_EQ(DocumentSettings::get()->getVoicesFolder(), juce::File());
}

TEST(DocumentSettings, InstallingFromTwoThreadsWhileAThirdReads)
{
    ScopedDocumentSettings scoped(nullptr);
    const std::vector<std::shared_ptr<const DocumentSettings>> choices{
        std::make_shared<FixedDocumentSettings>(temporaryFolder("a"), temporaryFolder("a"), temporaryFolder("a"), true),
        std::make_shared<FixedDocumentSettings>(temporaryFolder("b"), temporaryFolder("b"), temporaryFolder("b"),
                                                false)};
    std::atomic<bool> stop{false};
    std::atomic<int> mismatches{0};
    std::thread reader(
        [&]
        {
            while (!stop)
            {
                // Fetched once per pass, because a second get() could return the other choice and
                // count a false mismatch.
                const auto settings = DocumentSettings::get();
                // Each settings object is read whole: its folders belong together.
                const auto name = settings->getVoicesFolder().getFileName();
                // The settings seen before the first install pass as well: their folder names are
                // all empty and the log flag is false, as for any name but "a".
                if (settings->getDictionaryFolder().getFileName() != name ||
                    settings->getGenerateLogFile() != (name == "a"))
                    ++mismatches;
            }
        });
    std::vector<std::thread> installers;
    for (int t = 0; t < 2; ++t)
        installers.emplace_back(
            [&, t]
            {
                // The offset t makes one thread begin with "a" and the other with "b", and both
                // alternate from there.
                for (int i = 0; i < 2000; ++i)
                    DocumentSettings::install(choices[static_cast<size_t>((i + t) % 2)]);
            });
    for (auto& installer : installers)
        installer.join();
    // Set only after the installers have finished, so the reader does not stop while they are
    // still swapping settings.
    stop = true;
    reader.join();
    EXPECT_EQ(mismatches, 0);
}
