// MusicXML into the repairing score store, then the stored score back out as MusicXML.
#include "engine/score/MusicXmlReader.h"
#include "engine/score/MusicXmlWriter.h"
#include "engine/score/ScoreRepair.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/MusicXmlFailures.h"

#include <stdexcept>
#include <typeinfo>
#include <vector>

// The failures its readers document besides StreamException.
const std::vector<hvsinger2::fuzz::DocumentedFailure> hvsinger2::fuzz::kDocumentedFailures =
    hvsinger2::fuzz::MusicXmlReaderFailures({
        {typeid(std::runtime_error), "MusicXmlReader::Write() Divisions must not be 0."},
        {typeid(std::runtime_error), "MusicXmlReader::Write() Duration is too long."},
        {typeid(std::runtime_error), "MusicXmlReader::Write() Measure length of the time signature is 0."},
        {typeid(std::runtime_error), "MusicXmlReader::Write() Wedge number is out of range."},
    });

namespace
{

class NullOutputStream : public hvsinger2::IOutputStream
{
public:
    uint64_t Write(const void*, uint64_t count) override { return count; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace hvsinger2;
    fuzz::ExpectOnlyCleanFailures(
        [&]
        {
            ConverterFromStringToInputStream input(fuzz::AsString(data, size));
            MusicXmlReader reader;
            if (!reader.Read(input))
                return;
            SingerScore score;
            reader.Write(score);
            MusicXmlWriter writer;
            score.Write(writer);
            NullOutputStream sink;
            WritableStrStream out(sink);
            writer.WriteDocument(out);
        });
    return 0;
}
