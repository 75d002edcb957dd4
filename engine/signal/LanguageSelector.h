#pragma once
// One stage per language: each run of frames whose labels share a language is read from that
// language's stage (the stage of the smallest language number when the language has none), and the
// other stages are moved past the run, so that all stages stay aligned. A label without a language
// takes the nearest earlier label's, else the nearest later one's.

#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ITimingInfoGetter.h"

#include <cstdint>
#include <map>
#include <vector>

namespace hvsinger2
{

class LanguageSelector : public IRandomAccessParameter<double>
{
public:
    // Not owned; std::invalid_argument for a null timing.
    explicit LanguageSelector(ITimingInfoGetter* timing);

    // False for a null stage or a language already present (the first stage stays). Not owned.
    bool AddStage(int32_t language, IRandomAccessParameter<double>* stage);

    bool Open(const ILabel& labels) override;
    void Close() override;
    // Every stage is moved to the new position; SynthesizerException "LanguageSelector::Seek() Failed
    // to seek." when they land on different frames.
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

    // The language a label is read in; std::logic_error for an index beyond the labels.
    int32_t GetLanguageOf(uint64_t labelIndex) const;

private:
    IRandomAccessParameter<double>* StageOf(int32_t language) const;

    ITimingInfoGetter* timing_;
    std::map<int32_t, IRandomAccessParameter<double>*> stages_;
    const ILabel* labels_ = nullptr;
    // The resolved language of every label of the opened sequence.
    std::vector<int32_t> languages_;
};

} // namespace hvsinger2
