#pragma once
// Adds a per-frame shift (the chain passes the negated huskiness) to a range of band-aperiodicity
// dimensions and keeps the results within limits. When the shift source ends first, the read is cut
// to the frames both sources delivered and the aperiodicity source is put back in step.

#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/IRandomAccessParameter.h"

#include <cstdint>
#include <limits>

namespace hvsinger2
{

class BapParameterShifter : public IRandomAccessParameter<double>
{
public:
    // Neither source is owned; std::invalid_argument for a null one. The shift source has frames of
    // one value.
    BapParameterShifter(IRandomAccessParameter<double>* aperiodicity, IRandomAccessParameter<double>* shift);

    // Dimensions [begin, end) receive the shift; false, changing nothing, when begin >= end.
    bool SetRange(uint64_t begin, uint64_t end);
    void SetLimits(double minimum, double maximum);

    bool Open(const ILabel& labels) override;
    void Close() override;
    // SynthesizerException when the two sources land on different frames.
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override { return aperiodicity_->GetPosition(); }
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

private:
    IRandomAccessParameter<double>* aperiodicity_;
    IRandomAccessParameter<double>* shift_;
    uint64_t begin_ = 0;
    uint64_t end_ = std::numeric_limits<uint64_t>::max();
    double minimum_ = std::numeric_limits<double>::lowest();
    double maximum_ = std::numeric_limits<double>::max();
    GeneratedParameters<double> shifts_;
};

} // namespace hvsinger2
