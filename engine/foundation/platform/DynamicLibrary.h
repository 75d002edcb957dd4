#pragma once
// A shared library loaded at run time (dlopen), unloaded when the object goes.

#include <string>

namespace hvsinger2::platform
{

class DynamicLibrary
{
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

    // False when the library cannot be loaded; GetLastError() tells why. With `keepLoaded` the code
    // stays mapped after Close (for runtimes that keep process-wide state, such as ONNX Runtime).
    bool Open(const std::string& path, bool keepLoaded = false);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    // Null when the symbol is missing.
    void* GetSymbol(const std::string& name) const;
    const std::string& GetLastError() const { return lastError_; }

private:
    void* handle_ = nullptr;
    std::string lastError_;
};

} // namespace hvsinger2::platform
