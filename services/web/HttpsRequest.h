#pragma once
// One request and its reply over https, for the web service's JSON interface: GET or POST with the
// caller's header lines sent in the given order and a body, no redirects followed, dot segments of the
// path sent as they are, certificates verified against the system's store or `caFile`, a deadline for
// connecting and one for the whole exchange, and the reply's body read to its end into memory under a
// cap (a larger announced length is refused before reading). Every status is reported; the caller
// decides which it accepts. `perform` blocks on the thread that calls it; `cancel` may come from any
// thread meanwhile.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

struct HttpsRequestOptions
{
    // Empty: the system's trusted certificates.
    juce::File caFile;
    std::size_t maxBodyBytes = std::size_t{1} << 20;
    int connectTimeoutMilliseconds = 10000;
    // From the start of the request to the last byte of the reply.
    int totalTimeoutMilliseconds = 30000;
};

enum class HttpsRequestResult
{
    complete,       // a whole reply arrived (any status)
    refusedAddress, // not https, no host, or not an address at all
    connectFailed,  // no connection within the connect deadline, or refused
    tlsFailed,
    timedOut,  // connected, but the reply was not whole by the total deadline
    tooLarge,  // announced or delivered beyond the cap
    truncated, // the connection ended before the body did
    cancelled,
    failed // any other transport error
};

const char* toString(HttpsRequestResult result);

struct HttpsReply
{
    HttpsRequestResult result = HttpsRequestResult::failed;
    // The final reply's status, 0 when none arrived.
    long status = 0;
    // The final reply's header lines as (name, value), in arrival order.
    std::vector<std::pair<juce::String, juce::String>> headers;
    juce::MemoryBlock body;

    bool isComplete() const { return result == HttpsRequestResult::complete; }
    // The first header of that name, looked up without regard to case; nothing when absent.
    std::optional<juce::String> header(const juce::String& name) const;
};

class HttpsRequest
{
public:
    // `method` is "GET" or "POST" (anything else is refused); `headerLines` are whole lines such as
    // "Content-Type:application/json"; the body goes with a POST only.
    HttpsRequest(juce::String method, juce::String address, juce::StringArray headerLines, juce::MemoryBlock body,
                 HttpsRequestOptions options);
    ~HttpsRequest();

    // The calling (worker) thread: runs the request once. A cancel before or during it ends it as
    // cancelled.
    HttpsReply perform();

    // Any thread: ends a running request at once and makes a later `perform` end as cancelled.
    void cancel();

    // The calling (worker) thread: one request in one call.
    static HttpsReply get(const juce::String& address, const juce::StringArray& headerLines,
                          const HttpsRequestOptions& options);
    static HttpsReply post(const juce::String& address, const juce::StringArray& headerLines,
                           const juce::MemoryBlock& body, const HttpsRequestOptions& options);

private:
    struct Exchange;

    const juce::String method;
    const juce::String address;
    const juce::StringArray headerLines;
    const juce::MemoryBlock body;
    const HttpsRequestOptions options;

    std::atomic<bool> cancelRequested{false};
    // Guards `wakeable`, the running request's poll handle, against its end.
    std::mutex wakeLock;
    void* wakeable = nullptr;

    JUCE_DECLARE_NON_COPYABLE(HttpsRequest)
};
