#pragma once
// What the tests that run the program as a process share: a fresh home folder for one run, the record of
// the questions it asked (its answers file with ".asked" appended, one JSON object a question), a file's
// bytes, and polling.
//
// The test's own thread.

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace program_run
{

// The folder is made at once and deleted with everything in it at the end.
struct Home
{
    explicit Home(juce::File where) : folder(std::move(where)) { folder.createDirectory(); }
    ~Home() { folder.deleteRecursively(); }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    juce::File folder;
    juce::File answers = folder.getChildFile("answers.txt");
};

inline juce::MemoryBlock bytesOf(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return bytes;
}

// True once `done` holds, checked every 50 ms for at most `milliseconds`.
inline bool waitFor(const std::function<bool()>& done, int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 50)
    {
        if (done())
            return true;
        juce::Thread::sleep(50);
    }
    return done();
}

inline std::vector<juce::var> askedQuestions(const juce::File& answers)
{
    std::vector<juce::var> questions;
    for (const auto& line :
         juce::StringArray::fromLines(juce::File(answers.getFullPathName() + ".asked").loadFileAsString().trim()))
        if (line.isNotEmpty())
            questions.push_back(juce::JSON::parse(line));
    return questions;
}

} // namespace program_run
