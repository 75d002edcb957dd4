/*
 * Downloads an installer on its own thread into a hidden temporary file and gives it its final
 * name only after the transfer, the storing and the digest check have succeeded. start derives the
 * name from the address and creates the temporary file; the constructor then launches run, which
 * hashes and writes the chunks, picks the outcome and publishes it through state. The getters hand
 * out the result and the target only once state allows it.
 */
#include "standalone/app/InstallerDownload.h"

#include "services/web/Sha256.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr std::size_t maximumNameBytes = 255;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Nothing when an escape is malformed.
std::optional<std::string> percentDecoded(const std::string& text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            decoded += text[i];
            continue;
        }
        // Both digits must still be there: "a%2" has its % at index 1 and a size of 3, so 1 + 2 >=
        // 3 refuses it.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// Runs on the decoded name, so a separator or dot name written as escapes is refused as well. The
// length limit counts UTF-8 bytes, not characters.
bool isPlainSegment(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > maximumNameBytes)
        return false;
    for (const char c : name)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\')
            return false;
    }
    return juce::CharPointer_UTF8::isValidString(name.data(), static_cast<int>(name.size()));
}

// Moves `from` to `to` only when `to` does not exist, atomically; false with errno set otherwise.
bool renameWithoutReplacing(const juce::File& from, const juce::File& to)
{
    const auto source = from.getFullPathName().toStdString();
    const auto destination = to.getFullPathName().toStdString();
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: a hard link fails on a taken name too.
    if (::link(source.c_str(), destination.c_str()) != 0)
        return false;
    ::unlink(source.c_str());
    return true;
}

} // namespace

std::optional<juce::String> InstallerDownload::fileNameFor(const juce::String& address)
{
    const auto path = HttpsTransfer::pathOf(address);
    if (!path)
        return std::nullopt;
    const auto slash = path->find_last_of('/');
    // Split before decoding, so an escaped slash stays inside the segment.
    // "/files/Setup%20One.run" gives "Setup One.run"; a path ending in a slash gives an empty
    // segment and so no name.
    const auto segment = slash == std::string::npos ? *path : path->substr(slash + 1);
    const auto name = percentDecoded(segment);
    if (!name || !isPlainSegment(*name))
        return std::nullopt;
    return juce::String::fromUTF8(name->data(), static_cast<int>(name->size()));
}

std::unique_ptr<InstallerDownload> InstallerDownload::start(const InstallerAddress& installer, const juce::File& folder,
                                                            HttpsTransferOptions options)
{
    const auto name = fileNameFor(installer.address);
    if (!name || !folder.createDirectory())
        return nullptr;
    // A name of our own beside the target, hidden, created exclusively; never executable.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto temporary = folder.getChildFile(
            ".voxtrel-download-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
        const int descriptor =
            ::open(temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (descriptor >= 0)
            return std::unique_ptr<InstallerDownload>(
                new InstallerDownload(installer, folder, *name, temporary, descriptor, std::move(options)));
        // Only a taken name is worth another random one; other errors end the attempts.
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

InstallerDownload::InstallerDownload(const InstallerAddress& installer, juce::File folder_, juce::String name_,
                                     juce::File temporary_, int descriptor_, HttpsTransferOptions options)
    : expectedSha256(installer.sha256.trim()), folder(std::move(folder_)), name(std::move(name_)),
      temporary(std::move(temporary_)), descriptor(descriptor_), transfer(installer.address, std::move(options))
{
    // Started in the body, when all members are initialised, because run uses them at once.
    thread = std::thread([this] { run(); });
}

InstallerDownload::~InstallerDownload()
{
    // Cancel comes before join so that join does not wait for the whole download; the descriptor
    // and the temporary file are touched only after the thread has ended.
    cancel();
    thread.join();
    if (descriptor >= 0)
        ::close(descriptor);
    if (getState() != State::complete)
        ::unlink(temporary.getFullPathName().toRawUTF8());
}

void InstallerDownload::cancel()
{
    // The flag also catches a cancel that arrives after the last byte, when the transfer has
    // nothing left to stop.
    cancelRequested = true;
    transfer.cancel();
}

HttpsTransferResult InstallerDownload::getTransferResult() const
{
    return isFinished() ? result : HttpsTransferResult::failed;
}

juce::File InstallerDownload::getTargetFile() const
{
    return getState() == State::complete ? target : juce::File();
}

void InstallerDownload::run()
{
    Sha256 digest;
    result = transfer.run(
        [this, &digest](const void* data, std::size_t size)
        {
            digest.update(data, size);
            const auto* bytes = static_cast<const char*>(data);
            // write may take fewer bytes than offered or be interrupted by a signal, so this
            // repeats until the whole chunk is stored.
            while (size > 0)
            {
                const auto written = ::write(descriptor, bytes, size);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                    return false;
                bytes += written;
                size -= static_cast<std::size_t>(written);
            }
            return true;
        });
    const bool stored = ::fsync(descriptor) == 0 && ::close(descriptor) == 0;
    descriptor = -1;

    State outcome = State::failed;
    // The conditions run left to right and the move comes last, since it makes the file visible
    // under its final name. A cancel after that no longer changes the outcome; one that arrives
    // during the checks ends as cancelled, not failed, through the last branch.
    if (cancelRequested || result == HttpsTransferResult::cancelled)
        outcome = State::cancelled;
    else if (result == HttpsTransferResult::complete && stored && digestMatches(digest.finishHex()) &&
             !cancelRequested && moveToFreeName())
        outcome = State::complete;
    else if (cancelRequested)
        outcome = State::cancelled;

    if (outcome != State::complete)
        ::unlink(temporary.getFullPathName().toRawUTF8());
    // Stored last with release order, so a thread that reads it with acquire order also sees the
    // result and the target.
    state.store(outcome, std::memory_order_release);
}

bool InstallerDownload::digestMatches(const std::string& received) const
{
    return expectedSha256.isEmpty() || expectedSha256.equalsIgnoreCase(juce::String(received));
}

bool InstallerDownload::moveToFreeName()
{
    const juce::File first = folder.getChildFile(name);
    const auto stem = first.getFileNameWithoutExtension();
    const auto extension = first.getFileExtension();
    // Tries "Setup.run", then "Setup (2).run", then "Setup (3).run". The rename itself is the test
    // for a free name, so a name taken in the meantime just leads to the next number.
    for (int number = 1; number < 10000; ++number)
    {
        const auto candidate =
            number == 1 ? first : folder.getChildFile(stem + " (" + juce::String(number) + ")" + extension);
        if (renameWithoutReplacing(temporary, candidate))
        {
            target = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}
