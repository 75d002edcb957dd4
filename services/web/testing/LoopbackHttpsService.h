#pragma once
// The test-only https service on 127.0.0.1 (tests/loopback_https.py), started for one test with a
// certificate made for it; the routes are listed in the script. Stopped when destroyed.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

class LoopbackHttpsService
{
public:
    // Throws std::runtime_error when openssl or the service cannot be started.
    LoopbackHttpsService();
    ~LoopbackHttpsService();

    // "https://127.0.0.1:<port>" followed by `path` (which starts with "/").
    juce::String address(const juce::String& path) const;
    // An https address whose server accepts the connection and never sends a byte.
    juce::String silentAddress(const juce::String& path) const;
    // The certificate that the service presents, to be trusted.
    juce::File certificate() const { return folder.getChildFile("cert.pem"); }
    // A certificate that did not sign the service's.
    juce::File otherCertificate() const { return folder.getChildFile("other.pem"); }

    // A POST the service received, in the order they arrived.
    struct Post
    {
        juce::String path;
        juce::String auth; // the X-Sentry-Auth header
        juce::String contentType;
        juce::MemoryBlock body;
    };
    // Any thread: every POST received so far.
    std::vector<Post> posts() const;

    // The service's body of `size` bytes: byte i is i % 251.
    static juce::MemoryBlock body(std::int64_t size);

private:
    juce::File folder;
    juce::ChildProcess server;
    int port = 0;
    int silentPort = 0;

    JUCE_DECLARE_NON_COPYABLE(LoopbackHttpsService)
};
