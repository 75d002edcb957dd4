#pragma once
// A neural voice made for tests: tiny ONNX networks with fixed weights (see the linear family of
// make_onnx_test_models.py) for every model kind the synthesis graph runs, the voice settings, the
// singing label format and a question set, loaded the way a voice file is. Its networks sing: CNN1
// gives the score's log F0 with voicing off on rests, a fixed vibrato rate, no vibrato depth and a
// fixed c0; CNN2 a flat spectrum, periodic aperiodicity bands and zero latents; DURNN longer vowels
// than consonants. Every model run is counted.
//
// A test target that uses it adds the ONNX test models ${VOXTREL_SYNTHETIC_VOICE_MODELS} (and, for
// the large voice, ${VOXTREL_LARGE_SYNTHETIC_VOICE_MODELS}) and hands their folder over.
//
// Layout of the small voice: 3 states per phoneme; features LF0 (2: log F0, voicing), VIB (3:
// depth, rate, voicing), MGC (8, c0 from CNN1), BAP (22), LAT (2); context columns: log F0 1,
// frame 2 (rest flag, percent of the phoneme), state 1 (state in phoneme), phoneme 2 (vowel flag,
// rest flag). The large voice has 60 mel-cepstral coefficients and networks of about 5 M weights.

#include "engine/analysis/AnalyzedLabel.h"
#include "engine/foundation/Configuration.h"
#include "engine/score/LabelAnalyzer.h"
#include "engine/testing/VoiceFileWriter.h"
#include "engine/voicebase/SynthesisConfiguration.h"
#include "engine/voicemodel/DnnVoice.h"
#include "engine/voicemodel/HmmVoiceSet.h"
#include "engine/voicemodel/NeuralVocoder.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hvsinger2::test
{

struct SyntheticVoiceOptions
{
    // Voice settings set after the defaults (an empty value leaves the key as good as absent).
    std::vector<std::pair<std::string, std::string>> settings{};
    // Language folder codes ("ja_JP"): a context network for each, then the common one.
    std::vector<std::string> languages{};
    bool commonContext = true;
    bool durationModel = true;
    // 0 classic vocoder, 1 neural vocoder, 2 excitation pre-network.
    uint8_t neuralVocoderType = 0;
    bool large = false;
};

class SyntheticVoice
{
public:
    static constexpr uint64_t kSamplingFrequency = 48000;
    static constexpr uint64_t kFramePeriod = 240;
    static constexpr uint64_t kStates = 3;
    // c0 of every frame.
    static constexpr double kC0 = 4.0;

    // The networks come from the ONNX test models in `modelFolder` (OnnxTestModelFolder() of the
    // test target); std::runtime_error when a part does not load.
    explicit SyntheticVoice(const std::string& modelFolder, const SyntheticVoiceOptions& options = {});
    ~SyntheticVoice();
    SyntheticVoice(const SyntheticVoice&) = delete;
    SyntheticVoice& operator=(const SyntheticVoice&) = delete;

    const DnnVoice& GetVoice() const { return voice_; }
    // Empty: the small voices time with DURNN.
    const HmmVoiceSet& GetHmmVoiceSet() const { return hmmVoices_; }
    const NeuralVocoder& GetNeuralVocoder() const { return neuralVocoder_; }
    const LabelAnalyzer& GetAnalyzer() const { return analyzer_; }

    // Segments run by the model of (kind, language) since construction or the last reset.
    uint64_t GetRunCount(uint32_t kind, uint32_t language = 0) const;
    void ResetRunCounts();

    // The synthesis settings of a request with these keys over the tone and phoneme delimiters of
    // the singing labels (and nothing else); std::runtime_error when they are refused.
    SynthesisConfiguration
    MakeConfiguration(const std::vector<std::pair<std::string, std::string>>& settings = {}) const;

private:
    class CountingProcessor;

    void CountRuns(const Configuration& settings);

    LabelAnalyzer analyzer_;
    DnnVoice voice_;
    HmmVoiceSet hmmVoices_;
    NeuralVocoder neuralVocoder_;
    std::map<std::pair<uint32_t, uint32_t>, std::unique_ptr<CountingProcessor>> counters_;
};

// The voice as a voice file (the analyzer of its label format comes from the file's kind, "SINGER"),
// for the tests that load voices from files; it counts no runs. std::runtime_error when a network
// is not in `modelFolder`.
VoiceFileImage SyntheticVoiceImage(const std::string& modelFolder, const SyntheticVoiceOptions& options = {});
// Writes it to `path`; returns the path.
std::string WriteSyntheticVoiceFile(const std::string& path, const std::string& modelFolder,
                                    const SyntheticVoiceOptions& options = {});

// A phrase of six labels, 1.4 s: a rest, "k" and "a" on C4 from 0.2 s, "i" on E4 from 0.6 s, "o"
// on G4 from 0.9 s to 1.2 s, and a rest.
AnalyzedLabel SyntheticPhrase();
// The notes of SyntheticPhrase as (first second, last second, MIDI-style note number n, where
// F0 = 440 * 2^((n - 57) / 12)).
struct SyntheticNote
{
    double begin;
    double end;
    int number;
};
std::vector<SyntheticNote> SyntheticPhraseNotes();

} // namespace hvsinger2::test
