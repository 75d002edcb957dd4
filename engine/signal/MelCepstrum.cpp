#include "engine/signal/MelCepstrum.h"

#include <algorithm>

namespace hvsinger2
{

void MelCepstrumToMlsaCoefficients(const double* c, size_t order, double alpha, double* b)
{
    if (alpha == 0.0)
    {
        if (b != c)
            std::copy(c, c + order + 1, b);
        return;
    }
    b[order] = c[order];
    for (size_t m = order; m-- > 1;)
        b[m] = c[m] - alpha * b[m + 1];
    const double gain = std::clamp(c[0], -5.0, 10.0);
    // Order 0 has no b[1]: the gain term stands alone.
    b[0] = order == 0 ? gain : gain - alpha * b[1];
}

} // namespace hvsinger2
