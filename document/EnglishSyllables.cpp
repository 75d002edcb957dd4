/*
 * Serves syllable splits from one lazily loaded separator. The public functions take the same lock
 * before they touch the shared state, and the two that need the separator go through EnsureLoaded
 * first.
 */
#include "document/EnglishSyllables.h"

#include "engine/voice/HVSyllableSeparator.h"

#include <memory>
#include <mutex>

namespace hvsinger2
{
namespace
{

struct SharedSeparator
{
    std::mutex lock;
    std::unique_ptr<hvsinger2::HVSyllableSeparator> separator; // null until a load succeeds
    // Only meaningful while the separator is non-null.
    std::string folder;                                        // what `separator` was loaded from
    int loads = 0;
};

SharedSeparator& Shared()
{
    static SharedSeparator shared;
    return shared;
}

// Under the lock.
bool EnsureLoaded(SharedSeparator& shared, const std::string& dictionaryFolder)
{
    if (shared.separator != nullptr && shared.folder == dictionaryFolder)
        return true;
    // The old separator is dropped before the new load, so a failed load leaves none, and even the
    // former folder has to be loaded again.
    shared.separator.reset();
    auto separator = std::make_unique<hvsinger2::HVSyllableSeparator>();
    // Counted before the outcome is known, so that failures are included.
    ++shared.loads;
    if (separator->Load("e", dictionaryFolder, "") != 0)
        return false;
    shared.separator = std::move(separator);
    shared.folder = dictionaryFolder;
    return true;
}

} // namespace

bool LoadEnglishSyllables(const std::string& dictionaryFolder)
{
    auto& shared = Shared();
    const std::lock_guard guard(shared.lock);
    return EnsureLoaded(shared, dictionaryFolder);
}

std::optional<std::vector<std::string>> SplitEnglishSyllables(const std::string& word,
                                                              const std::string& dictionaryFolder)
{
    auto& shared = Shared();
    const std::lock_guard guard(shared.lock);
    if (!EnsureLoaded(shared, dictionaryFolder))
        return std::nullopt;
    std::vector<std::string> syllables;
    if (shared.separator->Separate(word, syllables) != 0)
        return std::nullopt;
    return syllables;
}

int EnglishSyllableLoadCount()
{
    auto& shared = Shared();
    // Reading the count also waits for a load in progress.
    const std::lock_guard guard(shared.lock);
    return shared.loads;
}

} // namespace hvsinger2
