// Compressed MusicXML: the zip archive, its container and its root file, read into the repairing
// score store.
#include "engine/score/MusicXmlReader.h"
#include "engine/score/ScoreRepair.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/MusicXmlFailures.h"

#include <stdexcept>
#include <typeinfo>
#include <vector>

// The failures the reader documents besides StreamException (a root file's content).
const std::vector<hvsinger2::fuzz::DocumentedFailure> hvsinger2::fuzz::kDocumentedFailures =
    hvsinger2::fuzz::MusicXmlReaderFailures({
        {typeid(std::runtime_error), "MusicXmlReader::Write() "},
    });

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
