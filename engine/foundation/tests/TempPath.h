#pragma once
// A temporary file path unique to the running test, so that tests run in parallel never share files.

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

} // namespace hvsinger2::test
