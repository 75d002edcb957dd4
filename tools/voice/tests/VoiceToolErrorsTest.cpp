// voxtrel-voice refuses input it cannot use, naming the file, the line and the field, and exits with
// a failure instead of writing a voice without models.

#include "engine/testing/RunProgram.h"
#include "engine/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace hvsinger2
{
namespace
{

// Each case runs the real tool as a separate process on a small model folder, then checks three
// things: the exit status, the error text and that no output file exists. A new case needs only a
// row in the table.
TEST(VoiceToolErrors, AMalformedModelLineIsRefusedWithItsPlace)
{
    const struct
    {
        const char* models;
        // Searched for as a substring, so text around it, such as a folder before models.txt, does
        // not matter. Line numbers count from 1 and include blank and comment lines: in the second
        // case a blank line and a comment put the bad line at 3.
        const char* message;
    } cases[] = {
        {"FFNN - ffnn.onnx 11 1 1\nCNN1 - cnn1.onnx 670 x 512\n",
         "models.txt:2: field 5 (outputs): \"x\" is not a whole number"},
        {"\n# kind language file inputs outputs segment\nFFNN - ffnn.onnx 11 1\n",
         "models.txt:3: a model line has 6 fields (kind language file inputs outputs segment length), this one 5"},
        {"FFNN - ffnn.onnx -11 1 1\n", "models.txt:1: field 4 (inputs): \"-11\" is not a whole number"},
        {"UNIQUE_CTXNN xx_XX unique.onnx 677 1 1\n", "models.txt:1: field 2 (language): \"xx_XX\" is not a language"},
        {"DNN - dnn.onnx 1 1 1\n", "models.txt:1: field 1 (kind): unknown model kind DNN"},
        {"\n\n", "models.txt: lists no model"},
    };
    for (const auto& c : cases)
    {
        // EXPECT failures do not stop the loop, so the trace tells which input failed.
        SCOPED_TRACE(c.models);
        const test::TempFolder folder("voice-tool");
        folder.Write("models/settings.conf", "");
        folder.Write("models/questions.txt", "");
        folder.Write("models/models.txt", c.models);
        // Only ffnn.onnx is written. The other model files named in the cases do not exist, so
        // those cases also require the line's own error to be the one reported.
        folder.Write("models/ffnn.onnx", "model");
        const test::ProgramResult result =
            test::RunProgram({VOXTREL_VOICE_TOOL, "assemble", folder.File("models"), folder.File("Out.voice")});
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
        EXPECT_FALSE(std::filesystem::exists(folder.File("Out.voice")));
    }
}

TEST(VoiceToolErrors, ABadRecipeNumberIsRefusedWithItsPlace)
{
    const test::TempFolder folder("voice-tool");
    // The value ends in the letter O, not a zero, so a parser that stopped after the leading
    // digits would wrongly accept 24.
    const std::string recipe = folder.Write("bad.recipe", "# a recipe\n"
                                                          "parameter SAMPLING_FREQUENCY 48000\n"
                                                          "parameter FRAME_PERIOD 24O\n"
                                                          "parameter MGC_ORDER 39\n"
                                                          "parameter ALPHA 0.55\n");
    std::filesystem::create_directory(folder.File("renderings"));
    const test::ProgramResult result =
        test::RunProgram({VOXTREL_VOICE_TOOL, "analyse", recipe, folder.File("table"), folder.File("renderings")});
    EXPECT_NE(result.status, 0);
    // The message must begin with the same path that was passed to the tool.
    EXPECT_NE(result.errors.find(recipe + ":3: parameter FRAME_PERIOD: \"24O\" is not a number"), std::string::npos)
        << result.errors;
    EXPECT_FALSE(std::filesystem::exists(folder.File("table")));
}

} // namespace
} // namespace hvsinger2
