#pragma once
// Entry of lyric conversion for one score: lets every unit take out its bracket phonemes, hands the
// unconverted units phrase by phrase to the manager's chain of converters and gives every rest its
// pause or silence phoneme.

#include "engine/foundation/Configuration.h"
#include "engine/lyric/LyricConverterManager.h"

#include <string>

namespace hvsinger2
{

class ScoreConverter
{
public:
    virtual ~ScoreConverter() = default;

    // Always true; units no converter takes end with the placeholder phoneme.
    virtual bool Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last);

    bool Initialize(const std::string& languages, const std::string& folder, const Configuration& options)
    {
        return manager_.Initialize(languages, folder, options);
    }
    void Clear() { manager_.Clear(); }
    const ICharRange* GetCharRange(const std::string& encoding) const { return manager_.GetCharRange(encoding); }

    LyricConverterManager& GetManager() { return manager_; }
    const LyricConverterManager& GetManager() const { return manager_; }

private:
    // One phrase: the sung units of a run, where a rest inside a word does not break the phrase.
    static void ConvertPhrases(ILyricConverter& chain, const std::string& encoding, IConvertable* const* first,
                               IConvertable* const* last);

    LyricConverterManager manager_;
};

} // namespace hvsinger2
