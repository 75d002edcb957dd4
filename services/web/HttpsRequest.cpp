#include "services/web/HttpsRequest.h"

#include "services/web/ConnectionCount.h"
#include "services/web/HttpsTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace
{
struct EasyDeleter
{
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MultiDeleter
{
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

juce::String trimmedLine(const char* data, std::size_t size)
{
    return juce::String::fromUTF8(data, static_cast<int>(size)).trimEnd();
}
} // namespace

const char* toString(HttpsRequestResult result)
{
    switch (result)
    {
    case HttpsRequestResult::complete:
        return "complete";
    case HttpsRequestResult::refusedAddress:
        return "refused address";
    case HttpsRequestResult::connectFailed:
        return "connection failed";
    case HttpsRequestResult::tlsFailed:
        return "TLS failed";
    case HttpsRequestResult::timedOut:
        return "timed out";
    case HttpsRequestResult::tooLarge:
        return "body too large";
    case HttpsRequestResult::truncated:
        return "body cut short";
    case HttpsRequestResult::cancelled:
        return "cancelled";
    case HttpsRequestResult::failed:
        return "failed";
    }
    return "failed";
}

std::optional<juce::String> HttpsReply::header(const juce::String& name) const
{
    for (const auto& [key, value] : headers)
        if (key.equalsIgnoreCase(name))
            return value;
    return std::nullopt;
}

// What the callbacks of one request share; lives on the performing thread's stack.
struct HttpsRequest::Exchange
{
    const HttpsRequestOptions& options;
    HttpsReply reply;
    bool tooLarge = false;

    // Curl's thread (the caller of perform): one header line of any reply, interim ones included.
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto& exchange = *static_cast<Exchange*>(user);
        const std::size_t length = size * count;
        const auto line = trimmedLine(data, length);
        if (line.startsWithIgnoreCase("HTTP/"))
        {
            // A new reply (after a "100 Continue", say): only the final one's headers count.
            exchange.reply.headers.clear();
            exchange.reply.body.reset();
            return length;
        }
        if (line.isEmpty())
            return length;
        const int colon = line.indexOfChar(':');
        if (colon <= 0)
            return length;
        const auto name = line.substring(0, colon).trim();
        const auto value = line.substring(colon + 1).trim();
        exchange.reply.headers.emplace_back(name, value);
        if (name.equalsIgnoreCase("content-length"))
        {
            const auto text = value.toStdString();
            std::uint64_t announced = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), announced);
            // Refused before a byte of the body is read.
            if (error == std::errc{} && end == text.data() + text.size() && announced > exchange.options.maxBodyBytes)
            {
                exchange.tooLarge = true;
                return 0;
            }
        }
        return length;
    }

    // Curl's thread: a piece of the body.
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto& exchange = *static_cast<Exchange*>(user);
        const std::size_t length = size * count;
        if (exchange.reply.body.getSize() + length > exchange.options.maxBodyBytes)
        {
            exchange.tooLarge = true;
            return CURL_WRITEFUNC_ERROR;
        }
        exchange.reply.body.append(data, length);
        return length;
    }
};

HttpsRequest::HttpsRequest(juce::String method_, juce::String address_, juce::StringArray headerLines_,
                           juce::MemoryBlock body_, HttpsRequestOptions options_)
    : method(std::move(method_)), address(std::move(address_)), headerLines(std::move(headerLines_)),
      body(std::move(body_)), options(std::move(options_))
{
}

HttpsRequest::~HttpsRequest() = default;

void HttpsRequest::cancel()
{
    cancelRequested = true;
    const std::lock_guard<std::mutex> lock(wakeLock);
    if (wakeable != nullptr)
        curl_multi_wakeup(static_cast<CURLM*>(wakeable));
}

HttpsReply HttpsRequest::get(const juce::String& address, const juce::StringArray& headerLines,
                             const HttpsRequestOptions& options)
{
    return HttpsRequest("GET", address, headerLines, {}, options).perform();
}

HttpsReply HttpsRequest::post(const juce::String& address, const juce::StringArray& headerLines,
                              const juce::MemoryBlock& body, const HttpsRequestOptions& options)
{
    return HttpsRequest("POST", address, headerLines, body, options).perform();
}

HttpsReply HttpsRequest::perform()
{
    Exchange exchange{options, {}};
    auto& reply = exchange.reply;
    if (cancelRequested)
    {
        reply.result = HttpsRequestResult::cancelled;
        return reply;
    }
    // A header line that could split into two would let a value add a header of its own.
    const bool cleanLines =
        std::all_of(headerLines.begin(), headerLines.end(),
                    [](const juce::String& line) { return !line.containsAnyOf("\r\n") && line.containsChar(':'); });
    if ((method != "GET" && method != "POST") || !cleanLines || !HttpsTransfer::isAcceptedAddress(address))
    {
        reply.result = HttpsRequestResult::refusedAddress;
        return reply;
    }

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (easy == nullptr)
        return reply;
    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const auto& line : headerLines)
        headers.reset(curl_slist_append(headers.release(), line.toRawUTF8()));
    // No "Expect: 100-continue" wait before a larger body.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));

    auto* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.toRawUTF8());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // The path goes as the caller built it; the caller refuses dot segments.
    curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options.caFile != juce::File())
        curl_easy_setopt(handle, CURLOPT_CAINFO, options.caFile.getFullPathName().toRawUTF8());
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMilliseconds));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeoutMilliseconds));
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Exchange::onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Exchange::onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
    if (method == "POST")
    {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.getSize()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.getSize() > 0 ? body.getData() : "");
    }

    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (multi == nullptr)
        return reply;
    curl_multi_add_handle(multi.get(), handle);
    ++web_internal::connectionsBegun;
    {
        const std::lock_guard<std::mutex> lock(wakeLock);
        wakeable = multi.get();
    }
    CURLcode code = CURLE_OK;
    bool done = false;
    while (!cancelRequested)
    {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
        {
            code = CURLE_FAILED_INIT;
            done = true;
            break;
        }
        if (running == 0)
        {
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued))
                if (message->msg == CURLMSG_DONE)
                    code = message->data.result;
            done = true;
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    }
    {
        const std::lock_guard<std::mutex> lock(wakeLock);
        wakeable = nullptr;
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_off_t securedAt = 0;
    curl_easy_getinfo(handle, CURLINFO_APPCONNECT_TIME_T, &securedAt);
    curl_multi_remove_handle(multi.get(), handle);

    if (!done || cancelRequested)
        reply.result = HttpsRequestResult::cancelled;
    else if (exchange.tooLarge)
        reply.result = HttpsRequestResult::tooLarge;
    else
        switch (code)
        {
        case CURLE_OK:
            reply.result = HttpsRequestResult::complete;
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            reply.result = HttpsRequestResult::refusedAddress;
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            reply.result = HttpsRequestResult::connectFailed;
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_ISSUER_ERROR:
            reply.result = HttpsRequestResult::tlsFailed;
            break;
        case CURLE_OPERATION_TIMEDOUT:
            reply.result = securedAt == 0 ? HttpsRequestResult::connectFailed : HttpsRequestResult::timedOut;
            break;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
            reply.result = reply.status > 0 ? HttpsRequestResult::truncated : HttpsRequestResult::connectFailed;
            break;
        default:
            reply.result = HttpsRequestResult::failed;
            break;
        }
    if (!reply.isComplete())
        reply.body.reset();
    return reply;
}
