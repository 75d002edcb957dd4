#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/analysis/AnalyzedLabel.h"
#include "engine/stages/SeekPosition.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/voice/Resampler.h"
#include "engine/voice/SynthesizerResampler.h"

namespace hvsinger2
{
namespace
{

// Band-limited below 4 kHz, so every rate pair below keeps it whole.
double Signal(double seconds)
{
    constexpr double kTwoPi = 6.283185307179586;
    return 3000.0 * std::sin(kTwoPi * 440.0 * seconds) + 2000.0 * std::sin(kTwoPi * 1234.5 * seconds + 0.3) +
           1000.0 * std::sin(kTwoPi * 3777.0 * seconds + 1.0);
}

// A synthesizer whose samples are Signal at its rate, `length` samples long.
class SignalSource : public ISampleSynthesizer
{
public:
    SignalSource(uint64_t rate, uint64_t framePeriod, uint64_t length)
        : rate_(rate), framePeriod_(framePeriod), length_(length)
    {
    }

    bool Open(const ILabelWithTime&) override { return true; }
    void Close() override {}
    uint64_t Read(uint64_t count, double* buffer) override
    {
        const uint64_t n = position_ < length_ ? std::min(count, length_ - position_) : 0;
        for (uint64_t i = 0; i < n; ++i)
            buffer[i] = Signal(static_cast<double>(position_ + i) / static_cast<double>(rate_));
        position_ += n;
        return n;
    }
    uint64_t Seek(int64_t offset, int32_t origin) override
    {
        position_ = ComputeSeekPosition(position_, offset, origin);
        return position_;
    }
    uint64_t GetPosition() override { return position_; }
    bool UsesGivenExcitation() override { return false; }
    uint64_t GetSamplingFrequency() override { return rate_; }
    uint64_t GetFramePeriod() override { return framePeriod_; }

private:
    uint64_t rate_;
    uint64_t framePeriod_;
    uint64_t length_;
    uint64_t position_ = 0;
};

AnalyzedLabel LabelsEndingAt(double seconds)
{
    AnalyzedLabel labels;
    labels.Add(AnalyzedContext(), 0, LabelTime{0.0, seconds});
    return labels;
}

// A resampler over a signal source, opened on a score of `seconds` and converting to `to`.
struct Converting
{
    Converting(uint64_t from, uint64_t framePeriod, uint64_t length, uint64_t to, double seconds)
        : source(from, framePeriod, length), resampler(source), labels(LabelsEndingAt(seconds))
    {
        EXPECT_EQ(resampler.Initialize(from).GetCode(), 0);
        EXPECT_TRUE(resampler.SetSamplingFrequency(to));
        EXPECT_TRUE(resampler.Open(labels));
    }

