#pragma once
// Phrase breaks of an English text: for every juncture between tagging units a search over a break
// n-gram model and a model of breaks given the surrounding part-of-speech classes chooses break or
// no break; each chosen break ends an acoustic phrase. A break scale weighs breaks (0 switches off).

#include "engine/foundation/FullNgrammar.h"
#include "engine/foundation/Stream.h"

#include <cstdint>
#include <string>

namespace hvsinger2
{

class EnglishPosInfo;
class IStringIdMapper;

class EnglishPhraseAnalyzer : public IStreamReadable, public IStreamWritable
{
public:
    EnglishPhraseAnalyzer() = default;

    // Source files: the break n-gram over "B"/"NB" and the context n-gram over classes and a mark.
    bool Load(const std::string& breakModelPath, const std::string& contextModelPath, IStringIdMapper& classIds,
              IStringIdMapper& breakMarkIds);
    // The image holds neither the padding class nor the scale: after reading, the pad is 0 and the
    // scale 1.0 until the owner sets them.
    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;
    void Clear();

    // Raises std::range_error for a negative scale and keeps the old one.
    void SetBreakScale(double scale);
    double GetBreakScale() const { return breakScale_; }
    void SetPadClassId(uint64_t id) { padClassId_ = id; }
    uint64_t GetPadClassId() const { return padClassId_; }
    uint64_t GetStartSymbolId() const { return startSymbolId_; }
    uint64_t GetBreakMarkId() const { return breakMarkId_; }
    uint64_t GetNoBreakMarkId() const { return noBreakMarkId_; }
    const FullNgrammar& GetBreakModel() const { return breakModel_; }
    const FullNgrammar& GetContextModel() const { return contextModel_; }

    // Adds phrase ends only after the whole search succeeded; existing ends stay.
    bool Analyze(EnglishPosInfo& info) const;

private:
    FullNgrammar breakModel_;
    FullNgrammar contextModel_;
    uint64_t startSymbolId_ = 0;
    uint64_t padClassId_ = 0;
    uint64_t breakMarkId_ = 0;
    uint64_t noBreakMarkId_ = 0;
    double breakScale_ = 1.0;
};

} // namespace hvsinger2
