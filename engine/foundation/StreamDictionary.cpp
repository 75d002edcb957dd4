#include "engine/foundation/StreamDictionary.h"

#include <limits>
#include <stdexcept>

namespace hvsinger2
{

std::string StreamDictionary::MakeKey(bool keepTwoComponents, const std::string& path)
{
    const size_t last = path.rfind('/');
    if (last == std::string::npos)
        return path;
    if (!keepTwoComponents)
        return path.substr(last + 1);
    if (last == 0)
        return path.substr(1);
    const size_t previous = path.rfind('/', last - 1);
    if (previous == std::string::npos)
        return path;
    return path.substr(previous + 1);
}

void StreamDictionary::Add(bool keepTwoComponents, const std::string& path, IInputRandomAccessStream& stream)
{
    const std::string key = MakeKey(keepTwoComponents, path);
    if (entries_.count(key) != 0)
        return;
    const int64_t start = stream.GetPosition();
    entries_.emplace(key, Entry{start, &stream});
}

IInputRandomAccessStream& StreamDictionary::Get(const std::string& key)
{
    const auto found = entries_.find(key);
    if (found == entries_.end())
        throw std::out_of_range("StreamDictionary::Get(): unknown key: " + key);
    const Entry& entry = found->second;
    // Seek takes a 32-bit offset, so later starts cannot be reached.
    const bool reachable = entry.start >= 0 && entry.start <= std::numeric_limits<int32_t>::max();
    if (!reachable || entry.stream->Seek(static_cast<int32_t>(entry.start), 0) != entry.start)
        throw std::runtime_error("StreamDictionary::Get(): failed to seek to the beginning of the stream: " + key);
    return *entry.stream;
}

IInputRandomAccessStream& StreamDictionary::GetByPath(const char* folder, const char* name)
{
    const std::string path = std::string(folder != nullptr ? folder : "") + (name != nullptr ? name : "");
    return Get(MakeKey(folder != nullptr, path));
}

} // namespace hvsinger2
