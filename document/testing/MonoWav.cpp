/*
 * Writes 16-bit samples to a WAV file and converts floating-point samples to that format.
 */
#include "document/testing/MonoWav.h"

#include "engine/foundation/WavFile.h"

#include <algorithm>
#include <cmath>

namespace document_testing
{

bool WriteMonoWav16(const std::string& path, const std::vector<std::int16_t>& samples, std::uint32_t rate)
{
    hvsinger2::WavFile file;
    file.GetHeader().SetSamplingFrequency(rate);
    if (!file.Open(path))
        return false;
    // The writer takes a size in bytes, not a number of samples.
    file.Write(samples.data(), samples.size() * sizeof(std::int16_t));
    return file.Close();
}

std::vector<std::int16_t> ToPcm16(const std::vector<double>& scaled)
{
    std::vector<std::int16_t> pcm;
    pcm.reserve(scaled.size());
    // Rounds first and clamps after, so 32767.6 becomes 32768 and then 32767.
    for (double s : scaled)
        pcm.push_back(static_cast<std::int16_t>(std::clamp(std::lround(s), -32768L, 32767L)));
    return pcm;
}

std::vector<std::int16_t> ToPcm16(const std::vector<float>& unit)
{
    std::vector<std::int16_t> pcm;
    pcm.reserve(unit.size());
    // Clamps before scaling, so -1 gives -32767 and -32768 never occurs; 0.5 gives 16383.5,
    // rounded to 16384.
    for (float s : unit)
        pcm.push_back(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
    return pcm;
}

} // namespace document_testing
