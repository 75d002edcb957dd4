#pragma once
// A voice read from its voice file, serving as the creator of synthesizers for the singers that use
// it. The file is read front to back in one pass: a 9-byte header (two words read past, the voice
// kind), the voice settings, the acoustic-model section, one HMM voice set per language and the
// neural-vocoder section. Every length inside is checked against what the file still holds.
//
// A voice must outlive every synthesizer created from it and must not be loaded again or cleared
// while one exists. Only CreateSynthesizer synchronises: two singers sharing the voice build their
// synthesizers one after the other.

#include "engine/foundation/Configuration.h"
#include "engine/foundation/Stream.h"
#include "engine/score/LabelAnalyzer.h"
#include "engine/score/StatusCode.h"
#include "engine/voice/ISynthesizerCreator.h"
#include "engine/voicemodel/DnnVoice.h"
#include "engine/voicemodel/HmmVoiceSet.h"
#include "engine/voicemodel/NeuralVocoder.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hvsinger2
{

class NeuralVoice : public ISynthesizerCreator
{
public:
    static constexpr uint8_t kSinger = 0;
    static constexpr uint8_t kTalker = 1;
    static constexpr uint8_t kJapaneseTalker = 2;

    NeuralVoice();
    ~NeuralVoice() override;
    NeuralVoice(const NeuralVoice&) = delete;
    NeuralVoice& operator=(const NeuralVoice&) = delete;

    // 0; 2 for a path that does not open, a file that is not a voice, ends early or holds sections
    // the voice's readers refuse, or a vocoder that does not fit the acoustic model; 3 out of memory,
    // 4 out of range, 6 logic error, 1 anything else. Every failure leaves the voice empty.
    StatusCode Load(const std::string& path, const std::vector<std::string>& libraryFolders);
    // Empties the voice; the kind name of the last header read stays.
    void Clear();
    bool IsLoaded() const { return loaded_; }

    // Null when the settings are refused, the voice is not loaded or the graph cannot be built.
    std::unique_ptr<ISynthesizer> CreateSynthesizer(const Configuration& settings) override;
    const LabelAnalyzer* GetLabelAnalyzer() const override { return &labelAnalyzer_; }

    // "SINGER", "TALKER" or "TALKER_ja_JP"; null before a header was read.
    const char* GetKindName() const { return kindName_; }
    const DnnVoice& GetDnnVoice() const { return dnnVoice_; }
    const HmmVoiceSetManager& GetHmmVoiceSets() const { return hmmVoiceSets_; }
    const NeuralVocoder& GetNeuralVocoder() const { return neuralVocoder_; }
    // Whether the neural vocoder (if any) fits the acoustic model: the same gamma, an alpha range
    // the voice's styles enclose, and per vocoder feature the width the voice's features sum to.
    bool IsVocoderCompatible() const;

private:
    StatusCode ReadHeader(IInputStream& file);
    StatusCode ReadSections(IInputStream& file, const std::vector<std::string>& libraryFolders);

    const char* kindName_ = nullptr;
    LabelAnalyzer labelAnalyzer_;
    std::mutex creationMutex_;
    DnnVoice dnnVoice_{&labelAnalyzer_};
    HmmVoiceSetManager hmmVoiceSets_;
    NeuralVocoder neuralVocoder_;
    bool loaded_ = false;
};

} // namespace hvsinger2
