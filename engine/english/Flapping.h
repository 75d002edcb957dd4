#pragma once
// Flapping of "t" and "d" between vowel-like sounds ("tt", "dd"), and the two steps that bring the
// analysis in line with the phonemes actually sung: linking switched off where the singer kept a
// word's final sound, and the singer's choice between plain and flapped "t"/"d".

#include "engine/english/StructuredText.h"
#include "engine/english/WordBoundaryEstimator.h"

#include <string>

namespace hvsinger2
{

// Marks flapped "t"/"d" by their neighbours, across connectable word boundaries.
void ApplyFlapping(StructuredText& text);
// True for ("t", "tt") and ("d", "dd").
bool IsFlappedPair(const std::string& plain, const std::string& flapped);
// Both take the sung lists in turn for the words that take part in the alignment and raise
// std::logic_error when the lists run out.
void ReflectFlapping(const WordBoundaryEstimator::Result& result, StructuredText& text);
void ReflectLinkingOff(const WordBoundaryEstimator::Result& result, StructuredText& text);

} // namespace hvsinger2
