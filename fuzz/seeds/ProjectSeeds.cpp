// Seeds for the interchange project reader: a project with song, audio and talk units, and the same
// project as the data manager writes it back.
#include "data/HVSynthesisDataManager.h"
#include "fuzz/seeds/SeedWriter.h"
#include "fuzz/seeds/TalkMetadataSeed.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace hvsinger2::fuzz
{
namespace
{

const std::string kProject =
    std::string(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Scenario Code=\"0\"><Sequence Id=\"\"><Scene Id=\"\"><Units>"
        "<Unit Group=\"s\" Category=\"SingerSong\" StartTime=\"00:00:00\"><Song>"
        "<Tempo><Sound Clock=\"0\" Tempo=\"120\"/><Sound Clock=\"1440\" Tempo=\"90\"/></Tempo>"
        "<Beat><Time Clock=\"0\" Beats=\"3\" BeatType=\"4\"/></Beat>"
        "<Score Alpha=\"0.6\" PitchShift=\"466.16\" VibAmp=\"0\" Vibrato=\"false\" Emotion0=\"1\" Emotion1=\"2\">"
        "<Key Clock=\"0\" Fifths=\"-1\" Mode=\"1\"/><Dynamics Clock=\"960\" Value=\"6\"/>"
        "<Note Clock=\"0\" Duration=\"1920\" Lyric=\"-ka\" Phonetic=\"k a\" PitchStep=\"2\" PitchOctave=\"5\" "
        "SlurStart=\"true\" Syllabic=\"1\"/>"
        "<Note Clock=\"2400\" Duration=\"480\" Lyric=\"&lt;n&gt;\" PitchStep=\"4\" PitchOctave=\"5\" "
        "SlurStop=\"true\" Accent=\"true\" Breath=\"true\"/></Score>"
        "<Parameter><Timing Length=\"3\"><Data Repeat=\"2\">0.5</Data></Timing>"
        "<LogF0 Length=\"6\"><Data Index=\"1\">5.9</Data><NoData Repeat=\"2\"/><Data>6</Data></LogF0>"
        "<Alpha Length=\"2\"><Data>0.2</Data><NoData/></Alpha><C0 Length=\"1\"/></Parameter>"
        "</Song></Unit>"
        "<Unit Group=\"a\" Category=\"OuterAudio\" StartTime=\"00:01:5.25\" FilePath=\"a &amp; b.wav\"/>"
        "<Unit Group=\"t\" StartTime=\"0:0:1.5\" Text=\"hi\"><Metadata>") +
    kTalkMetadata +
    "</Metadata><Direction Volume=\"3\" Tone=\"1\" Alpha=\"0.5\"><Component Name=\"c_NORMAL\" Value=\"1\"/>"
    "</Direction><Phonemes><Phoneme Data=\"h\" Volume=\"1\"/><Phoneme/></Phonemes></Unit>"
    "<Unit Group=\"e\"><Metadata_EN/><Base><word>x</word></Base><Edited><word>y</word></Edited></Unit></Units>"
    "<Groups><Group Id=\"s\" Category=\"SingerSong\" Name=\"song\" Volume=\"0.5\" IsSolo=\"true\"/>"
    "<Group Id=\"a\" Category=\"OuterAudio\" Name=\"audio\" SnapShot=\"x\"/>"
    "<Group Id=\"t\" Category=\"TextVocal\" CastId=\"c\"/><Group Id=\"e\" Category=\"TextVocal\"/>"
    "<Group Id=\"o\" Category=\"Other\"/></Groups><SoundSetting MasterVolume=\"0.75\" Rhythm=\"4/4\"/>"
    "</Scene></Sequence></Scenario>\n";

const bool kProjectDocument = RegisterSeeds(
    "ProjectDocument",
    []
    {
        hvsynthesisdata::HVSynthesisDataManager manager;
        std::istringstream input(kProject);
        if (manager.Load(input) != 0)
        {
            std::fprintf(stderr, "fuzz_make_seeds: the project seed does not load\n");
            std::exit(1);
        }
        std::ostringstream project;
        manager.Save(project);
        std::ostringstream track;
        manager.SaveUnit(track, 0);
        return std::vector<Seed>{{"handwritten", kProject}, {"written", project.str()}, {"track", track.str()}};
    });

} // namespace
} // namespace hvsinger2::fuzz
