/*
 * Splits a stream into per-language sets of HMM voices and picks the set for a requested language.
 * Each AddLanguage call consumes its set's bytes from the stream, so calls must follow the order
 * in which the sets are stored. Modules and voices are held by unique_ptr, so pointers and
 * references handed out survive later appends but not a Clear.
 */
#include "engine/voicemodel/HmmVoiceSet.h"

#include <stdexcept>

#include "engine/foundation/MemoryStream.h"
#include "engine/foundation/SizeRestrictedInputStream.h"

namespace hvsinger2
{

bool HmmVoiceSet::Load(const LabelAnalyzer* analyzer, IInputStream& input)
{
    Clear();
    uint8_t count = 0;
    input >> count;
    MemoryStream image;
    for (uint8_t i = 0; i < count; ++i)
    {
        uint64_t size = 0;
        input >> size;
        // An image longer than what the stream still holds would take the sections after it for
        // its own.
        if (size > GetRemainingBytes(input))
            return false;
        // A stream that ends inside the image leaves a shorter image, which the voice refuses.
        SizeRestrictedInputStream bytes(input, size);
        // One buffer serves every voice in turn, so the previous image's bytes must go first.
        image.Clear();
        image.FromStream(bytes);
        image.Rewind();
        auto voice = std::make_unique<HmmVoice>(analyzer);
        if (!voice->Load(image))
            return false;
        voices_.push_back(std::move(voice));
    }
    return true;
}

const HmmVoice& HmmVoiceSet::GetVoice(uint64_t index) const
{
    if (index >= voices_.size())
        throw std::out_of_range("HmmVoiceSet::GetVoice() Voice index is out of range.");
    return *voices_[index];
}

bool HmmVoiceSetManager::AddLanguage(int32_t language, const LabelAnalyzer* analyzer,
                                     const std::vector<std::vector<double>>& durationCodes, IInputStream& input)
{
    auto module = std::make_unique<LanguageModule>(language);
    if (!module->GetVoiceSet().Load(analyzer, input))
        return false;
    module->SetDurationCodes(durationCodes);
    // A repeated language is appended too, but FindModule keeps returning the earlier module; the
    // later one is reachable only by position.
    modules_.push_back(std::move(module));
    return true;
}

const HmmVoiceSetManager::LanguageModule* HmmVoiceSetManager::FindModule(int32_t language) const
{
    for (const auto& module : modules_)
    {
        if (module->GetLanguage() == language)
            return module.get();
    }
    // With modules for languages 1, 0 and 2, a request for 3 ends here with the module of 0.
    for (const auto& module : modules_)
    {
        if (module->GetLanguage() == 0)
            return module.get();
    }
    return nullptr;
}

const HmmVoiceSetManager::LanguageModule* HmmVoiceSetManager::GetModule(uint64_t position) const
{
    return position < modules_.size() ? modules_[position].get() : nullptr;
}

} // namespace hvsinger2
