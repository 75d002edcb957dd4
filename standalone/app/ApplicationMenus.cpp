/*
 * Builds the application's drop-down menus from the command manager and opens a file picked from
 * the recent list. buildMenu fills one menu per index with two kinds of item: command items, whose
 * name and enabled state come from the command manager, and plain items, which carry a callback.
 * State such as the undo names, the loop tick and the recent files is read while the menu is
 * built, so a menu shows how things stood at that moment. A last pass over the finished menu,
 * submenus included, rewrites the shortcut texts. OpenRecentFile checks that the file still
 * exists, then opens it behind the save confirmation.
 */
#include "standalone/app/ApplicationMenus.h"

#include "editor/settings/Config.h"
#include "standalone/app/MainComponent.h"

namespace
{

// These must equal the IDs the commands are registered under: JUCE adds no item for an ID its
// command manager does not know.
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
    // With no registered info to copy there is nothing to tick, so the case is left to JUCE's own
    // call.
    if (registered == nullptr)
    {
        menu.addCommandItem(&commands, id, text);
        return;
    }
    // A copy, because getTargetForCommand overwrites it with the target's current flags; the
    // registered info stays as it was.
    juce::ApplicationCommandInfo info(*registered);
    const auto* target = commands.getTargetForCommand(id, info);
    juce::PopupMenu::Item item(text);
    // The ID and the manager together make this a command item: choosing it invokes the command,
    // and writeReadableShortcuts skips an item that lacks either.
    item.itemID = id;
    item.commandManager = &commands;
    // A command that nothing can currently handle is greyed out, as is one whose target reports it
    // disabled.
    item.isEnabled = target != nullptr && (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    item.isTicked = ticked;
    menu.addItem(std::move(item));
}

juce::String commandName(juce::CommandID id, juce::ApplicationCommandManager& commands)
{
    return TRANS(commands.getNameOfCommand(id));
}

// A key as a menu shows it: "Ctrl+S", "Space", "Num 0", "*" (JUCE's own text reads "spacebar",
// "numpad 0" and "shortcut: '*'").
juce::String readableKey(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // An invalid key press has code 0; the empty text is dropped later by writeReadableShortcuts.
    if (code == 0)
        return {};
    juce::String text;
    // Modifiers come in a fixed order, so S held with Alt, Shift and Ctrl reads
    // "Ctrl+Shift+Alt+S".
    const auto mods = key.getModifiers();
    if (mods.isCtrlDown())
        text << "Ctrl+";
    if (mods.isShiftDown())
        text << "Shift+";
    if (mods.isAltDown())
        text << "Alt+";
    // JUCE's key codes differ by platform and are defined in its own sources, so the table is
    // filled on the first call, not during static initialisation.
    static const std::pair<int, const char*> names[]{
        {juce::KeyPress::spaceKey, "Space"},
        {juce::KeyPress::returnKey, "Enter"},
        {juce::KeyPress::escapeKey, "Esc"},
        {juce::KeyPress::backspaceKey, "Backspace"},
        {juce::KeyPress::deleteKey, "Delete"},
        {juce::KeyPress::insertKey, "Insert"},
        {juce::KeyPress::tabKey, "Tab"},
        {juce::KeyPress::leftKey, "Left"},
        {juce::KeyPress::rightKey, "Right"},
        {juce::KeyPress::upKey, "Up"},
        {juce::KeyPress::downKey, "Down"},
        {juce::KeyPress::homeKey, "Home"},
        {juce::KeyPress::endKey, "End"},
        {juce::KeyPress::pageUpKey, "Page Up"},
        {juce::KeyPress::pageDownKey, "Page Down"},
        {juce::KeyPress::numberPadAdd, "Num +"},
        {juce::KeyPress::numberPadSubtract, "Num -"},
        {juce::KeyPress::numberPadMultiply, "Num *"},
        {juce::KeyPress::numberPadDivide, "Num /"},
        {juce::KeyPress::numberPadDecimalPoint, "Num ."},
        {juce::KeyPress::numberPadEquals, "Num ="},
        {juce::KeyPress::numberPadDelete, "Num Delete"},
    };
    // Named keys are matched before the ranges below, so a name wins even where a platform's code
    // for that key is also a printable character.
    for (const auto& [keyCode, name] : names)
        if (code == keyCode)
            return text + name;
    // Relies on the ten digit codes being consecutive: numberPad0 + 7 gives "Num 7".
    if (code >= juce::KeyPress::numberPad0 && code <= juce::KeyPress::numberPad9)
        return text + "Num " + juce::String(code - juce::KeyPress::numberPad0);
    // F1 to F16 are consecutive too: F5 lies 4 above F1Key, and 1 + 4 gives "F5".
    if (code >= juce::KeyPress::F1Key && code <= juce::KeyPress::F16Key)
        return text + "F" + juce::String(1 + code - juce::KeyPress::F1Key);
    // Printable ASCII without the space, codes 33 to 126. Letters are shown in upper case, so 's'
    // (115) and 'S' (83) both read "S".
    if (code > ' ' && code < 127)
        return text +
               juce::String::charToString(juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(code)));
    return text + key.getTextDescription();
}

