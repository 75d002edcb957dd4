/*
 * Hands out the installed dialog service, or the desktop's own when none is installed, and
 * implements the latter with JUCE's asynchronous windows. A Scope remembers the pointer it
 * replaces, so nested scopes must end in reverse order of their creation.
 */
#include "editor/widgets/DialogService.h"

DialogService* DialogService::installed = nullptr;

DialogService& DialogService::get()
{
    if (installed != nullptr)
        return *installed;
    // Built on the first call that finds nothing installed, so a fake installed beforehand keeps
    // it from being created.
    static DesktopDialogService desktop;
    return desktop;
}

DialogService::Scope::Scope(DialogService& service) : previous(installed)
{
    installed = &service;
}

DialogService::Scope::~Scope()
{
    installed = previous;
}

DesktopDialogService::DesktopDialogService() = default;

DesktopDialogService::~DesktopDialogService() = default;

void DesktopDialogService::showMessageBox(const juce::MessageBoxOptions& options, MessageBoxReply reply)
{
    juce::AlertWindow::showAsync(options, std::move(reply));
}

void DesktopDialogService::chooseFiles(const FileRequest& request, FileReply reply)
{
    auto chooser = std::make_unique<juce::FileChooser>(request.title, request.initialFileOrFolder, request.patterns);
    // Stays valid after the move: when the vector grows it moves the owning pointers, not the
    // choosers.
    auto* raw = chooser.get();
    choosers.push_back(std::move(chooser));
    // The deferred clean-up may run after the service is gone; the weak reference then gives null
    // and nothing is erased.
    juce::WeakReference<DesktopDialogService> self(this);
    raw->launchAsync(request.flags,
                     [self, raw, reply = std::move(reply)](const juce::FileChooser& done)
                     {
                         const auto files = done.getResults();
                         if (reply)
                             reply(files);
                         // The chooser cannot be deleted from inside its own callback.
                         juce::MessageManager::callAsync(
                             [self, raw]
                             {
                                 if (auto* service = self.get())
                                     std::erase_if(service->choosers, [raw](const auto& c) { return c.get() == raw; });
                             });
                     });
}

bool DesktopDialogService::openAddress(const juce::URL& address)
{
    return address.launchInDefaultBrowser();
}

bool DesktopDialogService::openFolder(const juce::File& folder)
{
    return folder.startAsProcess();
}

void DesktopDialogService::revealFile(const juce::File& file)
{
    file.revealToUser();
}
