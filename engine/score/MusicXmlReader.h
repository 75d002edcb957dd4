#pragma once
// Reads one melodic line from a MusicXML score-partwise document, plain or compressed (.mxl), and
// replays it as score events: the first part with lyrics (else the first part), and in it the voice
// of its first note, one note per chord, one verse. Tempo marks are taken from every part. Each
// measure is fitted to the length of the current time signature before its events go out, except a
// pickup, which keeps its written length; measures of a score without any time signature keep the
// length of their contents.

#include "engine/foundation/Stream.h"
#include "engine/foundation/XmlData.h"
#include "engine/foundation/XmlParser.h"
#include "engine/score/ScoreProtocol.h"

#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class MusicXmlReader : public IScoreWriter
{
public:
    MusicXmlReader();
    ~MusicXmlReader() override = default;

    // A lyric language no lyric converter reads, as written, and how many notes had a lyric in it;
    // those notes are sent as rests.
    struct UnsungLyrics
    {
        std::string language;
        uint64_t notes = 0;
    };

    // Replaces the document; false, with no document left, when the stream is neither XML nor a
    // compressed score whose root file is MusicXML (GetError says why).
    bool Read(IInputStream& input);
    const std::string& GetError() const { return error_; }
    // Sends the encoding, then the score. Raises std::runtime_error (or the range errors of the score
    // elements) for content it cannot take; the measures finished before stay delivered.
    void Write(IScoreWritable& sink) override;

    // The verse read: the lyric numbered so, or where a note's lyrics are not numbered, the one at
    // that place (1, the first, unless told).
    void SetVerse(uint64_t verse) { verse_ = verse; }
    // The largest root file a compressed score may inflate to, for the next Read (0: the archive
    // reader's own limit).
    void SetMaxArchiveEntryBytes(uint64_t bytes) { maxArchiveEntryBytes_ = bytes; }
    // Of the last Write, in the order first met.
    const std::vector<UnsungLyrics>& GetUnsungLyrics() const { return unsung_; }

    // The declared encoding of the last document read, lower-cased.
    const std::string& GetEncoding() const { return encoding_; }

private:
    XmlParser parser_;
    std::unique_ptr<XmlData> document_;
    std::string encoding_;
    std::string error_;
    XmlData* part_ = nullptr;
    uint64_t verse_ = 1;
    uint64_t maxArchiveEntryBytes_ = 0;
    std::vector<UnsungLyrics> unsung_;
};

} // namespace hvsinger2
