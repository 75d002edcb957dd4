/*
 * Builds the converters for a language list and keeps them in list order, which is also the order
 * they are asked in. Initialize clears the old set, parses the list and sets up one language at a
 * time, stopping at the first failure. converters_ holds that order as plain pointers, while
 * owned_ and infos_ own the objects behind them. Plain English and the English of Japanese mode
 * share one analyser, and englishLoaded_ tells whether it holds data. SetUpGroup then copies the
 * chain into a caller's group.
 */
#include "engine/lyric/LyricConverterManager.h"

#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"
#include "engine/lyric/EnglishInfo.h"
#include "engine/lyric/FrenchInfo.h"
#include "engine/lyric/JapaneseLyricAnalyzer.h"
#include "engine/lyric/KoreanLyricAnalyzer.h"
#include "engine/lyric/LyricAnalyzer.h"
#include "engine/lyric/LyricConverterGroup.h"
#include "engine/lyric/MandarinLyricAnalyzer.h"
#include "engine/lyric/TaiwaneseLyricAnalyzer.h"

#include <functional>
#include <optional>

namespace hvsinger2
{

namespace
{

// The English converter of Japanese mode, for the alphabet words of Japanese lyrics: most songs
// have none, so the English data (most of a Japanese list's load time) is read when the first run
// reaches it. Until then it answers from its mode alone, which is all the mode's answers depend on.
class DeferredJapaneseModeEnglish : public ILyricConverter
{
public:
    // `load` reads the shared English analyser (once for the manager) and answers whether it holds data.
    DeferredJapaneseModeEnglish(EnglishTextAnalyzer& english, std::function<bool()> load)
        : english_(english), load_(std::move(load))
    {
    }

    bool Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last) override
    {
        if (!tried_)
        {
            // Set before the attempt, so a failed load is not repeated for every later run.
            tried_ = true;
            if (load_() && info_.Initialize(english_.GetConfiguration(), true))
                converter_.emplace(&english_, &info_);
        }
        // Data that no longer loads leaves the units to the converters after this one.
        return converter_.has_value() && converter_->Convert(encoding, first, last);
    }
    std::string GetSilencePhoneme() const override { return "sil"; }
    bool IsTargetLanguage(uint32_t language) const override { return language == kLanguageJapanese; }
    bool MakeMarkString(uint64_t, uint32_t language, std::string& text) const override
    {
        // Japanese mode writes no English marks.
        if (!IsTargetLanguage(language))
            return false;
        text.clear();
        return true;
    }

private:
    // Belongs to the manager, which must outlive this converter.
    EnglishTextAnalyzer& english_;
    std::function<bool()> load_;
    bool tried_ = false;
    EnglishInfo info_;
    // Points at info_, which is declared earlier and therefore destroyed later.
    std::optional<LyricAnalyzer> converter_;
};

} // namespace

LyricConverterManager::LyricConverterManager() = default;

LyricConverterManager::~LyricConverterManager()
{
    Clear();
}

bool LyricConverterManager::ParseLanguageList(const std::string& text, std::vector<int32_t>& languages)
{
    languages.clear();
    StringTokenizer items(text, ",", true);
    for (std::string item : items.GetTokens())
    {
        Trim(item);
        if (item.empty())
            continue;
        // The whole item is tried as a language tag first, and only then read letter by letter: if
        // "jek" is no tag, it gives Japanese, English and Korean in that order. Letters must be
        // lower case, and a blank inside such an item makes the list invalid.
        const uint32_t tagged = LanguageCodeFromString(item);
        if (tagged != kLanguageNone)
        {
            languages.push_back(static_cast<int32_t>(tagged));
            continue;
        }
        for (const char letter : item)
        {
            switch (letter)
            {
            case 'j':
                languages.push_back(kLanguageJapanese);
                break;
            case 'e':
                languages.push_back(kLanguageEnglish);
                break;
            case 'c':
                languages.push_back(kLanguageMandarin);
                break;
            case 't':
                languages.push_back(kLanguageTaiwanese);
                break;
            case 'k':
                languages.push_back(kLanguageKorean);
                break;
            case 'f':
                languages.push_back(kLanguageFrench);
                break;
            default:
                // Languages found before the bad letter stay in the output, so callers must go by
                // the return value.
                return false;
            }
        }
    }
    return true;
}

