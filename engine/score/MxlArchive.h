#pragma once
// Compressed MusicXML (.mxl): a zip archive whose META-INF/container.xml names the score inside it
// (its first root file). The archive is read with libzip; each way an archive can be unusable has
// its own reason.

#include <cstdint>
#include <string>
#include <string_view>

namespace hvsinger2
{

class MxlArchive
{
public:
    // Whether the bytes start like a zip archive.
    static bool IsArchive(std::string_view bytes);

    // Larger entries are refused rather than inflated.
    static constexpr uint64_t kMaxEntryBytes = uint64_t{256} << 20;

    // The root file's bytes into `score` and its path in the archive into `path`; false with the
    // reason in `error` for a damaged archive, a missing or unreadable container, or a root file
    // that is missing or larger than `maxEntryBytes` (0 or more than kMaxEntryBytes: kMaxEntryBytes).
    static bool ReadScore(std::string_view bytes, std::string& score, std::string& path, std::string& error,
                          uint64_t maxEntryBytes = kMaxEntryBytes);
};

} // namespace hvsinger2
