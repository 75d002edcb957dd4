#include "engine/foundation/FileStream.h"

#include "engine/platform/Platform.h"

#include <limits>
#include <stdexcept>

namespace hvsinger2
{

namespace
{

std::ios_base::seekdir ToSeekDir(int32_t origin)
{
    switch (origin)
    {
    case 0:
        return std::ios_base::beg;
    case 1:
        return std::ios_base::cur;
    default:
        return std::ios_base::end;
    }
}

} // namespace

uint64_t InputStreamWrapper::Read(void* buffer, uint64_t count)
{
    if (stream_.eof())
        return 0;
    uint64_t total = 0;
    auto* out = static_cast<char*>(buffer);
    // std::streamsize is signed; large requests go in slices.
    constexpr uint64_t kSlice = static_cast<uint64_t>(std::numeric_limits<std::streamsize>::max());
    while (total < count)
    {
        const uint64_t want = std::min(count - total, kSlice);
        stream_.read(out + total, static_cast<std::streamsize>(want));
        const auto got = static_cast<uint64_t>(stream_.gcount());
        total += got;
        if (got < want)
            break;
    }
    // Reaching the end is not a failure: keep the stream seekable and IsOpen() true.
    if (stream_.eof() && !stream_.bad())
        stream_.clear(std::ios_base::eofbit);
    if (total > 0)
        return total;
    if (!stream_.eof())
        throw StreamException("InputStreamWrapper::Read()");
    return 0;
}

uint64_t OutputStreamWrapper::Write(const void* data, uint64_t count)
{
    stream_.write(static_cast<const char*>(data), static_cast<std::streamsize>(count));
    if (stream_.fail())
        throw StreamException("OutputStreamWrapper::write()");
    return count;
}

InputRandomAccessFileWrapper::InputRandomAccessFileWrapper(std::istream& stream)
    : InputStreamWrapper(stream), accessorStream_(stream)
{
    auto* file = dynamic_cast<std::ifstream*>(&stream);
    const bool open = file == nullptr || file->is_open();
    if (!open)
        return;
    if (stream.fail())
        throw StreamException("InputRandomAccessFileWrapper::seek() stream is fail");
    startPosition_ = static_cast<uint64_t>(static_cast<std::streamoff>(stream.tellg()));
}

int64_t InputRandomAccessFileWrapper::Seek(int32_t offset, int32_t origin)
{
    if (accessorStream_.fail())
        throw StreamException("InputRandomAccessFileWrapper::seek() stream is fail");
    accessorStream_.clear(accessorStream_.rdstate() & ~std::ios_base::eofbit);
    if (origin == 0)
        accessorStream_.seekg(static_cast<std::streamoff>(startPosition_) + offset, std::ios_base::beg);
    else
        accessorStream_.seekg(offset, ToSeekDir(origin));
    return GetPosition();
}

int64_t InputRandomAccessFileWrapper::GetPosition()
{
    const std::streamoff position = accessorStream_.tellg();
    if (position < 0 || static_cast<uint64_t>(position) < startPosition_)
        throw std::range_error("InputRandomAccessFileWrapper::GetPosition. Invalid position.");
    return static_cast<int64_t>(static_cast<uint64_t>(position) - startPosition_);
}

OutputRandomAccessFileWrapper::OutputRandomAccessFileWrapper(std::ostream& stream)
    : OutputStreamWrapper(stream), accessorStream_(stream)
{
    auto* file = dynamic_cast<std::ofstream*>(&stream);
    const bool open = file == nullptr || file->is_open();
    if (!open)
        return;
    if (stream.fail())
        throw StreamException("OutputRandomAccessFileWrapper::seek() stream is fail");
    startPosition_ = static_cast<uint64_t>(static_cast<std::streamoff>(stream.tellp()));
}

int64_t OutputRandomAccessFileWrapper::Seek(int32_t offset, int32_t origin)
{
    if (accessorStream_.fail())
        throw StreamException("OutputRandomAccessFileWrapper::seek() stream is fail");
    if (origin == 0)
        accessorStream_.seekp(static_cast<std::streamoff>(startPosition_) + offset, std::ios_base::beg);
    else
        accessorStream_.seekp(offset, ToSeekDir(origin));
    return GetPosition();
}

int64_t OutputRandomAccessFileWrapper::GetPosition()
{
    const std::streamoff position = accessorStream_.tellp();
    if (position < 0 || static_cast<uint64_t>(position) < startPosition_)
        throw std::range_error("OutputRandomAccessFileWrapper::GetPosition. Invalid position.");
    return static_cast<int64_t>(static_cast<uint64_t>(position) - startPosition_);
}

InputFile::InputFile(const std::string& path, std::ios_base::openmode mode)
    : file_(platform::ToNativePath(path), mode | std::ios_base::in), wrapper_(file_)
{
    if (!file_.is_open())
        file_.setstate(std::ios_base::failbit);
}

uint64_t InputFile::GetRemainingBytes()
{
    if (!file_.is_open() || file_.fail() || file_.eof())
        return 0;
    const std::streamoff here = file_.tellg();
    file_.seekg(0, std::ios_base::end);
    const std::streamoff end = file_.tellg();
    file_.seekg(here, std::ios_base::beg);
    if (here < 0 || end < here)
        return 0;
    return static_cast<uint64_t>(end - here);
}

OutputFile::OutputFile() : wrapper_(file_) {}

OutputFile::OutputFile(const std::string& path, std::ios_base::openmode mode) : wrapper_(file_)
{
    Open(path, mode);
}

void OutputFile::Open(const std::string& path, std::ios_base::openmode mode)
{
    file_.open(platform::ToNativePath(path), mode | std::ios_base::out);
    if (!file_.is_open())
        file_.setstate(std::ios_base::failbit);
}

bool OutputFile::Close()
{
    if (!file_.is_open())
        return false;
    file_.close(); // sets failbit when flushing or closing fails
    return !file_.fail();
}

} // namespace hvsinger2
