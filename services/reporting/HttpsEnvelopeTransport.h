#pragma once
// Crash-report envelopes over https (libcurl through HttpsRequest): the network side of the seam that
// diagnostics leaves open, in a layer above both diagnostics and the web client.

#include "services/diagnostics/EnvelopeTransport.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>

class HttpsRequest;

class HttpsEnvelopeTransport : public EnvelopeTransport
{
public:
    // Any thread. `caFile` empty: the system's trusted certificates (a test names its own).
    explicit HttpsEnvelopeTransport(juce::File caFile = {});

    // The client's sender thread: https only; the reply's status, 0 when none came.
    int post(const juce::String& address, const juce::String& auth, const juce::MemoryBlock& body,
             int limitSeconds) override;
    // Any thread.
    void cancel() override;

private:
    const juce::File caFile;
    std::atomic<bool> cancelled{false};
    std::mutex runningLock;
    HttpsRequest* running = nullptr;
};
