#pragma once
// Common interface of the string-ID mappers: every distinct string gets a dense number, ID 0 being
// the empty string and the answer for an unknown one; IDs count up in order of addition.

#include <cstdint>
#include <string>

namespace hvsinger2
{

class IStringIdMapper
{
public:
    virtual ~IStringIdMapper() = default;
    // True while no string other than the empty string has been added.
    virtual bool IsEmpty() const = 0;
    virtual const char* GetString(uint64_t id) const = 0;
    virtual uint64_t GetId(const char* key) const = 0;
    virtual uint64_t Add(const char* key) = 0;
    // The number of non-empty strings, which is also the largest ID.
    virtual uint64_t GetSize() const = 0;

    uint64_t GetId(const std::string& key) const { return GetId(key.c_str()); }
    uint64_t Add(const std::string& key) { return Add(key.c_str()); }
};

} // namespace hvsinger2
