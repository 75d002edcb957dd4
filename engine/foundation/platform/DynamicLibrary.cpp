#include "engine/foundation/platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <utility>

namespace hvsinger2::platform
{

DynamicLibrary::~DynamicLibrary()
{
    Close();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), lastError_(std::move(other.lastError_))
{
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    if (this != &other)
    {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        lastError_ = std::move(other.lastError_);
    }
    return *this;
}

bool DynamicLibrary::Open(const std::string& path, bool keepLoaded)
{
    Close();
    lastError_.clear();
    // RTLD_LOCAL keeps a voice's library from resolving symbols of another one.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | (keepLoaded ? RTLD_NODELETE : 0));
    if (handle_ == nullptr)
    {
        const char* error = dlerror();
        lastError_ = error != nullptr ? error : "cannot load " + path;
        return false;
    }
    return true;
}

void DynamicLibrary::Close()
{
    if (handle_ != nullptr)
    {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void* DynamicLibrary::GetSymbol(const std::string& name) const
{
    if (handle_ == nullptr)
        return nullptr;
    dlerror();
    return dlsym(handle_, name.c_str());
}

} // namespace hvsinger2::platform
