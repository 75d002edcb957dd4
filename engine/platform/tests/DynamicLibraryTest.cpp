#include "engine/platform/DynamicLibrary.h"
#include "engine/platform/Platform.h"
#include "engine/testing/DataFolders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace hvsinger2::platform
{
namespace
{

// The one entry point ONNX Runtime exports: a table of GetApi and GetVersionString.
struct OrtApiBaseEntry
{
    const void* (*GetApi)(uint32_t version);
    const char* (*GetVersionString)();
};
using OrtGetApiBaseFunction = const OrtApiBaseEntry* (*)();

TEST(DynamicLibrary, OnnxRuntimeInstalledBySetupReportsItsVersion)
{
    DynamicLibrary library;
    ASSERT_TRUE(library.Load(test::OnnxRuntimeLibrary(), true)) << library.GetLastError() << " (run ./setup)";
    auto getApiBase = reinterpret_cast<OrtGetApiBaseFunction>(library.GetFunction("OrtGetApiBase"));
    ASSERT_NE(getApiBase, nullptr);
    const OrtApiBaseEntry* base = getApiBase();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(std::string(base->GetVersionString()), "1.18.0");
    EXPECT_NE(base->GetApi(18), nullptr);
    EXPECT_EQ(base->GetApi(19), nullptr);
}

TEST(DynamicLibrary, MissingLibraryAndSymbol)
{
    DynamicLibrary library;
    EXPECT_FALSE(library.Load("/nonexistent/libnothing.so"));
    EXPECT_FALSE(library.GetLastError().empty());
    EXPECT_EQ(library.GetFunction("anything"), nullptr);

    ASSERT_TRUE(library.Load("libm.so.6")) << library.GetLastError();
    EXPECT_NE(library.GetFunction("cos"), nullptr);
    EXPECT_EQ(library.GetFunction("no_such_symbol_here"), nullptr);
    DynamicLibrary moved = std::move(library);
    EXPECT_TRUE(moved.IsLoaded());
    EXPECT_FALSE(library.IsLoaded());
}

TEST(DynamicLibrary, FileNameGetsSoOnlyWithoutExtension)
{
    const struct
    {
        const char* name;
        const char* fileName;
    } cases[] = {
        {"voice", "voice.so"},
        {"voice.so", "voice.so"},
        {"libm.so.6", "libm.so.6"},
        {"dir.d/voice", "dir.d/voice.so"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DynamicLibrary::GetFileName(c.name), c.fileName) << c.name;
}

TEST(Platform, XdgFolders)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string keep = saved != nullptr ? saved : "";
    setenv("XDG_CONFIG_HOME", "/custom/config", 1);
    EXPECT_EQ(GetUserConfigFolder(), std::filesystem::path("/custom/config"));
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(GetUserConfigFolder().filename(), ".config");
    if (saved != nullptr)
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ToNativePath("dir/\xe3\x81\x82.txt").string(), "dir/\xe3\x81\x82.txt");
}

} // namespace
} // namespace hvsinger2::platform
