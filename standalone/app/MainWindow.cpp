/*
 * Ties the window to the command manager, the key mapping file and the main component. The window
 * answers for the whole command list, but passes invocations, menus and recent files on to the
 * main component and only works out names, ticks and disabled states itself. The constructor
 * registers the commands before that component exists, so each method that uses it has to cope
 * with a null pointer. The destructor undoes the links in a fixed order before the content is
 * deleted.
 */
#include "standalone/app/MainWindow.h"

#include "standalone/app/ApplicationMenus.h"
#include "standalone/app/AtomicFileWriter.h"

#include "editor/settings/Config.h"
#include "editor/widgets/CommandTable.h"
#include "standalone/app/MainComponent.h"

namespace
{

constexpr juce::CommandID insertMeasure = 25;
constexpr juce::CommandID insertMeasures = 26;
// The edit mode each of the commands 27-33 selects.
constexpr int editModes[]{-1, 1, 7, 8, 9, 6, 12};

// The ids are listed by group, not by number, and the order is the registration order. The numbers
// 48-51 are in no group, so they are not registered.
juce::Array<juce::CommandID> buildCommandIds()
{
    juce::Array<juce::CommandID> ids;
    // JUCE's standard ids from del (4098) to redo (4105); quit, 4097, is not among them.
    for (juce::CommandID id = 4098; id <= 4105; ++id)
        ids.add(id);
    for (juce::CommandID id = 8193; id <= 8209; ++id)
        ids.add(id);
    ids.add(1);
    ids.add(52);
    for (juce::CommandID id = 2; id <= 12; ++id)
        ids.add(id);
    for (juce::CommandID id : {55, 13, 56, 14, 15, 16, 54})
        ids.add(id);
    for (juce::CommandID id = 17; id <= 24; ++id)
        ids.add(id);
    for (juce::CommandID id : {57, 58, 59, 60, 88})
        ids.add(id);
    for (juce::CommandID id = 25; id <= 47; ++id)
        ids.add(id);
    ids.add(53);
    for (juce::CommandID id = 61; id <= 87; ++id)
        ids.add(id);
    return ids;
}

} // namespace

const juce::Array<juce::CommandID>& MainWindow::CommandIds()
{
    // Built on the first call and kept, so the returned reference stays valid for the life of the
    // program.
    static const juce::Array<juce::CommandID> ids = buildCommandIds();
    return ids;
}

MainWindow::MainWindow(const juce::String& name, const juce::String& commandLinePath,
                       juce::ApplicationCommandManager* commands, const MainServices& services)
    : juce::DocumentWindow(
          name, juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
          juce::DocumentWindow::allButtons, true),
      commandManager(commands), config(services.config != nullptr ? *services.config : Config::getInstance())
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (commandManager != nullptr)
    {
        // Lets key presses that reach the window trigger commands through the mappings.
        addKeyListener(commandManager->getKeyMappings());
        commandManager->setFirstCommandTarget(this);
        // Calls back into getAllCommands and getCommandInfo right away, while there is no content
        // yet; flags that depend on the main component get their real values in later queries.
        commandManager->registerAllCommandsForTarget(this);
        setApplicationCommandManagerToWatch(commandManager);
    }
    setUsingNativeTitleBar(true);

    // A path that names no existing file still starts the new project; the status bar says why.
    const juce::File path = commandLinePath.isNotEmpty()
                                ? juce::File::getCurrentWorkingDirectory().getChildFile(commandLinePath)
                                : juce::File();
    auto* content = new MainComponent(commandManager, true, services);
    // The window takes ownership and adopts the content's size, which centreWithSize uses below.
    // From here on the content can find its window, which OpenSolution needs to set the title.
    setContentOwned(content, true);
    if (commandLinePath.isNotEmpty() && !path.exists())
        content->showStatusMessage(1, TRANS("File does not exist."));
    setName(content->MakeTitle(name));
    if (path.existsAsFile())
        content->OpenSolution(path.getFullPathName());

    setResizable(true, true);
    centreWithSize(getWidth(), getHeight());
    setResizeLimits(minimumSize, minimumSize, maximumSize, maximumSize);
    setVisible(true);
    setMenuBar(this, getLookAndFeel().getDefaultMenuBarHeight());

    // Restored last, so that a saved placement wins over the centred default and is applied with
    // the size limits in force.
    const auto state = config.getWindowState();
    if (state.isNotEmpty())
        restoreWindowStateFromString(state);
}

// The placement is saved first, while the window is still whole. The menu bar and the command
// links go next, because both lead to the main component, and the content is deleted last. The
// command manager is not owned and lives on, so it must keep no pointer to this window.
MainWindow::~MainWindow()
{
    JUCE_ASSERT_MESSAGE_THREAD
    config.setWindowState(getWindowStateAsString());
    setMenuBar(nullptr);
    setApplicationCommandManagerToWatch(nullptr);
    if (commandManager != nullptr)
    {
        if (listeningToKeys)
            commandManager->getKeyMappings()->removeChangeListener(this);
        removeKeyListener(commandManager->getKeyMappings());
        // Another object may have become the first target in the meantime; its registration is
        // left alone.
        if (commandManager->getFirstCommandTarget(0) == this)
            commandManager->setFirstCommandTarget(nullptr);
    }
    clearContentComponent();
}

