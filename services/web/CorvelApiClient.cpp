/*
 * Signs in to a web service with an account, keeps the tokens it gets and sends requests whose
 * replies must be signed. The public calls go through signedRequest or the token methods to send,
 * the one place where a request is made and its reply checked. Each send adds a random challenge
 * when a signed reply is wanted, and the reply counts only if its signature fits that challenge
 * and the body under a configured key. A recursive lock guards the settings and tokens and is held
 * through the network call, so callers take turns; cancel avoids it and uses a lock of its own.
 */
#include "services/web/CorvelApiClient.h"

#include "services/web/BoundedJson.h"
#include "services/web/HttpsRequest.h"
#include "services/web/HttpsTransfer.h"
#include "services/web/WebCrypto.h"

#include <algorithm>

namespace
{
// The challenge is appended to a response key to form the signing key, and 32 + 32 gives the 64
// bytes that computeHmac insists on.
constexpr std::size_t challengeSize = 32;
constexpr std::size_t responseKeySize = 32;

// One JSON text value, quoted and escaped.
juce::String quoted(const juce::String& text)
{
    return juce::JSON::toString(juce::var(text));
}

// The value 0 to 15 of a hex digit in either case, or -1, which callers must test before they
// combine two digits.
int hexValue(juce::juce_wchar c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a') + 10;
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A') + 10;
    return -1;
}

// "https://host[:port]", lower-cased; empty when not an accepted address.
juce::String originOf(const juce::String& address)
{
    if (!HttpsTransfer::isAcceptedAddress(address))
        return {};
    const auto rest = address.substring(8);
    const int end = rest.indexOfAnyOf("/?#");
    return ("https://" + (end < 0 ? rest : rest.substring(0, end))).toLowerCase();
}
} // namespace

