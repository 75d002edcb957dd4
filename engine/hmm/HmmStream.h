#pragma once
// One parameter stream of an HMM voice (spectrum, log F0, ...): its shape, delta windows, PDF model,
// optional available-range model, modification rules and free options.

#include "engine/foundation/BinaryImage.h"
#include "engine/foundation/Stream.h"
#include "engine/hmm/HmmModel.h"
#include "engine/hmm/HmmVoiceData.h"
#include "engine/hmm/HmmVoiceModifier.h"
#include "engine/hmm/MlpgWindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class HmmStream : public IStreamable
{
public:
    // The pool must outlive the stream.
    explicit HmmStream(LabelPatternPool* pool) : pool_(pool), pdfModel_(pool), availableRangeModel_(pool) {}

    // Windows from "STREAM_WIN[name]" (one range per window), the PDF model from "STREAM_PDF[name]"
    // and "STREAM_TREE[name]", and, when the available-range flag is set, the available-range model.
    bool Load(IInputRandomAccessStream& stream, const PositionMap& positions);
    // Comma-separated key=value pairs, both trimmed; false for a piece that is not one pair or for
    // a key already present.
    bool LoadOptions(const std::string& value);

    void SetName(const std::string& name) { name_ = name; }
    void SetVectorLength(uint32_t length) { vectorLength_ = length; }
    void SetWindowCount(uint32_t count) { windowCount_ = count; }
    void SetMsd(bool msd) { msd_ = msd; }
    void SetAvailableRange(bool available) { availableRange_ = available; }
    void AddModifier(std::unique_ptr<HmmVoiceModifier> modifier) { modifiers_.push_back(std::move(modifier)); }

    const std::string& GetName() const { return name_; }
    uint32_t GetVectorLength() const { return vectorLength_; }
    uint32_t GetWindowCount() const { return windowCount_; }
    bool IsMsd() const { return msd_; }
    bool UsesAvailableRange() const { return availableRange_; }
    const MlpgWindow& GetWindows() const { return windows_; }
    const HmmModel& GetPdfModel() const { return pdfModel_; }
    const HmmModel& GetAvailableRangeModel() const { return availableRangeModel_; }
    const HmmVoiceModifiers& GetModifiers() const { return modifiers_; }
    const StringMap& GetOptions() const { return options_; }
    // Positions of this stream's records that rules may touch.
    uint64_t GetRuleDimension() const { return uint64_t{vectorLength_} * windowCount_; }

    // Name; vector length and window count; windows; MSD flag; PDF model; available-range flag and
    // model; rule count and rules; options.
    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

private:
    void Clear();

    LabelPatternPool* pool_;
    std::string name_;
    uint32_t vectorLength_ = 0;
    uint32_t windowCount_ = 0;
    MlpgWindow windows_;
    bool msd_ = false;
    HmmModel pdfModel_;
    bool availableRange_ = false;
    HmmModel availableRangeModel_;
    HmmVoiceModifiers modifiers_;
    StringMap options_;
};

} // namespace hvsinger2
