#pragma once
// What the test libraries share: every call is appended as one line to the file that
// VOXTREL_TEST_LIBRARY_LOG names, so that a test can read what ran even after the library is
// unloaded, or see that it was never loaded. VOXTREL_TEST_LIBRARY_INIT picks how the initialise
// call answers: "fail" returns 0, "nohandle" returns success with a handle of 0, anything else
// returns success with handle 77.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace voxtrel_test_library
{

inline void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline void Log(const char* format, ...)
{
    const char* path = std::getenv("VOXTREL_TEST_LIBRARY_LOG");
    if (path == nullptr)
        return;
    std::FILE* file = std::fopen(path, "a");
    if (file == nullptr)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fputc('\n', file);
    std::fclose(file);
}

// The initialise answer, with the handle text written as the library contract asks.
inline int Initialize(char* buffer)
{
    const char* mode = std::getenv("VOXTREL_TEST_LIBRARY_INIT");
    if (mode != nullptr && std::strcmp(mode, "fail") == 0)
        return 0;
    std::strcpy(buffer, mode != nullptr && std::strcmp(mode, "nohandle") == 0 ? "0" : "77");
    return 1;
}

__attribute__((constructor)) inline void Loaded()
{
    Log("load");
}

__attribute__((destructor)) inline void Unloaded()
{
    Log("unload");
}

} // namespace voxtrel_test_library
