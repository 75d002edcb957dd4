/*
 * Gathers reported lines under one mutex, so that a test can read or clear them while other
 * threads go on reporting.
 */
#include "standalone/testing/RecordingSentry.h"

std::vector<RecordingSentry::Line> RecordingSentry::GetLines() const
{
    const std::lock_guard guard(linesMutex);
    return lines;
}

juce::StringArray RecordingSentry::GetTexts() const
{
    juce::StringArray texts;
    // GetLines has already copied under the lock and let it go; holding the non-recursive mutex
    // here as well would deadlock.
    for (const auto& line : GetLines())
        texts.add(line.text);
    return texts;
}

void RecordingSentry::Clear()
{
    const std::lock_guard guard(linesMutex);
    lines.clear();
}

void RecordingSentry::writeLine(const juce::String& line)
{
    const std::lock_guard guard(linesMutex);
    lines.push_back({line, std::this_thread::get_id()});
}
