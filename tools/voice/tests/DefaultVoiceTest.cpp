// The installed default voice: it loads through the public voice class, and making it again from
// its recipe gives the same bytes. The remaking runs the Release build's voxtrel-voice (a sanitised
// Debug analysis takes several times longer) and is checked against the voice that build made.

#include "engine/testing/RunProgram.h"
#include "engine/testing/TempFolder.h"
#include "engine/voice/HVNeuralVoice.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hvsinger2
{
namespace
{

TEST(DefaultVoice, LoadsThroughThePublicVoiceClass)
{
    HVNeuralVoice voice;
    EXPECT_EQ(voice.Load(VOXTREL_DEFAULT_VOICE, {}), 0);
}

TEST(DefaultVoice, MakingItAgainGivesTheSameBytes)
{
    const test::TempFolder folder("default-voice");
    std::filesystem::create_directory(folder.File("renderings"));
    const test::ProgramResult analysed = test::RunProgram(
        {VOXTREL_RELEASE_VOICE_TOOL, "analyse", VOXTREL_VOICE_RECIPE, folder.File("table"), folder.File("renderings")});
    ASSERT_EQ(analysed.status, 0) << analysed.errors;
    const test::ProgramResult computed = test::RunProgram(
        {VOXTREL_PYTHON, VOXTREL_VOICE_SCRIPT, VOXTREL_VOICE_RECIPE, folder.File("table"), folder.File("models")});
    ASSERT_EQ(computed.status, 0) << computed.errors;
    const test::ProgramResult assembled =
        test::RunProgram({VOXTREL_RELEASE_VOICE_TOOL, "assemble", folder.File("models"), folder.File("Default.voice")});
    ASSERT_EQ(assembled.status, 0) << assembled.errors;

    const std::string made = test::ReadFile(folder.File("Default.voice"));
    const std::string built = test::ReadFile(VOXTREL_RELEASE_DEFAULT_VOICE);
    EXPECT_EQ(made.size(), built.size());
    EXPECT_TRUE(made == built);
}

} // namespace
} // namespace hvsinger2
