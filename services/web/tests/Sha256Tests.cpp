/*
 * Feeds known inputs to the digest in pieces and compares the hex text with the published SHA-256
 * values.
 */
#include "services/web/Sha256.h"

#include <gtest/gtest.h>

TEST(Sha256, MatchesTheStandardVectorsWhenGivenInPieces)
{
    struct Case
    {
        std::string input;
        std::size_t piece;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", 1, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1000000, 'a'), 4097, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases)
    {
        Sha256 digest;
        // The last piece is the remainder: 1000000 bytes in steps of 4097 end with 332. Steps of
        // 4097 also straddle the 64-byte blocks.
        for (std::size_t at = 0; at < c.input.size(); at += c.piece)
            digest.update(c.input.data() + at, std::min(c.piece, c.input.size() - at));
        EXPECT_EQ(digest.finishHex(), c.expected) << c.input.size();
    }
}
