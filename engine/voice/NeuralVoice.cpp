#include "engine/voice/NeuralVoice.h"

#include "engine/foundation/FileStream.h"
#include "engine/foundation/MemoryStream.h"
#include "engine/score/ScoreLabelData.h"
#include "engine/synthesis/DnnSynthesizer.h"
#include "engine/voicebase/ResultCode.h"
#include "engine/voicebase/SynthesisConfiguration.h"

#include <algorithm>

namespace hvsinger2
{

namespace
{

constexpr StatusCode kRefused{StatusCode::kStreamError};

struct VoiceKind
{
    const char* name;
    const char* format;
};

constexpr VoiceKind kKinds[] = {
    // The label format of the singing score analysis.
    {"SINGER", kSingingLabelFormat},
    {"TALKER",
     "*^*-*+*=*@*_*/A:*_*_*/B:*-*-*@*-*&*-*#*-*$*-*!*-*;*-*|*/C:*+*+*/D:*_*/E:*+*@*+*&*+*#*+*/F:*_*/G:*_*/H:*=*^*=*|"
     "*/I:*=*/J:*+*-*"},
    {"TALKER_ja_JP",
     "*^*-*+*=*/PP1:*/PP2:*/PP3:*/PC1:*/PC2:*/PC3:*/PC4:*/PC5:*/PC6:*/PC7:*/PN1:*/PN2:*/PN3:*/SP1:*/SP2:*/SP3:*/SP4:*/"
     "SP5:*/SP6:*/SP7:ja_JP:*/SC1:*/SC2:*/SC3:*/SC4:*/SC5:*/SC6:*/SC7:*/SC8:*/SC9:*/SC10:*/SC11:*/SC12:*/SC13:ja_JP:*/"
     "SC14:ja_JP:*/SC15:ja_JP:*/SC16:ja_JP:*/SC17:ja_JP:*/SC18:ja_JP:*/SC19:ja_JP:*/SC20:ja_JP:*/SC21:ja_JP:*/SC22:ja_"
     "JP:*/SC23:ja_JP:*/SC24:ja_JP:*/SC25:ja_JP:*/SN1:*/SN2:*/SN3:*/SN4:*/SN5:*/SN6:*/SN7:ja_JP:*/WP1:*/WP2:*/WP3:*/"
     "WP4:*/WP5:*/WP6:*/WP7:ja_JP:*/WP8:ja_JP:*/WC1:*/WC2:*/WC3:*/WC4:*/WC5:*/WC6:*/WC7:*/WC8:*/WC9:*/WC10:*/WC11:*/"
     "WC12:*/WC13:*/WC14:*/WC15:ja_JP:*/WC16:ja_JP:*/WN1:*/WN2:*/WN3:*/WN4:*/WN5:*/WN6:*/WN7:ja_JP:*/WN8:ja_JP:*/LP1:*/"
     "LP2:*/LP3:*/LP4:*/LP5:*/LC1:*/LC2:*/LC3:*/LC4:*/LC5:*/LC6:*/LC7:*/LN1:*/LN2:*/LN3:*/LN4:*/LN5:*/AP1:*/AP2:*/"
     "AP3:*/AP4:*/AC1:*/AC2:*/AC3:*/AC4:*/AC5:*/AC6:*/AN1:*/AN2:*/AN3:*/AN4:*/UP1:*/UP2:*/UP3:*/UP4:*/UP5:*/UP6:*/"
     "UC1:*/"
     "UC2:*/UC3:*/UC4:*/UC5:*/UC6:*/UC7:*/UN1:*/UN2:*/UN3:*/UN4:*/UN5:*/UN6:*/RC1:*/RC2:*/RC3:*/RC4:*/RC5:*"},
};

// The width the voice gives a vocoder feature: its own feature of that name plus name0, name1, ...
// up to the first missing one.
uint64_t VoiceFeatureWidth(const DnnVoice& voice, const std::string& name)
{
    const auto widthOf = [&voice](const std::string& feature) -> std::pair<bool, uint64_t>
    {
        const auto& names = voice.acousticFeatures;
        const auto found = std::find(names.begin(), names.end(), feature);
        if (found == names.end())
            return {false, 0};
        const auto index = static_cast<size_t>(found - names.begin());
        return {true, index < voice.acousticFeatureDimensions.size() ? voice.acousticFeatureDimensions[index] : 0};
    };
    uint64_t total = widthOf(name).second;
    for (uint64_t i = 0;; ++i)
    {
        const auto [present, width] = widthOf(name + std::to_string(i));
        if (!present)
            break;
        total += width;
    }
    return total;
}

} // namespace

NeuralVoice::NeuralVoice() = default;

NeuralVoice::~NeuralVoice()
{
    Clear();
}

void NeuralVoice::Clear()
{
    loaded_ = false;
    neuralVocoder_.Clear();
    dnnVoice_.Clear();
    hmmVoiceSets_.Clear();
    labelAnalyzer_.Clear();
}

StatusCode NeuralVoice::ReadHeader(IInputStream& file)
{
    uint32_t ignored = 0;
    uint8_t kind = 0;
    file >> ignored >> ignored >> kind;
    if (kind >= std::size(kKinds))
        return kRefused;
    kindName_ = kKinds[kind].name;
    labelAnalyzer_.SetFormat(kKinds[kind].format);
    return StatusCode();
}

StatusCode NeuralVoice::Load(const std::string& path, const std::vector<std::string>& libraryFolders)
{
    Clear();
    if (path.empty())
        return kRefused;
    InputFile file(path);
    if (!file.IsOpen())
        return kRefused;
    StatusCode status;
    try
    {
        status = ReadSections(file, libraryFolders);
    }
    catch (...)
    {
        status = StatusCode(static_cast<uint8_t>(ConvertCurrentException()));
    }
    // A half-read voice is no use to anyone: nothing of it stays.
    if (!status.IsSuccess())
        Clear();
    loaded_ = status.IsSuccess();
    return status;
}

StatusCode NeuralVoice::ReadSections(IInputStream& file, const std::vector<std::string>& libraryFolders)
{
    if (const StatusCode header = ReadHeader(file); !header.IsSuccess())
        return header;
    if (!dnnVoice_.Load(file, libraryFolders).IsSuccess())
        return kRefused;

    std::vector<uint32_t> languages = dnnVoice_.languages;
    if (languages.empty())
        languages.push_back(0);
    for (const uint32_t language : languages)
    {
        if (!hmmVoiceSets_.AddLanguage(static_cast<int32_t>(language), &labelAnalyzer_,
                                       dnnVoice_.GetHmmDurationCodes(language), file))
            return kRefused;
    }

    MemoryStream vocoder;
    vocoder.FromStream(file);
    if (vocoder.GetSize() == 0)
        Configuration().ToStream(vocoder);
    vocoder.Rewind();
    if (!neuralVocoder_.Load(vocoder, libraryFolders).IsSuccess())
        return kRefused;
    if (!IsVocoderCompatible())
        return kRefused;
    return StatusCode();
}

bool NeuralVoice::IsVocoderCompatible() const
{
    if (neuralVocoder_.GetType() == 0)
        return true;
    if (neuralVocoder_.GetGamma() != dnnVoice_.gamma)
        return false;
    if (!dnnVoice_.EnclosesAlphaRange(neuralVocoder_.GetMinAlpha(), neuralVocoder_.GetMaxAlpha()))
        return false;
    const std::vector<std::string>& names = neuralVocoder_.GetAcousticFeatureNames();
    const std::vector<uint64_t>& widths = neuralVocoder_.GetAcousticFeatureDimensions();
    for (size_t i = 0; i < names.size(); ++i)
    {
        const uint64_t expected = i < widths.size() ? widths[i] : 0;
        if (VoiceFeatureWidth(dnnVoice_, names[i]) != expected)
            return false;
    }
    return true;
}

std::unique_ptr<ISynthesizer> NeuralVoice::CreateSynthesizer(const Configuration& settings)
{
    SynthesisConfiguration configuration;
    if (!loaded_ || !configuration.Read(settings, labelAnalyzer_))
        return nullptr;
    std::lock_guard<std::mutex> lock(creationMutex_);
    auto synthesizer = std::make_unique<DnnSynthesizer>(dnnVoice_, &hmmVoiceSets_, neuralVocoder_, labelAnalyzer_);
    if (!synthesizer->BuildGraph(configuration).IsSuccess())
        return nullptr;
    return synthesizer;
}

} // namespace hvsinger2
