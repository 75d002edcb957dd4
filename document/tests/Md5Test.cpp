/*
 * Checks Md5 against known digests and checks that the result does not depend on how the bytes
 * arrive: whole, in pieces or as a file read in chunks.
 */
#include "document/Md5.h"

#include <gtest/gtest.h>

#include <string>

TEST(Md5, KnownDigests)
{
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const auto& [text, digest] : cases)
    {
        Md5 whole;
        whole.Update(text.data(), text.size());
        EXPECT_EQ(whole.Finish(), digest);
        // Fed in odd pieces across the 64-byte blocks.
        Md5 pieces;
        // The second piece spans bytes 37 to 73 and so crosses the block border at 64. For the
        // empty text the loop never runs, and Finish has to work without any Update.
        for (size_t at = 0; at < text.size(); at += 37)
            pieces.Update(text.data() + at, std::min<size_t>(37, text.size() - at));
        EXPECT_EQ(pieces.Finish(), digest);
    }
}

TEST(Md5, FilesAreDigestedInChunksAndTheWorkCanStop)
{
    juce::TemporaryFile file;
    const std::string bytes(200001, 'v');
    file.getFile().replaceWithData(bytes.data(), bytes.size());
    Md5 expected;
    expected.Update(bytes.data(), bytes.size());
    const juce::String digest = expected.Finish();
    EXPECT_EQ(Md5::OfFile(file.getFile(), {}, 1000), digest);
    EXPECT_EQ(Md5::OfFile(file.getFile()), digest);
    int chunks = 0;
    // The callback asks to stop on its fourth call, and the digest is then empty, just as for a
    // missing file.
    EXPECT_EQ(Md5::OfFile(
                  file.getFile(), [&] { return ++chunks > 3; }, 1000),
              "");
    EXPECT_EQ(chunks, 4);
    EXPECT_EQ(Md5::OfFile(file.getFile().getSiblingFile("missing")), "");
}
