#pragma once
// The seam between the crash-report client and the network: diagnostics sits below the web layer
// (the document and the fuzz tree link it without libcurl), so the client only knows this interface
// and the program hands it an implementation over https from the layer above both.

#include <juce_core/juce_core.h>

class EnvelopeTransport
{
public:
    virtual ~EnvelopeTransport() = default;

    // The client's sender thread: one POST of `body` to `address` with the X-Sentry-Auth header
    // `auth`, given at most `limitSeconds`. Returns the reply's HTTP status, or 0 when none came.
    virtual int post(const juce::String& address, const juce::String& auth, const juce::MemoryBlock& body,
                     int limitSeconds) = 0;

    // Any thread: ends a running post at once (it returns 0) and every later one.
    virtual void cancel() = 0;
};
