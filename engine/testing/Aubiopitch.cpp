#include "engine/testing/Aubiopitch.h"

#include "engine/testing/RunProgram.h"

#include <sstream>
#include <stdexcept>

namespace hvsinger2::test
{

std::vector<PitchEstimate> TrackPitch(const std::string& wav, const std::vector<std::string>& options)
{
    std::vector<std::string> arguments = {"/usr/bin/aubiopitch", "-i", wav};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramResult result = RunProgram(arguments);
    if (result.status != 0)
        throw std::runtime_error("TrackPitch() aubiopitch failed: " + result.errors);
    std::vector<PitchEstimate> estimates;
    std::istringstream lines(result.output);
    PitchEstimate estimate{};
    while (lines >> estimate.seconds >> estimate.pitch)
        estimates.push_back(estimate);
    return estimates;
}

} // namespace hvsinger2::test
