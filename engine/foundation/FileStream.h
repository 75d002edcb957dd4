#pragma once
// File streams: wrappers over standard streams and the owning InputFile / OutputFile.
// Positions seen through a random-access wrapper are relative to where the stream stood when it
// was wrapped. A file that cannot be opened raises nothing: IsOpen() is false.

#include "engine/foundation/Stream.h"

#include <fstream>
#include <ios>
#include <istream>
#include <ostream>
#include <string>

namespace hvsinger2
{

class InputStreamWrapper : public IInputStream
{
public:
    explicit InputStreamWrapper(std::istream& stream) : stream_(stream) {}
    uint64_t Read(void* buffer, uint64_t count) override;
    bool IsOpen() const { return !stream_.fail(); }

protected:
    std::istream& stream_;
};

class OutputStreamWrapper : public IOutputStream
{
public:
    explicit OutputStreamWrapper(std::ostream& stream) : stream_(stream) {}
    uint64_t Write(const void* data, uint64_t count) override;
    bool IsOpen() const { return !stream_.fail(); }

protected:
    std::ostream& stream_;
};

class InputRandomAccessFileWrapper : public InputStreamWrapper, public IInputStreamRandomAccessor
{
public:
    explicit InputRandomAccessFileWrapper(std::istream& stream);
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;

private:
    std::istream& accessorStream_;
    uint64_t startPosition_ = 0;
};

class OutputRandomAccessFileWrapper : public OutputStreamWrapper, public IOutputStreamRandomAccessor
{
public:
    explicit OutputRandomAccessFileWrapper(std::ostream& stream);
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;

private:
    std::ostream& accessorStream_;
    uint64_t startPosition_ = 0;
};

class InputFile : public IInputRandomAccessStream, public IStreamSizeHint
{
public:
    // Opens `path` (UTF-8) with `mode` | in; on failure IsOpen() is false.
    InputFile(const std::string& path, std::ios_base::openmode mode = std::ios_base::in | std::ios_base::binary);
    uint64_t Read(void* buffer, uint64_t count) override { return wrapper_.Read(buffer, count); }
    int64_t Seek(int32_t offset, int32_t origin) override { return wrapper_.Seek(offset, origin); }
    int64_t GetPosition() override { return wrapper_.GetPosition(); }
    uint64_t GetRemainingBytes() override;
    bool IsOpen() const { return wrapper_.IsOpen(); }

private:
    std::ifstream file_;
    InputRandomAccessFileWrapper wrapper_;
};

class OutputFile : public IOutputRandomAccessStream
{
public:
    OutputFile();
    // Opens `path` (UTF-8) with `mode` | out, creating or truncating a plain file.
    OutputFile(const std::string& path, std::ios_base::openmode mode = std::ios_base::out | std::ios_base::binary);
    void Open(const std::string& path, std::ios_base::openmode mode = std::ios_base::out | std::ios_base::binary);
    // True when the file closed cleanly; a failed close sets the failure flag.
    bool Close();
    uint64_t Write(const void* data, uint64_t count) override { return wrapper_.Write(data, count); }
    int64_t Seek(int32_t offset, int32_t origin) override { return wrapper_.Seek(offset, origin); }
    int64_t GetPosition() override { return wrapper_.GetPosition(); }
    bool IsOpen() const { return wrapper_.IsOpen() && file_.is_open(); }

private:
    std::ofstream file_;
    OutputRandomAccessFileWrapper wrapper_;
};

} // namespace hvsinger2
