#pragma once
// A crash-report wrapper for tests that keeps every line it is given (breadcrumbs and warnings)
// together with the thread that reported it, and writes no file.

#include "services/diagnostics/SentryWrapper.h"

#include <mutex>
#include <thread>
#include <vector>

class RecordingSentry : public SentryWrapper
{
public:
    struct Line
    {
        juce::String text;
        std::thread::id thread;
    };

    // Any thread: a copy of the lines so far.
    std::vector<Line> GetLines() const;
    juce::StringArray GetTexts() const;
    void Clear();

protected:
    void writeLine(const juce::String& line) override;

private:
    mutable std::mutex linesMutex;
    std::vector<Line> lines;
};
