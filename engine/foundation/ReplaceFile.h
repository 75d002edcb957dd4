#pragma once
// Writes a file whole or not at all: the bytes go to a temporary file that replaces the target only
// once everything is written and the file has closed cleanly.

#include "engine/foundation/Stream.h"

#include <functional>
#include <string>

namespace hvsinger2
{

// False, leaving `path` as it was and removing `temporary`, when the temporary file does not open,
// `write` throws a std::exception, the close fails or the rename does.
bool ReplaceFile(const std::string& path, const std::string& temporary,
                 const std::function<void(IOutputStream&)>& write);

} // namespace hvsinger2
