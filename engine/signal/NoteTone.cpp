#include "engine/signal/NoteTone.h"

#include <array>
#include <cstdint>
#include <limits>

namespace hvsinger2
{
namespace
{

constexpr std::array<std::string_view, 12> kNoteNames = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                         "Gb", "G",  "Ab", "A",  "Bb", "B"};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int64_t ReadOctave(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return 0;
    // A value beyond 32 bits saturates, as extraction into an int does.
    constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        if (value < kLimit)
            value = value * 10 + (text[i] - '0');
    }
    if (negative)
        return value >= kLimit ? std::numeric_limits<int32_t>::min() : -value;
    return value >= kLimit ? std::numeric_limits<int32_t>::max() : value;
}

} // namespace

bool ToneToNoteNumber(std::string_view tone, int64_t& noteNumber)
{
    if (tone.empty())
        return false;
    for (size_t step = 0; step < kNoteNames.size(); ++step)
    {
        if (tone.substr(0, kNoteNames[step].size()) == kNoteNames[step])
        {
            noteNumber = static_cast<int64_t>(step) + 12 * ReadOctave(tone.substr(kNoteNames[step].size()));
            return true;
        }
    }
    return false;
}

} // namespace hvsinger2
