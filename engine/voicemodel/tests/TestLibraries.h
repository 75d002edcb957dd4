#pragma once
// A test's own library folders, "first" and "second", into which tests install the voice-supplied
// test libraries (tests/libraries) with or without a digest record, and the log of the calls those
// libraries received.

#include "engine/foundation/Sha256.h"
#include "engine/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace hvsinger2::test
{

class TestLibraryFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folder_ / "first");
        std::filesystem::create_directories(folder_ / "second");
        folders_ = {(folder_ / "first").string(), (folder_ / "second").string()};
        setenv("VOXTREL_TEST_LIBRARY_LOG", (folder_ / "calls.log").c_str(), 1);
        unsetenv("VOXTREL_TEST_LIBRARY_INIT");
    }
    void TearDown() override
    {
        unsetenv("VOXTREL_TEST_LIBRARY_LOG");
        unsetenv("VOXTREL_TEST_LIBRARY_INIT");
    }

    TempFolder temp_{"libraries"};
    const std::filesystem::path folder_{temp_.Path()};

    // Copies a test library ("testnet", ...) into a folder with its digest record: the right
    // digest by default, the given text instead, or no record when `digest` is null.
    void Install(const std::string& library, const std::string& folder, const char* digest = "")
    {
        const std::filesystem::path target = folder_ / folder / (library + ".so");
        std::filesystem::copy_file(std::string(VOXTREL_TEST_LIBRARIES) + "/" + library + ".so", target);
        if (digest == nullptr)
            return;
        std::string record = digest;
        if (record.empty())
        {
            ASSERT_TRUE(ComputeFileSha256(target.string(), record));
        }
        std::ofstream(target.string() + ".sha256") << record << "  " << library << ".so\n";
    }

    // The lines the test libraries logged so far ("load", "Initialize 4", ..., "unload").
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> lines;
        std::ifstream log(folder_ / "calls.log");
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }

    std::vector<std::string> folders_;
};

} // namespace hvsinger2::test
