#pragma once
// Temporary file paths and folders unique to the running test, so that tests run in parallel never share files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace hvsinger2::test
{

inline std::string TempPathForTest(const std::string& suffix)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(getpid()) + "." + suffix;
    return (std::filesystem::path(::testing::TempDir()) / name).string();
}

// Gives every test a fresh, empty folder of its own, removed after it.
class TempFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = TempPathForTest("folder");
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

} // namespace hvsinger2::test
