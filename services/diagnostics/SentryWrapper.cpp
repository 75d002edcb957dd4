#include "services/diagnostics/SentryWrapper.h"

SentryWrapper::SentryWrapper(const juce::File& logFile)
{
    if (logFile == juce::File())
        return;
    if (!logFile.getParentDirectory().createDirectory())
        return;
    auto opened = std::make_unique<juce::FileOutputStream>(logFile);
    if (opened->failedToOpen())
        return;
    file = logFile;
    stream = std::move(opened);
}

SentryWrapper::~SentryWrapper() = default;

void SentryWrapper::addBreadcrumb(int level, const juce::String& text)
{
    writeLine(juce::String(level == Normal ? "Normal" : "Problem") + " : " + text);
}

void SentryWrapper::captureWarning(const juce::String& source, const juce::String& text)
{
    writeLine("[WARN] " + source + " : " + text);
}

juce::File SentryWrapper::getLogFile() const
{
    const std::lock_guard lock(mutex);
    return file;
}

void SentryWrapper::writeLine(const juce::String& line)
{
    const std::lock_guard lock(mutex);
    if (stream == nullptr)
        return;
    // One write per line, so lines from several threads never interleave.
    stream->writeText(line + "\n", false, false, nullptr);
    stream->flush();
}
