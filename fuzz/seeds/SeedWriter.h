#pragma once
// Registry of seed writers: each fuzz target's seeds are written by the engine's own writers.

#include "engine/foundation/MemoryStream.h"

#include <functional>
#include <string>
#include <vector>

namespace hvsinger2::fuzz
{

struct Seed
{
    std::string name;
    std::string bytes;
};

using SeedMaker = std::function<std::vector<Seed>()>;

// Registers the seeds of fuzz target `target`; returns true so it can initialise a static.
bool RegisterSeeds(const std::string& target, SeedMaker maker);

inline std::string BytesOf(const MemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

} // namespace hvsinger2::fuzz
