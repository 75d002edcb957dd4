// Standard MIDI file bytes read with the dependency's MIDI file reader, each track imported into a
// song track with its file's tempo and time-signature events, then exported again.
#include "fuzz/DocumentTrack.h"
#include "fuzz/FuzzInput.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The import returns booleans; nothing is documented to throw.
const std::vector<hvsinger2::fuzz::DocumentedFailure> hvsinger2::fuzz::kDocumentedFailures = {};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    juce::MemoryInputStream input(data, size, false);
    juce::MidiFile file;
    if (!file.readFrom(input, true))
        return 0;
    juce::MidiMessageSequence tempo, signatures;
    file.findAllTempoEvents(tempo);
    file.findAllTimeSigEvents(signatures);
    Singer& track = hvsinger2::fuzz::DocumentTrack::Ready();
    for (int i = 0; i < std::min(file.getNumTracks(), 4); ++i)
    {
        const juce::MidiMessageSequence* notes = file.getTrack(i);
        // Long tracks only take time; their events are the same kinds.
        if (notes->getNumEvents() > 2000)
            continue;
        const bool skip = (i % 2) == 1;
        track.LoadFromMIDI(notes, tempo, signatures, file.getTimeFormat(), i == 2 ? 0.0 : 40.0, skip, skip, i == 3,
                           i == 1 ? juce::String("la") : juce::String(), true);
    }
    juce::MidiMessageSequence written;
    track.SaveToMIDI(written);
    return 0;
}
