// The scripted answers of a program run by a test: each question takes the next line, is written to
// "<file>.asked", and one beyond the script is cancelled and marked unanswered.
#include "document/testing/WrapperTestSupport.h"
#include "editor/testing/Pump.h"
#include "standalone/app/ScriptedDialogService.h"

#include <gtest/gtest.h>

// Four questions meet three script lines, in the order box, chooser, chooser, box, so one run
// covers a button number, a path, a cancelled chooser and a question past the end.
TEST(ScriptedDialogService, AnswersInOrderAndRecordsEveryQuestion)
{
    const auto folder = TemporaryFolder().getChildFile("voxtrel-answers-" + juce::Uuid().toString());
    folder.createDirectory();
    const auto answers = folder.getChildFile("answers.txt");
    answers.replaceWithText("2\nfile /tmp/song.hvsln\ncancel\n");
    ScriptedDialogService service(answers);

    std::vector<int> buttons;
    std::vector<juce::Array<juce::File>> files;
    const auto box = juce::MessageBoxOptions()
                         .withTitle("Voxtrel")
                         .withMessage("Save the current project?")
                         .withButton("Yes")
                         .withButton("No")
                         .withButton("Cancel");
    // Replies arrive through callbacks that capture the two vectors by reference, one vector for
    // each kind of question.
    service.showMessageBox(box, [&](int b) { buttons.push_back(b); });
    service.chooseFiles({"Open", {}, "*.hvsln"}, [&](const juce::Array<juce::File>& f) { files.push_back(f); });
    service.chooseFiles({"Import", {}, "*.mid"}, [&](const juce::Array<juce::File>& f) { files.push_back(f); });
    service.showMessageBox(box, [&](int b) { buttons.push_back(b); });
    // Both counts must reach two before the checks, which index into files.
    editor_testing::pumpUntil([&] { return buttons.size() == 2 && files.size() == 2; }, "every reply");

    // The first box gets the scripted 2 back unchanged; the second finds the script used up and
    // gets 0.
    EXPECT_EQ(buttons, (std::vector<int>{2, 0}));
    ASSERT_EQ(files[0].size(), 1);
    EXPECT_EQ(files[0][0], juce::File("/tmp/song.hvsln"));
    // A cancelled chooser still calls back, with an empty array.
    EXPECT_TRUE(files[1].isEmpty());

    const auto asked = juce::StringArray::fromLines(folder.getChildFile("answers.txt.asked").loadFileAsString());
    // The record holds one JSON object per line in the order asked, so index 3 is the second box.
    ASSERT_GE(asked.size(), 4);
    const auto first = juce::JSON::parse(asked[0]);
    EXPECT_EQ(first["kind"].toString(), "message");
    EXPECT_EQ(first["message"].toString(), "Save the current project?");
    EXPECT_EQ(first["buttons"].size(), 3);
    // An answered question lacks the key altogether, rather than holding it as false.
    EXPECT_FALSE(first.hasProperty("unanswered"));
    EXPECT_EQ(juce::JSON::parse(asked[1])["pattern"].toString(), "*.hvsln");
    EXPECT_TRUE(static_cast<bool>(juce::JSON::parse(asked[3])["unanswered"]));
    folder.deleteRecursively();
}
