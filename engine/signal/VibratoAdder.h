#pragma once
// Adds vibrato to log F0: each frame's depth (cents, held within 0 .. 400) and rate (Hz, held within
// 2 .. 10) drive a sine whose phase restarts wherever voicing or vibrato is missing, under an
// envelope that fades in and out over half a cycle. The first frame of a read has no vibrato, so the
// caller reads whole packages of labels from their start.

#include "engine/stages/IRandomAccessParameter.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class VibratoAdder : public IRandomAccessParameter<double>
{
public:
    // Not owned; std::invalid_argument for a null source. The frame period is in seconds.
    VibratoAdder(IRandomAccessParameter<double>* logF0, IRandomAccessParameter<double>* vibrato, double framePeriod);

    // Frames after a frame whose voicing, depth and rate its output reads: the fade-out towards the
    // end of a vibrato at the slowest rate.
    uint64_t GetLookAhead() const;

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override { return logF0_->GetPosition(); }
    // Frames of one value; the vibrato source gives two values per frame (depth, rate).
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

private:
    IRandomAccessParameter<double>* logF0_;
    IRandomAccessParameter<double>* vibrato_;
    double framePeriod_;
    std::vector<double> vibratoBuffer_;
    std::vector<double> envelope_;
};

} // namespace hvsinger2
