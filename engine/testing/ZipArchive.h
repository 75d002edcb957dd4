#pragma once
// Writes zip archives for tests of compressed MusicXML (through libzip, as the reader reads them).

#include <string>
#include <utility>
#include <vector>

namespace hvsinger2::test
{

// An archive of the given (name, bytes) entries, deflated, in order. std::runtime_error on failure.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries);

// The container file that names `rootFile` as the score.
std::string MxlContainer(const std::string& rootFile);

} // namespace hvsinger2::test
