#pragma once
// Index ranges of rule lines ("i-j", "-j", "i", "i-"), shared by the DNN duration modifiers and the
// HMM voices' modifiers.

#include <cstdint>
#include <string>

namespace hvsinger2
{

// Splits at every "-": "i-j" gives (i, j) with an empty i read as 0, "i-" gives (i, openEnd), "i" gives
// (i, i); no part or more than two parts return false and leave the outputs alone. Parts are read like
// stream extraction of an unsigned 32-bit number (0 when nothing can be read).
bool ParseIndexRange(const std::string& text, uint32_t openEnd, uint32_t& first, uint32_t& last);

} // namespace hvsinger2
