#pragma once
// Reading the zh_CN and zh_TW dictionary folders: dict.bin (u16 1, u16 0, the settings image, then
// sections each after a u64 byte length) and the two CRF models beside it.

#include "engine/foundation/Configuration.h"
#include "engine/foundation/StreamDictionary.h"

#include <functional>
#include <string>

namespace hvsinger2
{

// Opens folder/sub/dict.bin, chinese.initial.bin and chinese.final.bin, registers them as
// "sub/<name>" and runs `load` on them; false, without reading, when a file does not open.
bool LoadChineseFolder(const std::string& folder, const std::string& subFolder,
                       const std::function<bool(StreamDictionary&)>& load);
// False for a version other than 1.0; the settings are read after it.
bool ReadChineseDictionaryHeader(IInputStream& input, Configuration& settings);
// The next section's byte length; 0 when it is 0 or longer than what the stream still holds.
uint64_t ReadChineseSectionLength(IInputStream& input);

} // namespace hvsinger2