bool LyricConverterManager::Initialize(const std::string& languages, const std::string& folder,
                                       const Configuration& options)
{
    // Clearing comes before parsing, so an invalid list leaves the manager empty rather than with
    // its former converters.
    Clear();
    std::vector<int32_t> numbers;
    if (!ParseLanguageList(languages, numbers))
        return false;
    for (const int32_t number : numbers)
    {
        // Stays false for a language number without a case below, which makes the whole list fail.
        // An empty list succeeds with no converters.
        bool ok = false;
        switch (number)
        {
        case kLanguageJapanese:
            // One Japanese entry adds two steps to the chain. The kana analyser has to come first,
            // so that English is offered only the units it left.
            ok = SetUpJapanese(folder, options) && SetUpJapaneseModeEnglish(folder, options);
            break;
        case kLanguageEnglish:
            ok = SetUpEnglish(folder, options);
            break;
        case kLanguageMandarin:
            ok = SetUpAnalyzer<MandarinLyricAnalyzer>(folder);
            break;
        case kLanguageTaiwanese:
            ok = SetUpAnalyzer<TaiwaneseLyricAnalyzer>(folder);
            break;
        case kLanguageKorean:
            ok = SetUpAnalyzer<KoreanLyricAnalyzer>(folder);
            break;
        case kLanguageFrench:
            ok = SetUpFrench(folder, options);
            break;
        default:
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

void LyricConverterManager::Use(std::unique_ptr<ILyricConverter> converter)
{
    // The pointer is taken before the move, after which converter would be null.
    converters_.push_back(converter.get());
    owned_.push_back(std::move(converter));
}

template <typename Analyzer>
bool LyricConverterManager::SetUpAnalyzer(const std::string& folder)
{
    auto analyzer = std::make_unique<Analyzer>();
    // The analyser joins the chain only after loading; on failure it is destroyed here and leaves
    // no trace.
    if (!analyzer->Load(folder))
        return false;
    Use(std::move(analyzer));
    return true;
}

bool LyricConverterManager::SetUpJapanese(const std::string& folder, const Configuration&)
{
    auto analyzer = std::make_unique<JapaneseLyricAnalyzer>("utf_8, utf8, utf-8");
    if (!analyzer->Load(folder))
        return false;
    // The group takes a single place in the chain, at the first Japanese entry. A repeated entry
    // adds its analyser to the same group.
    if (japaneseGroup_ == nullptr)
    {
        auto group = std::make_unique<LyricConverterGroup>();
        japaneseGroup_ = group.get();
        Use(std::move(group));
    }
    japaneseGroup_->AddConf(analyzer.get());
    // The first Japanese analyser is the one that GetCharRange consults.
    if (japanese_ == nullptr)
        japanese_ = analyzer.get();
    // Only owned_ receives the analyser. Passing it to Use would put it in converters_ as well,
    // and it would be run both by the group and by itself.
    owned_.push_back(std::move(analyzer));
    return true;
}

bool LyricConverterManager::LoadEnglish(const std::string& folder, const Configuration& options)
{
    if (!english_.Load(folder, std::string(), true) || !english_.SetOptions(options))
    {
        english_.Clear();
        englishLoaded_ = false;
        return false;
    }
    // The deferred converter tests this flag: with the list "j,e", plain English has already read
    // the data, and the first Japanese run does not read it again.
    englishLoaded_ = true;
    return true;
}

bool LyricConverterManager::SetUpEnglish(const std::string& folder, const Configuration& options)
{
    auto info = std::make_unique<EnglishInfo>();
    if (!LoadEnglish(folder, options) || !info->Initialize(english_.GetConfiguration(), false))
    {
        // LoadEnglish may have succeeded with only the language information failing, so the
        // analyser is emptied here too.
        english_.Clear();
        englishLoaded_ = false;
        return false;
    }
    // The converter borrows info. Moving the unique_ptr into infos_ leaves the object at its
    // address, so the pointer holds until Clear.
    Use(std::make_unique<LyricAnalyzer>(&english_, info.get()));
    infos_.push_back(std::move(info));
    return true;
}

bool LyricConverterManager::SetUpJapaneseModeEnglish(const std::string& folder, const Configuration& options)
{
    // What fails a later load at once fails the list now: missing files and options the analyser refuses
    // (a load starts the analyser afresh, so trying the options here leaves nothing behind).
    if (!EnglishTextAnalyzer::HasCompiledData(folder) || !english_.SetOptions(options))
        return false;
    // folder and options are captured by value because the load may run long after this call has
    // returned. The captured this ties the converter to the manager's lifetime.
    Use(std::make_unique<DeferredJapaneseModeEnglish>(english_, [this, folder, options]
                                                      { return englishLoaded_ || LoadEnglish(folder, options); }));
    return true;
}

bool LyricConverterManager::SetUpFrench(const std::string& folder, const Configuration& options)
{
    auto info = std::make_unique<FrenchInfo>();
    if (!french_.Load(folder, std::string(), true) || !french_.SetOptions(options) ||
        !info->Initialize(french_.GetConfiguration()))
    {
        french_.Clear();
        return false;
    }
    // As with English, the converter keeps plain pointers to the analyser and to info, both of
    // which the manager holds.
    Use(std::make_unique<LyricAnalyzer>(&french_, info.get()));
    infos_.push_back(std::move(info));
    return true;
}

void LyricConverterManager::Clear()
{
    // The group only refers to its members, so it goes first.
    for (auto& converter : owned_)
        if (converter.get() == japaneseGroup_)
            converter.reset();
    owned_.clear();
    // Both pointers now name destroyed objects. SetUpJapanese tests them for null, so a stale
    // value would make the next Initialize add to a group that is gone.
    japanese_ = nullptr;
    japaneseGroup_ = nullptr;
    converters_.clear();
    // The language information and the analysers go after owned_, because the converters destroyed
    // there point at them.
    infos_.clear();
    english_.Clear();
    englishLoaded_ = false;
    french_.Clear();
}

const ICharRange* LyricConverterManager::GetCharRange(const std::string& encoding) const
{
    // The range lives inside the Japanese analyser, so the returned pointer is valid only until
    // the next Clear or Initialize. Without Japanese in the list the answer is null.
    if (japanese_ != nullptr && japanese_->SupportsEncoding(encoding))
        return &japanese_->GetCharRange();
    return nullptr;
}

std::string LyricConverterManager::GetSilencePhoneme() const
{
    return converters_.empty() ? std::string("sil") : converters_.front()->GetSilencePhoneme();
}

bool LyricConverterManager::MakeMarkString(uint64_t flags, uint32_t language, std::string& text) const
{
    // The first converter that accepts the language decides, even when the text it gives is empty.
    for (const ILyricConverter* converter : converters_)
        if (converter->MakeMarkString(flags, language, text))
            return true;
    return false;
}

void LyricConverterManager::SetUpGroup(LyricConverterGroup& group)
{
    // Emptied first, so setting up the same group twice does not double its members. The group
    // borrows the converters and must be set up again after Initialize or Clear.
    group.Clear();
    for (ILyricConverter* converter : converters_)
        group.AddConf(converter);
    // Added last, so it is offered only the units that the converters before it left unconverted.
    group.AddConf(&unknown_);
}

} // namespace hvsinger2
