#pragma once
// The song of the end-to-end test and the singing benchmark (engine/voice/tests/data/song.musicxml:
// 18 notes with Japanese lyrics, 10.5 s with the rests the analysis adds), read and analysed with
// the installed dictionaries, and a singer initialised from the synthetic voice, written as a voice
// file and loaded through HVNeuralVoice, set to the score at 48 kHz. Only the public classes are
// used. A step that fails raises std::runtime_error naming it.

#include "engine/testing/SyntheticVoice.h"
#include "engine/testing/TempFolder.h"
#include "engine/voice/HVNeuralVoice.h"
#include "engine/voice/HVSinger.h"
#include "engine/voicebase/HVAnalyzedScore.h"

#include <cstdint>
#include <string>

namespace hvsinger2::test
{

class SyntheticSong
{
public:
    static constexpr uint64_t kSamplingFrequency = 48000;

    // `modelFolder` holds the synthetic voice's networks (OnnxTestModelFolder() of the target).
    explicit SyntheticSong(const std::string& modelFolder, const SyntheticVoiceOptions& options = {});

    static std::string MusicXmlPath();

    HVSinger& GetSinger() { return singer_; }
    const HVAnalyzedScore& GetScore() const { return score_; }

private:
    TempFolder folder_{"song"};
    HVNeuralVoice voice_;
    HVAnalyzedScore score_;
    // Last, so that it is finalised before the voice goes.
    HVSinger singer_;
};

} // namespace hvsinger2::test
