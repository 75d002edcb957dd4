// The installed dictionaries are exactly what their generators make from the recorded sources; the
// trained English and French data are compiled from their checked-in source form (whether training
// still makes that form is checked by tools/make_dictionaries --check-training, outside the unit tests).

#include "engine/testing/DataFolders.h"
#include "engine/testing/RunProgram.h"
#include "engine/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace hvsinger2
{
namespace
{

namespace fs = std::filesystem;

// Every regular file below `folder`, by its path relative to it.
std::map<std::string, std::string> FilesBelow(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
    {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = entry.path().string();
    }
    return files;
}

TEST(InstalledDictionaries, RegenerateToTheSameBytes)
{
    test::TempFolder generated("dictionaries");
    // The build passes the compiler it made for this (an optimised copy).
    const test::ProgramResult made = test::RunProgram(
        {test::SourceFolder() + "/tools/make_dictionaries", generated.Path(), VOXTREL_DICTIONARY_COMPILER});
    if (made.status == 77)
        GTEST_SKIP() << "a dictionary source is missing: " << made.errors;
    ASSERT_EQ(made.status, 0) << made.output << made.errors;

    const auto installed = FilesBelow(test::InstalledDictionaryFolder());
    const auto regeneratedFiles = FilesBelow(generated.Path());
    for (const auto& [name, path] : installed)
    {
        SCOPED_TRACE(name);
        const auto regenerated = regeneratedFiles.find(name);
        ASSERT_NE(regenerated, regeneratedFiles.end()) << "installed but made by no generator";
        EXPECT_TRUE(test::ReadFile(path) == test::ReadFile(regenerated->second))
            << "differs from what tools/make_dictionaries makes now (regenerate, or check SOURCES)";
    }
    for (const auto& [name, path] : regeneratedFiles)
        EXPECT_TRUE(installed.count(name)) << name << " is made but not installed";
}

} // namespace
} // namespace hvsinger2
