// Look-up and loading of a word list in the string-ID tree against the rebuilt ordered map.

#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/MemoryStream.h"
#include "engine/foundation/StringIdMap.h"
#include "engine/foundation/StringIdTree.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace
{

using namespace hvsinger2;

// 100,000 distinct lower-case words of 3 to 12 letters, in a fixed order.
const std::vector<std::string>& Words()
{
    static const std::vector<std::string> words = []
    {
        std::mt19937 random(11);
        std::uniform_int_distribution<int> length(3, 12);
        std::uniform_int_distribution<int> letter('a', 'z');
        StringIdMap seen;
        std::vector<std::string> list;
        while (list.size() < 100000)
        {
            std::string word(length(random), 'a');
            for (char& c : word)
                c = static_cast<char>(letter(random));
            if (seen.GetId(word) == 0)
            {
                seen.Add(word);
                list.push_back(word);
            }
        }
        return list;
    }();
    return words;
}

template <typename Mapper>
std::string ImageOf()
{
    Mapper mapper;
    for (const auto& word : Words())
        mapper.Add(word);
    MemoryStream stream;
    mapper.ToStream(stream);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

template <typename Mapper>
void Load(benchmark::State& state)
{
    const std::string image = ImageOf<Mapper>();
    for (auto _ : state)
    {
        ConverterFromStringToInputStream input(image);
        Mapper mapper;
        mapper.FromStream(input);
        benchmark::DoNotOptimize(mapper.GetSize());
    }
}

template <typename Mapper>
void Lookup(benchmark::State& state)
{
    Mapper mapper;
    for (const auto& word : Words())
        mapper.Add(word);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(mapper.GetId(Words()[i]));
        i = (i + 7919) % Words().size();
    }
}

BENCHMARK(Load<StringIdTree>)->Unit(benchmark::kMillisecond);
BENCHMARK(Load<StringIdMap>)->Unit(benchmark::kMillisecond);
BENCHMARK(Lookup<StringIdTree>);
BENCHMARK(Lookup<StringIdMap>);

} // namespace
