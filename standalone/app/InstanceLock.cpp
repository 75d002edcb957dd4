#include "standalone/app/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::InstanceLock(const juce::File& lockFile)
{
    if (!lockFile.getParentDirectory().createDirectory())
        return;
    const int fd = ::open(lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close(fd);
        return;
    }
    descriptor = fd;
}

InstanceLock::~InstanceLock()
{
    if (descriptor >= 0)
    {
        ::flock(descriptor, LOCK_UN);
        ::close(descriptor);
    }
}
