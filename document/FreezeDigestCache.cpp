/*
 * Looks a file up by full path in a table shared by the process and falls back to hashing it,
 * keeping the result for the next caller.
 */
#include "document/FreezeDigestCache.h"

#include "document/Md5.h"

#include <atomic>
#include <map>
#include <mutex>

namespace
{

struct Entry
{
    std::int64_t size = 0;
    std::int64_t modified = 0;
    juce::String digest;
};

std::mutex tableMutex;
std::atomic<std::uint64_t> hashed{0};

std::map<juce::String, Entry>& Table()
{
    static std::map<juce::String, Entry> table;
    return table;
}

} // namespace

juce::String FreezeDigestCache::Digest(const juce::File& file)
{
    const juce::String path = file.getFullPathName();
    // Read before the hashing: a file that changes meanwhile is stored under its old size and
    // time, so the next call hashes it again.
    const std::int64_t size = file.getSize();
    const std::int64_t modified = file.getLastModificationTime().toMilliseconds();
    {
        std::lock_guard guard(tableMutex);
        auto it = Table().find(path);
        if (it != Table().end() && it->second.size == size && it->second.modified == modified)
            return it->second.digest;
    }
    // Two threads that miss together both hash the file; the later one overwrites the entry.
    const juce::String digest = Md5::OfFile(file);
    ++hashed;
    // A failed read was counted above but leaves no entry, so the next call tries again.
    if (digest.isNotEmpty())
    {
        std::lock_guard guard(tableMutex);
        Table()[path] = Entry{size, modified, digest};
    }
    return digest;
}

std::uint64_t FreezeDigestCache::HashedCount()
{
    return hashed.load();
}
