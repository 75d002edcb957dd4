/*
 * Turns an event into the bytes of an envelope and reads such bytes back. ofEvent writes two
 * one-line JSON headers and then the payload, and eventOf relies on that layout when it splits at
 * the first two line ends.
 */
#include "services/diagnostics/CrashReportEnvelope.h"

namespace CrashReportEnvelope
{
juce::String newEventId()
{
    return juce::Uuid().toString(); // already 32 hex digits without dashes
}

juce::String timestamp(juce::Time time)
{
    // The UTC fields straight from the milliseconds, so the local zone never enters.
    const auto millis = time.toMilliseconds();
    // Whole seconds give the calendar fields and the remainder gives the fraction: 1500 ms becomes
    // 1970-01-01T00:00:01.500Z. gmtime_r fills the caller's struct, so threads share no buffer.
    const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis % 1000));
    return text;
}

juce::MemoryBlock ofEvent(const juce::var& event, const CrashReportDsn& dsn, const juce::String& sdkName,
                          const juce::String& sdkVersion)
{
    auto* header = new juce::DynamicObject();
    // The var takes a counted reference to the raw pointer, so the object is freed on return.
    const juce::var headerVar(header);
    header->setProperty("event_id", event.getProperty("event_id", {}));
    header->setProperty("dsn", "https://" + dsn.publicKey + "@" + dsn.host + "/" + dsn.project);
    header->setProperty("sent_at", timestamp(juce::Time::getCurrentTime()));
    auto* sdk = new juce::DynamicObject();
    sdk->setProperty("name", sdkName);
    sdk->setProperty("version", sdkVersion);
    header->setProperty("sdk", juce::var(sdk));

    // Converted once, so the length and the bytes written below agree. It counts bytes, not
    // characters, and leaves out the closing line end.
    const auto payload = juce::JSON::toString(event, true).toStdString();
    auto* item = new juce::DynamicObject();
    const juce::var itemVar(item);
    item->setProperty("type", "event");
    item->setProperty("length", static_cast<juce::int64>(payload.size()));
    item->setProperty("content_type", "application/json");

    juce::MemoryOutputStream out;
    out << juce::JSON::toString(headerVar, true) << "\n" << juce::JSON::toString(itemVar, true) << "\n";
    out.write(payload.data(), payload.size());
    out << "\n";
    return out.getMemoryBlock();
}
juce::var eventOf(const juce::MemoryBlock& envelope)
{
    const std::string bytes(static_cast<const char*>(envelope.getData()), envelope.getSize());
    const auto headerEnd = bytes.find('\n');
    if (headerEnd == std::string::npos)
        return {};
    const auto itemEnd = bytes.find('\n', headerEnd + 1);
    if (itemEnd == std::string::npos)
        return {};
    const auto header = juce::JSON::parse(juce::String::fromUTF8(bytes.data(), static_cast<int>(headerEnd)));
    const auto item = juce::JSON::parse(
        juce::String::fromUTF8(bytes.data() + headerEnd + 1, static_cast<int>(itemEnd - headerEnd - 1)));
    // A missing length becomes -1 and is refused below. The sign is tested before the cast to an
    // unsigned type, where -1 would turn into a huge number. If 120 bytes follow the item header,
    // a length of 121 is refused.
    const auto length = static_cast<juce::int64>(item.getProperty("length", -1));
    if (!header.isObject() || item.getProperty("type", {}).toString() != "event" || length < 0 ||
        static_cast<std::size_t>(length) > bytes.size() - itemEnd - 1)
        return {};
    const auto event = juce::JSON::parse(juce::String::fromUTF8(bytes.data() + itemEnd + 1, static_cast<int>(length)));
    // The id stands in both the header and the payload, and the two have to match.
    if (event.getProperty("event_id", {}) != header.getProperty("event_id", {}))
        return {};
    return event;
}
} // namespace CrashReportEnvelope
