#pragma once
// The program's modal seam when a test runs it as a process: every question is answered from a file
// of scripted answers, one line each ("2" a button number, "file PATH", or "cancel"), and written to
// "<file>.asked" as one JSON line (kind, title, message and buttons, or the chooser's title and
// pattern; a reveal as "reveal" with the file). A question the script has no line for is answered as cancelled and
// marked unanswered. Nothing is shown, no browser or file manager is started.
//
// Message thread.

#include "editor/widgets/DialogService.h"

#include <optional>

class ScriptedDialogService final : public DialogService
{
public:
    explicit ScriptedDialogService(const juce::File& answers);

    void showMessageBox(const juce::MessageBoxOptions& options, MessageBoxReply reply) override;
    void chooseFiles(const FileRequest& request, FileReply reply) override;
    bool openAddress(const juce::URL& address) override;
    bool openFolder(const juce::File& folder) override;
    void revealFile(const juce::File& file) override;

private:
    // The next line, or nothing when the script has run out.
    std::optional<juce::String> nextAnswer();
    void record(juce::DynamicObject::Ptr question, bool answered);

    juce::File askedFile;
    juce::StringArray answers;
    int next = 0;
};
