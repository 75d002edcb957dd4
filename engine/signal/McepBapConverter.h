#pragma once
// Turns aperiodicity given as N cepstral coefficients into the 22 band values of the 22-band
// excitation: 11 band aperiodicities (the coefficients through a warped cosine basis and an
// activation, kept within (0, 1)) and 11 values derived from their maximum. K leading values are
// copied in front; whatever follows the coefficients moves behind the 22 band values.

#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/Matrix.h"

#include <cstdint>

namespace hvsinger2
{

class McepBapConverter : public IRandomAccessParameter<double>
{
public:
    static constexpr uint64_t kBands = 11;
    static constexpr uint64_t kOutputValues = 2 * kBands;

    // Activation 0 exp, 1 1 - exp, 2 sigmoid, 3 inverted sigmoid, other none. The source is not
    // owned; std::invalid_argument for a null source.
    McepBapConverter(IRandomAccessParameter<double>* source, int activation, uint64_t coefficients, uint64_t leading);

    bool Open(const ILabel& labels) override;
    void Close() override { source_->Close(); }
    int64_t Seek(int32_t offset, int32_t origin) override { return source_->Seek(offset, origin); }
    int64_t GetPosition() override { return source_->GetPosition(); }
    // The source's rows are N - 22 values wider than out's; SynthesizerException when out cannot
    // hold the leading values and the 22 band values.
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

private:
    double Activate(double value) const;

    IRandomAccessParameter<double>* source_;
    int activation_;
    uint64_t coefficients_;
    uint64_t leading_;
    Matrix<double> basis_;
    GeneratedParameters<double> input_;
};

} // namespace hvsinger2