// Expects exactly five keys, separated by commas, each of 64 hex digits; spaces around a key are
// allowed. A single bad key rejects the whole text, so the caller never gets a shorter list.
std::optional<std::vector<juce::MemoryBlock>> CorvelApiSettings::parseResponseKeys(const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens(text, ",", "");
    if (parts.size() != 5)
        return std::nullopt;
    std::vector<juce::MemoryBlock> keys;
    for (const auto& part : parts)
    {
        const auto hex = part.trim();
        if (hex.length() != static_cast<int>(2 * responseKeySize))
            return std::nullopt;
        juce::MemoryBlock key(responseKeySize);
        auto* bytes = static_cast<std::uint8_t*>(key.getData());
        for (int i = 0; i < hex.length(); i += 2)
        {
            const int high = hexValue(hex[i]);
            const int low = hexValue(hex[i + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // Two digits make one byte: "1f" gives 1 * 16 + 15 = 31, and the character index i is
            // halved to find its place.
            bytes[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

CorvelApiClient::CorvelApiClient() = default;

CorvelApiClient::CorvelApiClient(const ApplicationInfo& info)
{
    setApplicationInfo(info);
}

CorvelApiClient::~CorvelApiClient()
{
    // Must come before the lock is taken: without it the destructor would wait until a running
    // request ended by itself or reached its time limit.
    cancel();
    // A request still running on another thread holds the lock until it has ended.
    const std::lock_guard<std::recursive_mutex> guard(lock);
}

// Returns whether information had been set before: false for the first call, true for later ones.
// Until the first call, send refuses every request.
bool CorvelApiClient::setApplicationInfo(const ApplicationInfo& info)
{
    const std::lock_guard<std::recursive_mutex> guard(lock);
    version = info.version;
    host = info.host;
    pluginType = info.pluginType;
    osName = info.osName;
    productKind = info.productKind;
    osKind = info.osKind;
    return configured.exchange(true);
}

void CorvelApiClient::setSettings(CorvelApiSettings given)
{
    const std::lock_guard<std::recursive_mutex> guard(lock);
    // Tokens and the download address belong to the service that issued them, so a new base
    // address drops them. Giving the same address again, with other time limits for example, keeps
    // the sign-in.
    if (given.baseAddress != settings.baseAddress)
    {
        accessToken = {};
        refreshTokenText = {};
        downloadAddress = {};
    }
    // All five or none: a partial set would accept replies signed with fewer keys than configured.
    if (given.responseKeys.size() != 5 ||
        !std::all_of(given.responseKeys.begin(), given.responseKeys.end(),
                     [](const juce::MemoryBlock& key) { return key.getSize() == responseKeySize; }))
        given.responseKeys.clear();
    settings = std::move(given);
}

void CorvelApiClient::setAccount(const juce::String& email_, const juce::String& password_, const juce::String& type_)
{
    const std::lock_guard<std::recursive_mutex> guard(lock);
    email = email_;
    password = password_;
    type = type_;
}

bool CorvelApiClient::hasAccount() const
{
    return email.isNotEmpty() && password.isNotEmpty();
}

bool CorvelApiClient::hasTokens() const
{
    const std::lock_guard<std::recursive_mutex> guard(lock);
    return accessToken.isNotEmpty() && refreshTokenText.isNotEmpty();
}

juce::String CorvelApiClient::getLastError() const
{
    // Waits while a request is running on another thread, because that request holds the same
    // lock.
    const std::lock_guard<std::recursive_mutex> guard(lock);
    return lastError;
}

juce::String CorvelApiClient::getEmail() const
{
    const std::lock_guard<std::recursive_mutex> guard(lock);
    return email;
}

void CorvelApiClient::cancel()
{
    // The flag is set before the lock is taken, and send registers its request before it reads the
    // flag again, so a cancel at any moment is noticed by one side. Taking the main lock here
    // would wait for the very request that is to be stopped.
    cancelled = true;
    const std::lock_guard<std::mutex> guard(currentLock);
    if (current != nullptr)
        current->cancel();
}

juce::MemoryBlock CorvelApiClient::computeHmac(const juce::MemoryBlock& key, const juce::MemoryBlock& message)
{
    // An empty block stands for a key of the wrong size; verifyResponse tests the size of the
    // result before it compares.
    if (key.getSize() != 64)
        return {};
    return webcrypto::hmacSha256(key, message.getData(), message.getSize());
}

// Rebuilds the signature from what this client sent and received: HMAC-SHA256 over the raw body,
// with a response key followed by the challenge as its key. The header must be strict base64 of
// the same 32 bytes.
bool CorvelApiClient::verifyResponse(const juce::String& header, const juce::MemoryBlock& challenge,
                                     const juce::MemoryBlock& body) const
{
    const std::lock_guard<std::recursive_mutex> guard(lock);
    const auto decoded = webcrypto::base64DecodeStrict(header);
    if (!decoded || challenge.getSize() != challengeSize)
        return false;
    bool matched = false;
    // Every key is tried, so that the time does not tell which one matched.
    for (const auto& responseKey : settings.responseKeys)
    {
        juce::MemoryBlock key(responseKey);
        key.append(challenge.getData(), challenge.getSize());
        const auto expected = computeHmac(key, body);
        // The size test keeps the empty result of computeHmac from being compared with an empty
        // header value.
        if (expected.getSize() == 32 && webcrypto::constantTimeEquals(*decoded, expected))
            matched = true;
    }
    return matched;
}

// Works on the UTF-8 bytes, so a character outside ASCII becomes several escapes: é gives %C3%A9.
// A slash becomes %2F and cannot start a new segment, and a percent sign becomes %25, so text that
// is already escaped gets escaped again.
juce::String CorvelApiClient::escapeSegment(const juce::String& segment)
{
    juce::String escaped;
    const char* text = segment.toRawUTF8();
    for (const char* c = text; *c != 0; ++c)
    {
        const auto byte = static_cast<unsigned char>(*c);
        if (juce::CharacterFunctions::isLetterOrDigit(static_cast<char>(byte)) && byte < 128)
            escaped << static_cast<char>(byte);
        else if (juce::String(",$_-.*!'()").containsChar(static_cast<juce::juce_wchar>(byte)))
            escaped << static_cast<char>(byte);
        else
            escaped << "%" << juce::String::toHexString(static_cast<int>(byte)).paddedLeft('0', 2).toUpperCase();
    }
    return escaped;
}

std::optional<juce::String> CorvelApiClient::joinPath(const juce::String& base, const juce::StringArray& segments,
                                                      bool trailingSlash)
{
    auto address = base;
    for (const auto& segment : segments)
    {
        // A dot segment would re-route the request to another part of the service.
        if (segment.isEmpty() || segment == "." || segment == "..")
            return std::nullopt;
        if (!address.endsWithChar('/'))
            address << "/";
        address << escapeSegment(segment);
    }
    if (trailingSlash && !address.endsWithChar('/'))
        address << "/";
    return address;
}

// Empty without a credential; send removes empty header lines, so callers can pass the result on
// without a test.
juce::String CorvelApiClient::basicLine() const
{
    if (settings.credential.isEmpty())
        return {};
    return "Authorization: Basic " +
           webcrypto::base64Encode(settings.credential.toRawUTF8(), settings.credential.getNumBytesAsUTF8());
}

juce::String CorvelApiClient::bearerLine() const
{
    return "Authorization: Bearer " + accessToken;
}

juce::String CorvelApiClient::productWord() const
{
    return productKind == 0 ? "HVSinger" : "HVTalker";
}

juce::String CorvelApiClient::osWord() const
{
    return osKind == 0 ? "linux" : "mac";
}

// A base address that is not accepted has an empty origin and matches nothing, not even another
// address without an origin.
bool CorvelApiClient::isOnBaseOrigin(const juce::String& address) const
{
    const auto origin = originOf(settings.baseAddress);
    return origin.isNotEmpty() && originOf(address) == origin;
}

CorvelApiClient::Outcome CorvelApiClient::sendUnder(const juce::String& method, const juce::StringArray& segments,
                                                    bool trailingSlash, juce::StringArray headers,
                                                    const juce::String& body, Check check)
{
    const auto address = joinPath(settings.baseAddress, segments, trailingSlash);
    if (!address)
        return {};
    return send(method, *address, std::move(headers), body, check);
}

// Refusals come first, before anything is sent. Then the request runs where cancel can reach it,
// and the reply is sorted in a fixed order: no connection, wrong status, incomplete body, bad
// signature, bad JSON. The body is handed over only after the signature has passed, if one was
// asked for.
CorvelApiClient::Outcome CorvelApiClient::send(const juce::String& method, const juce::String& address,
                                               juce::StringArray headers, const juce::String& body, Check check)
{
    Outcome outcome;
    // Credentials and tokens go only over https, and only to the service itself.
    if (!configured || !HttpsTransfer::isAcceptedAddress(settings.baseAddress) || !isOnBaseOrigin(address))
        return outcome;
    // Without the five keys no signature could be checked, so a call that wants one is not sent at
    // all.
    if (check != Check::none && settings.responseKeys.size() != 5)
        return outcome;
    if (cancelled)
    {
        outcome.code = noConnection;
        return outcome;
    }
    headers.removeEmptyStrings();
    juce::MemoryBlock challenge;
    if (check != Check::none)
    {
        // New for each request, so the signature of an earlier reply does not fit this one.
        challenge = webcrypto::randomBytes(challengeSize);
        headers.add("HV-Auth: " + webcrypto::base64Encode(challenge));
    }

    HttpsRequestOptions options;
    options.caFile = settings.caFile;
    options.connectTimeoutMilliseconds = settings.connectTimeoutMilliseconds;
    options.totalTimeoutMilliseconds = settings.totalTimeoutMilliseconds;
    // The length is counted in UTF-8 bytes, not characters, and leaves out the terminating zero.
    juce::MemoryBlock bodyBytes(body.toRawUTF8(), body.getNumBytesAsUTF8());
    HttpsRequest request(method, address, headers, std::move(bodyBytes), options);
    {
        const std::lock_guard<std::mutex> guard(currentLock);
        // The request lives on this stack frame, so current may be used only under currentLock.
        current = &request;
    }
    // A cancel between the test above and the registration reaches the request here.
    if (cancelled)
        request.cancel();
    const auto reply = request.perform();
    {
        // Cleared before the request goes out of scope; otherwise a later cancel would follow a
        // dangling pointer.
        const std::lock_guard<std::mutex> guard(currentLock);
        current = nullptr;
    }

    // Kept for failures too: the token methods turn it into the error text that getLastError
    // returns.
    outcome.status = reply.status;
    // No reply at all (refused, not trusted, silent, cancelled) is no connection; a reply whose body
    // did not come whole is a failed read.
    if (reply.status == 0 || reply.result == HttpsRequestResult::cancelled)
    {
        outcome.code = noConnection;
        return outcome;
    }
    // Only 200 passes; a 201, a 204 or a redirect counts as a bad status, and its body is not
    // used.
    if (reply.status != 200)
    {
        outcome.code = badStatus;
        return outcome;
    }
    if (!reply.isComplete())
    {
        outcome.code = readFailed;
        return outcome;
    }
    if (check != Check::none)
    {
        // The signature covers the bytes as they arrived, so it is checked before the JSON is
        // parsed. A missing header fails like a wrong one.
        const auto signature = reply.header("HV-Auth").value_or(juce::String());
        if (signature.isEmpty() || !verifyResponse(signature, challenge, reply.body))
        {
            outcome.code = notAuthentic;
            return outcome;
        }
    }
    outcome.body = reply.body;
    if (check == Check::json)
    {
        const auto parsed = boundedjson::parse(reply.body);
        if (!parsed)
        {
            outcome.code = notJson;
            return outcome;
        }
        outcome.json = *parsed;
    }
    outcome.code = success;
    return outcome;
}

// Exchanges the account's email and password for a pair of tokens. The old tokens stay in place on
// every failure, because they are replaced only after the reply has shown all three fields.
int CorvelApiClient::requestToken()
{
    const std::lock_guard<std::recursive_mutex> guard(lock);
    lastError = {};
    if (!hasAccount())
        return refused;
    // Every text goes through quoted, so a quote or backslash in a password cannot break the JSON.
    // The host and the plug-in type are left out when empty, not sent as empty texts.
    juce::String body;
    body << "{\"email\":" << quoted(email) << ",\"password\":" << quoted(password)
         << ",\"version\":" << quoted(version);
    if (host.isNotEmpty())
        body << ",\"host\":" << quoted(host);
    if (pluginType.isNotEmpty())
        body << ",\"plugin_type\":" << quoted(pluginType);
    body << ",\"os\":1,\"type\":" << quoted(type) << "}";
    const auto outcome =
        sendUnder("POST", {"auth", "token"}, true, {basicLine(), "Content-Type:application/json"}, body, Check::json);
    // Holds the status of a reply other than 200, such as "401". A status of 0 means that no reply
    // came and leaves the text empty.
    if (outcome.status != 0 && outcome.status != 200)
        lastError = juce::String(outcome.status);
    if (outcome.code != success)
        return outcome.code;
    const auto& reply = outcome.json;
    // The object test comes first because valid JSON may also be a list or a plain number, which
    // has none of these fields.
    if (reply.getDynamicObject() == nullptr || !reply.hasProperty("access") || !reply.hasProperty("refresh") ||
        !reply.hasProperty("user_info"))
        return missingKey;
    accessToken = reply["access"].toString();
    refreshTokenText = reply["refresh"].toString();
    userInfo = reply["user_info"];
    return success;
}

// Trades the refresh token for a new pair. The reply carries both tokens and both are replaced
// together; on failure both stay as they were.
bool CorvelApiClient::refreshToken()
{
    const std::lock_guard<std::recursive_mutex> guard(lock);
    lastError = {};
    const auto body = "{\"refresh\":" + quoted(refreshTokenText) + "}";
    const auto outcome = sendUnder("POST", {"auth", "token", "refresh"}, true,
                                   {basicLine(), "Content-Type:application/json"}, body, Check::json);
    if (outcome.status != 0 && outcome.status != 200)
        lastError = juce::String(outcome.status);
    const auto& reply = outcome.json;
    if (outcome.code != success || reply.getDynamicObject() == nullptr || !reply.hasProperty("access") ||
        !reply.hasProperty("refresh"))
        return false;
    accessToken = reply["access"].toString();
    refreshTokenText = reply["refresh"].toString();
    return true;
}

// Asks the service whether the access token still holds, and returns false without a request when
// either token is missing.
bool CorvelApiClient::verifyToken()
{
    const std::lock_guard<std::recursive_mutex> guard(lock);
    if (accessToken.isEmpty() || refreshTokenText.isEmpty())
        return false;
    lastError = {};
    const auto body = "{\"token\":" + quoted(accessToken) + "}";
    const auto outcome = sendUnder("POST", {"auth", "token", "verify"}, true,
                                   {basicLine(), "Content-Type:application/json"}, body, Check::none);
    // The status alone is the answer: no signature is asked for and the body is not read, so even
    // a 200 with an incomplete body counts. A cancelled request does not, whatever its status.
    if (outcome.status == 200 && outcome.code != noConnection && outcome.code != refused)
        return true;
    if (outcome.status != 0)
        lastError = juce::String(outcome.status);
    // Dropped after any failure, a lost connection included. The refresh token stays, and
    // ensureSignedIn tries it next.
    accessToken = {};
    return false;
}

// Tries the cheapest way first and stops at the first that works: verify the access token, then
// refresh it, then sign in with the account. Each attempt that gets as far as a request clears
// lastError, so the text describes the last one.
bool CorvelApiClient::ensureSignedIn()
{
    const std::lock_guard<std::recursive_mutex> guard(lock);
    // Nothing to exchange without a refresh token, and no sign-in without an account.
    const bool signedIn = verifyToken() || (refreshTokenText.isNotEmpty() && refreshToken()) ||
                          (hasAccount() && requestToken() == success);
    // A reply may have had the fields but empty texts in them, so both tokens are looked at again.
    return signedIn && accessToken.isNotEmpty() && refreshTokenText.isNotEmpty();
}

// Signs in if needed, then sends with the access token and demands a signed reply. With wantJson
// false the body is returned as bytes and json stays unset, for replies that are plain text.
CorvelApiClient::SignedReply CorvelApiClient::signedRequest(const juce::String& method,
                                                            const juce::StringArray& segments, bool trailingSlash,
                                                            const juce::String& jsonBody, bool wantJson)
{
    const std::lock_guard<std::recursive_mutex> guard(lock);
    SignedReply result;
    // Refused before anything is sent, the sign-in included.
    if (!joinPath(settings.baseAddress, segments, trailingSlash) || settings.responseKeys.size() != 5 || !configured)
        return result;
    // Has to run before bearerLine below, since a refresh or a new sign-in replaces the access
    // token. Any failed sign-in is reported as missingKey, whatever its cause; lastError may hold
    // the status.
    if (!ensureSignedIn())
    {
        result.code = missingKey;
        return result;
    }
    auto outcome = sendUnder(method, segments, trailingSlash, {"Content-Type:application/json", bearerLine()}, jsonBody,
                             wantJson ? Check::json : Check::signature);
    result.code = outcome.code;
    // Body and JSON are passed on only on success, so a signed body that turned out not to be JSON
    // does not reach the caller.
    if (outcome.code == success)
    {
        result.body = std::move(outcome.body);
        result.json = std::move(outcome.json);
    }
    return result;
}

int CorvelApiClient::fetchLatestEditorInfo(juce::String& latestVersion)
{
    const std::lock_guard<std::recursive_mutex> guard(lock);
    latestVersion = {};
    // Forgotten before the request, so a failed call does not leave the address of an earlier
    // answer for fetchInstallerAddress.
    downloadAddress = {};
    // With both kinds 0 the path is editors/HVSinger/latest/linux/.
    const auto reply = signedRequest("GET", {"editors", productWord(), "latest", osWord()}, true);
    if (reply.code != success)
        return reply.code;
    const auto& json = reply.json;
    // Indexing a var that is not an object gives a void one, so this is harmless before the tests
    // below.
    const auto& editor = json["editor"];
    if (json.getDynamicObject() == nullptr || !json.hasProperty("download_url") ||
        editor.getDynamicObject() == nullptr || !editor.hasProperty("version"))
        return missingKey;
    latestVersion = editor["version"].toString();
    downloadAddress = json["download_url"].toString();
    return success;
}

// Goes in two steps: the address from the latest editor information is asked, with the token, for
// the installer's real address. The result is empty on any failure.
juce::String CorvelApiClient::fetchInstallerAddress()
{
    const std::lock_guard<std::recursive_mutex> guard(lock);
    if (!ensureSignedIn())
        return {};
    // An address from an earlier fetchLatestEditorInfo is used again; only without one is the
    // information fetched here.
    if (downloadAddress.isEmpty())
    {
        juce::String ignored;
        if (fetchLatestEditorInfo(ignored) != success)
            return {};
    }
    // The Bearer token goes to the service's own origin only.
    const auto outcome =
        send("GET", downloadAddress, {"Content-Type:application/json", bearerLine()}, {}, Check::signature);
    if (outcome.code != success)
        return {};
    // The signed body is the address itself as plain text, and trim removes a line break around
    // it.
    const auto address = juce::String::fromUTF8(static_cast<const char*>(outcome.body.getData()),
                                                static_cast<int>(outcome.body.getSize()))
                             .trim();
    return HttpsTransfer::isAcceptedAddress(address) ? address : juce::String();
}

// Asks the service where a file can be downloaded and returns an empty URL on any failure,
// including an empty name or version, which joinPath refuses.
juce::URL CorvelApiClient::getDownloadUrl(const juce::String& category, const juce::String& name,
                                          const juce::String& fileVersion)
{
    const std::lock_guard<std::recursive_mutex> guard(lock);
    // No trailing slash and no JSON here: voices, "a b" and 1.0 give voices/a%20b/1.0/download,
    // answered by an address as signed plain text.
    const auto reply = signedRequest("GET", {category, name, fileVersion, "download"}, false, {}, false);
    if (reply.code != success)
        return {};
    const auto address =
        juce::String::fromUTF8(static_cast<const char*>(reply.body.getData()), static_cast<int>(reply.body.getSize()))
            .trim();
    // Voice files travel over https only.
    return HttpsTransfer::isAcceptedAddress(address) ? juce::URL(address) : juce::URL();
}
