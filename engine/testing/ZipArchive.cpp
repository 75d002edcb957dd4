#include "engine/testing/ZipArchive.h"

#include <zip.h>

#include <stdexcept>

namespace hvsinger2::test
{

std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (buffer == nullptr)
        throw std::runtime_error("MakeZip() cannot create a buffer");
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr)
    {
        zip_source_free(buffer);
        throw std::runtime_error(std::string("MakeZip() ") + zip_error_strerror(&error));
    }
    for (const auto& [name, bytes] : entries)
    {
        zip_source_t* data = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (data == nullptr || zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0)
        {
            zip_source_free(data);
            zip_discard(archive);
            zip_source_free(buffer);
            throw std::runtime_error("MakeZip() cannot add " + name);
        }
    }
    if (zip_close(archive) != 0)
    {
        zip_discard(archive);
        zip_source_free(buffer);
        throw std::runtime_error("MakeZip() cannot write the archive");
    }
    std::string result;
    zip_stat_t stat;
    if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0)
    {
        result.resize(stat.size);
        const zip_int64_t got = zip_source_read(buffer, result.data(), stat.size);
        zip_source_close(buffer);
        result.resize(got < 0 ? 0 : static_cast<size_t>(got));
    }
    zip_source_free(buffer);
    return result;
}

std::string MxlContainer(const std::string& rootFile)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container><rootfiles><rootfile full-path=\"" + rootFile +
           "\" media-type=\"application/vnd.recordare.musicxml+xml\"/></rootfiles></container>\n";
}

} // namespace hvsinger2::test
