/*
 * Runs HttpsTransfer against a loopback HTTPS service and checks both the result and the bytes
 * that reach the sink. The service is started once for the suite, and its routes choose how a
 * reply behaves: whole, without a length, cut short, stalled, slow or redirected. Most tests build
 * options that trust the service's certificate, adjust them, and run a transfer whose sink appends
 * each piece to a block. The cancel tests keep the transfer object themselves, because cancel and
 * the byte counter are used from outside run.
 */
#include "services/web/HttpsTransfer.h"
#include "services/web/testing/LoopbackHttpsService.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class HttpsTransferTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { service = std::make_unique<LoopbackHttpsService>(); }
    static void TearDownTestSuite() { service.reset(); }

    // Sets the certificate only. Time-outs and the size cap keep their defaults unless a test
    // changes them.
    static HttpsTransferOptions trusting()
    {
        HttpsTransferOptions options;
        options.caFile = service->certificate();
        return options;
    }

    struct Outcome
    {
        HttpsTransferResult result;
        juce::MemoryBlock body;
    };

    // Returns whatever the sink received even when the transfer fails, so callers can check how
    // much was delivered before the failure.
    static Outcome fetch(const juce::String& address, const HttpsTransferOptions& options)
    {
        HttpsTransfer transfer(address, options);
        juce::MemoryBlock body;
        // The sink returns true to ask for more; false would end the transfer with sinkFailed.
        const auto result = transfer.run(
            [&](const void* data, std::size_t size)
            {
                body.append(data, size);
                return true;
            });
        return {result, body};
    }

    static inline std::unique_ptr<LoopbackHttpsService> service;
};

// Equals 3145728, the size written out in the addresses of these tests, so the two must change
// together.
constexpr std::int64_t threeMiB = 3 << 20;

TEST_F(HttpsTransferTest, BodyArrivesWholeWithOrWithoutALength)
{
    for (const char* route : {"/files/", "/nolength/"})
    {
        SCOPED_TRACE(route);
        HttpsTransfer transfer(service->address(juce::String(route) + "Voxtrel-1.12.3.0.run?size=3145728"), trusting());
        juce::MemoryBlock body;
        const auto result = transfer.run(
            [&](const void* data, std::size_t size)
            {
                body.append(data, size);
                return true;
            });
        EXPECT_EQ(result, HttpsTransferResult::complete) << toString(result);
        EXPECT_TRUE(body == LoopbackHttpsService::body(threeMiB));
        EXPECT_EQ(transfer.getReceivedBytes(), threeMiB);
        // Without an announced length the getter reports -1, not 0, even after the whole body has
        // arrived.
        EXPECT_EQ(transfer.getContentLength(), juce::String(route) == "/files/" ? threeMiB : -1);
        EXPECT_EQ(transfer.getStatus(), 200);
    }
}

TEST_F(HttpsTransferTest, RefusalsAndFailuresDeliverNoBody)
{
    struct Case
    {
        const char* name;
        juce::String address;
        // Applied to a fresh copy of the trusting options, so one case's cap or certificate does
        // not reach the next.
        std::function<void(HttpsTransferOptions&)> adjust;
        HttpsTransferResult expected;
    };
    const auto none = [](HttpsTransferOptions&) {};
    // Below the 60000 bytes that both cap cases ask for, whether or not the reply announces them.
    const auto lowCap = [](HttpsTransferOptions& options) { options.maxBytes = 50000; };
    const auto untrusting = [](HttpsTransferOptions& options) { options.caFile = service->otherCertificate(); };
    // An empty file stands for the system store here, which does not hold the service's
    // self-signed certificate.
    const auto systemStore = [](HttpsTransferOptions& options) { options.caFile = juce::File(); };
    const auto httpAddress = service->address("/files/a.run").replace("https://", "http://");
    // Six redirects are one more than the five that another test expects to be followed. Status
    // 204 is refused although it belongs to the success class.
    const std::vector<Case> cases{
        {"http address", httpAddress, none, HttpsTransferResult::refusedAddress},
        {"no host", "https:///files/a.run", none, HttpsTransferResult::refusedAddress},
        {"file address", "file:///etc/hostname", none, HttpsTransferResult::refusedAddress},
        {"not an address", "Voxtrel.run", none, HttpsTransferResult::refusedAddress},
        {"redirect to http", service->address("/tohttp/files/a.run"), none, HttpsTransferResult::refusedRedirect},
        {"six redirects", service->address("/redirect/6/files/a.run"), none, HttpsTransferResult::refusedRedirect},
        {"untrusted certificate", service->address("/files/a.run"), untrusting, HttpsTransferResult::tlsFailed},
        {"self-signed against the system store", service->address("/files/a.run"), systemStore,
         HttpsTransferResult::tlsFailed},
        {"404", service->address("/status/404"), none, HttpsTransferResult::badStatus},
        {"500", service->address("/status/500"), none, HttpsTransferResult::badStatus},
        {"204", service->address("/status/204"), none, HttpsTransferResult::badStatus},
        {"announced beyond the cap", service->address("/files/a.run?size=60000"), lowCap,
         HttpsTransferResult::tooLarge},
        {"unannounced beyond the cap", service->address("/nolength/a.run?size=60000"), lowCap,
         HttpsTransferResult::tooLarge},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto options = trusting();
        c.adjust(options);
        const auto outcome = fetch(c.address, options);
        EXPECT_EQ(outcome.result, c.expected) << toString(outcome.result);
        // Only a body without a length can have started before it proved too large.
        EXPECT_LE(outcome.body.getSize(), c.address.contains("/nolength/") ? 50000u : 0u);
    }
}