// Every command item of the menu and its submenus with its keys written as readableKey writes them.
void writeReadableShortcuts(juce::PopupMenu& menu, juce::ApplicationCommandManager& commands)
{
    // The true makes the iterator descend into submenus; getItem returns a reference, so the items
    // are changed in place.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        auto& item = it.getItem();
        // Separators, submenu headings, callback items and recent files have no command manager,
        // and so no key mappings to look up.
        if (item.commandManager == nullptr || item.itemID == 0)
            continue;
        juce::StringArray keys;
        // Different key presses can read the same, such as 's' and 'S', and are then listed once.
        for (const auto& key : commands.getKeyMappings()->getKeyPressesAssignedToCommand(item.itemID))
            keys.addIfNotAlreadyThere(readableKey(key));
        // Done before joining, or an empty text would leave a stray ", " in the list.
        keys.removeEmptyStrings();
        item.shortcutKeyDescription = keys.joinIntoString(", ");
    }
}

} // namespace

juce::PopupMenu MainComponent::buildMenu(int menuIndex)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::PopupMenu menu;
    // Without a command manager the menu is returned empty, callback items included.
    if (commandManager == nullptr)
        return menu;
    auto& commands = *commandManager;
    const juce::Component::SafePointer<MainComponent> safe(this);
    // Action items run later from the message queue; the component may be gone by then.
    const auto action = [safe](void (MainComponent::*method)())
    {
        // Both captures are copies, since the callback outlives this call. The method pointer's
        // type admits members without arguments only.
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
        // Named by what they write, with the extension where the kind alone does not say it.
        exportMenu.addItem("ZQX " + TRANS("Project") + "...", action(&MainComponent::ExportZQX));
        exportMenu.addItem("MIDI...", action(&MainComponent::ExportMIDI));
        exportMenu.addItem(TRANS("Mobile Project") + " (.hvmsln)...", action(&MainComponent::ExportMobileProject));
        exportMenu.addSeparator();
        exportMenu.addItem(TRANS("Song Track") + " (.hvsprj)...", action(&MainComponent::ExportTrackData));
        exportMenu.addItem("ZQXT " + TRANS("Project") + "...", action(&MainComponent::ExportZQXT));
        exportMenu.addItem("MusicXML...", action(&MainComponent::ExportMusicXML));
        exportMenu.addItem("WAV...", action(&MainComponent::ExportWAVPerTrack));
        // addSubMenu takes the menu by value, so the submenu has to be complete by this point.
        menu.addSubMenu(TRANS("Export"), exportMenu);
        menu.addSeparator();

        juce::PopupMenu recentMenu;
        // The ID carries the list index: the third file gets firstRecentFileId + 2. The cap keeps
        // these IDs within a block of maxRecentFiles.
        for (int i = 0; i < recentFiles.getNumFiles() && i < ApplicationMenus::maxRecentFiles; ++i)
            recentMenu.addItem(ApplicationMenus::firstRecentFileId + i, recentFiles.getFile(i).getFullPathName());
        menu.addSubMenu(TRANS("Open Recent"), recentMenu);
        menu.addSeparator();
        // Quitting goes through the application object, so this callback needs no pointer to the
        // component.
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
        // An empty name, as when there is nothing to undo, is not looked up for translation.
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
        // The tick comes from the setting itself, not from the command's flags.
        addTickedCommandItem(menu, commands, kReturnToStart, commandName(kReturnToStart, commands),
                             config().getReturnToStartPosition());
        menu.addSeparator();
        // Without a controller the loop item is shown unticked.
        addTickedCommandItem(menu, commands, kLoop, commandName(kLoop, commands),
                             controller != nullptr && controller->GetPlayHead().isLooping());
        menu.addSeparator();
        menu.addCommandItem(&commands, kReturnToZero, commandName(kReturnToZero, commands));
        break;
    }
    case ApplicationMenus::help:
    {
        // Written out as a lambda because checkForUpdate takes an argument, which the action
        // helper cannot pass.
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
    // Has to follow the switch, as it changes items already added; an unknown index leaves it
    // nothing to do.
    writeReadableShortcuts(menu, commands);
    return menu;
}

void MainComponent::OpenRecentFile(int index)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto file = recentFiles.getFile(index);
    // An index outside the list yields an empty path and ends here too, as does a path that is now
    // a folder.
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
    {
        recentFiles.removeFile(file);
        showStatusMessage(1, TRANS("File does not exist."));
        return;
    }
    // As Open does: the current project's changes are saved or dropped only when the user says so.
    const juce::Component::SafePointer<MainComponent> safe(this);
    // The path is captured as text, not as the index, because the recent list may change before
    // the user answers.
    ConfirmSave(
        [safe, path = file.getFullPathName()]
        {
            if (auto* self = safe.getComponent())
                self->OpenSolution(path);
        });
}
