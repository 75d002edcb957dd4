/*
 * Checks which file name an installer's address yields, then runs real downloads against a
 * loopback HTTPS service and inspects the disk afterwards. The fixture shares one service among
 * its tests but gives each test its own temporary root, below which the download folder does not
 * exist at first. A test starts a download, polls until it has finished, then compares its state
 * and target with a snapshot of the names and bytes under the root. Comparing whole snapshots,
 * rather than one expected file, also exposes leftover partial files and changes to files that
 * were there before.
 */
#include "services/web/Sha256.h"
#include "services/web/testing/LoopbackHttpsService.h"
#include "standalone/app/InstallerDownload.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace
{
// Equals 3145728, the number spelled out in the size queries of the tests below; change them
// together.
constexpr std::int64_t threeMiB = 3 << 20;
const juce::String installerName = "Voxtrel-1.12.3.0.run";

std::string asBytes(const juce::MemoryBlock& block)
{
    // An empty block may have no data pointer, so it is turned into an empty string without using
    // one.
    return block.isEmpty() ? std::string() : std::string(static_cast<const char*>(block.getData()), block.getSize());
}

juce::String sha256Of(const juce::MemoryBlock& bytes)
{
    return Sha256::ofBytes(bytes.getData(), bytes.getSize());
}

TEST(InstallerFileName, IsTheLastSegmentDecodedWhenItIsOnePlainName)
{
    const juce::String base = "https://127.0.0.1:8443/dl/";
    // 251 letters plus the four characters of ".run" make 255, the longest name accepted; the case
    // that appends "x" makes 256 and is refused.
    const juce::String longest = juce::String::repeatedString("a", 251) + ".run";
    struct Case
    {
        juce::String address;
        std::optional<juce::String> expected;
    };
    // Names have to be judged after decoding: "%2E%2E" looks harmless until it becomes "..", and
    // "a%2Fb" until it holds a separator. "%zz" and "%2" are malformed escapes, while "%FF" is
    // well formed but decodes to a byte that is not valid UTF-8. A query or fragment is no part of
    // the name.
    const std::vector<Case> cases{
        {base + installerName, installerName},
        {base + installerName + "?channel=stable#top", installerName},
        {base + "Voxtrel%20Setup.run", juce::String("Voxtrel Setup.run")},
        {base + "%E6%97%A5%E6%9C%AC.run", juce::String(juce::CharPointer_UTF8("\xe6\x97\xa5\xe6\x9c\xac.run"))},
        {base + longest, longest},
        {base + longest + "x", std::nullopt},
        {base, std::nullopt},
        {base + "..", std::nullopt},
        {base + "%2E%2E", std::nullopt},
        {base + "%2e", std::nullopt},
        {base + "a%2Fb", std::nullopt},
        {base + "a%5Cb", std::nullopt},
        {base + "a\\b", std::nullopt},
        {base + "a%00b", std::nullopt},
        {base + "a%0Ab", std::nullopt},
        {base + "a%7Fb", std::nullopt},
        {base + "a%zzb", std::nullopt},
        {base + "a%2", std::nullopt},
        {base + "%FF.run", std::nullopt},
        {"http://127.0.0.1:8443/dl/" + installerName, std::nullopt},
        {"https:///dl/" + installerName, std::nullopt},
        {installerName, std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(InstallerDownload::fileNameFor(c.address), c.expected);
    }
}

// Fixture for the tests that transfer data. The service lives as long as the suite, the
// directories only as long as one test.
class InstallerDownloadTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { service = std::make_unique<LoopbackHttpsService>(); }
    static void TearDownTestSuite() { service.reset(); }

    void SetUp() override
    {
        // createTempFile only picks an unused name, so the directory still has to be made.
        root = juce::File::createTempFile("voxtrel-downloads");
        ASSERT_TRUE(root.createDirectory());
        // Neither of these two levels is created here, so a download into an untouched fixture has
        // to make both.
        folder = root.getChildFile("Halvern/Voxtrel");
    }
    void TearDown() override { root.deleteRecursively(); }

    // Options that accept the loopback service's own certificate. They read the shared service, so
    // call this only while the suite is set up.
    static HttpsTransferOptions trusting()
    {
        HttpsTransferOptions options;
        options.caFile = service->certificate();
        return options;
    }

    // An empty digest, the default, lets a download complete without a comparison. The default
    // options are built afresh at each call.
    std::unique_ptr<InstallerDownload> start(const juce::String& path, const juce::String& sha256 = {},
                                             HttpsTransferOptions options = trusting())
    {
        return InstallerDownload::start({service->address(path), sha256}, folder, std::move(options));
    }

    // The loopback transfers end within a second; the transfer's own time-outs end any other.
    static void waitUntilFinished(const InstallerDownload& download)
    {
        while (!download.isFinished())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // Every name under the temporary root, hidden files included, with each file's bytes.
    std::map<juce::String, std::string> everything() const
    {
        // Directories are entered too, with an empty string as their content, so they count in
        // size() and a newly made folder makes two snapshots differ.
        std::map<juce::String, std::string> found;
        for (const auto& entry : juce::RangedDirectoryIterator(root, true, "*", juce::File::findFilesAndDirectories))
        {
            juce::MemoryBlock bytes;
            if (!entry.isDirectory())
                entry.getFile().loadFileAsData(bytes);
            found[entry.getFile().getRelativePathFrom(root)] = asBytes(bytes);
        }
        return found;
    }

    // The assertions here leave only this helper, not the calling test, and they require it to
    // return void.
    void placeUsersFile(const juce::String& name, const juce::String& text)
    {
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_TRUE(folder.getChildFile(name).replaceWithText(text));
    }

    static inline std::unique_ptr<LoopbackHttpsService> service;
    juce::File root;
    juce::File folder;
};

TEST_F(InstallerDownloadTest, InstallerArrivesWholeInAFolderMadeForItAndIsNotExecutable)
{
    const auto body = LoopbackHttpsService::body(threeMiB);
    for (const char* route : {"/files/", "/nolength/"})
    {
        SCOPED_TRACE(route);
        const auto download = start(juce::String(route) + installerName + "?size=3145728", sha256Of(body));
        ASSERT_NE(download, nullptr);
        waitUntilFinished(*download);
        ASSERT_EQ(download->getState(), InstallerDownload::State::complete) << toString(download->getTransferResult());
        EXPECT_EQ(download->getTargetFile(), folder.getChildFile(installerName));
        EXPECT_EQ(download->getDownloadedBytes(), threeMiB);
        const auto files = everything();
        ASSERT_EQ(files.size(), 3u); // Halvern, Halvern/Voxtrel and the installer: no temporary file left
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
        EXPECT_TRUE(files.at("Halvern/Voxtrel/" + installerName) == asBytes(body));
        struct stat status
        {
        };
        ASSERT_EQ(::stat(download->getTargetFile().getFullPathName().toRawUTF8(), &status), 0);
        // Octal 0111 covers the execute bits of owner, group and others; none may be set.
        EXPECT_EQ(status.st_mode & 0111, 0u);
        // The next route must again start without the folder. A file left here would also take the
        // plain name and push the second download to a numbered one.
        ASSERT_TRUE(root.getChildFile("Halvern").deleteRecursively());
    }
}

TEST_F(InstallerDownloadTest, ATakenNameGetsTheNextNumberAndTheTakenFileStays)
{
    placeUsersFile(installerName, "the user's own file");
    placeUsersFile("Voxtrel-1.12.3.0 (3).run", "another of the user's");
    // The first round finds the plain name taken and uses (2). The second finds the plain name,
    // (2) and the user's (3) taken, so it moves on to (4).
    for (const char* expected : {"Voxtrel-1.12.3.0 (2).run", "Voxtrel-1.12.3.0 (4).run"})
    {
        const auto download = start("/files/" + installerName + "?size=5000");
        ASSERT_NE(download, nullptr);
        waitUntilFinished(*download);
        ASSERT_EQ(download->getState(), InstallerDownload::State::complete);
        EXPECT_EQ(download->getTargetFile().getFileName(), expected);
    }
    const auto files = everything();
    // Two directories, the user's two files and the two downloads.
    EXPECT_EQ(files.size(), 6u);
    EXPECT_EQ(folder.getChildFile(installerName).loadFileAsString(), "the user's own file");
    EXPECT_EQ(folder.getChildFile("Voxtrel-1.12.3.0 (3).run").loadFileAsString(), "another of the user's");
    EXPECT_TRUE(files.at("Halvern/Voxtrel/Voxtrel-1.12.3.0 (4).run") == asBytes(LoopbackHttpsService::body(5000)));
}

TEST_F(InstallerDownloadTest, RefusedAddressesStartNothingAndWriteNothing)
{
    // Only the scheme differs from an address that would be accepted, so the refusal can come from
    // nothing else.
    const auto httpAddress = service->address("/files/" + installerName).replace("https://", "http://");
    for (const juce::String& address :
         {httpAddress, service->address("/files/.."), service->address("/files/%2E%2E"),
          service->address("/files/a%2Fb"), service->address("/files/a\\b"), service->address("/files/")})
    {
        SCOPED_TRACE(address);
        EXPECT_EQ(InstallerDownload::start({address, {}}, folder, trusting()), nullptr);
        // Even the download folder must not have been created, since the root has to be empty.
        EXPECT_TRUE(everything().empty());
    }
}

TEST_F(InstallerDownloadTest, AFailedTransferOrWrongDigestLeavesTheFolderAsItWas)
{
    placeUsersFile(installerName, "the user's own file");
    // Taken after the user's file is placed, so it holds that file and its two parent directories.
    const auto before = everything();
    auto lowCap = trusting();
    lowCap.maxBytes = 50000;
    auto untrusting = trusting();
    untrusting.caFile = service->otherCertificate();
    // Digest of the 5000-byte body. It is wrong for the 5001-byte body in the table and right for
    // the download after the loop.
    const auto rightDigest = sha256Of(LoopbackHttpsService::body(5000));
    struct Case
    {
        const char* name;
        juce::String path;
        juce::String sha256;
        HttpsTransferOptions options;
    };
    // The numbers make each transfer break its own limit: 100000 bytes sent of 200000, 200000 sent
    // for 100000, and 60000 against a cap of 50000.
    const std::vector<Case> cases{
        {"404", "/status/404", {}, trusting()},
        {"cut short", "/short/" + installerName + "?size=200000&sent=100000", {}, trusting()},
        {"beyond its length", "/long/" + installerName + "?size=100000&sent=200000", {}, trusting()},
        {"beyond the cap", "/nolength/" + installerName + "?size=60000", {}, lowCap},
        {"wrong digest", "/files/" + installerName + "?size=5001", rightDigest, trusting()},
        {"digest not hexadecimal", "/files/" + installerName + "?size=5000", "not a digest", trusting()},
        {"redirect to http", "/tohttp/files/" + installerName, {}, trusting()},
        {"untrusted certificate", "/files/" + installerName, {}, untrusting},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto download = start(c.path, c.sha256, c.options);
        // Unlike a refused address, these cases do yield a download object; the failure shows only
        // in its final state. That holds for the malformed digest as well.
        ASSERT_NE(download, nullptr);
        waitUntilFinished(*download);
        EXPECT_EQ(download->getState(), InstallerDownload::State::failed);
        EXPECT_EQ(download->getTargetFile(), juce::File());
        EXPECT_EQ(everything(), before);
    }

    // Shows that the digest is accepted in upper case, and that the wrong-digest case failed
    // because of its body rather than a bad reference value.
    const auto matching = start("/files/" + installerName + "?size=5000", rightDigest.toUpperCase());
    waitUntilFinished(*matching);
    EXPECT_EQ(matching->getState(), InstallerDownload::State::complete);
}

// A cancelled transfer would otherwise complete (slow body) or fail after its time-out (silent server).
TEST_F(InstallerDownloadTest, CancelOrDestructionLeavesTheFolderAsItWas)
{
    placeUsersFile(installerName, "the user's own file");
    const auto before = everything();

    const auto slow = start("/slow/" + installerName + "?size=3145728&delay=50");
    ASSERT_NE(slow, nullptr);
    // Waits for 65536 of the 3145728 bytes so that the cancel lands in the middle of the body. The
    // isFinished check ends the loop if the transfer stops early.
    while (slow->getDownloadedBytes() < (1 << 16) && !slow->isFinished())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    slow->cancel();
    waitUntilFinished(*slow);
    EXPECT_EQ(slow->getState(), InstallerDownload::State::cancelled);
    EXPECT_EQ(everything(), before);

    const auto silent =
        InstallerDownload::start({service->silentAddress("/files/" + installerName), {}}, folder, trusting());
    ASSERT_NE(silent, nullptr);
    // No byte count can signal progress here, so a fixed pause lets the transfer get under way
    // before it is cancelled.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    silent->cancel();
    waitUntilFinished(*silent);
    EXPECT_EQ(silent->getState(), InstallerDownload::State::cancelled);
    EXPECT_EQ(everything(), before);

    // A second download replaces a running first one: only the second's file remains.
    auto first = start("/slow/first.run?size=3145728&delay=50");
    while (first->getDownloadedBytes() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    first.reset();
    // Nothing is awaited after reset(), so the destructor itself must have ended the transfer and
    // removed its partial file before returning.
    EXPECT_EQ(everything(), before);
    const auto second = start("/files/second.run?size=5000");
    waitUntilFinished(*second);
    EXPECT_EQ(second->getState(), InstallerDownload::State::complete);
    // The folders already exist, so the second installer adds exactly one entry.
    EXPECT_EQ(everything().size(), before.size() + 1);
    EXPECT_TRUE(folder.getChildFile("second.run").existsAsFile());
}
} // namespace
