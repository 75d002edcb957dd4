#pragma once
// The voice-file writer under the names the tests know it by.

#include "engine/voicemodel/VoiceFileWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace hvsinger2::test
{

using hvsinger2::AcousticModelSection;
using hvsinger2::ContextModelImage;
using hvsinger2::HmmVoiceSetImage;
using hvsinger2::LabelCompilerImage;
using hvsinger2::ModelSetImage;
using hvsinger2::OnnxModelSetImage;
using hvsinger2::VoiceFileBytes;
using hvsinger2::VoiceFileImage;
using hvsinger2::WriteVoiceFile;

// Gives the voice a neural vocoder over `model` (the bytes of the vocoder_4_2_3_1_1_1 test model)
// that fits it: the voice's 60 MGC columns are MGC0 and MGC1, the vocoder's MGC is 60 wide.
inline void AddSmallVocoder(VoiceFileImage& voice, const std::string& model)
{
    Configuration vocoder;
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"NEURAL_VOCODER_TYPE", "1"},
                                                          {"RUNTIME_TYPE", "onnxruntime"},
                                                          {"SEGMENT_LENGTH", "4"},
                                                          {"LEFT_MARGIN_LENGTH", "1"},
                                                          {"RIGHT_MARGIN_LENGTH", "1"},
                                                          {"FRAME_PERIOD", "2"},
                                                          {"FRAME_FEATURE_DIMENSION", "3"},
                                                          {"SAMPLE_FEATURE_DIMENSION", "1"},
                                                          {"GAMMA", "0"},
                                                          {"ACOUSTIC_FEATURES", "MGC"},
                                                          {"ACOUSTIC_FEATURE_DIMENSIONS", "60"}})
        vocoder.Set(key, value);
    voice.vocoderSettings = vocoder;
    voice.vocoderModels = OnnxModelSetImage({model});
    voice.settings.Set("ACOUSTIC_FEATURES", "MGC0,MGC1");
    voice.settings.Set("ACOUSTIC_FEATURE_DIMENSIONS", "1,59");
}

} // namespace hvsinger2::test
