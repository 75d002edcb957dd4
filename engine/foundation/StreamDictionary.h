#pragma once
// Data streams registered under short names (the last one or two components of their paths), each
// remembered with its position at registration, so loaders read their files by name. Streams are
// not owned: whoever registers them keeps them open while the dictionary is used.

#include "engine/foundation/Stream.h"

#include <cstdint>
#include <map>
#include <string>

namespace hvsinger2
{

class StreamDictionary
{
public:
    // Registers `stream` at its current position; a key already registered keeps its first stream.
    void Add(bool keepTwoComponents, const std::string& path, IInputRandomAccessStream& stream);
    // The stream, sought back to where it stood when it was registered.
    IInputRandomAccessStream& Get(const std::string& key);
    // The key is `folder` (none: empty) directly followed by `name`, keeping two components when a
    // folder is given.
    IInputRandomAccessStream& GetByPath(const char* folder, const char* name);
    bool Contains(const std::string& key) const { return entries_.count(key) != 0; }

    // The last one or two "/"-separated components of a path.
    static std::string MakeKey(bool keepTwoComponents, const std::string& path);

private:
    struct Entry
    {
        int64_t start;
        IInputRandomAccessStream* stream;
    };
    std::map<std::string, Entry> entries_;
};

} // namespace hvsinger2
