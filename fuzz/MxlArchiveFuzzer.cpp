// Compressed MusicXML: the zip archive, its container and its root file, read into the repairing
// score store.
#include "engine/score/MusicXmlReader.h"
#include "engine/score/ScoreRepair.h"
#include "fuzz/FuzzInput.h"

#include <stdexcept>
#include <typeinfo>
#include <vector>

// The failures the reader documents besides StreamException (a root file's content).
const std::vector<hvsinger2::fuzz::DocumentedFailure> hvsinger2::fuzz::kDocumentedFailures = {
    {typeid(std::runtime_error), "First tag of XML file is not equal to <score_partwise>"},
    {typeid(std::runtime_error), "<tie> tag has unexpected attribute(type)"},
    {typeid(std::runtime_error), "<slur> tag has unexpected attribute(type)"},
    {typeid(std::runtime_error), "ScoreMode::Set() invalid argument"},
    {typeid(std::runtime_error), "ScoreSyllabic::Set() invalid argument"},
    {typeid(std::runtime_error), "ScoreDynamics::Set() invalid argument"},
    {typeid(std::runtime_error), "ScorePitch::Set() invalid argument"},
    {typeid(std::range_error), "ScorePitch octave is out of range : octave < 0"},
    {typeid(std::range_error), "ScoreBeat::SetBeats() invalid value"},
    {typeid(std::range_error), "ScoreBeat::SetBeatType() invalid value"},
    {typeid(std::runtime_error), "MusicXmlReader::Write() "},
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace hvsinger2;
    // Every input is taken as an archive, whatever its first bytes.
    std::string bytes = fuzz::AsString(data, size);
    if (bytes.size() < 4 || bytes.compare(0, 4, "PK\x03\x04") != 0)
        bytes.insert(0, "PK\x03\x04");
    fuzz::ExpectOnlyCleanFailures(
        [&]
        {
            ConverterFromStringToInputStream input(bytes);
            MusicXmlReader reader;
            if (!reader.Read(input))
            {
                if (reader.GetError().empty())
                    throw std::logic_error("a refused archive without a reason");
                return;
            }
            SingerScore score;
            reader.Write(score);
        });
    return 0;
}
