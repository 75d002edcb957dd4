#include "engine/platform/Platform.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace hvsinger2::platform
{

namespace
{

std::filesystem::path HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::filesystem::path(home) : std::filesystem::path("/tmp");
}

std::filesystem::path XdgFolder(const char* variable, const char* fallbackBelowHome)
{
    const char* value = std::getenv(variable);
    // XDG says relative values are to be ignored.
    if (value != nullptr && value[0] == '/')
        return std::filesystem::path(value);
    return HomeFolder() / fallbackBelowHome;
}

} // namespace

std::filesystem::path GetProgramFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

std::filesystem::path FindBesideProgram(const std::filesystem::path& relative)
{
    const std::filesystem::path folder = GetProgramFolder();
    if (folder.empty())
        return {};
    std::error_code error;
    const std::filesystem::path candidate = (folder / relative).lexically_normal();
    return std::filesystem::exists(candidate, error) ? candidate : std::filesystem::path();
}

std::filesystem::path ToNativePath(const std::string& utf8Path)
{
    return std::filesystem::path(utf8Path);
}

std::string FromNativePath(const std::filesystem::path& path)
{
    return path.string();
}

std::filesystem::path GetUserConfigFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path GetUserDataFolder()
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path GetUserDocumentsFolder()
{
    return XdgFolder("XDG_DOCUMENTS_DIR", "Documents");
}

unsigned GetUsableProcessorCount()
{
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (sched_getaffinity(0, sizeof(processors), &processors) == 0)
    {
        const int count = CPU_COUNT(&processors);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace hvsinger2::platform
