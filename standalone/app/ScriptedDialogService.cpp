/*
 * Answers dialogs from a script loaded whole at construction and logs what was asked. A question
 * that needs an answer takes the next line, is appended to the log, and has its reply posted to
 * the message loop. The lines are matched to questions by order alone, so one extra dialog shifts
 * every later answer.
 */
#include "standalone/app/ScriptedDialogService.h"

ScriptedDialogService::ScriptedDialogService(const juce::File& answerFile)
    : askedFile(answerFile.getSiblingFile(answerFile.getFileName() + ".asked"))
{
    answers.addLines(answerFile.loadFileAsString());
    answers.trim();
    // Runs after the trim, so a line of spaces counts as empty too and uses up no question.
    answers.removeEmptyStrings();
}

std::optional<juce::String> ScriptedDialogService::nextAnswer()
{
    if (next >= answers.size())
        return std::nullopt;
    return answers[next++];
}

void ScriptedDialogService::record(juce::DynamicObject::Ptr question, bool answered)
{
    if (!answered)
        question->setProperty("unanswered", true);
    askedFile.appendText(juce::JSON::toString(juce::var(question.get()), true) + "\n", false, false, "\n");
}

void ScriptedDialogService::showMessageBox(const juce::MessageBoxOptions& options, MessageBoxReply reply)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::DynamicObject::Ptr question = new juce::DynamicObject();
    question->setProperty("kind", "message");
    question->setProperty("title", options.getTitle());
    question->setProperty("message", options.getMessage());
    juce::Array<juce::var> buttons;
    for (int i = 0; i < options.getNumButtons(); ++i)
        buttons.add(options.getButtonText(i));
    question->setProperty("buttons", buttons);
    // The answer is taken before the question is recorded, because the record carries whether
    // there was one.
    const auto answer = nextAnswer();
    record(question, answer.has_value());
    // 0 is what a dismissed box reports.
    const int button = answer && answer->containsOnly("0123456789") ? answer->getIntValue() : 0;
    if (reply)
        juce::MessageManager::callAsync([reply, button] { reply(button); });
}

void ScriptedDialogService::chooseFiles(const FileRequest& request, FileReply reply)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::DynamicObject::Ptr question = new juce::DynamicObject();
    question->setProperty("kind", "file");
    question->setProperty("title", request.title);
    question->setProperty("pattern", request.patterns);
    const auto answer = nextAnswer();
    record(question, answer.has_value());
    juce::Array<juce::File> chosen;
    // "file /tmp/a.wav" chooses /tmp/a.wav. Any other line, "cancel" included, is used up and
    // leaves the list empty, which reports a cancelled chooser.
    if (answer && answer->startsWith("file "))
        chosen.add(juce::File(answer->fromFirstOccurrenceOf("file ", false, false).trim()));
    if (reply)
        juce::MessageManager::callAsync([reply, chosen] { reply(chosen); });
}

bool ScriptedDialogService::openAddress(const juce::URL&)
{
    return false;
}

bool ScriptedDialogService::openFolder(const juce::File&)
{
    return false;
}

void ScriptedDialogService::revealFile(const juce::File& file)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::DynamicObject::Ptr question = new juce::DynamicObject();
    question->setProperty("kind", "reveal");
    question->setProperty("file", file.getFullPathName());
    // A reveal waits for no answer, so it takes no script line and is never marked unanswered.
    record(question, true);
}
