#include "engine/platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <utility>

namespace hvsinger2::platform
{

DynamicLibrary::~DynamicLibrary()
{
    Free();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), lastError_(std::move(other.lastError_))
{
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    if (this != &other)
    {
        Free();
        handle_ = std::exchange(other.handle_, nullptr);
        lastError_ = std::move(other.lastError_);
    }
    return *this;
}

std::string DynamicLibrary::GetFileName(const std::string& name)
{
    const size_t slash = name.rfind('/');
    const size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
    // A leading dot names a hidden file, not an extension.
    const size_t dot = name.find('.', fileStart + 1);
    if (fileStart < name.size() && dot == std::string::npos)
        return name + ".so";
    return name;
}

bool DynamicLibrary::Load(const std::string& name, bool keepLoaded)
{
    Free();
    lastError_.clear();
    const std::string fileName = GetFileName(name);
    // RTLD_LOCAL keeps a voice's library from resolving symbols of another one.
    handle_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL | (keepLoaded ? RTLD_NODELETE : 0));
    if (handle_ == nullptr)
    {
        const char* error = dlerror();
        lastError_ = error != nullptr ? error : "cannot load " + fileName;
        return false;
    }
    return true;
}

void DynamicLibrary::Free()
{
    if (handle_ != nullptr)
    {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void* DynamicLibrary::GetFunction(const std::string& name) const
{
    if (handle_ == nullptr)
        return nullptr;
    dlerror();
    return dlsym(handle_, name.c_str());
}

} // namespace hvsinger2::platform
