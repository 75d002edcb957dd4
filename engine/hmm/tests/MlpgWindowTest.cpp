/*
 * Checks the generation of smooth trajectories from per-frame means and inverse variances, where
 * windows of coefficients link neighbouring frames. The trajectory struct owns the input and
 * output rows and hands out the pointer lists that Generate takes. A plain dense solver computes
 * the same least-squares solution independently and serves as the reference. The remaining tests
 * cover window widths, mismatched list sizes, and reading windows from text and from a binary
 * image.
 */
#include "engine/hmm/MlpgWindow.h"

#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/MemoryStream.h"
#include "engine/testing/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hvsinger2
{
namespace
{

using test::MessageOf;

// Means and inverse variances of T frames, M dimensions per window, and room for the result.
struct Trajectory
{
    // Each row is grouped by window: dimension d of window j sits at d + j * width. Inverse
    // variances start at 1, which weights all values equally until a test changes them.
    Trajectory(size_t frames, size_t width, size_t windows)
        : mean(frames, std::vector<double>(width * windows)), ivar(frames, std::vector<double>(width * windows, 1.0)),
          out(frames, std::vector<double>(width))
    {
    }
    std::vector<const double*> Means() const { return Pointers(mean); }
    std::vector<const double*> Ivars() const { return Pointers(ivar); }
    // These pointers, like those for the inputs, refer to the rows owned by this object, so they
    // are valid only while it lives and its rows are not resized. Generate writes its result
    // through them.
    std::vector<double*> Out()
    {
        std::vector<double*> p;
        for (auto& v : out)
            p.push_back(v.data());
        return p;
    }
    static std::vector<const double*> Pointers(const std::vector<std::vector<double>>& rows)
    {
        std::vector<const double*> p;
        for (const auto& v : rows)
            p.push_back(v.data());
        return p;
    }
    std::vector<std::vector<double>> mean, ivar, out;
};

// The same solution from the normal equations written out in full: W'U^-1W c = W'U^-1M with
// W[(t, j), t + o] = window j's coefficient at offset o.
std::vector<double> DenseSolve(const std::vector<std::vector<double>>& windows, const Trajectory& in, size_t dim,
                               size_t width)
{
    // Signed on purpose, since the column index t + offset drops below zero at the first frames.
    const auto frames = static_cast<int>(in.mean.size());
    std::vector<std::vector<double>> a(frames, std::vector<double>(frames, 0.0));
    std::vector<double> b(frames, 0.0);
    for (int t = 0; t < frames; ++t)
        for (size_t j = 0; j < windows.size(); ++j)
        {
            const int n = static_cast<int>(windows[j].size());
            // Integer division puts the extra coefficient of an even length on the left: 3
            // coefficients cover offsets -1 to 1, but 2 cover -1 to 0.
            const int left = -(n / 2);
            const double u = in.ivar[t][dim + j * width];
            for (int o1 = 0; o1 < n; ++o1)
            {
                const int c1 = t + left + o1;
                // Coefficients that reach past either end are dropped, not folded back. At t = 0 a
                // window of three loses its offset -1 and contributes only to frames 0 and 1.
                if (c1 < 0 || c1 >= frames)
                    continue;
                b[c1] += windows[j][o1] * u * in.mean[t][dim + j * width];
                for (int o2 = 0; o2 < n; ++o2)
                {
                    const int c2 = t + left + o2;
                    if (c2 >= 0 && c2 < frames)
                        a[c1][c2] += windows[j][o1] * u * windows[j][o2];
                }
            }
        }
    // Gaussian elimination; the system is symmetric positive definite.
    for (int k = 0; k < frames; ++k)
        for (int r = k + 1; r < frames; ++r)
        {
            // There is no row exchange, so the pivot must not be zero. Positive definiteness
            // guarantees this, which is why the inverse variances passed in have to be positive.
            const double f = a[r][k] / a[k][k];
            for (int c = k; c < frames; ++c)
                a[r][c] -= f * a[k][c];
            b[r] -= f * b[k];
        }
    std::vector<double> x(frames);
    // Runs from the last frame back, because each value needs those of the later frames.
    for (int k = frames - 1; k >= 0; --k)
    {
        double s = b[k];
        for (int c = k + 1; c < frames; ++c)
            s -= a[k][c] * x[c];
        x[k] = s / a[k][k];
    }
    return x;
}

TEST(MlpgWindow, WidthsFollowTheCoefficientCount)
{
    MlpgWindow windows;
    ASSERT_TRUE(windows.Set({{1.0}, {-0.5, 0.0, 0.5}, {1.0, -2.0, 1.0}}));
    EXPECT_EQ(windows.GetLeftWidths(), (std::vector<int>{0, -1, -1}));
    EXPECT_EQ(windows.GetRightWidths(), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(windows.GetBandWidth(), 3u);
    EXPECT_EQ(windows.GetCoefficient(2, -1), 1.0);
    EXPECT_EQ(windows.GetCoefficient(2, 0), -2.0);

    ASSERT_TRUE(windows.Set({{1.0}, {-1.0, 1.0}, {0.0, 0.0, 0.0, 2.0, 0.0}}));
    EXPECT_EQ(windows.GetLeftWidths(), (std::vector<int>{0, -1, -2}));
    EXPECT_EQ(windows.GetRightWidths(), (std::vector<int>{0, 0, 2}));
    // The lists keep the full extent of the window, -2 to 2, and the band width is 5 even though
    // only one coefficient is nonzero.
    EXPECT_EQ(windows.GetBandWidth(), 5u);
    // Zero coefficients at the edges do not count.
    EXPECT_EQ(windows.GetLeftWidth(2), 0);
    // The only nonzero value, 2.0, is the fourth of five and so sits at offset 1. The trimmed left
    // width stops at 0 and does not move on to 1.
    EXPECT_EQ(windows.GetRightWidth(2), 1);
    EXPECT_EQ(windows.GetLeftWidth(1), -1);
    EXPECT_EQ(windows.GetRightWidth(1), 0);
}

// With the single coefficient 1 every frame stands alone and the solution is (u * mean) / u, so
// the weights must cancel out whatever their size.
TEST(MlpgWindow, OneStaticWindowReturnsTheMeans)
{
    MlpgWindow windows;
    ASSERT_TRUE(windows.Set({{1.0}}));
    Trajectory t(5, 2, 1);
    for (size_t f = 0; f < 5; ++f)
    {
        t.mean[f] = {double(f), 10.0 - double(f)};
        t.ivar[f] = {0.5 + double(f), 3.0};
    }
    windows.Generate(t.Means(), t.Ivars(), 2, t.Out());
    for (size_t f = 0; f < 5; ++f)
    {
        EXPECT_DOUBLE_EQ(t.out[f][0], t.mean[f][0]);
        EXPECT_DOUBLE_EQ(t.out[f][1], t.mean[f][1]);
    }
}

TEST(MlpgWindow, DeltaWindowsMatchTheFullSolution)
{
    const std::vector<std::vector<double>> sets[] = {
        {{1.0}, {-0.5, 0.0, 0.5}, {1.0, -2.0, 1.0}},
        {{1.0}, {-1.0, 1.0}}, // even length: offsets -1 .. 0
        {{0.2, 0.6, 0.2}, {-0.25, -0.5, 0.0, 0.5, 0.25}},
    };
    for (const auto& set : sets)
    {
        MlpgWindow windows;
        ASSERT_TRUE(windows.Set(set));
        // Nine frames are more than the longest window of five, so there are frames in the middle
        // with complete windows as well as cut ones at both ends.
        Trajectory t(9, 2, set.size());
        for (size_t f = 0; f < 9; ++f)
            for (size_t k = 0; k < t.mean[f].size(); ++k)
            {
                t.mean[f][k] = std::sin(0.7 * double(f) + double(k));
                // The weights cycle through 1.0, 1.25 and 1.5. With equal weights, a mix-up of
                // frames or windows in the inverse variances would go unnoticed.
                t.ivar[f][k] = 1.0 + 0.25 * double((f + k) % 3);
            }
        windows.Generate(t.Means(), t.Ivars(), 2, t.Out());
        for (size_t dim = 0; dim < 2; ++dim)
        {
            // Dimensions do not influence each other, so the reference solves one at a time. The
            // two solvers round differently, hence a tolerance and not exact equality.
            const std::vector<double> expected = DenseSolve(set, t, dim, 2);
            for (size_t f = 0; f < 9; ++f)
                EXPECT_NEAR(t.out[f][dim], expected[f], 1e-9) << set.size() << " windows, frame " << f;
        }
    }
}

TEST(MlpgWindow, InconsistentListsAreRefused)
{
    MlpgWindow windows;
    ASSERT_TRUE(windows.Set({{1.0}}));
    Trajectory t(3, 1, 1);
    auto means = t.Means();
    // Two mean rows against three rows of inverse variances.
    means.pop_back();
    EXPECT_EQ(MessageOf<std::logic_error>([&] { windows.Generate(means, t.Ivars(), 1, t.Out()); }),
              "Numbers of vector list for mean and inversed variance are different.");
    auto out = t.Out();
    out.pop_back();
    EXPECT_EQ(MessageOf<std::logic_error>([&] { windows.Generate(t.Means(), t.Ivars(), 1, out); }),
              "Sizes of result is wrong.");
    // No frames: nothing to solve.
    EXPECT_NO_THROW(windows.Generate({}, {}, 1, {}));
}

TEST(MlpgWindow, LoadsWindowTextAndRoundTripsItsImage)
{
    const std::string text = "xx1 1.0\n3 -0.5 0.0\n 0.5 2 -1 1";
    ConverterFromStringToInputStream stream(text);
    MlpgWindow windows;
    // Both ends of a range are inclusive: 2 to 6 covers "1 1.0", and 8 to 22 covers a window whose
    // coefficients continue after a line break. The first number in each range is the coefficient
    // count.
    ASSERT_TRUE(windows.Load(stream, {{2, 6}, {8, 22}, {24, 29}}));
    // The coefficients of all windows lie one after another without their counts.
    EXPECT_EQ(windows.GetCoefficients(), (std::vector<double>{1.0, -0.5, 0.0, 0.5, -1.0, 1.0}));
    EXPECT_EQ(windows.GetBandWidth(), 3u);

    MemoryStream image;
    windows.ToStream(image);
    image.Rewind();
    MlpgWindow copy;
    copy.FromStream(image);
    EXPECT_EQ(copy.GetCoefficients(), windows.GetCoefficients());
    EXPECT_EQ(copy.GetLeftWidths(), windows.GetLeftWidths());
    // Window 1 is -0.5, 0.0, 0.5 at offsets -1 to 1, so offset 1 gives the last of them.
    EXPECT_EQ(copy.GetCoefficient(1, 1), 0.5);

    // A shape that does not match its coefficients.
    std::string bytes(image.GetData(), image.GetData() + image.GetSize());
    bytes[12] = 7;
    ConverterFromStringToInputStream broken(bytes);
    EXPECT_THROW(copy.FromStream(broken), StreamException);
    // The copy held three windows from the round trip above; a failed read leaves it with none.
    EXPECT_EQ(copy.GetWindowCount(), 0u);

    EXPECT_FALSE(windows.Load(stream, {}));
    EXPECT_FALSE(windows.Load(stream, {{0, 1}}));   // "xx1" reads as a count of 0
    EXPECT_FALSE(windows.Load(stream, {{26, 29}})); // a count of -1
    // Fewer coefficients than the count.
    ConverterFromStringToInputStream shortText("3 1.0 2.0");
    EXPECT_FALSE(windows.Load(shortText, {{0, 8}}));
}

} // namespace
} // namespace hvsinger2
