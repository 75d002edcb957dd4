#pragma once
// What the controller knows of one track besides its processors; one per track, copied by value.

#include <juce_core/juce_core.h>

#include <cstdint>

struct TrackRecord
{
    enum Type : std::int32_t
    {
        SongTrack = 0,
        AudioTrack = 2,
    };
    enum State : std::int32_t
    {
        Normal = 0,
        Solo = 1,
        Muted = 2,
        SilencedBySolo = 3,
    };

    juce::String name;
    std::int32_t type = 0;
    std::int32_t state = 0;
    // dB, -100 to 10.
    double volume = 0.0;
    // -1 full left to 1 full right.
    double pan = 0.0;
    bool selected = false;
};
