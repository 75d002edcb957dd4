#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/foundation/Stream.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/ImageBytes.h"
#include "engine/testing/TempFolder.h"
#include "engine/voice/SavingNotifiers.h"
#include "engine/voice/SynthesisCondition.h"

namespace hvsinger2
{
namespace
{

using Manager = SynthesisCondition::NotifierManager;

// Records what a receiver sees; answers `answer` samples for the next block.
class RecordingNotifier : public ISynthesisNotifier
{
public:
    void NotifyBegin(uint64_t rate) override { events.push_back("begin " + std::to_string(rate)); }
    uint64_t NotifySamples(const std::vector<double>& samples) override
    {
        lastBlock = &samples;
        received.insert(received.end(), samples.begin(), samples.end());
        return answer;
    }
    void NotifyEnd(const StatusCode& status) override { events.push_back("end " + std::to_string(status.GetCode())); }

    uint64_t answer = 7;
    std::vector<std::string> events;
    std::vector<double> received;
    const std::vector<double>* lastBlock = nullptr;
};

uint32_t U32(const std::string& bytes, size_t offset)
{
    return test::LeAt<uint32_t>(bytes, offset);
}

uint16_t U16(const std::string& bytes, size_t offset)
{
    return test::LeAt<uint16_t>(bytes, offset);
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(SampleConversion, RoundsHalvesAwayFromZeroAndClampsInsteadOfWrapping)
{
    const struct
    {
        double sample;
        int16_t expected;
    } sixteen[] = {{32767.4, 32767}, {40000, 32767},     {-32768.6, -32768}, {-1e300, -32768},
                   {-0.5, -1},       {0.5, 1},           {1.5, 2},           {2.5, 3},
                   {0.49, 0},        {-32767.5, -32768}, {std::nan(""), 0},  {1e300, 32767}};
    for (const auto& c : sixteen)
        EXPECT_EQ(ConvertTo16Bit(c.sample), c.expected) << c.sample;
    // Everywhere in range as std::round: random samples, and each side of every 64th half.
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> anywhere(-32768.0, 32767.0);
    const auto rounded = [](double sample) { return static_cast<int16_t>(std::round(sample)); };
    for (int i = 0; i < 200000; ++i)
    {
        const double sample = anywhere(random);
        ASSERT_EQ(ConvertTo16Bit(sample), rounded(sample)) << sample;
    }
    for (double half = -32767.5; half < 32767.0; half += 64.0)
        for (const double sample : {half, std::nextafter(half, 0.0), std::nextafter(half, half * 2.0)})
            ASSERT_EQ(ConvertTo16Bit(sample), rounded(sample)) << sample;

    using Bytes = std::array<uint8_t, 3>;
    const struct
    {
        double sample;
        Bytes expected;
    } twentyFour[] = {{1.0, {0x00, 0x01, 0x00}},      {-1.0, {0x00, 0xFF, 0xFF}},
                      {32767.99, {0xFD, 0xFF, 0x7F}}, {40000, {0xFF, 0xFF, 0x7F}},
                      {-40000, {0x00, 0x00, 0x80}},   {32767.998, {0xFF, 0xFF, 0x7F}},
                      {-32768.0, {0x00, 0x00, 0x80}}, {std::nan(""), {0x00, 0x00, 0x00}}};
    for (const auto& c : twentyFour)
        EXPECT_EQ(ConvertTo24Bit(c.sample), c.expected) << c.sample;

    EXPECT_EQ(ConvertTo32BitFloat(16384), 0.5f);
    EXPECT_EQ(ConvertTo32BitFloat(-32768), -1.0f);
    EXPECT_EQ(ConvertTo32BitFloat(40000), 1.0f);
    EXPECT_EQ(ConvertTo32BitFloat(-1e9), -1.0f);
    EXPECT_EQ(ConvertTo32BitFloat(std::nan("")), 0.0f);
}

TEST(NotifierManager, ScalesByTheVolumeAndFansOutInOrder)
{
    Manager manager;
    RecordingNotifier user;
    std::vector<double> buffer{9, 9, 9};
    manager.SetUserNotifier(&user);
    manager.SetWaveformBuffer(&buffer);

    // A gain of exactly 1 hands the receivers the block itself.
    const std::vector<double> block{10000.0, -2.0};
    manager.NotifyBegin(44100);
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(manager.NotifySamples(block), 7u);
    EXPECT_EQ(user.lastBlock, &block);

    // The fixed volume of every run, 1 dB.
    manager.SetVolume(1.0);
    EXPECT_EQ(manager.NotifySamples(block), 7u);
    EXPECT_NE(user.lastBlock, &block);
    EXPECT_NEAR(user.received[2], 11220.18, 0.005);
    EXPECT_NEAR(buffer[2], 11220.18, 0.005);
    EXPECT_EQ(buffer.size(), 4u);

    manager.SetVolume(1e9);
    EXPECT_NEAR(manager.GetGain(), 1e5, 1e-6);
    manager.SetVolume(-1e9);
    EXPECT_NEAR(manager.GetGain() / 1e-50, 1.0, 1e-9);

    EXPECT_EQ(manager.Finish(StatusCode(3)).GetCode(), 3);
    EXPECT_EQ(user.events, (std::vector<std::string>{"begin 44100", "end 3"}));

    // Without a caller's notifier the block's length is the answer.
    Manager alone;
    EXPECT_EQ(alone.NotifySamples(block), 2u);
}

TEST(NotifierManager, AnUnknownFormatFailsAtTheStartBeforeTheBufferIsTouched)
{
    test::TempFolder folder("voice-wav");
    Manager manager;
    RecordingNotifier user;
    std::vector<double> buffer{1, 2};
    manager.SetUserNotifier(&user);
    manager.SetWaveformBuffer(&buffer);
    manager.SetSavingFile(folder.File("out.wav"), 3);
    EXPECT_EQ(test::MessageOf<StreamException>([&] { manager.NotifyBegin(48000); }), "Invalid saving notifier");
    EXPECT_EQ(user.events, std::vector<std::string>{"begin 48000"});
    EXPECT_EQ(buffer.size(), 2u);
    EXPECT_TRUE(FolderEntries(folder.Path()).empty());

    manager.SetSavingFile(folder.File("missing-folder/out.wav"), SynthesisCondition::kFormat16Bit);
    EXPECT_EQ(test::MessageOf<StreamException>([&] { manager.NotifyBegin(48000); }), "Fail to open wav file.");
}

TEST(WavSaving, WritesTheHeaderOfEachFormat)
{
    const struct
    {
        uint64_t format;
        uint16_t tag, blockAlign, bits;
        uint32_t byteRate;
    } formats[] = {{SynthesisCondition::kFormat16Bit, 1, 2, 16, 96000},
                   {SynthesisCondition::kFormat24Bit, 1, 3, 24, 144000},
                   {SynthesisCondition::kFormatFloat, 3, 4, 32, 192000}};
    for (const auto& f : formats)
    {
        SCOPED_TRACE(f.bits);
        test::TempFolder folder("voice-wav");
        const std::string path = folder.File("song.wav");
        Manager manager;
        manager.SetSavingFile(path, f.format);
        manager.NotifyBegin(48000);
        std::vector<double> block(1000, 16384.0);
        for (int i = 0; i < 48; ++i)
            manager.NotifySamples(block);
        ASSERT_EQ(manager.Finish(StatusCode()).GetCode(), 0);

        const std::string bytes = test::ReadFile(path);
        const uint32_t data = 48000u * f.blockAlign;
        ASSERT_EQ(bytes.size(), 44u + data);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(U32(bytes, 4), 36u + data);
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(U32(bytes, 16), 16u);
        EXPECT_EQ(U16(bytes, 20), f.tag);
        EXPECT_EQ(U16(bytes, 22), 1u);
        EXPECT_EQ(U32(bytes, 24), 48000u);
        EXPECT_EQ(U32(bytes, 28), f.byteRate);
        EXPECT_EQ(U16(bytes, 32), f.blockAlign);
        EXPECT_EQ(U16(bytes, 34), f.bits);
        // No "fact" chunk, even for floats: the samples follow the fmt chunk.
        EXPECT_EQ(bytes.substr(36, 4), "data");
        EXPECT_EQ(U32(bytes, 40), data);
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"song.wav"});
    }
}

TEST(WavSaving, ReplacesTheTargetOnlyWhenTheRunEndedNormally)
{
    test::TempFolder folder("voice-wav");
    const std::string path = folder.Write("song.wav", "the earlier export");
    const std::vector<double> block(100, 1.0);
    for (const uint8_t status : {StatusCode::kFailure, StatusCode::kStreamError, StatusCode::kSuccess})
    {
        SCOPED_TRACE(int(status));
        Manager manager;
        RecordingNotifier user;
        manager.SetUserNotifier(&user);
        manager.SetSavingFile(path, SynthesisCondition::kFormat16Bit);
        manager.NotifyBegin(22050);
        manager.NotifySamples(block);
        // While the run goes on, the target is untouched.
        EXPECT_EQ(test::ReadFile(path), "the earlier export");
        EXPECT_EQ(manager.Finish(StatusCode(status)).GetCode(), status);
        EXPECT_EQ(user.events.back(), "end " + std::to_string(status));
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"song.wav"});
        if (status != StatusCode::kSuccess)
        {
            EXPECT_EQ(test::ReadFile(path), "the earlier export");
        }
    }
    EXPECT_EQ(test::ReadFile(path).size(), 244u);

    // A replaced saving notifier leaves no temporary file behind.
    {
        Manager manager;
        manager.SetSavingFile(path, SynthesisCondition::kFormat24Bit);
        manager.NotifyBegin(22050);
        manager.ResetSavingFile();
    }
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"song.wav"});
}

TEST(WavSaving, AFileThatCannotBeCompletedFailsTheRun)
{
    test::TempFolder folder("voice-wav");
    // A folder in the way of the target: the finished file cannot be renamed over it.
    folder.Write("taken.wav/keep", "x");
    Manager manager;
    RecordingNotifier user;
    std::vector<double> buffer;
    manager.SetUserNotifier(&user);
    manager.SetWaveformBuffer(&buffer);
    manager.SetSavingFile(folder.File("taken.wav"), SynthesisCondition::kFormat16Bit);
    manager.NotifyBegin(48000);
    manager.NotifySamples(std::vector<double>(10, 1.0));
    EXPECT_EQ(manager.Finish(StatusCode()).GetCode(), StatusCode::kStreamError);
    EXPECT_EQ(user.events.back(), "end 2");
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"taken.wav"});
}

} // namespace
} // namespace hvsinger2
