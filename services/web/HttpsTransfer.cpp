#include "services/web/HttpsTransfer.h"

#include "services/web/ConnectionCount.h"

#include <curl/curl.h>

#include <charconv>
#include <memory>
#include <mutex>

std::atomic<std::int64_t> web_internal::connectionsBegun{0};

namespace
{
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter
{
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct UrlDeleter
{
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct ListDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (juce::CharacterFunctions::toLowerCase(static_cast<juce::juce_wchar>(text[i])) !=
            juce::CharacterFunctions::toLowerCase(static_cast<juce::juce_wchar>(prefix[i])))
            return false;
    return true;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}
} // namespace

const char* toString(HttpsTransferResult result)
{
    switch (result)
    {
    case HttpsTransferResult::complete:
        return "complete";
    case HttpsTransferResult::refusedAddress:
        return "refused address";
    case HttpsTransferResult::refusedRedirect:
        return "refused redirect";
    case HttpsTransferResult::connectFailed:
        return "connection failed";
    case HttpsTransferResult::tlsFailed:
        return "TLS failed";
    case HttpsTransferResult::badStatus:
        return "status other than 200";
    case HttpsTransferResult::tooLarge:
        return "body too large";
    case HttpsTransferResult::truncated:
        return "body cut short";
    case HttpsTransferResult::stalled:
        return "stalled";
    case HttpsTransferResult::sinkFailed:
        return "could not store the body";
    case HttpsTransferResult::cancelled:
        return "cancelled";
    case HttpsTransferResult::failed:
        return "failed";
    }
    return "failed";
}

// What the callbacks of one run share; lives on the running thread's stack.
struct HttpsTransfer::Session
{
    HttpsTransfer& owner;
    const Sink& sink;
    long responseStatus = 0;
    // Of the response being read; -1 when it announces none.
    std::int64_t announced = -1;
    bool chunked = false;
    std::int64_t received = 0;
    std::int64_t headerBytes = 0;
    bool hasFailure = false;
    HttpsTransferResult failure = HttpsTransferResult::failed;

    bool isAccepted(long code) const { return code == 200; }

    void fail(HttpsTransferResult why)
    {
        if (!hasFailure)
        {
            hasFailure = true;
            failure = why;
        }
    }

    // Curl's thread (the caller of run): one header line of any response, redirects included.
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto& session = *static_cast<Session*>(user);
        const std::size_t length = size * count;
        session.headerBytes += static_cast<std::int64_t>(length);
        const std::string_view line(data, length);
        if (startsWithIgnoringCase(line, "HTTP/"))
        {
            session.responseStatus = 0;
            session.announced = -1;
            session.chunked = false;
            const auto space = line.find(' ');
            if (space != std::string_view::npos)
            {
                const auto code = trimmed(line.substr(space + 1));
                std::from_chars(code.data(), code.data() + code.size(), session.responseStatus);
            }
        }
        else if (startsWithIgnoringCase(line, "content-length:"))
        {
            const auto value = trimmed(line.substr(15));
            std::int64_t announced = -1;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), announced);
            if (error != std::errc{} || end != value.data() + value.size() || announced < 0)
                announced = -1;
            session.announced = announced;
        }
        else if (startsWithIgnoringCase(line, "transfer-encoding:"))
        {
            session.chunked = juce::String(std::string(line)).containsIgnoreCase("chunked");
        }
        else if (trimmed(line).empty() && session.isAccepted(session.responseStatus))
        {
            // End of the final reply's headers: a chunked body's length is its chunks'.
            if (session.chunked)
                session.announced = -1;
            session.owner.contentLength = session.announced;
            if (session.announced > session.owner.options.maxBytes)
            {
                session.fail(HttpsTransferResult::tooLarge);
                return 0;
            }
        }
        return length;
    }

    // Curl's thread: a piece of a body.
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto& session = *static_cast<Session*>(user);
        const std::size_t length = size * count;
        if (session.hasFailure)
            return CURL_WRITEFUNC_ERROR;
        if (session.responseStatus >= 300 && session.responseStatus < 400)
            return length; // a redirect's own body
        if (!session.isAccepted(session.responseStatus))
        {
            session.fail(HttpsTransferResult::badStatus);
            return CURL_WRITEFUNC_ERROR;
        }
        const std::int64_t total = session.received + static_cast<std::int64_t>(length);
        if ((session.announced >= 0 && total > session.announced) || total > session.owner.options.maxBytes)
        {
            session.fail(HttpsTransferResult::tooLarge);
            return CURL_WRITEFUNC_ERROR;
        }
        if (length > 0 && !session.sink(data, length))
        {
            session.fail(HttpsTransferResult::sinkFailed);
            return CURL_WRITEFUNC_ERROR;
        }
        session.received = total;
        session.owner.receivedBytes = total;
        return length;
    }
};

HttpsTransfer::HttpsTransfer(juce::String address_, HttpsTransferOptions options_)
    : address(std::move(address_)), options(std::move(options_))
{
}

HttpsTransfer::~HttpsTransfer() = default;

bool HttpsTransfer::isAcceptedAddress(const juce::String& address)
{
    return pathOf(address).has_value();
}

