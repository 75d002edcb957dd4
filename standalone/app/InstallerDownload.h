#pragma once
// The editor installer's download into the download folder: the file is named after the address's
// last path segment (one plain segment, or nothing is downloaded), arrives in a temporary file of its
// own beside it, and only a complete transfer whose SHA-256 matches (when one is given) is renamed,
// to a name that replaces no file (" (2)", " (3)", ... before the extension). The file is never made
// executable, opened or run. The transfer runs on the download's own thread.

#include "services/web/HttpsTransfer.h"
#include "standalone/app/UpdateService.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class InstallerDownload
{
public:
    enum class State
    {
        running,
        complete, // the file is at getTargetFile()
        failed,   // nothing is left in the folder
        cancelled // nothing is left in the folder
    };

    // Message thread: the address's last path segment, percent-decoded, when it is one plain segment
    // (not empty, "." or "..", no "/", "\" or control character, at most 255 bytes).
    static std::optional<juce::String> fileNameFor(const juce::String& address);

    // Message thread: starts the download into `folder` (created when missing). Nothing when the address
    // is not https with a host, its name is refused, or the temporary file cannot be made; then nothing
    // was requested or written.
    static std::unique_ptr<InstallerDownload> start(const InstallerAddress& installer, const juce::File& folder,
                                                    HttpsTransferOptions options = {});

    // Message thread: cancels a running download, waits for its thread and removes its temporary file.
    ~InstallerDownload();

    // Any thread: stops the transfer; the temporary file goes, no other file is touched.
    void cancel();

    // Any thread.
    State getState() const { return state.load(std::memory_order_acquire); }
    bool isFinished() const { return getState() != State::running; }
    // -1 while no length is known.
    std::int64_t getContentLength() const { return transfer.getContentLength(); }
    std::int64_t getDownloadedBytes() const { return transfer.getReceivedBytes(); }
    // Any thread, once finished: why the transfer ended (complete also when the digest then failed).
    HttpsTransferResult getTransferResult() const;
    // Any thread, once complete: the downloaded file.
    juce::File getTargetFile() const;

private:
    InstallerDownload(const InstallerAddress& installer, juce::File folder, juce::String name, juce::File temporary,
                      int descriptor, HttpsTransferOptions options);

    // The download's thread.
    void run();
    bool digestMatches(const std::string& received) const;
    bool moveToFreeName();

    const juce::String expectedSha256;
    const juce::File folder;
    const juce::String name;
    const juce::File temporary;
    int descriptor;

    HttpsTransfer transfer;
    std::atomic<bool> cancelRequested{false};
    std::atomic<State> state{State::running};
    // Written by the download's thread before `state` leaves running.
    HttpsTransferResult result = HttpsTransferResult::failed;
    juce::File target;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE(InstallerDownload)
};
