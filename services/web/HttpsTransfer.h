#pragma once
// One GET over https whose body goes to a sink: https only, with a host, for the address and every
// redirect (at most `maxRedirects`), certificates verified against the system's store or `caFile`,
// only a 200 reply, and never more than the announced length or `maxBytes`. `run` blocks on the
// thread that calls it; `cancel` and the counts may be used from any thread meanwhile.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct HttpsTransferOptions
{
    // Empty: the system's trusted certificates.
    juce::File caFile;
    std::int64_t maxBytes = std::int64_t{2} << 30;
    int maxRedirects = 5;
    int connectTimeoutSeconds = 10;
    // The transfer fails when no byte arrives for this long.
    int stallTimeoutSeconds = 30;
    // The whole transfer's limit; 0: none.
    int totalTimeoutSeconds = 0;
};

enum class HttpsTransferResult
{
    complete,
    refusedAddress,  // not https, no host, or not an address at all
    refusedRedirect, // a redirect to another scheme, or too many
    connectFailed,
    tlsFailed,
    badStatus, // a final reply other than 200
    tooLarge,  // beyond the announced length or the cap
    truncated, // the connection ended before the announced length
    stalled,
    sinkFailed,
    cancelled,
    failed // any other transport error
};

const char* toString(HttpsTransferResult result);

class HttpsTransfer
{
public:
    // Receives each piece of the body in order; false stops the transfer (sinkFailed).
    using Sink = std::function<bool(const void* data, std::size_t size)>;

    HttpsTransfer(juce::String address, HttpsTransferOptions options);
    ~HttpsTransfer();

    // True when `address` is an https address with a host; nothing else is ever requested.
    static bool isAcceptedAddress(const juce::String& address);
    // The path of an accepted address as it stands (still percent-encoded, without query or fragment).
    static std::optional<std::string> pathOf(const juce::String& address);

    // Any thread: how many transfers and requests (HttpsRequest) this process has begun to connect (a
    // test's count of connection attempts).
    static std::int64_t startedTransfers();

    // Worker thread: performs the transfer once. A cancel before or during it ends it as cancelled.
    HttpsTransferResult run(const Sink& sink);

    // Any thread: ends a running transfer at once and makes a later `run` end as cancelled.
    void cancel();

    // Any thread. -1 until a length is announced (and when none is).
    std::int64_t getContentLength() const { return contentLength.load(); }
    std::int64_t getReceivedBytes() const { return receivedBytes.load(); }
    // The final reply's status, 0 before one arrived.
    long getStatus() const { return status.load(); }

private:
    struct Session;

    const juce::String address;
    const HttpsTransferOptions options;

    std::atomic<std::int64_t> contentLength{-1};
    std::atomic<std::int64_t> receivedBytes{0};
    std::atomic<long> status{0};
    std::atomic<bool> cancelRequested{false};

    // Guards `wakeable`, the running transfer's poll handle, against its end.
    std::mutex wakeLock;
    void* wakeable = nullptr;

    JUCE_DECLARE_NON_COPYABLE(HttpsTransfer)
};