TEST_F(HttpsTransferTest, BodiesThatDisagreeWithTheirLengthFail)
{
    struct Case
    {
        const char* path;
        HttpsTransferResult expected;
    };
    // Here size is the announced length and sent is what really goes out: 100000 of 200000 is
    // truncated, while 200000 against 100000 is tooLarge although no cap was lowered.
    for (const auto& c : {Case{"/short/a.run?size=200000&sent=100000", HttpsTransferResult::truncated},
                          Case{"/long/a.run?size=100000&sent=200000", HttpsTransferResult::tooLarge}})
    {
        SCOPED_TRACE(c.path);
        const auto outcome = fetch(service->address(c.path), trusting());
        EXPECT_EQ(outcome.result, c.expected) << toString(outcome.result);
        // Only an upper bound, since the pieces delivered before the mismatch shows are not fixed.
        EXPECT_LE(outcome.body.getSize(), 200000u);
    }
}

TEST_F(HttpsTransferTest, FiveRedirectsToHttpsAreFollowed)
{
    // Five is the largest number of redirects accepted; the refusal table holds the case of six.
    const auto outcome = fetch(service->address("/redirect/5/files/a.run?size=1000"), trusting());
    EXPECT_EQ(outcome.result, HttpsTransferResult::complete) << toString(outcome.result);
    // The exact comparison also proves that nothing from the redirect replies themselves reached
    // the sink.
    EXPECT_TRUE(outcome.body == LoopbackHttpsService::body(1000));
}

TEST_F(HttpsTransferTest, SilenceEndsTheTransferAfterItsTimeOut)
{
    auto options = trusting();
    // These options count in seconds, unlike those of HttpsRequest, which count in milliseconds.
    options.connectTimeoutSeconds = 1;
    options.stallTimeoutSeconds = 1;
    // The silent address never completes a connection, so the connect limit ends it and not the
    // stall limit.
    EXPECT_EQ(fetch(service->silentAddress("/files/a.run"), options).result, HttpsTransferResult::connectFailed);
    const auto stalled = fetch(service->address("/stall/a.run?size=100000"), options);
    EXPECT_EQ(stalled.result, HttpsTransferResult::stalled) << toString(stalled.result);
    // Bytes that came before the silence stay with the sink: half of the 100000 announced.
    EXPECT_EQ(stalled.body.getSize(), 50000u);
}

TEST_F(HttpsTransferTest, SlowBodyCompletes)
{
    // A body that is slow but keeps moving must not be taken for a stalled one; the default
    // time-outs apply here.
    const auto outcome = fetch(service->address("/slow/a.run?size=300000&delay=20"), trusting());
    EXPECT_EQ(outcome.result, HttpsTransferResult::complete) << toString(outcome.result);
    EXPECT_TRUE(outcome.body == LoopbackHttpsService::body(300000));
}

// Cancel from another thread ends the transfer itself, not its time-out: a transfer that went on would
// end complete (slow body) or connectFailed / stalled (silent server), never cancelled.
TEST_F(HttpsTransferTest, CancelFromAnotherThreadEndsARunningTransfer)
{
    struct Case
    {
        const char* name;
        juce::String address;
        // False for the silent server, which delivers no byte, so waiting for the first one would
        // never end.
        bool waitForBytes;
    };
    for (const auto& c :
         {Case{"halfway through a slow body", service->address("/slow/a.run?size=3145728&delay=50"), true},
          Case{"server that never answers", service->silentAddress("/files/a.run"), false},
          Case{"stalled body", service->address("/stall/a.run?size=100000"), true}})
    {
        SCOPED_TRACE(c.name);
        HttpsTransfer transfer(c.address, trusting());
        std::atomic<int> pieces{0};
        // Starts as a value the test does not expect, so a run that never stored its result could
        // not pass.
        HttpsTransferResult result = HttpsTransferResult::failed;
        std::thread worker(
            [&]
            {
                result = transfer.run(
                    [&](const void*, std::size_t)
                    {
                        ++pieces;
                        return true;
                    });
            });
        // Waiting for the first byte makes sure that the cancel lands in the middle of a body. The
        // silent server gets a fixed pause instead, to let the worker enter run.
        if (c.waitForBytes)
            while (transfer.getReceivedBytes() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        transfer.cancel();
        // The result is a plain variable written by the worker, so it may be read only after the
        // join.
        worker.join();
        EXPECT_EQ(result, HttpsTransferResult::cancelled) << toString(result);
        EXPECT_LT(transfer.getReceivedBytes(), threeMiB);
    }
}

TEST_F(HttpsTransferTest, CancelBeforeRunSendsNothing)
{
    HttpsTransfer transfer(service->address("/files/a.run"), trusting());
    // The cancel is remembered, so the later run ends at once instead of starting afresh.
    transfer.cancel();
    bool called = false;
    // The assignment doubles as the return value, so the sink would record the call and also
    // accept the piece.
    EXPECT_EQ(transfer.run([&](const void*, std::size_t) { return called = true; }), HttpsTransferResult::cancelled);
    EXPECT_FALSE(called);
    // Zero means that no reply was received.
    EXPECT_EQ(transfer.getStatus(), 0);
}

TEST_F(HttpsTransferTest, ASinkThatRefusesStopsTheTransfer)
{
    HttpsTransfer transfer(service->address("/files/a.run?size=3145728"), trusting());
    EXPECT_EQ(transfer.run([](const void*, std::size_t) { return false; }), HttpsTransferResult::sinkFailed);
    // The body is large enough that a transfer which read on to the end after the refusal would
    // reach the full count and fail here.
    EXPECT_LT(transfer.getReceivedBytes(), threeMiB);
}
} // namespace
