#include "engine/testing/SyntheticSong.h"

#include "engine/testing/DataFolders.h"
#include "engine/voicebase/HVAnalyzer.h"
#include "engine/voicebase/HVScore.h"

#include <stdexcept>

namespace hvsinger2::test
{
namespace
{

void Require(int64_t result, const char* step)
{
    if (result != 0)
        throw std::runtime_error(std::string("SyntheticSong: ") + step + " returned " + std::to_string(result));
}

} // namespace

SyntheticSong::SyntheticSong(const std::string& modelFolder, const SyntheticVoiceOptions& options)
{
    // The synthetic duration network's last outputs are phoneme lengths, which the realignment would
    // take for onset gaps: the voice's basic gaps take their place, putting each consonant (12
    // frames long) before its note and each vowel on the beat, as a trained network would.
    SyntheticVoiceOptions singing = options;
    singing.settings.emplace_back("BASIC_TIMING_GAPS", "c@*:-12");
    singing.settings.emplace_back("TIMING_REPRODUCIBILITY", "0");
    Require(voice_.Load(WriteSyntheticVoiceFile(folder_.File("voice.bin"), modelFolder, singing), {}),
            "HVNeuralVoice::Load");
    HVScore score;
    Require(score.ReadMusicXml(MusicXmlPath()), "HVScore::ReadMusicXml");
    HVAnalyzer analyzer;
    Require(analyzer.Load("j", InstalledDictionaryFolder(), ""), "HVAnalyzer::Load");
    Require(analyzer.Analyze(score, score_), "HVAnalyzer::Analyze");
    Require(singer_.Initialize(voice_, false), "HVSinger::Initialize");
    Require(singer_.SetSamplingFrequency(kSamplingFrequency), "HVSinger::SetSamplingFrequency");
    Require(singer_.SetScore(score_), "HVSinger::SetScore");
}

std::string SyntheticSong::MusicXmlPath()
{
    return TestDataFolder("engine/voice") + "/song.musicxml";
}

} // namespace hvsinger2::test
