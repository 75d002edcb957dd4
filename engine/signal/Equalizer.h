#pragma once
// Runs every output sample through the fixed 63-tap equalizer (upper spectrum lowered, 31 samples
// of delay). The history follows the stream; it is cleared on open, on close and by any seek that
// changes the position.

#include "engine/dsp/EqualizerFilter.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/IStateCarrier.h"

namespace hvsinger2
{

class Equalizer : public IRandomAccessParameter<double>, public IStateCarrier
{
public:
    // Not owned; std::invalid_argument for a null source.
    explicit Equalizer(IRandomAccessParameter<double>* source);

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override { return source_->GetPosition(); }
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

    // The filter's history (the reader's thread).
    std::unique_ptr<StageState> SaveState() const override
    {
        return std::make_unique<StageStateOf<EqualizerFilter>>(filter_);
    }
    void RestoreState(const StageState& state) override { filter_ = StageStateOf<EqualizerFilter>::From(state); }

private:
    IRandomAccessParameter<double>* source_;
    EqualizerFilter filter_;
};

} // namespace hvsinger2
