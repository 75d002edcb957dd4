#pragma once
// The tests' WAV files: mono 16-bit PCM through the engine's own writer, so the files a test plays,
// measures or freezes with are the ones the engine would write.

#include <cstdint>
#include <string>
#include <vector>

namespace document_testing
{

// False when the file cannot be written.
bool WriteMonoWav16(const std::string& path, const std::vector<std::int16_t>& samples, std::uint32_t rate);

// Samples already at 16-bit scale, rounded and clamped.
std::vector<std::int16_t> ToPcm16(const std::vector<double>& scaled);
// Samples in -1 ... 1, scaled by 32767, rounded and clamped.
std::vector<std::int16_t> ToPcm16(const std::vector<float>& unit);

} // namespace document_testing
