#pragma once
// Talk metadata for the seeds: a first block with the ten-field phrase "hi" and a seven-field pause,
// and an edited block with the phrase "ho", packed as project documents carry them.

namespace hvsinger2::fuzz
{

inline constexpr char kTalkMetadata[] =
    "eAFoaQFoLWkBaCBpAWYxAWYyATABSAEwATAAeAFwYXUBZgFnATABMAEw;eAFobwFobwFoIG8BNAE1ATEBSAEwATA=";

} // namespace hvsinger2::fuzz
