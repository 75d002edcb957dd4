#include "engine/voice/HVSyllableSeparator.h"

#include "engine/english/EnglishTextAnalyzer.h"
#include "engine/foundation/Configuration.h"
#include "engine/score/ScoreElements.h"
#include "engine/voice/HVSyllableSeparatorImpl.h"
#include "engine/voicebase/ResultCode.h"

namespace hvsinger2
{

namespace
{

constexpr uint32_t kEnglish = 2;

} // namespace

HVSyllableSeparator::HVSyllableSeparator() : impl_(std::make_unique<HVSyllableSeparatorImpl>()) {}

HVSyllableSeparator::~HVSyllableSeparator() = default;

int64_t HVSyllableSeparator::Load(const std::string& language, const std::string& folder, const std::string& settings)
{
    impl_->separator.reset();
    if (language != "e" && LanguageCodeFromString(language) != kEnglish)
        return kResultInvalidArgument;
    try
    {
        auto analyzer = std::make_unique<EnglishTextAnalyzer>();
        if (!analyzer->Load(folder, "", true))
            return kResultStreamError;
        if (!settings.empty())
        {
            Configuration options;
            if (!options.Load(settings) || !analyzer->SetOptions(options))
                return kResultStreamError;
        }
        impl_->separator = std::move(analyzer);
        return kResultSuccess;
    }
    catch (...)
    {
        return kResultFailure;
    }
}

int64_t HVSyllableSeparator::Separate(const std::string& text, std::vector<std::string>& syllables)
{
    syllables.clear();
    if (!impl_->separator)
        return kResultLogicError;
    try
    {
        std::vector<uint64_t> boundaries;
        if (!impl_->separator->Separate(text, boundaries))
            return kResultInvalidArgument;
        size_t start = 0;
        // A separator that answers fewer entries than bytes ends the syllables there.
        for (size_t i = 0; i < text.size() && i < boundaries.size(); ++i)
        {
            if (boundaries[i] == 0)
                continue;
            syllables.push_back(text.substr(start, i + 1 - start));
            syllables.resize(syllables.size() + boundaries[i] - 1);
            start = i + 1;
        }
        return kResultSuccess;
    }
    catch (...)
    {
        syllables.clear();
        return kResultFailure;
    }
}

} // namespace hvsinger2
