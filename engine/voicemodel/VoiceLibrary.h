#pragma once
// Finding and loading a native library that a voice names (`LIBRARY_NAME`). Downloaded code is not
// run unchecked: the name must be a bare file name, the library is looked for only in the voice's
// library folders (never through the system's library search), and it is loaded only when its
// SHA-256 equals the digest recorded for it in "<file name>.sha256" beside it (the first 64
// hexadecimal characters, as sha256sum writes them).

#include "engine/platform/DynamicLibrary.h"
#include "engine/score/StatusCode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

// Room that a library's initialise function writes its instance handle text into.
constexpr size_t kLibraryHandleBufferSize = 56;

// Not empty, no "/" or "\", no "..".
bool IsBareLibraryName(const std::string& name);

// Loads `name` (".so" appended when it has no extension) from the first folder that holds it and
// whose copy loads: 0; 5 for a name that is not bare or a library no folder holds or can load;
// 2 when the first copy found has no recorded digest or another one (nothing is loaded then).
StatusCode LoadVoiceLibrary(platform::DynamicLibrary& library, const std::string& name,
                            const std::vector<std::string>& folders);

// The instance handle a successful initialise call left in its buffer: the decimal number its text
// starts with, of at most the first 50 characters; 0 means none.
uint64_t ReadLibraryHandle(const char (&buffer)[kLibraryHandleBufferSize]);

} // namespace hvsinger2
