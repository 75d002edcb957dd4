#pragma once
// A shared library loaded at run time (dlopen), unloaded when the object goes.

#include <string>

namespace hvsinger2::platform
{

class DynamicLibrary
{
public:
    DynamicLibrary() = default;
    virtual ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

    // The file a library name stands for: ".so" is appended when the file name has no extension.
    static std::string GetFileName(const std::string& name);

    // Frees any library held, then loads GetFileName(name). A name without "/" is looked up by the
    // system's library search; callers that must not search pass a path. False when it cannot be
    // loaded; GetLastError() tells why. With `keepLoaded` the code stays mapped after Free (for
    // runtimes that keep process-wide state, such as ONNX Runtime).
    bool Load(const std::string& name, bool keepLoaded = false);
    void Free();
    bool IsLoaded() const { return handle_ != nullptr; }
    // Null when no library is held or the export is missing.
    void* GetFunction(const std::string& name) const;
    const std::string& GetLastError() const { return lastError_; }

private:
    void* handle_ = nullptr;
    std::string lastError_;
};

} // namespace hvsinger2::platform
