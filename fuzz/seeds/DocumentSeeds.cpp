// Seeds for the song-track document targets: a track state with a voice record, global parameters,
// a song and edited parameters, a tree with every kind of value for the binary tree reader, and a
// MIDI file of two tracks with tempo and time-signature events.
#include "document/EventTrees.h"
#include "document/ParameterTrees.h"
#include "document/TempoTrack.h"
#include "fuzz/seeds/SeedWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

namespace hvsinger2::fuzz
{
namespace
{

std::string Bytes(const juce::MemoryOutputStream& out)
{
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

std::string TreeSeed(const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream(out);
    return Bytes(out);
}

juce::ValueTree State(bool withSnapshot)
{
    juce::ValueTree root("Track");
    juce::ValueTree voice("VoiceInformation");
    voice.setProperty("VoiceFileName", "Fuzz.voice", nullptr);
    voice.setProperty("VoiceVersion", "1.0", nullptr);
    voice.setProperty("CharacterName", "Fuzz", nullptr);
    voice.setProperty("Language", "ja_JP", nullptr);
    juce::ValueTree symbols("SpecialSymbol");
    juce::Array<juce::var> texts;
    texts.add("h");
    symbols.setProperty("SpecialSymbolBreathy", texts, nullptr);
    voice.appendChild(symbols, nullptr);
    root.appendChild(voice, nullptr);
    juce::ValueTree globals("GlobalParameters");
    globals.setProperty("GlobalTune", 0.1, nullptr);
    globals.setProperty("GlobalVibAmp", 1.0, nullptr);
    root.appendChild(globals, nullptr);
    juce::ValueTree song("Song");
    juce::ValueTree tempo("Tempo");
    tempo.appendChild(CreateTempoTree(0, 120.0), nullptr);
    song.appendChild(tempo, nullptr);
    juce::ValueTree beat("Beat");
    beat.appendChild(CreateTimeSignatureTree(0, 3, 4), nullptr);
    song.appendChild(beat, nullptr);
    juce::ValueTree score("Score");
    score.appendChild(CreateKeyTree(0, 0, -1), nullptr);
    for (int k = 0; k < 4; ++k)
        score.appendChild(
            CreateNoteTree(2880 + 480 * k, 480, k == 2 ? "rah" : "ra", 48 + k, 0, 0, false, false, false, false),
            nullptr);
    song.appendChild(score, nullptr);
    root.appendChild(song, nullptr);
    TempoTrack tempoTrack;
    EditedParameters edited;
    edited.vocoderLogF0 = 0.02;
    edited.ticks[1] = {kUneditedValue, 5.5, 5.6, kUneditedValue};
    juce::ValueTree parameter = CreateParameterStateTree(tempoTrack, edited);
    juce::ValueTree timing = WriteTimingTree({0.1, 0.2, 0.3}, {0.1, 0.25, 0.3});
    if (timing.isValid())
        parameter.appendChild(timing, nullptr);
    root.appendChild(parameter, nullptr);
    juce::ValueTree config("SignerConfig");
    if (withSnapshot)
        config.setProperty("SnapShot", "0123456789abcdef0123456789abcdef", nullptr);
    root.appendChild(config, nullptr);
    return root;
}

std::string MidiSeed(short ticksPerQuarter)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote(ticksPerQuarter);
    juce::MidiMessageSequence marks, notes;
    marks.addEvent(juce::MidiMessage::tempoMetaEvent(600000), 0);
    marks.addEvent(juce::MidiMessage::timeSignatureMetaEvent(3, 4), 0);
    marks.addEvent(juce::MidiMessage::tempoMetaEvent(500000), ticksPerQuarter * 6);
    for (int k = 0; k < 6; ++k)
    {
        const double at = ticksPerQuarter * (3 + k);
        notes.addEvent(juce::MidiMessage::noteOn(1, 60 + k, static_cast<juce::uint8>(100)), at);
        notes.addEvent(juce::MidiMessage::noteOn(1, 60 + k, static_cast<juce::uint8>(0)), at + ticksPerQuarter - 10);
    }
    notes.addEvent(juce::MidiMessage::noteOn(1, 72, static_cast<juce::uint8>(100)), ticksPerQuarter * 9);
    notes.addEvent(juce::MidiMessage::noteOn(1, 74, static_cast<juce::uint8>(100)), ticksPerQuarter * 9 + 20);
    notes.addEvent(juce::MidiMessage::noteOff(1, 72), ticksPerQuarter * 10);
    notes.addEvent(juce::MidiMessage::noteOff(1, 74), ticksPerQuarter * 10 + 5);
    file.addTrack(marks);
    file.addTrack(notes);
    juce::MemoryOutputStream out;
    file.writeTo(out);
    return Bytes(out);
}

const bool kTrackState = RegisterSeeds("DocumentTrackState",
                                       []
                                       {
                                           return std::vector<Seed>{
                                               {"state", TreeSeed(State(false))},
                                               {"state-snapshot", TreeSeed(State(true))},
                                           };
                                       });

// Every kind of value a property can hold, arrays within arrays, and a nesting of a few levels.
juce::ValueTree ValueKinds()
{
    juce::ValueTree root("Kinds");
    root.setProperty("Int", -7, nullptr);
    root.setProperty("Int64", juce::int64{1} << 40, nullptr);
    root.setProperty("Double", 0.25, nullptr);
    root.setProperty("True", true, nullptr);
    root.setProperty("False", false, nullptr);
    root.setProperty("Void", juce::var(), nullptr);
    root.setProperty("Undefined", juce::var::undefined(), nullptr);
    root.setProperty("Text", juce::String::fromUTF8("さくら"), nullptr);
    const char raw[] = {0, 1, 2};
    root.setProperty("Binary", juce::MemoryBlock(raw, sizeof raw), nullptr);
    juce::Array<juce::var> inner;
    inner.add(1, "two");
    juce::Array<juce::var> outer;
    outer.add(inner, 3.5);
    root.setProperty("Array", outer, nullptr);
    juce::ValueTree at = root;
    for (int depth = 0; depth < 4; ++depth)
    {
        juce::ValueTree child("Level");
        child.setProperty("Depth", depth, nullptr);
        at.appendChild(child, nullptr);
        at = child;
    }
    return root;
}

const bool kBinaryTree = RegisterSeeds("DocumentBinaryTree",
                                       []
                                       {
                                           return std::vector<Seed>{
                                               {"state", TreeSeed(State(true))},
                                               {"kinds", TreeSeed(ValueKinds())},
                                               {"empty", TreeSeed(juce::ValueTree("T"))},
                                           };
                                       });

const bool kMidiImport = RegisterSeeds("DocumentMidiImport",
                                       []
                                       {
                                           return std::vector<Seed>{
                                               {"480", MidiSeed(480)},
                                               {"960", MidiSeed(960)},
                                           };
                                       });

} // namespace
} // namespace hvsinger2::fuzz
