#pragma once
// Analyses an HVScore into labels: lyrics to phonemes to full-context singing labels.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/analysis/SingerAnalyzer.h"
#include "engine/voicebase/HVAnalyzedScore.h"
#include "engine/voicebase/HVScore.h"

namespace hvsinger2
{

class HVAnalyzer
{
public:
    HVAnalyzer();
    virtual ~HVAnalyzer();
    HVAnalyzer(const HVAnalyzer&) = delete;
    HVAnalyzer& operator=(const HVAnalyzer&) = delete;

    // `languages` lists the lyric converters ("je": Japanese with English); `settings` may be empty.
    // 0 loaded, 5 refused, 1 for an exception. May be repeated.
    int64_t Load(const std::string& languages, const std::string& dictionaryFolder, const std::string& settings);
    // 0 analysed, 5 refused, 1 for an exception.
    int64_t Analyze(HVScore& score, HVAnalyzedScore& result);
    void Clear();

    SingerAnalyzer& GetAnalyzer() { return *analyzer_; }

private:
    std::unique_ptr<SingerAnalyzer> analyzer_;
};

} // namespace hvsinger2
