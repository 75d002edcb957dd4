#pragma once
// Rebuilds the engine score of a song unit: the document keeps marks and notes at absolute clocks, the
// engine score takes them in order with rests in the gaps.

#include "data/DataStream.h"
#include "engine/voicebase/IHVScore.h"

namespace hvsynthesisdata
{

// Lays the unit's marks and notes out into `target`, splitting a note where a mark falls inside it,
// and closes the score with the rest of the current measure and one empty measure. 5 when the unit has
// no "Tempo", "Beat" or "Score"; otherwise the result of the closing rest. Notes from the first one
// that cannot be read or that the score refuses are left out.
int BuildScore(const XmlData& unit, hvsinger2::IHVScore& target);

} // namespace hvsynthesisdata
