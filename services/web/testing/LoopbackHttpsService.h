#pragma once
// The test-only https service on 127.0.0.1 (tests/loopback_https.py), started for one test with a
// certificate made for it; the routes are listed in the script. Stopped when destroyed.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

class LoopbackHttpsService
{
public:
    // With the web service's "/api/v1" routes: the account and credential below, five random response
    // keys, a request log and per-route scenarios.
    struct WithApi
    {
    };

    static constexpr const char* credential = "abcdef:Gh7!kL2#mN9q";
    static constexpr const char* email = "singer@example.invalid";
    static constexpr const char* password = "correct horse 7";

    // Throws std::runtime_error when openssl or the service cannot be started.
    LoopbackHttpsService();
    explicit LoopbackHttpsService(WithApi);
    ~LoopbackHttpsService();

    // The web service's base address, "https://127.0.0.1:<port>/api/v1".
    juce::String apiBase() const { return address("/api/v1"); }
    // The five response keys as 64 hexadecimal digits each, in their order.
    const juce::StringArray& responseKeys() const { return keys; }
    // The requests to "/api/v1" so far, oldest first: {"line" (the request line), "method", "path",
    // "headers": [lines], "body"}.
    juce::Array<juce::var> requests() const;
    // How many of them went to `path` (the whole path, with "/api/v1").
    int countRequests(const juce::String& path) const;
    void clearRequests() const;
    // Replaces every route's scenario: a JSON object from route name to {"mode": ...} (see the script).
    void setScenarios(const juce::String& json) const;

    // "https://127.0.0.1:<port>" followed by `path` (which starts with "/").
    juce::String address(const juce::String& path) const;
    // An https address whose server accepts the connection and never sends a byte.
    juce::String silentAddress(const juce::String& path) const;
    // The certificate that the service presents, to be trusted.
    juce::File certificate() const { return folder.getChildFile("cert.pem"); }
    // A certificate that did not sign the service's.
    juce::File otherCertificate() const { return folder.getChildFile("other.pem"); }

    // The service's body of `size` bytes: byte i is i % 251.
    static juce::MemoryBlock body(std::int64_t size);

private:
    void start(const juce::StringArray& extra);

    juce::File folder;
    juce::ChildProcess server;
    juce::StringArray keys;
    int port = 0;
    int silentPort = 0;

    JUCE_DECLARE_NON_COPYABLE(LoopbackHttpsService)
};
