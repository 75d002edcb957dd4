#include <gtest/gtest.h>

#include <vector>

#include "engine/signal/MelCepstrum.h"

namespace hvsinger2
{
namespace
{

TEST(MelCepstrumToMlsa, ConvertsAndClampsTheGainOnlyWithWarping)
{
    const double c[] = {20.0, 1.0, 2.0, 3.0};
    double b[4];
    MelCepstrumToMlsaCoefficients(c, 3, 0.0, b);
    EXPECT_EQ(std::vector<double>(b, b + 4), std::vector<double>(c, c + 4));

    const double alpha = 0.55;
    MelCepstrumToMlsaCoefficients(c, 3, alpha, b);
    EXPECT_EQ(b[3], 3.0);
    EXPECT_DOUBLE_EQ(b[2], 2.0 - alpha * 3.0);
    EXPECT_DOUBLE_EQ(b[1], 1.0 - alpha * b[2]);
    EXPECT_DOUBLE_EQ(b[0], 10.0 - alpha * b[1]);

    // In place gives the same result; a low gain is clamped to -5.
    double inPlace[] = {-20.0, 1.0, 2.0, 3.0};
    MelCepstrumToMlsaCoefficients(inPlace, 3, alpha, inPlace);
    EXPECT_DOUBLE_EQ(inPlace[0], -5.0 - alpha * b[1]);
    EXPECT_DOUBLE_EQ(inPlace[1], b[1]);

    // Order 0 has no neighbour to subtract.
    double single = 12.0;
    MelCepstrumToMlsaCoefficients(&single, 0, alpha, &single);
    EXPECT_EQ(single, 10.0);
}

} // namespace
} // namespace hvsinger2
