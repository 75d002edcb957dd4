#include "engine/score/ScoreRepair.h"

#include "engine/foundation/FileStream.h"
#include "engine/score/MusicXmlReader.h"
#include "engine/score/MusicXmlWriter.h"

#include <algorithm>

namespace hvsinger2
{

namespace
{

void UnescapeApostrophes(std::string& lyric)
{
    static const std::string kEntity = "&apos;";
    size_t position = 0;
    while ((position = lyric.find(kEntity, position)) != std::string::npos)
    {
        lyric.replace(position, kEntity.size(), "'");
        ++position;
    }
}

bool Contains(const std::vector<int32_t>& numbers, int32_t number)
{
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

} // namespace

void ScoreDoctor::ApplySlurs(ScoreNote& note)
{
    note.slurStart = false;
    note.slurStop = false;
    const bool wasEmpty = openSlurs_.IsEmpty();
    // A stop whose slur is not open is dropped: remembered, it would open a slur at this note.
    for (const int32_t number : note.slur.GetStops())
    {
        if (Contains(openSlurs_.GetStarts(), number))
            openSlurs_.AddStop(number);
    }
    for (const int32_t number : note.slur.GetStarts())
        openSlurs_.AddStart(number);
    note.slur.Clear();
    if (wasEmpty && !openSlurs_.IsEmpty())
        note.slurStart = true;
    else if (!wasEmpty && openSlurs_.IsEmpty())
        note.slurStop = true;
}

void ScoreDoctor::AddNote(const ScoreNote& note)
{
    ScoreNote copy = note;
    UnescapeApostrophes(copy.lyric);
    if (!copy.slur.IsEmpty())
        ApplySlurs(copy);

    if (tieOpen_ && (copy.rest || copy.pitch != lastTiedNote_->note.pitch))
    {
        // The chain ends at the last tied note: undo its start, or end the chain there.
        ScoreNote& last = lastTiedNote_->note;
        if (last.tieStart)
            last.tieStart = false;
        else
            last.tieStop = true;
        tieOpen_ = false;
        lastTiedNote_ = nullptr;
    }
    if (copy.tieStop)
    {
        tieOpen_ = false;
        lastTiedNote_ = nullptr;
    }

    const bool tieStart = copy.tieStart;
    auto event = std::make_unique<RepairableNoteAdder>(std::move(copy));
    RepairableNoteAdder* stored = event.get();
    Append(std::move(event));

    if (tieStart)
        tieOpen_ = true;
    if (tieOpen_)
        lastTiedNote_ = stored;
}

void ScoreDoctor::Clear()
{
    TemporalScore::Clear();
    lastTiedNote_ = nullptr;
    tieOpen_ = false;
    openSlurs_.Clear();
}

StatusCode SingerScore::ReadMusicXml(const std::string& path, uint64_t verse, uint64_t maxArchiveEntryBytes)
{
    readError_.clear();
    unsung_.clear();
    InputFile file(path, std::ios_base::in);
    if (!file.IsOpen())
    {
        readError_ = "SingerScore::ReadMusicXml() Cannot open the file.";
        return StatusCode(StatusCode::kStreamError);
    }
    MusicXmlReader reader;
    reader.SetMaxArchiveEntryBytes(maxArchiveEntryBytes);
    if (!reader.Read(file))
    {
        readError_ = reader.GetError();
        return StatusCode(StatusCode::kStreamError);
    }
    reader.SetVerse(verse);
    try
    {
        reader.Write(doctor_);
    }
    catch (const std::exception& error)
    {
        readError_ = error.what();
        unsung_ = reader.GetUnsungLyrics();
        throw;
    }
    unsung_ = reader.GetUnsungLyrics();
    return StatusCode(StatusCode::kSuccess);
}

StatusCode SingerScore::WriteMusicXml(const std::string& path)
{
    OutputFile file(path, std::ios_base::out);
    if (!file.IsOpen())
        return StatusCode(StatusCode::kStreamError);
    MusicXmlWriter writer;
    doctor_.Write(writer);
    WritableStrStream output(file);
    bool written = false;
    try
    {
        written = writer.WriteDocument(output);
    }
    catch (const StreamException&)
    {
        // A refused write (a full disk) is a failed export, not a success.
    }
    const bool closed = file.Close();
    return StatusCode(written && closed ? StatusCode::kSuccess : StatusCode::kStreamError);
}

} // namespace hvsinger2
