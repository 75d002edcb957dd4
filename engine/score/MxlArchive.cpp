#include "engine/score/MxlArchive.h"

#include "engine/foundation/Stream.h"
#include "engine/foundation/XmlData.h"
#include "engine/foundation/XmlParser.h"

#include <zip.h>

#include <cstring>
#include <memory>

namespace hvsinger2
{

namespace
{

constexpr const char* kContainer = "META-INF/container.xml";

struct ArchiveCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string TooLarge(uint64_t maxBytes)
{
    return maxBytes % (uint64_t{1} << 20) == 0 ? "it is larger than " + std::to_string(maxBytes >> 20) + " MiB"
                                               : "it is larger than " + std::to_string(maxBytes) + " bytes";
}

// The whole entry, or false with the reason; a damaged entry fails its checksum at the end.
bool ReadEntry(zip_t* archive, zip_int64_t index, std::string& bytes, std::string& error, uint64_t maxBytes)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
    {
        error = zip_strerror(archive);
        return false;
    }
    if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > maxBytes)
    {
        error = TooLarge(maxBytes);
        return false;
    }
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!file)
    {
        error = zip_strerror(archive);
        return false;
    }
    bytes.clear();
    char buffer[1 << 16];
    for (;;)
    {
        const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
        if (got < 0)
        {
            error = zip_file_strerror(file.get());
            return false;
        }
        if (got == 0)
            break;
        if (bytes.size() + static_cast<uint64_t>(got) > maxBytes)
        {
            error = TooLarge(maxBytes);
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

// The full path of the container's first root file; empty when it names none.
std::string FirstRootFile(const XmlData& container)
{
    for (const auto& child : container.getChildren())
    {
        if (child->getName() == "rootfiles")
        {
            for (const auto& root : child->getChildren())
            {
                if (root->getName() == "rootfile" && !root->getAttribute("full-path").empty())
                    return root->getAttribute("full-path");
            }
        }
    }
    return {};
}

} // namespace

bool MxlArchive::IsArchive(std::string_view bytes)
{
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "PK\x03\x04", 4) == 0;
}

bool MxlArchive::ReadScore(std::string_view bytes, std::string& score, std::string& path, std::string& error,
                           uint64_t maxEntryBytes)
{
    if (maxEntryBytes == 0 || maxEntryBytes > kMaxEntryBytes)
        maxEntryBytes = kMaxEntryBytes;
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zipError);
    std::unique_ptr<zip_t, ArchiveCloser> archive;
    if (source != nullptr)
    {
        archive.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError));
        if (!archive)
            zip_source_free(source);
    }
    if (!archive)
    {
        error = std::string("MxlArchive::ReadScore() The compressed score is a damaged zip archive (") +
                zip_error_strerror(&zipError) + ").";
        zip_error_fini(&zipError);
        return false;
    }
    zip_error_fini(&zipError);

    const zip_int64_t containerIndex = zip_name_locate(archive.get(), kContainer, 0);
    if (containerIndex < 0)
    {
        error = "MxlArchive::ReadScore() The compressed score has no META-INF/container.xml naming its score.";
        return false;
    }
    std::string container;
    std::string reason;
    if (!ReadEntry(archive.get(), containerIndex, container, reason, kMaxEntryBytes))
    {
        error = "MxlArchive::ReadScore() The compressed score's META-INF/container.xml cannot be read: " + reason + ".";
        return false;
    }
    std::unique_ptr<XmlData> document;
    try
    {
        std::string encoding;
        document = XmlParser().Parse(container.data(), container.size(), encoding, false);
    }
    catch (const StreamException& parseError)
    {
        error = std::string("MxlArchive::ReadScore() The compressed score's META-INF/container.xml is not XML: ") +
                parseError.what();
        return false;
    }
    path = document ? FirstRootFile(*document) : std::string();
    if (path.empty())
    {
        error = "MxlArchive::ReadScore() The compressed score's META-INF/container.xml names no root file.";
        return false;
    }
    const zip_int64_t rootIndex = zip_name_locate(archive.get(), path.c_str(), 0);
    if (rootIndex < 0)
    {
        error = "MxlArchive::ReadScore() The compressed score has no file " + path +
                ", which its META-INF/container.xml names as its score.";
        return false;
    }
    if (!ReadEntry(archive.get(), rootIndex, score, reason, maxEntryBytes))
    {
        error = "MxlArchive::ReadScore() The compressed score's file " + path + " cannot be read: " + reason + ".";
        return false;
    }
    return true;
}

} // namespace hvsinger2
