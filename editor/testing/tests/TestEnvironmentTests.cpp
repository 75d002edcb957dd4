// Every test runs with a home of its own in a fresh temporary folder and the C locale, so that no
// test reads or writes the real user's settings.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace
{

juce::String variable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? juce::String::fromUTF8(value) : juce::String();
}

TEST(TestEnvironment, HomeAndSettingsFoldersAreFreshAndTheLocaleIsC)
{
    const auto home = variable("HOME");
    std::cout << "HOME=" << home << "\nXDG_CONFIG_HOME=" << variable("XDG_CONFIG_HOME")
              << "\nXDG_DATA_HOME=" << variable("XDG_DATA_HOME")
              << "\nXDG_DOCUMENTS_DIR=" << variable("XDG_DOCUMENTS_DIR") << "\nLANG=" << variable("LANG") << std::endl;

    EXPECT_EQ(variable("LANG"), "C");
    const juce::File temp(variable("TMPDIR").isEmpty() ? "/tmp" : variable("TMPDIR"));
    const juce::File homeFolder(home);
    EXPECT_TRUE(homeFolder.isAChildOf(temp)) << home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
    {
        const juce::File folder(variable(name));
        EXPECT_TRUE(folder.isAChildOf(homeFolder) && folder.isDirectory()) << name << "=" << folder.getFullPathName();
        // Fresh: nothing in it that a test before left.
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0) << name;
    }
    // JUCE's own idea of the user's folders follows.
    EXPECT_EQ(juce::File::getSpecialLocation(juce::File::userHomeDirectory), homeFolder);
    EXPECT_TRUE(juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).isAChildOf(homeFolder));
}

} // namespace
