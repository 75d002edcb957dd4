#pragma once
// Input files opened for one load and registered in a StreamDictionary; they stay open as long as the
// set lives, which the dictionary needs since it does not own its streams.

#include "engine/foundation/FileStream.h"
#include "engine/foundation/StreamDictionary.h"

#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class InputFileSet
{
public:
    explicit InputFileSet(StreamDictionary& dictionary) : dictionary_(dictionary) {}

    // Registers the file under `key`; false, registering nothing, when it does not open.
    bool Open(const std::string& path, const std::string& key,
              std::ios_base::openmode mode = std::ios_base::in | std::ios_base::binary);
    bool Open(const std::string& path) { return Open(path, path); }

private:
    StreamDictionary& dictionary_;
    std::vector<std::unique_ptr<InputFile>> files_;
};

} // namespace hvsinger2
