#pragma once
// The program's client of the maker's web service (a JSON interface over https under a base address
// that ends in "/api/v1"): the account's sign-in tokens, kept valid; and the requests that need a
// signed-in user, each carrying 32 random bytes ("HV-Auth") and accepted only when the reply proves,
// with a keyed hash over its body and one of the five response keys, that the service sent it.
// Every public operation takes the client's lock, so two threads never share a transfer; each blocks
// its calling thread (never the message thread: callers run it on a worker) within the request's
// deadlines, and `cancel` ends it from any thread. Only an https base is used; the Bearer token goes
// only to the base's own origin.

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

class HttpsRequest;

// The deployment's values: never built in, never logged.
struct CorvelApiSettings
{
    // Such as "https://service.example/api/v1"; anything but an https address with a host is refused.
    juce::String baseAddress;
    // "user:password", sent Base64-encoded in "Authorization: Basic " lines; empty: no such line.
    juce::String credential;
    // Five keys of 32 bytes in their fixed order, or none (then no signed request is made).
    std::vector<juce::MemoryBlock> responseKeys;
    // Empty: the system's trusted certificates.
    juce::File caFile;
    int connectTimeoutMilliseconds = 10000;
    int totalTimeoutMilliseconds = 30000;

    // Five comma-separated keys of 64 hexadecimal digits each; nothing when the text is not exactly that.
    static std::optional<std::vector<juce::MemoryBlock>> parseResponseKeys(const juce::String& text);
};

class CorvelApiClient
{
public:
    struct ApplicationInfo
    {
        juce::String version;
        juce::String host;
        juce::String pluginType;
        juce::String osName;
        int productKind = 0; // 0 "HVSinger", else "HVTalker"
        int osKind = 0;      // 0 "linux", else "mac"
    };

    // Result codes of the token request, the latest-editor query and the signed request.
    enum Code : int
    {
        success = 0,
        missingKey = 1,   // a required key is missing, the reply is not an object, or not signed in
        noConnection = 3, // no connection, a refused certificate, or cancelled
        readFailed = 4,   // the body was cut short, too large or not whole by the deadline
        badStatus = 5,    // a status other than 200
        notJson = 6,
        notAuthentic = 8, // "HV-Auth" missing, empty or not matching
        refused = 9       // nothing was sent: not configured, not https, a bad path segment, no keys or no account
    };

    struct SignedReply
    {
        int code = refused;
        juce::MemoryBlock body;
        // The parsed body when the request asked for JSON.
        juce::var json;
    };

    // Any thread. Not configured: all texts empty, product kind 1; setApplicationInfo configures it.
    CorvelApiClient();
    explicit CorvelApiClient(const ApplicationInfo& info);
    // Any thread but a request's: cancels a running request and waits for it to end.
    ~CorvelApiClient();

    // Any thread: replaces the application values and configures the client; true when it already was.
    bool setApplicationInfo(const ApplicationInfo& info);
    bool isConfigured() const { return configured.load(); }
    // Any thread: the deployment's values; the tokens are dropped when the base address changes.
    void setSettings(CorvelApiSettings settings);
    // Any thread: the account used at sign-in; the password is held in memory only.
    void setAccount(const juce::String& email, const juce::String& password, const juce::String& type);

    // Worker thread: signs in with the account; a Code.
    int requestToken();
    // Worker thread: exchanges the refresh token for a new pair.
    bool refreshToken();
    // Worker thread: whether the service still takes the access token; clears it when not.
    bool verifyToken();
    // Worker thread: verify, else refresh (when there is a refresh token), else sign in (when there is an
    // account); true when both tokens are then held.
    bool ensureSignedIn();
    // Any thread.
    bool hasTokens() const;

