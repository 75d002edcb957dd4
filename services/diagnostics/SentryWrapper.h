#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>

// Where a process reports what it did and what went wrong. With a log file each report is one line,
// written and flushed at once so that the log survives a crash; without one, reports are dropped.
// There is no crash-report client yet, so breadcrumbs go to the log only.
class SentryWrapper
{
public:
    enum Level
    {
        Normal = 0,
        Problem = 1,
    };

    // Message thread. An empty file turns logging off. A log that cannot be opened is the same as
    // none: diagnostics never fail towards their callers.
    explicit SentryWrapper(const juce::File& logFile = {});
    virtual ~SentryWrapper();

    SentryWrapper(const SentryWrapper&) = delete;
    SentryWrapper& operator=(const SentryWrapper&) = delete;

    // Any thread except the audio thread (it writes the file). Level 0 writes "Normal : text", any
    // other "Problem : text".
    void addBreadcrumb(int level, const juce::String& text);

    // Any thread except the audio thread (it writes the file): "[WARN] source : text".
    void captureWarning(const juce::String& source, const juce::String& text);

    // Any thread. The log file in use, or an empty file when logging is off.
    juce::File getLogFile() const;

protected:
    // Any thread except the audio thread. One line to the log, when there is one. Virtual so that
    // a test can note what was reported and on which thread.
    virtual void writeLine(const juce::String& line);

private:
    mutable std::mutex mutex;
    juce::File file;
    std::unique_ptr<juce::FileOutputStream> stream;
};
