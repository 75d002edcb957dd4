#include "services/reporting/HttpsEnvelopeTransport.h"

#include "services/web/HttpsTransfer.h"

HttpsEnvelopeTransport::HttpsEnvelopeTransport(juce::File caFile_) : caFile(std::move(caFile_)) {}

int HttpsEnvelopeTransport::post(const juce::String& address, const juce::String& auth, const juce::MemoryBlock& body,
                                 int limitSeconds)
{
    if (!HttpsTransfer::isAcceptedAddress(address) || auth.containsAnyOf("\r\n"))
        return 0;
    HttpsTransferOptions options;
    options.caFile = caFile;
    options.maxBytes = 1 << 16;
    options.connectTimeoutSeconds = limitSeconds;
    options.stallTimeoutSeconds = limitSeconds;
    options.totalTimeoutSeconds = limitSeconds;
    HttpsTransfer transfer(address, options);
    // No "Expect: 100-continue" round trip: the body is small.
    transfer.setPost(
        std::string(static_cast<const char*>(body.getData()), body.getSize()),
        {"Content-Type: application/x-sentry-envelope", "X-Sentry-Auth: " + auth.toStdString(), "Expect:"});
    {
        const std::lock_guard guard(runningLock);
        if (cancelled)
            return 0;
        running = &transfer;
    }
    transfer.run([](const void*, std::size_t) { return true; });
    {
        const std::lock_guard guard(runningLock);
        running = nullptr;
    }
    return static_cast<int>(transfer.getStatus());
}

void HttpsEnvelopeTransport::cancel()
{
    const std::lock_guard guard(runningLock);
    cancelled = true;
    if (running != nullptr)
        running->cancel();
}
