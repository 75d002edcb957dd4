#pragma once
// Character lengths of multibyte text by lead byte; Utf8CharRange steps through UTF-8
// (continuation bytes and 0xFE/0xFF count 1).

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class ICharRange
{
public:
    virtual ~ICharRange() = default;
    virtual uint64_t GetCharSize(uint8_t leadByte) const = 0;
};

class MultibyteCharRange : public ICharRange
{
public:
    // Refuses a count of 0 and ranges overlapping a registered one; swaps first and last when reversed.
    bool AddRange(uint64_t byteCount, uint8_t first, uint8_t last);
    void Clear() { ranges_.clear(); }
    uint64_t GetCharSize(uint8_t leadByte) const override;

private:
    struct Range
    {
        uint64_t byteCount;
        uint8_t first;
        uint8_t last;
    };
    std::vector<Range> ranges_;
};

class Utf8CharRange : public ICharRange
{
public:
    Utf8CharRange();
    uint64_t GetCharSize(uint8_t leadByte) const override { return table_.GetCharSize(leadByte); }

private:
    MultibyteCharRange table_;
};

} // namespace hvsinger2
