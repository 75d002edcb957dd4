#pragma once
// What the engine needs of the operating system, kept in one place: file paths from UTF-8 text,
// the per-user folders, shared libraries, and the processors the process may run on.

#include <filesystem>
#include <string>

namespace hvsinger2::platform
{

// UTF-8 text names files as it is on this platform.
std::filesystem::path ToNativePath(const std::string& utf8Path);
std::string FromNativePath(const std::filesystem::path& path);

// XDG folders: $XDG_CONFIG_HOME (~/.config), $XDG_DATA_HOME (~/.local/share), $XDG_DOCUMENTS_DIR (~/Documents).
std::filesystem::path GetUserConfigFolder();
std::filesystem::path GetUserDataFolder();
std::filesystem::path GetUserDocumentsFolder();

// The folder of the running program (the target of /proc/self/exe), empty when it cannot be read.
// Any thread.
std::filesystem::path GetProgramFolder();

// The file at `relative` from the program's folder when it exists (an installed program's data lies
// there), else empty. Any thread.
std::filesystem::path FindBesideProgram(const std::filesystem::path& relative);

// The processors this process may run on (its affinity, as `taskset` narrows it), at least 1.
unsigned GetUsableProcessorCount();

} // namespace hvsinger2::platform
