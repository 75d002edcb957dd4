#pragma once
// Every file the program writes goes through here, so that a failure part-way never leaves a cut-off
// file where the user's last good one was. The content goes into a temporary file in the target's own
// folder (so the rename cannot cross file systems), which is flushed to the disk and then renamed over
// the target. A failure at any point, or a writer dropped before commit, leaves the target as it was
// and deletes the temporary file.
//
// One writer is used by one thread at a time (the message thread, or a render thread for an export).

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

class AtomicFileWriter
{
public:
    // Creates the temporary file beside `target` (exclusively, never over another file), after removing
    // the leftovers of killed writes in that folder. When that fails (a missing or read-only folder),
    // isOpen() is false and commit() fails.
    explicit AtomicFileWriter(const juce::File& target);
    // Abandons the output unless it was committed.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool isOpen() const;
    const juce::File& getTarget() const { return target; }
    const juce::File& getTemporaryFile() const { return temporary; }

    // The stream into the temporary file. Its writes fail once the test switch's byte count is reached.
    // Only while open.
    juce::OutputStream& getStream();

    // A stream that forwards to getStream() and can be handed to an owner that deletes its stream
    // (an AudioFormatWriter); it must be deleted before commit().
    std::unique_ptr<juce::OutputStream> createForwardingStream();

    // Flushes, closes and renames the temporary file over the target. False (and the target kept) when
    // any write failed, the flush failed or the rename failed; the temporary file is gone either way.
    bool commit();
    // Deletes the temporary file; the target keeps its content.
    void abandon();

    // Writes the whole target through `content`; false when the content writer returns false or any
    // step fails.
    static bool write(const juce::File& target, const std::function<bool(juce::OutputStream&)>& content);
    static bool writeBytes(const juce::File& target, const void* data, size_t size);
    static bool writeText(const juce::File& target, const juce::String& text);
    // For writers that only take a path: `content` writes the given temporary file by any means, which
    // is then renamed over the target. The test switch counts that file's size.
    static bool writeThrough(const juce::File& target, const std::function<bool(const juce::File& temporary)>& content);

    // Tests: every writer fails once it has written this many bytes (a negative count turns it off).
    // Any thread.
    static void setFailureAfterBytes(juce::int64 bytes);
    // Deletes the temporary files in `folder` that no running writer owns (those of a killed process,
    // or of a writer of this process that is gone); returns how many. Any thread.
    static int removeLeftovers(const juce::File& folder);
    // Tests: how many temporary files are in `folder` now.
    static int countTemporaryFiles(const juce::File& folder);

private:
    class CountingStream;
    bool failed() const;
    // Takes the temporary file off the list of live ones.
    void forget();

    juce::File target;
    juce::File temporary;
    std::unique_ptr<juce::FileOutputStream> file;
    std::unique_ptr<CountingStream> stream;
    bool done = false;

    static std::atomic<juce::int64> failureAfterBytes;
};
