// Seeds for the XML, MusicXML and WAV readers, written by the engine's own writers.
#include "engine/foundation/WavHeader.h"
#include "engine/foundation/XmlData.h"
#include "engine/score/MusicXmlWriter.h"
#include "engine/testing/ZipArchive.h"
#include "fuzz/seeds/SeedWriter.h"

#include <sstream>

namespace hvsinger2::fuzz
{
namespace
{

// Collects what a stream writes in memory. Appending takes the whole block or throws, so Write can
// report the full count without a short-write case.
class StringSink : public IOutputStream
{
public:
    uint64_t Write(const void* data, uint64_t count) override
    {
        bytes.append(static_cast<const char*>(data), count);
        return count;
    }
    std::string bytes;
};

// Puts the little-endian byte order mark first, then widens each byte with a zero high byte, so
// "<a" becomes FF FE 3C 00 61 00. That widening is right for ASCII input only.
std::string ToUtf16Le(const std::string& ascii)
{
    std::string out("\xff\xfe", 2);
    for (const char c : ascii)
    {
        out += c;
        out += '\0';
    }
    return out;
}

// Builds the one song that the XmlParser, MusicXmlReader and MxlArchive seeds share, so a change
// here alters all three sets.
std::string MusicXmlOfSong()
{
    MusicXmlWriter writer;
    writer.SetEncoding("utf-8");
    writer.AddTempoMark(120.0);
    ScoreBeat beat;
    writer.AddBeatMark(beat);
    ScoreKey key;
    writer.AddKeyMark(key);
    writer.StartCrescendo();
    const char* lyrics[] = {"ka", "a&b", "<la>", ""};
    // The notes differ on purpose: note 1 is longer (1440 against 960) and starts a tie, a slur
    // runs from note 0 to note 2, and note 3 is a rest with an empty lyric. The crescendo opened
    // above closes after note 1.
    for (int i = 0; i < 4; ++i)
    {
        ScoreNote note;
        note.rest = i == 3;
        note.duration = i == 1 ? 1440 : 960;
        note.pitch.Set("C", 4, i % 2);
        note.lyric = lyrics[i];
        note.language = i == 0 ? 1 : 2;
        note.tieStart = i == 1;
        note.slurStart = i == 0;
        note.slurStop = i == 2;
        writer.AddNote(note);
        if (i == 1)
            writer.StopCrescendo();
    }
    StringSink sink;
    {
        // The stream goes out of scope before the bytes are read, so anything it writes on
        // destruction is included. The sink is declared outside because it must outlive the
        // stream.
        WritableStrStream out(sink);
        writer.WriteDocument(out);
    }
    return sink.bytes;
}

// Initialising this constant is what makes the registration call; nothing else here invokes it.
const bool kXmlParser = RegisterSeeds(
    "XmlParser",
    []
    {
        XmlData root("root");
        // The value holds quotes, ">", "&" and "<", the characters with a meaning in XML markup.
        root.addAttribute("version", "1.0 \"quoted\" > & <");
        auto* child = root.addChild(std::make_unique<XmlData>("child", "text & more"));
        child->addAttribute("xml:lang", "ja-JP");
        root.addChild(std::make_unique<XmlData>("empty"));
        std::ostringstream printed;
        printed << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- comment -->\n";
        root.Write(printed);
        const std::string document = printed.str();
        // The UTF-16 seed mixes a hexadecimal and a decimal reference, so its text reads "xAB".
        return std::vector<Seed>{
            {"utf8", document},
            {"utf16le", ToUtf16Le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a b=\"1\">x&#x41;&#66;</a>")},
            {"self-closing", "<root/>"},
            {"musicxml", MusicXmlOfSong()},
        };
    });

const bool kMusicXmlReader = RegisterSeeds("MusicXmlReader",
                                           [] {
                                               return std::vector<Seed>{{"song", MusicXmlOfSong()}};
                                           });

const bool kMxlArchive = RegisterSeeds(
    "MxlArchive",
    []
    {
        const std::string song = MusicXmlOfSong();
        // The second archive has a score but no container; the container of the third names a file
        // that the archive does not hold.
        return std::vector<Seed>{
            {"song", test::MakeZip({{"mimetype", "application/vnd.recordare.musicxml"},
                                    {"META-INF/container.xml", test::MxlContainer("score.musicxml")},
                                    {"score.musicxml", song}})},
            {"no-container", test::MakeZip({{"score.musicxml", song}})},
            {"missing-root", test::MakeZip({{"META-INF/container.xml", test::MxlContainer("other.xml")}})},
        };
    });

const bool kWavHeader = RegisterSeeds("WavHeader",
                                      []
                                      {
                                          WavHeader header;
                                          header.SetSamplingFrequency(48000);
                                          header.SetBitsPerSample(16);
                                          // Only the header is streamed. It announces 960 bytes,
                                          // which is 480 samples of 16 bits or 320 of 24, and no
                                          // samples follow.
                                          header.SetDataSize(960);
                                          MemoryStream stream;
                                          stream << header;
                                          std::string pcm = BytesOf(stream);
                                          header.SetBitsPerSample(24);
                                          MemoryStream wide;
                                          wide << header;
                                          return std::vector<Seed>{{"pcm16", pcm}, {"pcm24", BytesOf(wide)}};
                                      });

} // namespace
} // namespace hvsinger2::fuzz
