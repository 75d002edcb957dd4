#pragma once
// Writes voice files section by section in the order the voice loader reads them:
// the 9-byte header, the voice settings image, the acoustic-model section of an ONNX Runtime voice
// (label compilers and model sets), one HMM voice set per language, and the vocoder section. The
// defaults give the smallest voice that loads: "SINGER", no models, one empty HMM voice set, no
// neural vocoder.

#include "engine/foundation/Configuration.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hvsinger2
{

// One model set: its settings (one runtime thread unless changed: tests then meet no runtime
// workers, and a voice runs on as many cores as the synthesizer has workers) and its serialised
// ONNX models.
struct OnnxModelSetImage
{
    OnnxModelSetImage();
    explicit OnnxModelSetImage(std::vector<std::string> models);

    Configuration settings;
    std::vector<std::string> models;
};

// A label compiler's question text with the model set it feeds.
struct ContextModelImage
{
    std::string questions;
    OnnxModelSetImage models;
};

struct VoiceFileImage
{
    VoiceFileImage();

    // The two header words the loader reads past.
    uint32_t header[2] = {0, 0};
    // 0 "SINGER", 1 "TALKER", 2 "TALKER_ja_JP".
    uint8_t kind = 0;
    // RUNTIME_TYPE "onnxruntime" unless changed.
    Configuration settings;
    // Acoustic-model section: the common label compiler; with LANGUAGE set, one unique-context group
    // per language and the common-context group; then the FFNN, CNN1, CNN2 and DURNN model sets.
    std::string commonQuestions;
    std::vector<ContextModelImage> uniqueContext;
    ContextModelImage commonContext;
    OnnxModelSetImage ffnn, cnn1, cnn2, durnn;
    // One set per language of LANGUAGE (one when it is empty), each a list of HMM voice images.
    std::vector<std::vector<std::string>> hmmVoiceSets{{}};
    // Vocoder section: absent (the file ends after the HMM sets), or a settings image followed, for
    // RUNTIME_TYPE "onnxruntime", by the vocoder's model set.
    std::optional<Configuration> vocoderSettings;
    std::optional<OnnxModelSetImage> vocoderModels;
};

// The question-text image a label compiler reads.
std::string LabelCompilerImage(const std::string& questions);
// A model set: settings image, model count, then each model's length and bytes.
std::string ModelSetImage(const OnnxModelSetImage& set);
// An HMM voice set: the voice count, then each voice's length and image.
std::string HmmVoiceSetImage(const std::vector<std::string>& voices);
// The acoustic-model section alone.
std::string AcousticModelSection(const VoiceFileImage& voice);
// The whole file.
std::string VoiceFileBytes(const VoiceFileImage& voice);
// Writes the whole file to `path` through a temporary file beside it, renamed over it only when
// every byte is written; returns the path. std::runtime_error when the file cannot be written.
std::string WriteVoiceFile(const std::string& path, const VoiceFileImage& voice);

} // namespace hvsinger2
