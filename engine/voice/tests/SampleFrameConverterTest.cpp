#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/stages/SeekPosition.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/voice/SampleFrameConverter.h"
#include "engine/voice/tests/FakeSynthesizer.h"

namespace hvsinger2
{
namespace
{

AnalyzedLabel OneSecond()
{
    AnalyzedLabel labels;
    labels.Add(AnalyzedContext(), 0, LabelTime{0.0, 1.0});
    return labels;
}

TEST(SampleFrameConverter, ReadsSamplesAcrossFramesFromAnyPosition)
{
    test::FakeSynthesizer synthesizer;
    SampleFrameConverter converter(synthesizer);
    const AnalyzedLabel labels = OneSecond();
    ASSERT_TRUE(converter.Open(labels));

    EXPECT_EQ(converter.Seek(1000, FROM_BEGIN), 1000u);
    std::vector<double> buffer(500);
    ASSERT_EQ(converter.Read(500, buffer.data()), 500u);
    for (uint64_t i = 0; i < 500; ++i)
        ASSERT_EQ(buffer[i], test::SampleValue(1000 + i)) << i;
    EXPECT_EQ(converter.GetPosition(), 1500u);
    EXPECT_EQ(converter.Seek(-1, FROM_CURRENT), 1499u);
    ASSERT_EQ(converter.Read(2, buffer.data()), 2u);
    EXPECT_EQ(buffer[0], test::SampleValue(1499));
    EXPECT_EQ(buffer[1], test::SampleValue(1500));

    // The score ends after 200 frames of 240 samples.
    converter.Seek(47900, FROM_BEGIN);
    EXPECT_EQ(converter.Read(500, buffer.data()), 100u);
    EXPECT_EQ(converter.GetPosition(), 48000u);
    EXPECT_EQ(converter.Read(500, buffer.data()), 0u);
}

TEST(SampleFrameConverter, ReachesSamplesPastTwoToTheThirtyOne)
{
    test::FakeSynthesizer synthesizer;
    SampleFrameConverter converter(synthesizer);
    const AnalyzedLabel labels = OneSecond();
    ASSERT_TRUE(converter.Open(labels));
    // 2^31 + 5 samples is 12.4 hours at 48 kHz: still a frame the synthesizer can be sought to.
    const uint64_t far = (uint64_t{1} << 31) + 5;
    EXPECT_EQ(converter.Seek(static_cast<int64_t>(far), FROM_BEGIN), far);
    EXPECT_EQ(converter.GetPosition(), far);
    std::vector<double> buffer(10);
    EXPECT_EQ(converter.Read(10, buffer.data()), 0u);
    EXPECT_EQ(synthesizer.FramePosition(), far / 240);

    // A frame beyond what the synthesizer's 32-bit seek reaches is a failed seek, not a wrapped one.
    converter.Seek(static_cast<int64_t>(uint64_t{240} << 31), FROM_BEGIN);
    EXPECT_EQ(test::MessageOf<SynthesizerException>([&] { converter.Read(10, buffer.data()); }),
              "SampleFrameConverter::Read() Failed to seek synthesizer.");
}

TEST(SampleFrameConverter, BlockAlignedSynthesizersGiveOneRowPerRead)
{
    test::FakeSynthesizer synthesizer;
    synthesizer.blockAligned = true;
    SampleFrameConverter converter(synthesizer);
    const AnalyzedLabel labels = OneSecond();
    ASSERT_TRUE(converter.Open(labels));
    std::vector<double> buffer(256);
    ASSERT_EQ(converter.Read(256, buffer.data()), 256u);
    EXPECT_EQ(buffer[255], test::SampleValue(255));
    ASSERT_EQ(converter.Read(256, buffer.data()), 256u);
    EXPECT_EQ(buffer[0], test::SampleValue(256));
    EXPECT_EQ(converter.GetPosition(), 0u);
}

TEST(SampleFrameConverter, GivenExcitationIsSungInPartsOfFrames)
{
    test::FakeSynthesizer synthesizer;
    synthesizer.givenExcitation = true;
    SampleFrameConverter converter(synthesizer);
    const AnalyzedLabel labels = OneSecond();
    ASSERT_TRUE(converter.Open(labels));
    converter.Seek(47800, FROM_BEGIN);
    std::vector<double> buffer(300, 1.5);
    EXPECT_EQ(converter.Read(300, buffer.data()), 200u);
    EXPECT_EQ(buffer[0], 3.0);
    EXPECT_EQ(buffer[199], 3.0);
    EXPECT_EQ(buffer[200], 1.5);
    EXPECT_EQ(converter.GetPosition(), 48000u);
}

} // namespace
} // namespace hvsinger2
