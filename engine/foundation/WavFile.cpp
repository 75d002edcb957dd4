#include "engine/foundation/WavFile.h"

#include <exception>

namespace hvsinger2
{

bool WavFile::Open(const std::string& path)
{
    file_.Open(path, std::ios_base::out | std::ios_base::trunc | std::ios_base::binary);
    if (!file_.IsOpen())
        return false;
    const int64_t headerSize = header_.GetHeaderSize();
    return file_.Seek(static_cast<int32_t>(headerSize), 0) == headerSize;
}

uint64_t WavFile::Write(const void* data, uint64_t count)
{
    return file_.Write(data, count);
}

bool WavFile::Close()
{
    try
    {
        if (!file_.IsOpen())
        {
            file_.Close();
            return false;
        }
        const int64_t headerSize = header_.GetHeaderSize();
        const int64_t position = file_.GetPosition();
        if (position < headerSize)
            return false;
        header_.SetDataSize(static_cast<uint64_t>(position - headerSize));
        file_.Seek(0, 0);
        header_.ToStream(file_);
        return file_.Close();
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace hvsinger2
