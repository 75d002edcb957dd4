#include "engine/lyric/ChineseDictionary.h"

#include "engine/foundation/FileStream.h"

#include <memory>
#include <vector>

namespace hvsinger2
{

bool LoadChineseFolder(const std::string& folder, const std::string& subFolder,
                       const std::function<bool(StreamDictionary&)>& load)
{
    StreamDictionary dictionary;
    std::vector<std::unique_ptr<InputFile>> files;
    for (const char* name : {"/dict.bin", "/chinese.initial.bin", "/chinese.final.bin"})
    {
        const std::string path = folder + "/" + subFolder + name;
        files.push_back(std::make_unique<InputFile>(path));
        if (!files.back()->IsOpen())
            return false;
        dictionary.Add(true, path, *files.back());
    }
    return load(dictionary);
}

bool ReadChineseDictionaryHeader(IInputStream& input, Configuration& settings)
{
    uint16_t major = 0;
    uint16_t minor = 0;
    input >> major >> minor;
    if (major != 1 || minor != 0)
        return false;
    settings.FromStream(input);
    return true;
}

uint64_t ReadChineseSectionLength(IInputStream& input)
{
    uint64_t length = 0;
    input >> length;
    // A section that cannot be in the file is a broken file, not a short table.
    return length <= GetRemainingBytes(input) ? length : 0;
}

} // namespace hvsinger2
