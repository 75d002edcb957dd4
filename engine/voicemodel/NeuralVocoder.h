#pragma once
// A voice's neural vocoder: the settings of the voice file's vocoder section (type, gamma, alpha range,
// acoustic features) and the runnable network. The section is a settings image, followed by one model
// set when `RUNTIME_TYPE` is "onnxruntime"; with "dynamic_library" (the default) `LIBRARY_NAME`
// names the library that runs it.

#include "engine/foundation/Stream.h"
#include "engine/score/StatusCode.h"
#include "engine/voicemodel/INeuralVocoderModule.h"
#include "engine/voicemodel/NeuralVocoderModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class NeuralVocoder
{
public:
    static constexpr double kDefaultAlpha = 0.55;
    static constexpr double kDefaultMinAlpha = 0.5;
    static constexpr double kDefaultMaxAlpha = 0.55 + 0.05;

    NeuralVocoder() = default;
    NeuralVocoder(const NeuralVocoder&) = delete;
    NeuralVocoder& operator=(const NeuralVocoder&) = delete;
    virtual ~NeuralVocoder();

    // 0, also for a section without a vocoder (type 0); 2 for refused settings, a network that
    // cannot be loaded or does not fit them, and any stream failure. Runtime exceptions pass through.
    StatusCode Load(IInputStream& input, const std::vector<std::string>& libraryFolders);
    // Finalises and deletes the network, and restores every default.
    void Clear();

    // 0 when the voice has no neural vocoder.
    uint8_t GetType() const { return type_; }
    uint64_t GetGamma() const { return gamma_; }
    double GetAlpha() const { return alpha_; }
    double GetMinAlpha() const { return minAlpha_; }
    double GetMaxAlpha() const { return maxAlpha_; }
    const std::vector<std::string>& GetAcousticFeatureNames() const { return featureNames_; }
    const std::vector<uint64_t>& GetAcousticFeatureDimensions() const { return featureDimensions_; }
    const NeuralVocoderModel& GetModel() const { return model_; }

private:
    StatusCode ReadSettings(IInputStream& input, const std::vector<std::string>& libraryFolders);

    uint8_t type_ = 0;
    uint64_t gamma_ = 0;
    double alpha_ = kDefaultAlpha;
    double minAlpha_ = kDefaultMinAlpha;
    double maxAlpha_ = kDefaultMaxAlpha;
    std::vector<std::string> featureNames_;
    std::vector<uint64_t> featureDimensions_;
    NeuralVocoderModel model_;
    std::unique_ptr<INeuralVocoderModule> module_;
};

} // namespace hvsinger2
