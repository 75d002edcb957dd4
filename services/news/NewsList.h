#pragma once
// The news entries of the web service in reply order, those hidden for the running version left out,
// and the one request that fetches them. Any thread (plain values); `fetch` blocks the thread that
// calls it (never the message thread) within its deadlines.

#include "services/news/NewsInformation.h"
#include "voxtrel/BuildConstants.h"

#include <functional>
#include <vector>

class HttpsRequest;

// How the news request reaches the service: the deployment's credential and certificates, and
// deadlines short enough that a silent service is given up soon.
struct NewsFetchOptions
{
    // "user:password" for the "Authorization: Basic " line; empty: no such line.
    juce::String credential;
    // Empty: the system's trusted certificates.
    juce::File caFile;
    int connectTimeoutMilliseconds = 2000;
    int totalTimeoutMilliseconds = 5000;
    std::size_t maxBodyBytes = std::size_t{1} << 20;
    // Called on the fetching thread with the request before it starts and with null once it has ended,
    // so that another thread can cancel it meanwhile.
    std::function<void(HttpsRequest*)> running;
};

// The editor version entries are filtered against.
inline constexpr const char* newsRunningVersion = voxtrel::build::editorVersion;

class NewsList
{
public:
    virtual ~NewsList() = default;

    // Replaces the entries with the service's current ones: GET `baseAddress` followed by "news/", with
    // the Basic line, "Content-Type:application/json" and "HV-EngineType:" `engineType` (when given).
    // False, with no entries, on any failure: not https, no connection, a status other than 200, a body
    // cut short or over the cap, or not a JSON array.
    bool fetch(const juce::String& baseAddress, const juce::String& engineType, const NewsFetchOptions& options = {});
    // Appends the shown entries of a parsed reply; false when the reply is not an array.
    bool parse(const juce::var& reply);
    // False with no entries; true when `readIds` is empty or misses some entry's id.
    bool hasUnread(const juce::Array<int>& readIds) const;

    std::vector<NewsInformation> entries;
};
