/*
 * Splits a range text at its hyphens and fills both ends from the one or two parts found.
 */
#include "engine/voicebase/IndexRange.h"

#include <vector>

#include "engine/foundation/FormattedInput.h"
#include "engine/foundation/StringTokenizer.h"

namespace hvsinger2
{

bool ParseIndexRange(const std::string& text, uint32_t openEnd, uint32_t& first, uint32_t& last)
{
    StringTokenizer tokens(text, "-", false);
    if (tokens.GetSize() == 2)
    {
        first = FormattedInputToUInt32(tokens.GetToken(0));
        last = FormattedInputToUInt32(tokens.GetToken(1));
        return true;
    }
    if (tokens.GetSize() == 1)
    {
        first = FormattedInputToUInt32(tokens.GetToken(0));
        // The delimiter after a lone part tells "3-" from "3": with openEnd 9 they give (3, 9) and
        // (3, 3).
        last = tokens.GetDelimiter(0).empty() ? first : openEnd;
        return true;
    }
    return false;
}

} // namespace hvsinger2
