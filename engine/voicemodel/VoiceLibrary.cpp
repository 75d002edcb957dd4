/*
 * Turns a library name from a voice into a loaded library: the name is checked, looked for folder
 * by folder, and loaded once the file's SHA-256 equals the digest recorded beside it. In
 * LoadVoiceLibrary a copy that fails the digest check ends the search, while one that passes but
 * does not load lets it go on to the next folder. ReadLibraryHandle serves the later step, when
 * the library's initialise call has filled its buffer.
 */
#include "engine/voicemodel/VoiceLibrary.h"

#include "engine/foundation/FormattedInput.h"
#include "engine/foundation/Sha256.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace hvsinger2
{
namespace
{

constexpr size_t kDigestLength = 64;
constexpr size_t kHandleTextLength = 50;

// The recorded digest in lower case, empty when there is no readable record.
std::string ReadRecordedDigest(const std::string& libraryPath)
{
    std::ifstream file(libraryPath + ".sha256");
    std::string digest(kDigestLength, '\0');
    if (!file.read(digest.data(), static_cast<std::streamsize>(digest.size())))
        return {};
    for (char& c : digest)
    {
        // One character that is not hexadecimal voids the whole record, and the empty result makes
        // LoadVoiceLibrary refuse the file.
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return digest;
}

} // namespace

bool IsBareLibraryName(const std::string& name)
{
    // An embedded NUL is refused as well, since a C-string path would end there.
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

StatusCode LoadVoiceLibrary(platform::DynamicLibrary& library, const std::string& name,
                            const std::vector<std::string>& folders)
{
    // Freed before the name is checked, so a refused name also unloads what `library` held.
    library.Free();
    if (!IsBareLibraryName(name))
        return StatusCode(StatusCode::kArgumentError);
    const std::string fileName = platform::DynamicLibrary::GetFileName(name);
    for (const std::string& folder : folders)
    {
        if (folder.empty())
            continue;
        const std::string path = folder + "/" + fileName;
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            continue;
        std::string digest;
        const std::string recorded = ReadRecordedDigest(path);
        if (recorded.empty() || !ComputeFileSha256(path, digest) || digest != recorded)
            return StatusCode(StatusCode::kStreamError);
        if (library.Load(path))
            return StatusCode(StatusCode::kSuccess);
    }
    return StatusCode(StatusCode::kArgumentError);
}

uint64_t ReadLibraryHandle(const char (&buffer)[kLibraryHandleBufferSize])
{
    // strnlen stops after 50 characters even when the text has no NUL.
    return FormattedInputToUInt64(std::string(buffer, strnlen(buffer, kHandleTextLength)));
}

} // namespace hvsinger2
