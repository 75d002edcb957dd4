#include "services/news/NewsList.h"

#include "services/web/BoundedJson.h"
#include "services/web/HttpsRequest.h"
#include "services/web/WebCrypto.h"

bool NewsList::fetch(const juce::String& baseAddress, const juce::String& engineType, const NewsFetchOptions& options)
{
    entries.clear();
    if (baseAddress.isEmpty())
        return false;
    const auto address = baseAddress + (baseAddress.endsWithChar('/') ? "news/" : "/news/");
    juce::StringArray headers;
    if (options.credential.isNotEmpty())
        headers.add("Authorization: Basic " +
                    webcrypto::base64Encode(options.credential.toRawUTF8(), options.credential.getNumBytesAsUTF8()));
    headers.add("Content-Type:application/json");
    if (engineType.isNotEmpty())
        headers.add("HV-EngineType:" + engineType);

    HttpsRequestOptions requestOptions;
    requestOptions.caFile = options.caFile;
    requestOptions.connectTimeoutMilliseconds = options.connectTimeoutMilliseconds;
    requestOptions.totalTimeoutMilliseconds = options.totalTimeoutMilliseconds;
    requestOptions.maxBodyBytes = options.maxBodyBytes;
    HttpsRequest request("GET", address, headers, {}, requestOptions);
    if (options.running)
        options.running(&request);
    const auto reply = request.perform();
    if (options.running)
        options.running(nullptr);
    if (!reply.isComplete() || reply.status != 200)
        return false;
    // Not signed: read with the same bounds as every other reply.
    const auto value = boundedjson::parse(reply.body, options.maxBodyBytes);
    return value.has_value() && parse(*value);
}

bool NewsList::parse(const juce::var& reply)
{
    const auto* array = reply.getArray();
    if (array == nullptr)
        return false;
    for (const auto& element : *array)
        if (NewsInformation entry(element); entry.isShownFor(newsRunningVersion))
            entries.push_back(std::move(entry));
    return true;
}

bool NewsList::hasUnread(const juce::Array<int>& readIds) const
{
    if (entries.empty())
        return false;
    if (readIds.isEmpty())
        return true;
    for (const auto& entry : entries)
        if (!readIds.contains(entry.id))
            return true;
    return false;
}
