/*
 * Opens a dictionary folder as a set of named streams and reads the version, settings and section
 * lengths of its main file.
 */
#include "engine/lyric/ChineseDictionary.h"

#include "engine/foundation/InputFileSet.h"

namespace hvsinger2
{

bool LoadChineseFolder(const std::string& folder, const std::string& subFolder,
                       const std::function<bool(StreamDictionary&)>& load)
{
    // The dictionary and its files live only for this call, so the callback must finish reading
    // before it returns.
    StreamDictionary dictionary;
    InputFileSet files(dictionary);
    for (const char* name : {"/dict.bin", "/chinese.initial.bin", "/chinese.final.bin"})
        if (!files.Open(folder + "/" + subFolder + name))
            return false;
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
    // The remaining bytes are counted after the length field has been read, so the field itself is
    // not included.
    input >> length;
    // A section that cannot be in the file is a broken file, not a short table.
    return length <= GetRemainingBytes(input) ? length : 0;
}

} // namespace hvsinger2
