/*
 * Keeps one process-wide settings pointer behind a mutex, with a shared empty object as the
 * fallback.
 */
#include "document/DocumentSettings.h"

#include <mutex>

namespace
{

std::mutex installedLock;

// A function-local static is built on first use, so the order in which files are initialised
// doesn't matter.
std::shared_ptr<const DocumentSettings>& installed()
{
    static std::shared_ptr<const DocumentSettings> settings;
    return settings;
}

const std::shared_ptr<const DocumentSettings>& none()
{
    static const std::shared_ptr<const DocumentSettings> empty = std::make_shared<FixedDocumentSettings>();
    return empty;
}

} // namespace

std::shared_ptr<const DocumentSettings> DocumentSettings::install(std::shared_ptr<const DocumentSettings> settings)
{
    const std::lock_guard guard(installedLock);
    // The swap hands the old pointer to the caller, so its object isn't destroyed under the lock.
    std::swap(installed(), settings);
    return settings;
}

std::shared_ptr<const DocumentSettings> DocumentSettings::get()
{
    {
        const std::lock_guard guard(installedLock);
        if (installed() != nullptr)
            return installed();
    }
    return none();
}
