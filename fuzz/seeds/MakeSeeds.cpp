// Writes every registered seed corpus below the folder given on the command line.
#include "fuzz/seeds/SeedWriter.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

namespace hvsinger2::fuzz
{

namespace
{

std::map<std::string, SeedMaker>& Registry()
{
    static std::map<std::string, SeedMaker> registry;
    return registry;
}

} // namespace

bool RegisterSeeds(const std::string& target, SeedMaker maker)
{
    Registry()[target] = std::move(maker);
    return true;
}

} // namespace hvsinger2::fuzz

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: fuzz_make_seeds <corpus folder>\n";
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    for (const auto& [target, maker] : hvsinger2::fuzz::Registry())
    {
        const auto folder = root / target;
        std::filesystem::create_directories(folder);
        for (const auto& seed : maker())
        {
            std::ofstream file(folder / ("seed-" + seed.name), std::ios::binary);
            file.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
        }
    }
    return 0;
}
