/*
 * Tests a scripted fake, which answers inside the call and keeps what it was asked, and then the
 * desktop's own service, which puts up a real alert window for a driven click to answer. Both are
 * reached through DialogService::get(). A fake takes that place while it is in scope and gives it
 * back on destruction, so its scope decides who answers. Replies come back through callbacks that
 * write into captured locals.
 */
#include "editor/testing/FakeDialogService.h"
#include "editor/testing/Pump.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/DialogService.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace
{

using editor_testing::FakeDialogService;

bool modalLoopRunning()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

TEST(FakeDialogService, AnswersAtOnceAndRecordsTheQuestion)
{
    FakeDialogService fake;
    // Replies are scripted before the questions are asked. A message box that finds none waiting
    // is reported as a failure, as the next test shows.
    fake.replyToNextMessageBox(1);
    fake.replyToNextFileChooser({juce::File("/songs/a.hvsprj")});

    // Both start at values the checks reject, so a callback that never runs can't pass: -1 is no
    // button's number.
    int answer = -1;
    bool modalDuringReply = true;
    DialogService::get().showMessageBox(juce::MessageBoxOptions()
                                            .withTitle("Question")
                                            .withMessage("Save the current project?")
                                            .withButton("Yes")
                                            .withButton("No"),
                                        [&](int button)
                                        {
                                            answer = button;
                                            modalDuringReply = modalLoopRunning();
                                        });
    // Read straight after the call, with no messages pumped, so the reply must have come from
    // inside showMessageBox.
    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(modalDuringReply);
    ASSERT_EQ(fake.messageBoxes.size(), 1u);
    EXPECT_EQ(fake.messageBoxes[0].getMessage(), "Save the current project?");
    // This index counts buttons in the order they were added, so 1 is "No". It isn't the reply
    // number: JUCE gives the last button 0, which makes a reply of 1 "Yes".
    EXPECT_EQ(fake.messageBoxes[0].getButtonText(1), "No");

    juce::Array<juce::File> chosen;
    DialogService::get().chooseFiles({"Open", juce::File("/songs"), "*.hvsprj"},
                                     [&](const juce::Array<juce::File>& files) { chosen = files; });
    EXPECT_EQ(chosen, juce::Array<juce::File>{juce::File("/songs/a.hvsprj")});
    ASSERT_EQ(fake.fileChoosers.size(), 1u);
    EXPECT_EQ(fake.fileChoosers[0].patterns, "*.hvsprj");

    // From here the fake reports failure to its caller, yet it must still record the address and
    // the folder.
    fake.setOpenSucceeds(false);
    EXPECT_FALSE(DialogService::get().openAddress(juce::URL("https://example.org/manual")));
    EXPECT_FALSE(DialogService::get().openFolder(juce::File("/songs")));
    ASSERT_EQ(fake.addresses.size(), 1u);
    EXPECT_EQ(fake.addresses[0].toString(false), "https://example.org/manual");
    EXPECT_EQ(fake.folders, std::vector<juce::File>{juce::File("/songs")});
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 0);
}

TEST(FakeDialogService, AnUnscriptedQuestionFailsTheTestAndIsDismissed)
{
    int answer = -1;
    // Passes if the block raises exactly one non-fatal failure containing the text. The fake lives
    // inside the block, so its destruction is covered too.
    EXPECT_NONFATAL_FAILURE(
        {
            FakeDialogService fake;
            DialogService::get().showMessageBox(juce::MessageBoxOptions().withTitle("Unexpected"),
                                                [&answer](int button) { answer = button; });
        },
        "no reply scripted for the message box \"Unexpected\"");
    // The callback still runs, with 0, so the asker isn't left waiting for an answer.
    EXPECT_EQ(answer, 0);
}

TEST(FakeDialogService, PutsBackTheServiceBefore)
{
    auto* desktop = &DialogService::get();
    {
        FakeDialogService fake;
        EXPECT_EQ(&DialogService::get(), &fake);
    }
    EXPECT_EQ(&DialogService::get(), desktop);
}

// The desktop's own service shows JUCE's alert window and returns at once; a person's click on its
// button, through the alert window's peer, answers.
TEST(DesktopDialogService, MessageBoxIsAnsweredByClickingItsButton)
{
    int answer = -1;
    DialogService::get().showMessageBox(juce::MessageBoxOptions()
                                            .withIconType(juce::MessageBoxIconType::QuestionIcon)
                                            .withTitle("Question")
                                            .withMessage("Save the current project?")
                                            .withButton("Yes")
                                            .withButton("No"),
                                        [&](int button) { answer = button; });
    // Still unanswered: the call came back while the box was open.
    EXPECT_EQ(answer, -1);

    juce::AlertWindow* box = nullptr;
    // The click below goes through the window's peer, so being found isn't enough: the box must be
    // showing and have its peer.
    ASSERT_TRUE(editor_testing::pumpUntil(
        [&]
        {
            box = editor_testing::findOnDesktop<juce::AlertWindow>();
            return box != nullptr && box->isShowing() && box->getPeer() != nullptr;
        },
        "the alert window"));
    auto* no =
        editor_testing::findOnDesktop<juce::TextButton>([](juce::TextButton& b) { return b.getButtonText() == "No"; });
    ASSERT_NE(no, nullptr);

    auto driver = editor_testing::WindowDriver::forDesktopWindow(*box);
    driver->click(driver->centreOf(*no));
    ASSERT_TRUE(editor_testing::pumpUntil([&] { return answer != -1; }, "the reply"));
    // JUCE numbers the last button 0.
    EXPECT_EQ(answer, 0);
    // The reply may come before the window is gone. Waiting for an empty desktop keeps it out of
    // later tests, such as the first one here, which counts desktop windows.
    EXPECT_TRUE(editor_testing::pumpUntil([] { return juce::Desktop::getInstance().getNumComponents() == 0; },
                                          "the alert window to close"));
}

} // namespace