MainComponent* MainWindow::getMainComponent() const
{
    return dynamic_cast<MainComponent*>(getContentComponent());
}

juce::File MainWindow::keyMappingFile() const
{
    return config.getSettingsFolder().getChildFile("standalone_keymap.xml");
}

// Call after construction, when the commands the mappings refer to are registered. A missing or
// unparsable file leaves the mappings as they are. The flag prevents a second registration when
// called again and tells the destructor whether there is one to remove.
void MainWindow::loadKeyMappings()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (commandManager == nullptr || commandManager->getKeyMappings() == nullptr)
        return;
    auto* mappings = commandManager->getKeyMappings();
    const auto file = keyMappingFile();
    if (file.existsAsFile())
        if (auto xml = juce::parseXML(file))
            mappings->restoreFromXml(*xml);
    if (!listeningToKeys)
    {
        mappings->addChangeListener(this);
        listeningToKeys = true;
    }
}

void MainWindow::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (commandManager == nullptr || source != commandManager->getKeyMappings())
        return;
    // Passing false writes the full set of mappings and not just the differences from the
    // defaults.
    auto xml = commandManager->getKeyMappings()->createXml(false);
    if (xml == nullptr)
        return;
    const auto folder = config.getSettingsFolder();
    if (folder == juce::File() || !folder.createDirectory())
        return;
    AtomicFileWriter::writeText(keyMappingFile(), xml->toString());
}

// Closing goes through the application's quit request instead of deleting the window here, so the
// application decides whether and when to end.
void MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

// The position of a name is the menuIndex that getMenuForIndex hands to buildMenu, so the two must
// keep the same order.
juce::StringArray MainWindow::getMenuBarNames()
{
    return {TRANS("File"), TRANS("Edit"), TRANS("Transport"), TRANS("Help")};
}

juce::PopupMenu MainWindow::getMenuForIndex(int menuIndex, const juce::String&)
{
    if (auto* main = getMainComponent())
        return main->buildMenu(menuIndex);
    return {};
}

void MainWindow::menuItemSelected(int itemId, int)
{
    // Command items reach the command manager and action items run themselves.
    if (!ApplicationMenus::isRecentFileId(itemId))
        return;
    // Turns the menu id into a zero-based position in the list: the first recent file id gives 0.
    if (auto* main = getMainComponent())
        main->OpenRecentFile(itemId - ApplicationMenus::firstRecentFileId);
}

juce::ApplicationCommandTarget* MainWindow::getNextCommandTarget()
{
    return findFirstTargetParentComponent();
}

void MainWindow::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    commands.addArray(CommandIds());
}

// Starts from the fixed description of the command and then adds what depends on the current
// state. The seven edit mode ids go through editModes, so command 30, the fourth, is ticked when
// mode 8 is active, while the six tool ids map straight to 0-5. Without a main component nothing
// is ticked, and undo, redo and the insert commands are disabled.
void MainWindow::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& result)
{
    getProgramCommandInfo(id, result);
    auto* main = getMainComponent();
    // Clears as well as sets, so a flag already present in the fixed description cannot survive
    // when the state says otherwise.
    const auto setFlag = [&result](int flag, bool on)
    {
        if (on)
            result.flags |= flag;
        else
            result.flags &= ~flag;
    };
    if (id == juce::StandardApplicationCommandIDs::undo || id == juce::StandardApplicationCommandIDs::redo)
    {
        const bool undo = id == juce::StandardApplicationCommandIDs::undo;
        auto* undoManager = main != nullptr ? main->getUndoManager() : nullptr;
        if (undoManager != nullptr)
        {
            result.description = undo ? undoManager->getUndoDescription() : undoManager->getRedoDescription();
            setFlag(juce::ApplicationCommandInfo::isDisabled,
                    !(undo ? undoManager->canUndo() : undoManager->canRedo()));
        }
        else
            setFlag(juce::ApplicationCommandInfo::isDisabled, true);
    }
    else if (id == insertMeasure || id == insertMeasures)
        setFlag(juce::ApplicationCommandInfo::isDisabled, main == nullptr || main->IsPlaying());
    else if (id >= SongEditorCommandIds::firstEditMode && id < SongEditorCommandIds::firstEditMode + 7)
        setFlag(juce::ApplicationCommandInfo::isTicked,
                main != nullptr && main->IsEditMode(editModes[id - SongEditorCommandIds::firstEditMode]));
    else if (id >= SongEditorCommandIds::firstEditTool && id < SongEditorCommandIds::firstEditTool + 6)
        setFlag(juce::ApplicationCommandInfo::isTicked,
                main != nullptr && main->IsEditTool(id - SongEditorCommandIds::firstEditTool));
}

bool MainWindow::perform(const InvocationInfo& info)
{
    if (auto* main = getMainComponent())
        return main->perform(info);
    return false;
}
