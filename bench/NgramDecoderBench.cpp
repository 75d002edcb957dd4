// Time of tagging a 50-word sentence: a 2000-word part-of-speech lexicon gives each word its
// candidate tags, and a trigram model over the tags scores them with the decoder's beam of 10000.
// A dense trigram over the 2000 words themselves would need 8e9 doubles; the model is over tags.

#include "engine/foundation/CandidateTable.h"
#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/CstrNgramReader.h"
#include "engine/foundation/FullNgrammar.h"
#include "engine/foundation/NgramDecoder.h"
#include "engine/foundation/StringIdMap.h"
#include "engine/foundation/StringIdTree.h"

#include <benchmark/benchmark.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace hvsinger2;

constexpr int kWords = 2000;
constexpr int kTags = 45;
constexpr int kSentenceLength = 50;
constexpr int kTrainingTokens = 50000;

struct Setup
{
    Setup()
    {
        std::mt19937 random(20261219);
        std::vector<std::string> tagNames;
        for (int t = 0; t < kTags; ++t)
            tagNames.push_back("t" + std::to_string(t));

        // Lexicon: every word with one to five tags and their log probabilities.
        std::string lexicon = "header line\n";
        std::uniform_int_distribution<int> tagCount(1, 5);
        std::uniform_int_distribution<int> anyTag(0, kTags - 1);
        std::uniform_real_distribution<double> logProbability(-6.0, -0.1);
        for (int w = 0; w < kWords; ++w)
        {
            lexicon += "(w" + std::to_string(w) + " (";
            const int n = tagCount(random);
            for (int i = 0; i < n; ++i)
                lexicon += "(" + tagNames[anyTag(random)] + " " + std::to_string(logProbability(random)) + ")";
            lexicon += ") ())\n";
        }
        ConverterFromStringToInputStream lexiconInput(lexicon);
        if (!lexicon_.LoadLispText(lexiconInput, words_, tags_))
            throw std::runtime_error("lexicon did not load");
        tags_.Add("punc");

        // Trigram counts of a synthetic tagged text, in the n-gram source's text form.
        std::string vocabulary;
        for (uint64_t id = 1; id <= tags_.GetSize(); ++id)
            vocabulary += std::string(id == 1 ? "" : " ") + tags_.GetString(id);
        std::string source = "Ngram_2 3\n" + vocabulary + "\n" + vocabulary + "\n";
        std::geometric_distribution<int> skewed(0.08);
        std::vector<std::string> history{"punc", "punc"};
        for (int i = 0; i < kTrainingTokens; ++i)
        {
            const std::string& tag = tagNames[std::min(skewed(random), kTags - 1)];
            source += history[0] + " " + history[1] + " " + tag + " : 1\n";
            history = {history[1], tag};
        }
        ConverterFromStringToInputStream sourceInput(source);
        CstrNgramReader(model_, tags_, tags_).FromStream(sourceInput);

        std::uniform_int_distribution<int> anyWord(0, kWords - 1);
        sentence_.push_back({{tags_.GetId("punc"), 0.0}});
        for (int i = 0; i < kSentenceLength; ++i)
        {
            const uint64_t key = words_.GetId("w" + std::to_string(anyWord(random)));
            std::vector<NgramDecoder::Candidate> candidates;
            for (uint64_t c = 0; c < lexicon_.GetCandidateCount(key); ++c)
                candidates.push_back(lexicon_.GetCandidate(key, c));
            sentence_.push_back(candidates);
        }
    }

    StringIdTree words_;
    StringIdMap tags_;
    CandidateTable lexicon_;
    FullNgrammar model_;
    std::vector<std::vector<NgramDecoder::Candidate>> sentence_;
};

const Setup& GetSetup()
{
    static const Setup setup;
    return setup;
}

void Decode(benchmark::State& state, bool recombination)
{
    const Setup& setup = GetSetup();
    std::vector<uint64_t> best;
    for (auto _ : state)
    {
        NgramDecoder decoder(setup.model_);
        decoder.beamWidth = 10000;
        decoder.recombination = recombination;
        for (const auto& candidates : setup.sentence_)
            decoder.AddCandidates(candidates);
        benchmark::DoNotOptimize(decoder.GetResult(0, best));
    }
    state.counters["hypotheses"] = 0;
    NgramDecoder decoder(setup.model_);
    decoder.beamWidth = 10000;
    decoder.recombination = recombination;
    for (const auto& candidates : setup.sentence_)
        decoder.AddCandidates(candidates);
    state.counters["hypotheses"] = static_cast<double>(decoder.GetResultCount());
}

void TagSentenceWithRecombination(benchmark::State& state)
{
    Decode(state, true);
}

void TagSentenceBeamOnly(benchmark::State& state)
{
    Decode(state, false);
}

} // namespace

BENCHMARK(TagSentenceWithRecombination)->Unit(benchmark::kMillisecond);
BENCHMARK(TagSentenceBeamOnly)->Unit(benchmark::kMillisecond);
