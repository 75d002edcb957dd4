#pragma once
// The service's envelope: a JSON header line, then per item a JSON item header with its type and
// length, a line end and the payload. Our client sends one event per envelope.

#include "services/diagnostics/CrashReportSettings.h"

#include <juce_core/juce_core.h>

namespace CrashReportEnvelope
{
// A fresh event id: 32 lower-case hex digits.
juce::String newEventId();
// Seconds since 1970 as the service's RFC 3339 UTC form with milliseconds.
juce::String timestamp(juce::Time time);
// The envelope of one event (an object that already carries its "event_id").
juce::MemoryBlock ofEvent(const juce::var& event, const CrashReportDsn& dsn, const juce::String& sdkName,
                          const juce::String& sdkVersion);
// The event of a one-event envelope, after checking the header lines and the item's length; a void var
// when the bytes are not such an envelope. Tests read what was sent with it.
juce::var eventOf(const juce::MemoryBlock& envelope);
} // namespace CrashReportEnvelope
