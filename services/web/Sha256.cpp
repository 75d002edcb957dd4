#include "services/web/Sha256.h"

#include <gnutls/crypto.h>

#include <stdexcept>

namespace
{
gnutls_hash_hd_t newState()
{
    gnutls_hash_hd_t state = nullptr;
    if (gnutls_hash_init(&state, GNUTLS_DIG_SHA256) < 0)
        throw std::runtime_error("Sha256: no SHA-256 available");
    return state;
}
} // namespace

Sha256::Sha256() : state(newState()) {}

Sha256::~Sha256()
{
    gnutls_hash_deinit(static_cast<gnutls_hash_hd_t>(state), nullptr);
}

void Sha256::update(const void* data, std::size_t size)
{
    gnutls_hash(static_cast<gnutls_hash_hd_t>(state), data, size);
}

std::string Sha256::finishHex()
{
    unsigned char digest[32];
    gnutls_hash_output(static_cast<gnutls_hash_hd_t>(state), digest);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : digest)
    {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

std::string Sha256::ofBytes(const void* data, std::size_t size)
{
    Sha256 digest;
    digest.update(data, size);
    return digest.finishHex();
}
