/*
 * Fills an audio controller with tracks for a test or benchmark. Adding song tracks does not wait
 * for their voices, so the caller polls SongTracksSettled before it relies on them.
 */
#include "standalone/testing/ControllerTracks.h"

#include "standalone/testing/TestWav.h"

bool AddSineAudioTrack(AudioController& controller, int index, const juce::File& wav, double sampleRate, int frames,
                       float amplitude, double frequency)
{
    if (!WriteTestWav(wav, sampleRate, 1, frames, SineSample(amplitude, frequency, sampleRate)))
        return false;
    TrackRecord record;
    record.type = TrackRecord::AudioTrack;
    // The order matters: the processor can be fetched once the track is in the graph. A failing
    // step skips the later ones and leaves the earlier ones done.
    return controller.AddTrackToGraph(index, record) &&
           controller.GetAudioTrackProcessor(index)->AddEvent(wav.getFullPathName(), {}) &&
           controller.ConnectTrack(index, false);
}

bool AddSongTracks(AudioController& controller, int count)
{
    for (int t = 0; t < count; ++t)
    {
        TrackRecord record;
        record.type = TrackRecord::SongTrack;
        std::unique_ptr<Singer> none;
        if (!controller.AddTrackToGraph(t, record, none, {}))
            return false;
    }
    return true;
}

bool SongTracksSettled(const AudioController& controller)
{
    // Tracks without a singer processor are passed over, so a controller with no song tracks
    // counts as settled.
    for (int i = 0; i < controller.GetNumTracks(); ++i)
        if (const auto* track = controller.GetSingerProcessor(i))
        {
            const Singer* s = track->GetSinger();
            if (track->IsStateDirty() || s == nullptr || !s->IsReady() || s->IsVoiceHashCheckRunning())
                return false;
        }
    return true;
}