std::optional<std::string> HttpsTransfer::pathOf(const juce::String& address)
{
    initialiseCurlOnce();
    // Never a valid address character; some parsers read it as a separator.
    if (address.containsChar('\\'))
        return std::nullopt;
    // The parser below would take "https:///a/b" for the host "a".
    if (!address.startsWithIgnoreCase("https://") || address.substring(8).startsWithChar('/'))
        return std::nullopt;
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (url == nullptr || curl_url_set(url.get(), CURLUPART_URL, address.toRawUTF8(), 0) != CURLUE_OK)
        return std::nullopt;
    char* scheme = nullptr;
    char* host = nullptr;
    char* path = nullptr;
    const bool hasScheme = curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
    const bool hasHost = curl_url_get(url.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK;
    const bool hasPath = curl_url_get(url.get(), CURLUPART_PATH, &path, 0) == CURLUE_OK;
    std::optional<std::string> accepted;
    if (hasScheme && hasHost && hasPath && juce::String(scheme).equalsIgnoreCase("https") && host[0] != 0)
        accepted = std::string(path);
    curl_free(scheme);
    curl_free(host);
    curl_free(path);
    return accepted;
}

std::int64_t HttpsTransfer::startedTransfers()
{
    return web_internal::connectionsBegun.load();
}

void HttpsTransfer::cancel()
{
    cancelRequested = true;
    const std::lock_guard<std::mutex> lock(wakeLock);
    if (wakeable != nullptr)
        curl_multi_wakeup(static_cast<CURLM*>(wakeable));
}

HttpsTransferResult HttpsTransfer::run(const Sink& sink)
{
    if (cancelRequested)
        return HttpsTransferResult::cancelled;
    if (!isAcceptedAddress(address))
        return HttpsTransferResult::refusedAddress;

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (easy == nullptr)
        return HttpsTransferResult::failed;
    // The server is asked to close after its reply, so that the body ends where the connection does and
    // a body beyond its announced length is seen rather than silently cut.
    std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, "Connection: close"));

    Session session{*this, sink};
    auto* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.toRawUTF8());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    if (options.totalTimeoutSeconds > 0)
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(options.totalTimeoutSeconds));
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options.caFile != juce::File())
        curl_easy_setopt(handle, CURLOPT_CAINFO, options.caFile.getFullPathName().toRawUTF8());
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connectTimeoutSeconds));
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Session::onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &session);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Session::onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &session);

    CURLM* multi = curl_multi_init();
    if (multi == nullptr)
        return HttpsTransferResult::failed;
    curl_multi_add_handle(multi, handle);
    ++web_internal::connectionsBegun;
    {
        const std::lock_guard<std::mutex> lock(wakeLock);
        wakeable = multi;
    }

    CURLcode code = CURLE_OK;
    bool done = false;
    bool stalled = false;
    // Curl's own low-speed check averages over several seconds; the stall time-out counts from the last
    // byte (header or body) after the connection is secured. Connecting has its own time-out.
    const auto stallLimit = static_cast<double>(options.stallTimeoutSeconds) * 1000.0;
    double lastActivity = juce::Time::getMillisecondCounterHiRes();
    std::int64_t seenBytes = -1;
    while (!cancelRequested)
    {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
        {
            code = CURLE_FAILED_INIT;
            done = true;
            break;
        }
        if (running == 0)
        {
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued))
                if (message->msg == CURLMSG_DONE)
                    code = message->data.result;
            done = true;
            break;
        }
        const double now = juce::Time::getMillisecondCounterHiRes();
        curl_off_t securedAt = 0;
        curl_easy_getinfo(handle, CURLINFO_APPCONNECT_TIME_T, &securedAt);
        const std::int64_t bytes = session.headerBytes + session.received;
        if (securedAt == 0 || bytes != seenBytes)
        {
            lastActivity = now;
            seenBytes = bytes;
        }
        else if (now - lastActivity >= stallLimit)
        {
            stalled = true;
            done = true;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }

    {
        const std::lock_guard<std::mutex> lock(wakeLock);
        wakeable = nullptr;
    }
    long redirects = 0;
    curl_easy_getinfo(handle, CURLINFO_REDIRECT_COUNT, &redirects);
    curl_off_t secureSince = 0;
    curl_easy_getinfo(handle, CURLINFO_APPCONNECT_TIME_T, &secureSince);
    curl_multi_remove_handle(multi, handle);
    curl_multi_cleanup(multi);
    status = session.responseStatus;

    if (!done || cancelRequested)
        return HttpsTransferResult::cancelled;
    if (session.hasFailure)
        return session.failure;
    if (stalled)
        return HttpsTransferResult::stalled;
    switch (code)
    {
    case CURLE_OK:
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return redirects > 0 || (session.responseStatus >= 300 && session.responseStatus < 400)
                   ? HttpsTransferResult::refusedRedirect
                   : HttpsTransferResult::refusedAddress;
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpsTransferResult::refusedRedirect;
    case CURLE_URL_MALFORMAT:
        return HttpsTransferResult::refusedAddress;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return HttpsTransferResult::connectFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return HttpsTransferResult::tlsFailed;
    case CURLE_OPERATION_TIMEDOUT:
        return secureSince == 0 ? HttpsTransferResult::connectFailed : HttpsTransferResult::stalled;
    case CURLE_PARTIAL_FILE:
        return HttpsTransferResult::truncated;
    case CURLE_WRITE_ERROR:
        return HttpsTransferResult::sinkFailed;
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpsTransferResult::cancelled;
    default:
        return HttpsTransferResult::failed;
    }
    if (!session.isAccepted(session.responseStatus))
        return HttpsTransferResult::badStatus;
    if (session.announced >= 0 && session.received < session.announced)
        return HttpsTransferResult::truncated;
    return HttpsTransferResult::complete;
}
