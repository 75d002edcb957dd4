#pragma once
// Mel-cepstrum to MLSA filter coefficients, run once per frame by the vocoder stages.

#include <cstddef>

namespace hvsinger2
{

// c[0..order] to b[0..order]; b may be c itself. With alpha 0 the coefficients are copied unchanged;
// otherwise b[order] = c[order], b[m] = c[m] - alpha * b[m + 1] downwards, and the gain term c[0] is
// first clamped into [-5, 10]. Never allocates.
void MelCepstrumToMlsaCoefficients(const double* c, size_t order, double alpha, double* b);

} // namespace hvsinger2
