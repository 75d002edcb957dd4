#pragma once
// Fatal-signal capture for the standalone program. On SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT the
// handler writes a crash record into the crash database using only memory set aside beforehand and
// async-signal-safe calls (no allocation, no lock), then hands the signal to the handler that was
// there before (or the default action), so the process dies as it would have. The next start turns
// each record into a "fatal" event.
//
// A record is text, one field a line: "signal N", "time S", "release R", "tag K=V", "user ID",
// "crumb S TYPE\tTEXT" (oldest first), "module I NAME" and "frame I OFFSET" (innermost first, the
// offset from the module's load address, so that a later process can look the frame up).

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace CrashCapture
{
// Crash-report start-up thread: installs the handlers in this process, writing into `database`
// (created owner-only). False when they are installed already or the folder cannot be made.
bool install(const juce::File& database, const juce::String& release);
// Any thread (at client close): puts the earlier handlers back.
void uninstall();
// Any thread.
bool isInstalled();

// Any thread except a real-time one: what a crash record carries besides the stack. Texts are cut to
// fit the slots set aside for them.
void noteBreadcrumb(const juce::String& type, const juce::String& text);
void noteScope(const std::vector<std::pair<juce::String, juce::String>>& tags, const juce::String& userId);

// Any thread: writes a record of `signal` as the handler would, without dying (tests, and the
// handler itself).
void writeRecordNow(int signal);

// Any thread: the records in `database`, oldest first.
juce::Array<juce::File> storedRecords(const juce::File& database);
// Any thread: deletes all but the newest `keep` records.
void trimStoredRecords(const juce::File& database, int keep);
// Any thread: the "fatal" event of a record (with a fresh event id), or a void var when the file is
// not a record. Frames of modules loaded in this process get their symbol names from dladdr.
juce::var eventOfRecord(const juce::File& record);
} // namespace CrashCapture
