#include "standalone/app/ApplicationMenus.h"

#include "editor/settings/Config.h"
#include "standalone/app/MainComponent.h"

namespace
{

constexpr juce::CommandID kSave = 8193;
constexpr juce::CommandID kSaveAs = 8194;
constexpr juce::CommandID kNewProject = 8195;
constexpr juce::CommandID kOpen = 8196;
constexpr juce::CommandID kPlay = 8197;
constexpr juce::CommandID kStop = 8198;
constexpr juce::CommandID kReturnToZero = 8199;
constexpr juce::CommandID kReturnToStart = 8200;
constexpr juce::CommandID kLoop = 8201;

// A command item as JUCE builds one, with the tick taken from `ticked` instead of the command's flags.
void addTickedCommandItem(juce::PopupMenu& menu, juce::ApplicationCommandManager& commands, juce::CommandID id,
                          const juce::String& text, bool ticked)
{
    const auto* registered = commands.getCommandForID(id);
    if (registered == nullptr)
    {
        menu.addCommandItem(&commands, id, text);
        return;
    }
    juce::ApplicationCommandInfo info(*registered);
    const auto* target = commands.getTargetForCommand(id, info);
    juce::PopupMenu::Item item(text);
    item.itemID = id;
    item.commandManager = &commands;
    item.isEnabled = target != nullptr && (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    item.isTicked = ticked;
    menu.addItem(std::move(item));
}

juce::String commandName(juce::CommandID id, juce::ApplicationCommandManager& commands)
{
    return TRANS(commands.getNameOfCommand(id));
}

} // namespace

juce::PopupMenu MainComponent::buildMenu(int menuIndex)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::PopupMenu menu;
    if (commandManager == nullptr)
        return menu;
    auto& commands = *commandManager;
    const juce::Component::SafePointer<MainComponent> safe(this);
    // Action items run later from the message queue; the component may be gone by then.
    const auto action = [safe](void (MainComponent::*method)())
    {
        return [safe, method]
        {
            if (auto* self = safe.getComponent())
                (self->*method)();
        };
    };

    switch (menuIndex)
    {
    case ApplicationMenus::file:
    {
        menu.addCommandItem(&commands, kNewProject, commandName(kNewProject, commands));
        menu.addCommandItem(&commands, kOpen, commandName(kOpen, commands) + "...");
        menu.addSeparator();
        menu.addCommandItem(&commands, kSave, commandName(kSave, commands));
        menu.addCommandItem(&commands, kSaveAs, commandName(kSaveAs, commands) + "...");
        menu.addSeparator();
        menu.addItem(TRANS("Import") + "...", action(&MainComponent::ImportFile));

        juce::PopupMenu exportMenu;
        exportMenu.addItem(TRANS("Audio Mixdown") + "...", action(&MainComponent::ExportAudioMixdown));
        exportMenu.addSeparator();
        exportMenu.addItem("ZQX...", action(&MainComponent::ExportZQX));
        exportMenu.addItem("MIDI...", action(&MainComponent::ExportMIDI));
        exportMenu.addItem("hvmsln...", action(&MainComponent::ExportMobileProject));
        exportMenu.addSeparator();
        exportMenu.addItem("hvsprj...", action(&MainComponent::ExportTrackData));
        exportMenu.addItem("ZQXT...", action(&MainComponent::ExportZQXT));
        exportMenu.addItem("MusicXML...", action(&MainComponent::ExportMusicXML));
        exportMenu.addItem("WAV...", action(&MainComponent::ExportWAVPerTrack));
        menu.addSubMenu(TRANS("Export"), exportMenu);
        menu.addSeparator();

        juce::PopupMenu recentMenu;
        for (int i = 0; i < recentFiles.getNumFiles() && i < ApplicationMenus::maxRecentFiles; ++i)
            recentMenu.addItem(ApplicationMenus::firstRecentFileId + i, recentFiles.getFile(i).getFullPathName());
        menu.addSubMenu(TRANS("Open Recent"), recentMenu);
        menu.addSeparator();
        menu.addItem(TRANS("Quit"),
                     []
                     {
                         if (auto* app = juce::JUCEApplicationBase::getInstance())
                             app->systemRequestedQuit();
                     });
        break;
    }
    case ApplicationMenus::edit:
    {
        auto* undo = getUndoManager();
        const auto transaction = [](const juce::String& name) { return name.isEmpty() ? name : TRANS(name); };
        menu.addCommandItem(&commands, juce::StandardApplicationCommandIDs::undo,
                            TRANS("Undo") + " " + transaction(undo != nullptr ? undo->getUndoDescription() : ""));
        menu.addCommandItem(&commands, juce::StandardApplicationCommandIDs::redo,
                            TRANS("Redo") + " " + transaction(undo != nullptr ? undo->getRedoDescription() : ""));
        menu.addSeparator();
        for (const auto id : {juce::StandardApplicationCommandIDs::cut, juce::StandardApplicationCommandIDs::copy,
                              juce::StandardApplicationCommandIDs::paste, juce::StandardApplicationCommandIDs::del,
                              juce::StandardApplicationCommandIDs::selectAll})
            menu.addCommandItem(&commands, id, commandName(id, commands));
        menu.addSeparator();
        menu.addItem(TRANS("Preference"), action(&MainComponent::ShowPreferenceDialog));
        break;
    }
    case ApplicationMenus::transport:
    {
        menu.addCommandItem(&commands, kPlay, TRANS("Play") + "/" + TRANS("Stop"));
        menu.addCommandItem(&commands, kStop, commandName(kStop, commands));
        addTickedCommandItem(menu, commands, kReturnToStart, commandName(kReturnToStart, commands),
                             config().getReturnToStartPosition());
        menu.addSeparator();
        addTickedCommandItem(menu, commands, kLoop, commandName(kLoop, commands),
                             controller != nullptr && controller->GetPlayHead().isLooping());
        menu.addSeparator();
        menu.addCommandItem(&commands, kReturnToZero, commandName(kReturnToZero, commands));
        break;
    }
    case ApplicationMenus::help:
    {
        menu.addItem(TRANS("Check for Update"),
                     [safe]
                     {
                         if (auto* self = safe.getComponent())
                             self->checkForUpdate(false);
                     });
        menu.addSeparator();
        menu.addItem(TRANS("View Manual"), action(&MainComponent::ViewManual));
        menu.addItem(TRANS("Terms of Use"), action(&MainComponent::ViewTermsOfUse));
        menu.addItem(TRANS("System information"), action(&MainComponent::ShowSystemInformation));
        menu.addItem(TRANS("About Voxtrel"), action(&MainComponent::ShowVersionInformation));
        break;
    }
    default:
        break;
    }
    return menu;
}

void MainComponent::OpenRecentFile(int index)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto file = recentFiles.getFile(index);
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
    {
        recentFiles.removeFile(file);
        showStatusMessage(1, TRANS("File does not exist."));
        return;
    }
    // As Open does: the current project's changes are saved or dropped only when the user says so.
    const juce::Component::SafePointer<MainComponent> safe(this);
    ConfirmSave(
        [safe, path = file.getFullPathName()]
        {
            if (auto* self = safe.getComponent())
                self->OpenSolution(path);
        });
}
