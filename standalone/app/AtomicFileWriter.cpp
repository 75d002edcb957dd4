/*
 * Builds a temporary file beside the target, collects the output there and replaces the target
 * with a single rename. The constructor clears leftovers, reserves a new name and opens the
 * stream. Callers write through that stream, and commit() checks for errors before it renames. The
 * set of live paths, guarded by a mutex and shared by all writers of the process, keeps one
 * writer's clean-up from deleting another's unfinished file. Once `done` is set, neither commit()
 * nor abandon() touches the disk again, so the destructor can call abandon() in all cases.
 */
#include "standalone/app/AtomicFileWriter.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

// Shared by all writers; any negative value means no limit.
std::atomic<juce::int64> AtomicFileWriter::failureAfterBytes{-1};

namespace
{
// The constructor builds names from these two and both folder searches match on them, so files
// named under an older pair would no longer be found.
const juce::String temporaryPrefix = ".voxtrel-";
const juce::String temporarySuffix = ".partial";

// Syncs the folder's entry for a renamed file, so that the rename itself survives a crash.
void syncFolder(const juce::File& folder)
{
    // A folder that cannot be opened is passed over: the rename has already happened and cannot be
    // taken back here.
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}

// The temporary files this process is writing now, by full path: only files outside it can be
// leftovers of this process.
std::mutex liveMutex;
// Hold liveMutex while using the returned set; the function itself takes no lock.
std::set<juce::String>& liveFiles()
{
    static std::set<juce::String> files;
    return files;
}

// A temporary file's name carries the writing process's id ("<pid>-<random>" before the suffix): its
// file is a leftover when that process is gone, or is this one and no longer writes it. Names
// without an id come from a writer of an older build.
bool isLeftover(const juce::File& file)
{
    // ".voxtrel-song.wav.4711-9f3a.partial" loses its suffix, the text after the last dot is
    // "4711-9f3a", and the id is 4711. Dots in the target's own name do no harm, because the
    // random part is hex digits only.
    const auto name = file.getFileName().dropLastCharacters(temporarySuffix.length());
    const auto tag = name.fromLastOccurrenceOf(".", false, false);
    const auto pidText = tag.upToFirstOccurrenceOf("-", false, false);
    if (!tag.containsChar('-') || pidText.isEmpty() || !pidText.containsOnly("0123456789"))
        return true;
    // kill() takes zero and negative numbers as process groups, so these must not reach the call
    // below.
    const auto pid = static_cast<pid_t>(pidText.getLargeIntValue());
    if (pid <= 0)
        return true;
    if (pid == ::getpid())
    {
        const std::lock_guard<std::mutex> guard(liveMutex);
        return liveFiles().count(file.getFullPathName()) == 0;
    }
    // Signal 0 sends nothing and only asks whether the process exists. A failure other than ESRCH,
    // such as EPERM for another user's process, means that it does, so its file stays.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}
} // namespace

// Counts the bytes that reach the file and refuses writes past the test switch's limit.
class AtomicFileWriter::CountingStream final : public juce::OutputStream
{
public:
    explicit CountingStream(juce::FileOutputStream& out) : out(out) {}

    void flush() override { out.flush(); }
    bool setPosition(juce::int64 position) override { return out.setPosition(position); }
    juce::int64 getPosition() override { return out.getPosition(); }

    bool write(const void* data, size_t size) override
    {
        const auto limit = failureAfterBytes.load();
        // A block that would pass the limit is refused whole: with a limit of 10 and 8 bytes
        // written, a block of 4 writes nothing. After that even a block that would fit is refused.
        // `written` adds up all bytes passed on, so going back to rewrite a header counts those
        // bytes again.
        if (broken || (limit >= 0 && written + static_cast<juce::int64>(size) > limit))
        {
            broken = true;
            return false;
        }
        if (!out.write(data, size))
        {
            broken = true;
            return false;
        }
        written += static_cast<juce::int64>(size);
        return true;
    }