    SignalSource source;
    SynthesizerResampler resampler;
    AnalyzedLabel labels;
};

// Reads block after block of `block` samples until the resampler delivers nothing or `limit`
// samples have come.
std::vector<double> ReadAll(SynthesizerResampler& resampler, uint64_t block, uint64_t limit = 1u << 22)
{
    std::vector<double> out;
    std::vector<double> buffer(block);
    while (out.size() < limit)
    {
        const uint64_t n = resampler.Read(std::min<uint64_t>(block, limit - out.size()), buffer.data(), 0);
        if (n == 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return out;
}

// The lag in [-20, 20] output samples at which `out` (starting at output sample `first`) best matches
// Signal at `rate`, leaving out the edges where the filter sees the silence around the score.
int BestLag(const std::vector<double>& out, uint64_t first, uint64_t rate, double& relativeError)
{
    int best = 0;
    double bestError = std::numeric_limits<double>::max();
    double energy = 0.0;
    for (int lag = -20; lag <= 20; ++lag)
    {
        double error = 0.0;
        double sum = 0.0;
        for (uint64_t j = 300; j + 300 < out.size(); ++j)
        {
            const double reference =
                Signal(static_cast<double>(static_cast<int64_t>(first + j) + lag) / static_cast<double>(rate));
            error += (out[j] - reference) * (out[j] - reference);
            sum += reference * reference;
        }
        if (error < bestError)
        {
            bestError = error;
            best = lag;
            energy = sum;
        }
    }
    relativeError = bestError / energy;
    return best;
}

TEST(Resampler, RefusesUseBeforeInitializationAndEmptyWork)
{
    Resampler resampler;
    EXPECT_EQ(test::MessageOf<std::logic_error>([&] { resampler.GetLatency(); }), "Resampler is not initialized.");
    EXPECT_EQ(test::MessageOf<std::logic_error>([&] { resampler.GetOutputRate(); }), "Resampler is not initialized.");
    resampler.Reset();
    EXPECT_FALSE(resampler.Initialize(0, 48000, Resampler::kQuality));
    EXPECT_FALSE(resampler.IsInitialized());

    ASSERT_TRUE(resampler.Initialize(48000, 44100, Resampler::kQuality));
    EXPECT_EQ(resampler.GetInputRate(), 48000u);
    EXPECT_EQ(resampler.GetOutputRate(), 44100u);
    float in[4] = {1, 2, 3, 4};
    float out[4];
    uint64_t consumed = 7;
    uint64_t produced = 7;
    EXPECT_FALSE(resampler.Process(in, 0, out, 4, consumed, produced));
    EXPECT_FALSE(resampler.Process(nullptr, 4, out, 4, consumed, produced));
    EXPECT_EQ(consumed, 7u);
    // The filter's delay: its first latency inputs produce nothing.
    std::vector<float> zeros(resampler.GetLatency(), 0.0f);
    ASSERT_TRUE(resampler.Process(zeros.data(), zeros.size(), out, 1, consumed, produced));
    EXPECT_EQ(consumed, zeros.size());
    EXPECT_EQ(produced, 0u);
}

TEST(SynthesizerResampler, PassesStraightThroughAtTheSynthesizerRate)
{
    SignalSource source(48000, 240, 48000);
    SynthesizerResampler resampler(source);
    ASSERT_EQ(resampler.Initialize(48000).GetCode(), 0);
    const AnalyzedLabel labels = LabelsEndingAt(1.0);
    ASSERT_TRUE(resampler.Open(labels));
    EXPECT_EQ(resampler.GetSamplingFrequency(), 48000u);
    EXPECT_EQ(resampler.GetBlockSize(), 240u);

    EXPECT_EQ(resampler.Seek(1000, FROM_BEGIN), 1000u);
    EXPECT_EQ(source.GetPosition(), 1000u);
    std::vector<double> buffer(100);
    ASSERT_EQ(resampler.Read(100, buffer.data(), 0), 100u);
    for (uint64_t i = 0; i < 100; ++i)
        ASSERT_EQ(buffer[i], Signal(static_cast<double>(1000 + i) / 48000.0)) << i;
    EXPECT_EQ(resampler.GetPosition(), 1100u);
    EXPECT_EQ(source.GetPosition(), 1100u);
}

TEST(SynthesizerResampler, AcceptsRatesFromTheFramePeriodTo192000)
{
    SignalSource source(48000, 240, 48000);
    SynthesizerResampler resampler(source);
    ASSERT_EQ(resampler.Initialize(48000).GetCode(), 0);
    for (uint64_t refused : {uint64_t{0}, uint64_t{192001}, uint64_t{239}})
        EXPECT_FALSE(resampler.SetSamplingFrequency(refused)) << refused;
    EXPECT_EQ(resampler.GetSamplingFrequency(), 48000u);
    EXPECT_TRUE(resampler.SetSamplingFrequency(240));
    EXPECT_TRUE(resampler.SetSamplingFrequency(192000));
    EXPECT_EQ(resampler.GetSamplingFrequency(), 192000u);
    ASSERT_TRUE(resampler.SetSamplingFrequency(44100));
    // 240 x 0.91875 = 220.5, rounded away from zero.
    EXPECT_EQ(resampler.GetBlockSize(), 221u);
}

TEST(SynthesizerResampler, ConvertedOutputStartsWithoutDelayAndEndsWithTheScore)
{
    const struct
    {
        uint64_t from, framePeriod, to;
    } pairs[] = {{48000, 240, 44100}, {44100, 441, 48000}, {48000, 240, 22050}, {24000, 120, 96000}};
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(testing::Message() << pair.from << " -> " << pair.to);
        // A score of one second of whole frames.
        Converting converting(pair.from, pair.framePeriod, pair.from, pair.to, 1.0);
        SynthesizerResampler& resampler = converting.resampler;

        const std::vector<double> out = ReadAll(resampler, resampler.GetBlockSize());
        // The delayed tail comes out too: one second at the output rate, give or take the
        // resampler's rounding.
        EXPECT_NEAR(static_cast<double>(out.size()), static_cast<double>(pair.to), 1.0);
        EXPECT_EQ(resampler.GetPosition(), out.size());
        double error = 0.0;
        EXPECT_EQ(BestLag(out, 0, pair.to, error), 0);
        EXPECT_LT(error, 1e-4);

        // Past the end nothing more comes.
        std::vector<double> buffer(50);
        EXPECT_EQ(resampler.Read(50, buffer.data(), 0), 0u);
    }
}

TEST(SynthesizerResampler, SeeksInOutputSamples)
{
    Converting converting(48000, 240, 96000, 44100, 2.0);
    SynthesizerResampler& resampler = converting.resampler;

    // Reading in odd blocks leaves resampled samples pending; a seek to where the output stands
    // keeps them, so the output continues as if it had not been sought.
    std::vector<double> continuous = ReadAll(resampler, 221, 4420);
    ASSERT_EQ(resampler.Seek(0, FROM_BEGIN), 0u);
    std::vector<double> pieces = ReadAll(resampler, 97, 2000);
    EXPECT_EQ(resampler.Seek(static_cast<int64_t>(pieces.size()), FROM_BEGIN), pieces.size());
    EXPECT_EQ(resampler.Seek(0, FROM_CURRENT), pieces.size());
    const std::vector<double> rest = ReadAll(resampler, 221, 4420 - pieces.size());
    pieces.insert(pieces.end(), rest.begin(), rest.end());
    ASSERT_EQ(pieces.size(), continuous.size());
    for (uint64_t i = 0; i < pieces.size(); ++i)
        ASSERT_NEAR(pieces[i], continuous[i], 1e-3) << i;

    // Anywhere else, the output picks up at the new position without delay.
    EXPECT_EQ(resampler.Seek(44100, FROM_BEGIN), 44100u);
    const std::vector<double> later = ReadAll(resampler, 221, 8840);
    double error = 0.0;
    EXPECT_EQ(BestLag(later, 44100, 44100, error), 0);
    EXPECT_LT(error, 1e-4);
    EXPECT_EQ(resampler.GetPosition(), 44100u + later.size());

    EXPECT_EQ(test::MessageOf<std::exception>([&] { resampler.Seek(0, FROM_END); }),
              "Cannot seek from end. (Only FROM_BEGIN and FROM_CURRENT are allowed)");
}

// Wherever a seek lands, forward or back, near or far, the block after it is the one a read in
// sequence from the start gives, bit for bit.
TEST(SynthesizerResampler, ASeekGivesTheSamplesOfAReadInSequence)
{
    const struct
    {
        uint64_t from, framePeriod, to;
    } pairs[] = {{48000, 240, 44100}, {48000, 240, 22050}, {24000, 120, 96000}, {48000, 240, 44101}};
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(testing::Message() << pair.from << " -> " << pair.to);
        Converting sequential(pair.from, pair.framePeriod, 2 * pair.from, pair.to, 2.0);
        const std::vector<double> whole = ReadAll(sequential.resampler, 221);
        ASSERT_GT(whole.size(), pair.to);
        Converting converting(pair.from, pair.framePeriod, 2 * pair.from, pair.to, 2.0);
        const uint64_t last = whole.size() - 300;
        // Ahead, back, a few samples on, back to the start, to the last samples, a little way back.
        for (const uint64_t target :
             {pair.to / 2, uint64_t{7}, uint64_t{7 + 301}, uint64_t{1}, uint64_t{0}, last, pair.to + 13, last - 1000})
        {
            ASSERT_EQ(converting.resampler.Seek(static_cast<int64_t>(target), FROM_BEGIN), target);
            const std::vector<double> block = ReadAll(converting.resampler, 97, 300);
            ASSERT_EQ(block, std::vector<double>(whole.begin() + static_cast<std::ptrdiff_t>(target),
                                                 whole.begin() + static_cast<std::ptrdiff_t>(target + 300)))
                << "at " << target;
        }
        // The end comes where it comes in sequence.
        ASSERT_EQ(converting.resampler.Seek(static_cast<int64_t>(last), FROM_BEGIN), last);
        EXPECT_EQ(ReadAll(converting.resampler, 221).size(), 300u);
    }
}

TEST(SynthesizerResampler, ASynthesizerWithoutSamplesGivesNothing)
{
    Converting converting(48000, 240, 0, 44100, 1.0);
    SynthesizerResampler& resampler = converting.resampler;
    std::vector<double> buffer(221);
    EXPECT_EQ(resampler.Read(221, buffer.data(), 0), 0u);
    EXPECT_EQ(resampler.GetPosition(), 0u);
}

} // namespace
} // namespace hvsinger2
