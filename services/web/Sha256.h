#pragma once
// SHA-256 of bytes given in pieces, for checking a download against the digest its service announced.
// One thread at a time.

#include <cstddef>
#include <string>

class Sha256
{
public:
    Sha256();
    ~Sha256();

    void update(const void* data, std::size_t size);
    // Lower-case hexadecimal of everything given so far; ends this digest (later updates start anew).
    std::string finishHex();

    static std::string ofBytes(const void* data, std::size_t size);

private:
    void* state = nullptr;

    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
};