    // Stays set after the first failure, so commit() fails even when the caller ignored what
    // write() returned.
    bool broken = false;

private:
    juce::FileOutputStream& out;
    juce::int64 written = 0;
};

namespace
{
// Deleting this leaves the stream behind it alive, and its writes still pass through the counting
// and the limit.
class ForwardingStream final : public juce::OutputStream
{
public:
    explicit ForwardingStream(juce::OutputStream& out) : out(out) {}
    void flush() override { out.flush(); }
    bool setPosition(juce::int64 position) override { return out.setPosition(position); }
    juce::int64 getPosition() override { return out.getPosition(); }
    bool write(const void* data, size_t size) override { return out.write(data, size); }

private:
    juce::OutputStream& out;
};
} // namespace

// Each early return leaves `file` null, which is what isOpen() and commit() go by.
AtomicFileWriter::AtomicFileWriter(const juce::File& targetFile) : target(targetFile)
{
    const auto folder = target.getParentDirectory();
    if (!folder.isDirectory() || target.isDirectory())
        return;
    removeLeftovers(folder);
    // O_EXCL: the temporary file is always a new one of our own, never someone else's file.
    for (int attempt = 0; attempt < 16 && file == nullptr; ++attempt)
    {
        const auto candidate = folder.getChildFile(
            temporaryPrefix + target.getFileName() + "." + juce::String(static_cast<int>(::getpid())) + "-" +
            juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()) + temporarySuffix);
        const int fd = ::open(candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
        {
            // The name is taken, so another random one is tried, up to 16 times; any other error
            // would only repeat.
            if (errno == EEXIST)
                continue;
            return;
        }
        ::close(fd);
        temporary = candidate;
        {
            const std::lock_guard<std::mutex> guard(liveMutex);
            liveFiles().insert(temporary.getFullPathName());
        }
        file = std::make_unique<juce::FileOutputStream>(temporary, 32768);
        if (file->failedToOpen())
        {
            file.reset();
            temporary.deleteFile();
            forget();
            return;
        }
        // JUCE opens an existing file with the position at its end, so writing is set to begin at
        // byte 0.
        file->setPosition(0);
        file->truncate();
        stream = std::make_unique<CountingStream>(*file);
    }
}

AtomicFileWriter::~AtomicFileWriter()
{
    // The file goes first and its entry second, so that the path stays listed as live for as long
    // as the file may exist.
    abandon();
    forget();
}

void AtomicFileWriter::forget()
{
    if (temporary == juce::File())
        return;
    const std::lock_guard<std::mutex> guard(liveMutex);
    liveFiles().erase(temporary.getFullPathName());
}

int AtomicFileWriter::removeLeftovers(const juce::File& folder)
{
    int removed = 0;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, temporaryPrefix + "*" + temporarySuffix,
                                                           juce::File::findFiles, juce::File::FollowSymlinks::no))
        if (isLeftover(entry.getFile()) && entry.getFile().deleteFile())
            ++removed;
    return removed;
}

bool AtomicFileWriter::isOpen() const
{
    return file != nullptr && !done;
}

juce::OutputStream& AtomicFileWriter::getStream()
{
    jassert(isOpen());
    return *stream;
}

std::unique_ptr<juce::OutputStream> AtomicFileWriter::createForwardingStream()
{
    return std::make_unique<ForwardingStream>(getStream());
}

bool AtomicFileWriter::failed() const
{
    // The null test must come first, since `stream` is only there together with `file`. The file's
    // own status also covers a failed flush, which does not pass through CountingStream.
    return file == nullptr || stream->broken || file->getStatus().failed();
}

bool AtomicFileWriter::commit()
{
    if (done || file == nullptr)
    {
        abandon();
        return false;
    }
    // JUCE's flush on a file stream also syncs it to the disk.
    file->flush();
    // Read before the resets below, because failed() needs both objects.
    const bool ok = !failed();
    file.reset();
    stream.reset();
    done = true;
    // After a failed write the rename is not even tried. On success it swaps the name in one step,
    // so a reader opens either the old file or the complete new one.
    if (!ok || ::rename(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        temporary.deleteFile();
        return false;
    }
    syncFolder(target.getParentDirectory());
    return true;
}

void AtomicFileWriter::abandon()
{
    // After a commit the temporary path no longer belongs to this writer, so it must not be
    // deleted.
    if (done)
        return;
    done = true;
    stream.reset();
    file.reset();
    if (temporary != juce::File())
        temporary.deleteFile();
}

bool AtomicFileWriter::write(const juce::File& target, const std::function<bool(juce::OutputStream&)>& content)
{
    AtomicFileWriter writer(target);
    if (!writer.isOpen())
        return false;
    if (!content(writer.getStream()))
    {
        writer.abandon();
        return false;
    }
    return writer.commit();
}

bool AtomicFileWriter::writeBytes(const juce::File& target, const void* data, size_t size)
{
    // Empty content skips the write, so `data` may be null, and still commits an empty target.
    return write(target, [&](juce::OutputStream& out) { return size == 0 || out.write(data, size); });
}

bool AtomicFileWriter::writeText(const juce::File& target, const juce::String& text)
{
    return writeBytes(target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool AtomicFileWriter::writeThrough(const juce::File& target, const std::function<bool(const juce::File&)>& content)
{
    AtomicFileWriter writer(target);
    if (!writer.isOpen())
        return false;
    // The content writer opens the path itself; ours stays closed so the two never share the file.
    writer.stream.reset();
    // From here the writer only keeps the path listed as live until it is destroyed.
    writer.file.reset();
    const auto temporary = writer.temporary;
    const auto limit = failureAfterBytes.load();
    // A size equal to the limit passes, as in CountingStream: with a limit of 100, 100 bytes
    // succeed and 101 fail.
    bool ok = content(temporary) && temporary.existsAsFile() && (limit < 0 || temporary.getSize() <= limit);
    if (ok)
    {
        // Sync what the other writer left before the rename makes it the target.
        const int fd = ::open(temporary.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    // From here this function deletes or renames the file itself. If `content` throws, `done` is
    // still false and the destructor cleans up.
    writer.done = true;
    if (!ok || ::rename(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        temporary.deleteFile();
        return false;
    }
    syncFolder(target.getParentDirectory());
    return true;
}

void AtomicFileWriter::setFailureAfterBytes(juce::int64 bytes)
{
    failureAfterBytes = bytes;
}

int AtomicFileWriter::countTemporaryFiles(const juce::File& folder)
{
    // Counts by name alone, so files still being written are included.
    int count = 0;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, temporaryPrefix + "*" + temporarySuffix,
                                                           juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        juce::ignoreUnused(entry);
        ++count;
    }
    return count;
}
