#pragma once
// A seekable input stream over its own copy of a string.

#include "engine/foundation/Stream.h"

#include <string>

namespace hvsinger2
{

class ConverterFromStringToInputStream : public IInputRandomAccessStream,
                                         public IStreamSizeHint,
                                         public IStreamInPlaceReader
{
public:
    explicit ConverterFromStringToInputStream(std::string text) : text_(std::move(text)) {}
    uint64_t Read(void* buffer, uint64_t count) override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override { return static_cast<int64_t>(position_); }
    uint64_t GetRemainingBytes() override { return position_ < text_.size() ? text_.size() - position_ : 0; }
    std::string_view ReadInPlace() override;

private:
    std::string text_;
    uint64_t position_ = 0;
};

} // namespace hvsinger2
