#pragma once
// The one door to the desktop's modal questions: file choosers, message boxes and opening an address
// or a folder. Everything in the editor asks through DialogService::get(), so that tests install a
// fake that answers at once and records the question, and no test blocks in a dialog or starts a
// program. Every method runs on the message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class DialogService
{
public:
    // What a file chooser asks: JUCE's own FileChooser settings and FileBrowserComponent flags.
    struct FileRequest
    {
        juce::String title;
        juce::File initialFileOrFolder;
        juce::String patterns;
        int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    };

    // Receives the button index as JUCE's AlertWindow::showAsync hands it over.
    using MessageBoxReply = std::function<void(int)>;
    // Receives the chosen files; none when the chooser was cancelled.
    using FileReply = std::function<void(const juce::Array<juce::File>&)>;

    virtual ~DialogService() = default;

    // Message thread. Shows the box and returns at once; `reply` runs when it is dismissed.
    virtual void showMessageBox(const juce::MessageBoxOptions& options, MessageBoxReply reply) = 0;
    // Message thread. Shows the chooser and returns at once; `reply` runs when it closes.
    virtual void chooseFiles(const FileRequest& request, FileReply reply) = 0;
    // Message thread. False when no browser could be started.
    virtual bool openAddress(const juce::URL& address) = 0;
    // Message thread. False when no file manager could be started.
    virtual bool openFolder(const juce::File& folder) = 0;
    // Message thread. Shows `file` selected in the file manager; never opens or runs it.
    virtual void revealFile(const juce::File& file) = 0;

    // Message thread. The installed service; the desktop's own one unless a Scope replaced it.
    static DialogService& get();

    // Installs `service` for its lifetime, then puts back the one before.
    class Scope
    {
    public:
        explicit Scope(DialogService& service);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        DialogService* previous;
    };

private:
    static DialogService* installed;
};

// The desktop's own dialogs: JUCE's asynchronous alert window and file chooser, the default browser
// and the file manager.
class DesktopDialogService final : public DialogService
{
public:
    DesktopDialogService();
    ~DesktopDialogService() override;

    void showMessageBox(const juce::MessageBoxOptions& options, MessageBoxReply reply) override;
    void chooseFiles(const FileRequest& request, FileReply reply) override;
    bool openAddress(const juce::URL& address) override;
    bool openFolder(const juce::File& folder) override;
    void revealFile(const juce::File& file) override;

private:
    // Open choosers live until their reply has run.
    std::vector<std::unique_ptr<juce::FileChooser>> choosers;
    JUCE_DECLARE_WEAK_REFERENCEABLE(DesktopDialogService)
};
