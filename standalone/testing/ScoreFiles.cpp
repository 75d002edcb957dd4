/*
 * Builds small scores with known contents and writes them, or any given tree or bytes, to disk as
 * input for file loading. Each writer replaces what the file held and hands the same file back, so
 * a call can stand directly as an argument. The contents are fixed in code, which lets a test
 * compare a load with exact ticks, pitches and names.
 */
#include "standalone/testing/ScoreFiles.h"

#include "data/HVSynthesisDataManager.h"

#include <fstream>

namespace score_files
{

juce::MidiFile twoTrackSong()
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote(480);
    juce::MidiMessageSequence first, second;
    // The tempo is in microseconds a quarter: 60,000,000 / 600,000 = 100 BPM.
    first.addEvent(juce::MidiMessage::tempoMetaEvent(600000), 0.0);
    first.addEvent(juce::MidiMessage::timeSignatureMetaEvent(3, 4), 0.0);
    auto note = [](juce::MidiMessageSequence& track, int pitch, double start, double length)
    {
        track.addEvent(juce::MidiMessage::noteOn(1, pitch, static_cast<juce::uint8>(100)), start);
        track.addEvent(juce::MidiMessage::noteOff(1, pitch), start + length);
    };
    note(first, 60, 0.0, 120.0);
    // Starts 15 ticks after the first note ends at 120 and lasts until tick 435, so neither edge
    // lies on a sixteenth (120 ticks).
    note(first, 62, 135.0, 300.0);
    note(second, 67, 0.0, 480.0);
    note(second, 69, 480.0, 480.0);
    // Links each note-on with its note-off, which sequences filled by addEvent do not have yet.
    first.updateMatchedPairs();
    second.updateMatchedPairs();
    file.addTrack(first);
    file.addTrack(second);
    return file;
}

juce::File writeMidi(const juce::File& file, const juce::MidiFile& midi, int type)
{
    // A JUCE output stream opens an existing file at its end, so without the deletion the new
    // bytes would follow the old ones.
    file.deleteFile();
    juce::FileOutputStream out(file);
    midi.writeTo(out, type);
    return file;
}

juce::File writeZqx(const juce::File& file, const std::vector<bool>& songUnits)
{
    hvsynthesisdata::HVSynthesisDataManager project;
    for (size_t i = 0; i < songUnits.size(); ++i)
    {
        if (songUnits[i])
        {
            hvsynthesisdata::HVSingerData unit;
            hvsinger2::HVScore score;
            score.AddTempoMark(150.0);
            score.AddBeatMark(2, 4);
            // A quarter is 960 units here, so the rest fills two 2/4 measures and the four quarter
            // notes, pitches 60 to 63, fill the next two.
            score.AddRest(3840);
            for (int k = 0; k < 4; ++k)
                score.AddNote(960, "ら", 60 + k, false, false, 0, 0, 0, false, 0);
            unit.SetScore(score);
            project.SetSingerData(i, unit);
        }
        else
            project.SetAudioData(i, {});
        // Set for both kinds of unit, under the same index as the unit's data.
        project.SetGroupInformation(i, {songUnits[i] ? "Lead" : "audio", 0, 0, false, false});
    }
    // Unlike the JUCE stream, std::ofstream empties an existing file when it opens it, so nothing
    // is deleted first.
    std::ofstream out(file.getFullPathName().toStdString());
    project.Save(out);
    return file;
}

juce::File writeMusicXml(const juce::File& file)
{
    // With one division a quarter, each duration of 1 is a quarter note and the three fill the 3/4
    // measure. The F carries its own alter of 1, since MusicXML pitches do not take the sharp from
    // the key.
    file.replaceWithText(R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1">
  <part-list><score-part id="P1"><part-name>Voice</part-name></score-part></part-list>
  <part id="P1">
    <measure number="1">
      <attributes><divisions>1</divisions><key><fifths>2</fifths></key><time><beats>3</beats><beat-type>4</beat-type></time></attributes>
      <direction placement="above"><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>90</per-minute></metronome></direction-type><sound tempo="90"/></direction>
      <note><pitch><step>D</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type><lyric><text>la</text></lyric></note>
      <note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type><lyric><text>la</text></lyric></note>
      <note><pitch><step>F</step><alter>1</alter><octave>4</octave></pitch><duration>1</duration><type>quarter</type><lyric><text>la</text></lyric></note>
    </measure>
  </part>
</score-partwise>
)");
    return file;
}

juce::File writeTree(const juce::File& file, const juce::ValueTree& tree)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    tree.writeToStream(out);
    return file;
}

juce::File writeBytes(const juce::File& file, const juce::MemoryBlock& bytes)
{
    // JUCE deletes the file when given no bytes, so an empty block leaves no file rather than an
    // empty one.
    file.replaceWithData(bytes.getData(), bytes.getSize());
    return file;
}

juce::MemoryBlock randomBytes(int count)
{
    // The fixed seed gives the same bytes on every run, and a smaller count gives the beginning of
    // a larger one.
    juce::Random random(73);
    juce::MemoryBlock bytes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        static_cast<juce::uint8*>(bytes.getData())[i] = static_cast<juce::uint8>(random.nextInt(256));
    return bytes;
}

} // namespace score_files
