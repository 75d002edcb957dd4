/*
 * Notes each question, then takes the oldest scripted reply from the queue for its kind and hands
 * it to the callback before returning. Message boxes and file choosers have separate queues, so
 * their replies can be scripted independently. Addresses and folders need no script and share one
 * success flag.
 */
#include "editor/testing/FakeDialogService.h"

#include <gtest/gtest.h>

namespace editor_testing
{

// scope is the last member, so it is set up after the queues and lists and goes before them.
FakeDialogService::FakeDialogService() : scope(*this) {}

FakeDialogService::~FakeDialogService()
{
    // A reply left over means that fewer questions were asked than the test expected.
    EXPECT_TRUE(messageBoxReplies.empty()) << messageBoxReplies.size() << " scripted message box replies unused";
    EXPECT_TRUE(fileReplies.empty()) << fileReplies.size() << " scripted file chooser replies unused";
}

void FakeDialogService::showMessageBox(const juce::MessageBoxOptions& options, MessageBoxReply reply)
{
    messageBoxes.push_back(options);
    int answer = 0;
    if (messageBoxReplies.empty())
        ADD_FAILURE() << "no reply scripted for the message box \"" << options.getTitle() << "\": \""
                      << options.getMessage() << "\"";
    else
    {
        answer = messageBoxReplies.front();
        // Removed before the callback runs, so a callback that opens another box gets the next
        // scripted reply.
        messageBoxReplies.pop_front();
    }
    if (reply)
        reply(answer);
}

void FakeDialogService::chooseFiles(const FileRequest& request, FileReply reply)
{
    fileChoosers.push_back(request);
    juce::Array<juce::File> answer;
    if (fileReplies.empty())
        ADD_FAILURE() << "no reply scripted for the file chooser \"" << request.title << "\"";
    else
    {
        answer = fileReplies.front();
        fileReplies.pop_front();
    }
    if (reply)
        reply(answer);
}

bool FakeDialogService::openAddress(const juce::URL& address)
{
    addresses.push_back(address);
    return openSucceeds;
}

bool FakeDialogService::openFolder(const juce::File& folder)
{
    folders.push_back(folder);
    return openSucceeds;
}

void FakeDialogService::revealFile(const juce::File& file)
{
    revealed.push_back(file);
}

} // namespace editor_testing
