#pragma once
// The pitch track of a WAV file as aubiopitch (aubio-tools, installed by ./setup) hears it: the one
// way tests check rendered notes against their score.

#include <string>
#include <vector>

namespace hvsinger2::test
{

struct PitchEstimate
{
    double seconds;
    // In the unit the options ask for ("-u midi", "-u hertz"); 0 where nothing is voiced.
    double pitch;
};

// Runs aubiopitch -i <wav> <options...>; std::runtime_error when it cannot run or fails.
std::vector<PitchEstimate> TrackPitch(const std::string& wav, const std::vector<std::string>& options);

} // namespace hvsinger2::test
