#pragma once
// Log F0 with vibrato: the vibrato adder read through a package generator, so that the vibrato of
// every frame is computed from the start of its package of labels, whatever frame reading starts at.

#include "engine/signal/PackageGenerator.h"
#include "engine/signal/VibratoAdder.h"

#include <cstdint>
#include <string>

namespace hvsinger2
{

class VibratoManager : public IRandomAccessParameter<double>, public IParameterCacheReleaser
{
public:
    // Frames of one log F0 value; the vibrato stage gives depth (cents) and rate (Hz). The frame
    // period is in seconds. Nothing is owned.
    VibratoManager(IRandomAccessParameter<double>* logF0, IRandomAccessParameter<double>* vibrato,
                   ITimingInfoGetter* timing, const LabelAnalyzer* analyzer, double framePeriod)
        : adder_(logF0, vibrato, framePeriod), packages_(&adder_, timing, analyzer, 1)
    {
        // The adder's sine and envelope start afresh at every unvoiced frame, so a package is read
        // only as far as the run its reader needs.
        packages_.SetRestartsAtUnsetFrames(true);
    }

    bool SetDividePatterns(const std::string& text) { return packages_.SetDividePatterns(text); }
    bool SetKeepPatterns(const std::string& text) { return packages_.SetKeepPatterns(text); }

    // Frames after a frame whose input its output reads; a package starts no later than its frames.
    uint64_t GetLookAhead() const { return adder_.GetLookAhead(); }

    bool Open(const ILabel& labels) override { return packages_.Open(labels); }
    void Close() override { packages_.Close(); }
    int64_t Seek(int32_t offset, int32_t origin) override { return packages_.Seek(offset, origin); }
    int64_t GetPosition() override { return packages_.GetPosition(); }
    uint64_t Read(uint64_t count, IParameters<double>& out) override { return packages_.Read(count, out); }
    void ReleaseCache() override { packages_.ReleaseCache(); }

private:
    VibratoAdder adder_;
    PackageGenerator packages_;
};

} // namespace hvsinger2
