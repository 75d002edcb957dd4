#pragma once
// The modal seam's fake: every question is answered at once, from inside the call, with the reply the
// test scripted, and recorded; nothing is shown and no program starts. A question with no scripted
// reply fails the test and is answered as if dismissed (button 0, no files). Installs itself as
// DialogService::get() for its lifetime. Message thread.

#include "editor/widgets/DialogService.h"

#include <deque>
#include <vector>

namespace editor_testing
{

class FakeDialogService final : public DialogService
{
public:
    FakeDialogService();
    ~FakeDialogService() override;

    // The next message box gets `buttonIndex` (as AlertWindow::showAsync would report it).
    void replyToNextMessageBox(int buttonIndex) { messageBoxReplies.push_back(buttonIndex); }
    // The next file chooser gets `files`; none means cancelled.
    void replyToNextFileChooser(juce::Array<juce::File> files) { fileReplies.push_back(std::move(files)); }
    // What openAddress and openFolder report from now on.
    void setOpenSucceeds(bool succeeds) { openSucceeds = succeeds; }

    void showMessageBox(const juce::MessageBoxOptions& options, MessageBoxReply reply) override;
    void chooseFiles(const FileRequest& request, FileReply reply) override;
    bool openAddress(const juce::URL& address) override;
    bool openFolder(const juce::File& folder) override;
    void revealFile(const juce::File& file) override;

    // The questions, in the order asked.
    std::vector<juce::MessageBoxOptions> messageBoxes;
    std::vector<FileRequest> fileChoosers;
    std::vector<juce::URL> addresses;
    std::vector<juce::File> folders;
    std::vector<juce::File> revealed;

private:
    std::deque<int> messageBoxReplies;
    std::deque<juce::Array<juce::File>> fileReplies;
    bool openSucceeds = true;
    DialogService::Scope scope;
};

} // namespace editor_testing
