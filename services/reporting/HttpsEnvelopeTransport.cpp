/*
 * Posts one envelope per call and blocks until the reply or the time limit. While it waits,
 * running points at the request on post's own stack, so that cancel can stop it from another
 * thread.
 */
#include "services/reporting/HttpsEnvelopeTransport.h"

#include "services/web/HttpsRequest.h"
#include "services/web/HttpsTransfer.h"

HttpsEnvelopeTransport::HttpsEnvelopeTransport(juce::File caFile_) : caFile(std::move(caFile_)) {}

int HttpsEnvelopeTransport::post(const juce::String& address, const juce::String& auth, const juce::MemoryBlock& body,
                                 int limitSeconds)
{
    if (!HttpsTransfer::isAcceptedAddress(address) || auth.containsAnyOf("\r\n"))
        return 0;
    HttpsRequestOptions options;
    options.caFile = caFile;
    options.maxBodyBytes = 1 << 16;
    options.connectTimeoutMilliseconds = limitSeconds * 1000;
    options.totalTimeoutMilliseconds = limitSeconds * 1000;
    HttpsRequest request("POST", address, {"Content-Type: application/x-sentry-envelope", "X-Sentry-Auth: " + auth},
                         body, options);
    {
        const std::lock_guard guard(runningLock);
        // Tested under the lock that cancel takes: a cancel is either seen here or finds running
        // set. The flag is not reset, so later posts return 0 too.
        if (cancelled)
            return 0;
        running = &request;
    }
    const auto reply = request.perform();
    {
        const std::lock_guard guard(runningLock);
        running = nullptr;
    }
    return static_cast<int>(reply.status);
}

void HttpsEnvelopeTransport::cancel()
{
    const std::lock_guard guard(runningLock);
    cancelled = true;
    if (running != nullptr)
        running->cancel();
}