    // Any thread: whether `header` is the Base64 HMAC-SHA-256 of `body` under one of the response keys
    // followed by `challenge`; compared in constant time, decoded strictly.
    bool verifyResponse(const juce::String& header, const juce::MemoryBlock& challenge,
                        const juce::MemoryBlock& body) const;
    // Any thread: HMAC-SHA-256 with a 64-byte key; empty for any other key size.
    static juce::MemoryBlock computeHmac(const juce::MemoryBlock& key, const juce::MemoryBlock& message);

    // Any thread (waits for a running request): the status of the last token request that got one
    // other than 200, else empty; the account's e-mail.
    juce::String getLastError() const;
    juce::String getEmail() const;

    // Worker thread: the latest editor's version; a Code. Keeps the installer's address for
    // fetchInstallerAddress.
    int fetchLatestEditorInfo(juce::String& version);
    // Worker thread: the signed address of the latest editor's installer (asking for the latest editor
    // first when no address is held); empty on any failure or when it is not https.
    juce::String fetchInstallerAddress();
    // Worker thread: the signed address of a voice file ("voicefiles" or "voicelibraries", a voice's
    // name and version); empty on any failure or when it is not https.
    juce::URL getDownloadUrl(const juce::String& category, const juce::String& name, const juce::String& version);

    // Worker thread: the signed request frame for any path under the base: signs in when needed, then
    // `method` ("GET" or "POST", with `jsonBody`) to the base followed by `segments` (each escaped; an
    // empty, "." or ".." segment is refused) and a "/" when `trailingSlash`, with the lines
    // "Content-Type:application/json", the Bearer token and "HV-Auth"; the reply is whole, status 200
    // and authentic, and with `wantJson` parsed by the bounded reader.
    SignedReply signedRequest(const juce::String& method, const juce::StringArray& segments, bool trailingSlash,
                              const juce::String& jsonBody = {}, bool wantJson = true);

    // Any thread: ends a running request at once and makes every later one end with noConnection.
    void cancel();

    // Any thread. The escaping of one path segment: ASCII letters, digits and , $ _ - . * ! ' ( ) stay,
    // every other UTF-8 byte becomes "%" and two upper-case hexadecimal digits.
    static juce::String escapeSegment(const juce::String& segment);
    // The base followed by the escaped segments, one "/" between; nothing when a segment is empty, "."
    // or "..".
    static std::optional<juce::String> joinPath(const juce::String& base, const juce::StringArray& segments,
                                                bool trailingSlash);

private:
    struct Outcome
    {
        int code = refused;
        long status = 0;
        juce::MemoryBlock body;
        juce::var json;
    };
    enum class Check
    {
        none,      // status only (the token check)
        signature, // whole, authentic
        json       // whole, authentic, parsed
    };

    // The request frame; the caller holds the lock.
    Outcome send(const juce::String& method, const juce::String& address, juce::StringArray headers,
                 const juce::String& body, Check check);
    Outcome sendUnder(const juce::String& method, const juce::StringArray& segments, bool trailingSlash,
                      juce::StringArray headers, const juce::String& body, Check check);
    juce::String basicLine() const;
    juce::String bearerLine() const;
    juce::String productWord() const;
    juce::String osWord() const;
    bool isOnBaseOrigin(const juce::String& address) const;
    bool hasAccount() const;

    mutable std::recursive_mutex lock;

    juce::String version;
    juce::String host;
    juce::String pluginType;
    juce::String osName;
    int productKind = 1;
    int osKind = 0;
    std::atomic<bool> configured{false};

    CorvelApiSettings settings;
    juce::String email;
    juce::String password;
    juce::String type;
    juce::String accessToken;
    juce::String refreshTokenText;
    juce::var userInfo;
    juce::String downloadAddress;
    juce::String lastError;

    // The running request, for cancel; guarded by its own lock, as `lock` is held while it runs.
    std::mutex currentLock;
    HttpsRequest* current = nullptr;
    std::atomic<bool> cancelled{false};

    JUCE_DECLARE_NON_COPYABLE(CorvelApiClient)
};
