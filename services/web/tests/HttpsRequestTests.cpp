// The request form against the loopback service: what goes out, and how each kind of reply ends.
#include "services/web/HttpsRequest.h"
#include "services/web/testing/LoopbackHttpsService.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace
{
// The service starts once for the suite and is shared by the tests, so anything it records
// outlives a single test.
class HttpsRequestTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { service = std::make_unique<LoopbackHttpsService>(LoopbackHttpsService::WithApi{}); }
    static void TearDownTestSuite() { service.reset(); }

    // Must run after SetUpTestSuite, since it reads the certificate of the running service. Each
    // call returns a new options object, so a test can change its copy without affecting another.
    static HttpsRequestOptions trusting()
    {
        HttpsRequestOptions options;
        options.caFile = service->certificate();
        // Generous: a busy machine under a sanitizer takes seconds for a handshake.
        options.connectTimeoutMilliseconds = 20000;
        options.totalTimeoutMilliseconds = 60000;
        return options;
    }

    static inline std::unique_ptr<LoopbackHttpsService> service;
};
} // namespace

TEST_F(HttpsRequestTest, PostSendsTheBodyAndTheHeaderLinesInTheGivenOrder)
{
    // Requests recorded by earlier tests would still be in the shared service and would break the
    // count of one below.
    service->clearRequests();
    const juce::String body = R"({"a": "\u6b4c", "b": [1, 2]})";
    const auto reply = HttpsRequest::post(service->address("/api/v1/envelope/"),
                                          {"X-Second: 2", "Content-Type:application/json", "X-First: 1"},
                                          juce::MemoryBlock(body.toRawUTF8(), body.getNumBytesAsUTF8()), trusting());
    EXPECT_EQ(reply.result, HttpsRequestResult::complete) << toString(reply.result);
    // An error status still counts as complete: the result says how the exchange ended, and the
    // status is judged apart from it.
    EXPECT_EQ(reply.status, 404);
    // The name is spelled in mixed case on purpose, because the lookup has to ignore case.
    EXPECT_EQ(reply.header("CONTENT-length").value_or(""), "2");
    EXPECT_FALSE(reply.header("HV-Auth").has_value());

    const auto requests = service->requests();
    // This has to be an ASSERT, because the next lines index the first request.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0]["method"].toString(), "POST");
    EXPECT_EQ(requests[0]["body"].toString(), body);
    // Only the caller's lines are kept. Others that go out with the request, such as Host, would
    // disturb the comparison of order.
    juce::StringArray ours;
    for (const auto& line : *requests[0]["headers"].getArray())
        if (line.toString().startsWith("X-") || line.toString().startsWith("Content-Type"))
            ours.add(line.toString());
    EXPECT_EQ(ours.joinIntoString("|"), "X-Second: 2|Content-Type:application/json|X-First: 1");
}

TEST_F(HttpsRequestTest, EachKindOfReplyEndsAsItShould)
{
    struct Case
    {
        const char* name;
        juce::String address;
        // Becomes maxBodyBytes. With 1 << 20, which is 1048576, a body of 5000 bytes fits and one
        // of 2000000 does not.
        std::size_t cap;
        HttpsRequestResult expected;
        // Stays 0 when no reply arrived, but keeps the 200 when the request fails only after the
        // header, as with a truncated body.
        long status;
        // A failed request hands back no partial body: the short case sends 2000 of 5000 bytes and
        // still expects 0 here.
        std::size_t bodySize;
    };
    const Case cases[] = {
        {"whole", service->address("/files/a?size=5000"), 1 << 20, HttpsRequestResult::complete, 200, 5000},
        {"no length", service->address("/nolength/a?size=5000"), 1 << 20, HttpsRequestResult::complete, 200, 5000},
        {"announced over the cap", service->address("/files/a?size=2000000"), 1 << 20, HttpsRequestResult::tooLarge,
         200, 0},
        {"delivered over the cap", service->address("/nolength/a?size=2000000"), 1 << 20, HttpsRequestResult::tooLarge,
         200, 0},
        {"cut short", service->address("/short/a?size=5000&sent=2000"), 1 << 20, HttpsRequestResult::truncated, 200, 0},
        {"a redirect is not followed", service->address("/redirect/1/files/a?size=10"), 1 << 20,
         HttpsRequestResult::complete, 302, 0},
        {"stalls past the deadline", service->address("/stall/a?size=5000"), 1 << 20, HttpsRequestResult::timedOut, 200,
         0},
        {"silent server", service->silentAddress("/files/a"), 1 << 20, HttpsRequestResult::connectFailed, 0, 0},
        {"closed port", "https://127.0.0.1:1/a", 1 << 20, HttpsRequestResult::connectFailed, 0, 0},
        {"http", service->address("/files/a").replace("https:", "http:"), 1 << 20, HttpsRequestResult::refusedAddress,
         0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps the shortened deadlines below from leaking into later
        // ones.
        auto options = trusting();
        options.maxBodyBytes = c.cap;
        // The deadline cases have short ones.
        if (juce::String(c.name).startsWith("stalls"))
            options.totalTimeoutMilliseconds = 3000;
        // The total stays at 60000, so the limit of 1000 on connecting is what ends this case,
        // giving connectFailed and not timedOut.
        if (juce::String(c.name).startsWith("silent"))
            options.connectTimeoutMilliseconds = 1000;
        const auto reply = HttpsRequest::get(c.address, {}, options);
        EXPECT_EQ(reply.result, c.expected) << toString(reply.result);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body.getSize(), c.bodySize);
        if (c.bodySize > 0)
        {
            EXPECT_TRUE(reply.body == LoopbackHttpsService::body(static_cast<std::int64_t>(c.bodySize)));
        }
    }

    auto untrusting = trusting();
    untrusting.caFile = service->otherCertificate();
    EXPECT_EQ(HttpsRequest::get(service->address("/files/a"), {}, untrusting).result, HttpsRequestResult::tlsFailed);
    // A value cannot smuggle a header line of its own.
    EXPECT_EQ(HttpsRequest::get(service->address("/files/a"), {"X-A: 1\r\nX-B: 2"}, trusting()).result,
              HttpsRequestResult::refusedAddress);
    // A method the form does not accept ends with the same result as a refused address.
    EXPECT_EQ(HttpsRequest("PUT", service->address("/files/a"), {}, {}, trusting()).perform().result,
              HttpsRequestResult::refusedAddress);
}

TEST_F(HttpsRequestTest, CancelFromAnotherThreadEndsTheRequestAtOnce)
{
    auto options = trusting();
    // Ten minutes, so the deadline cannot be what ends the stalled request.
    options.totalTimeoutMilliseconds = 600000;
    HttpsRequest request("GET", service->address("/stall/a?size=5000"), {}, {}, options);
    // The lambda holds request by reference. The future is declared after it, so it is destroyed
    // first, and its destructor waits for the thread.
    auto reply = std::async(std::launch::async, [&] { return request.perform(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    request.cancel();
    EXPECT_EQ(reply.get().result, HttpsRequestResult::cancelled);
    // Cancelling is permanent: a later perform on the same object ends as cancelled too.
    EXPECT_EQ(request.perform().result, HttpsRequestResult::cancelled);
}
