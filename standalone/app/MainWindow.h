#pragma once
// The program's one top-level window: it owns the main component, is the command manager's first
// command target with the program's whole command vocabulary, keeps the user's key mappings in
// "standalone_keymap.xml" and its own placement in "window_state". It is its own menu-bar model.
//
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class Config;
class MainComponent;
struct MainServices;

class MainWindow : public juce::DocumentWindow,
                   public juce::MenuBarModel,
                   public juce::ApplicationCommandTarget,
                   public juce::ChangeListener
{
public:
    static constexpr int minimumSize = 720;
    static constexpr int maximumSize = 32768;

    MainWindow(const juce::String& name, const juce::String& commandLinePath,
               juce::ApplicationCommandManager* commandManager, const MainServices& services);
    ~MainWindow() override;

    // The program's command ids, in registration order.
    static const juce::Array<juce::CommandID>& CommandIds();

    // Restores "standalone_keymap.xml" when it parses, then follows every change of the mappings.
    void loadKeyMappings();

    MainComponent* getMainComponent() const;

    void closeButtonPressed() override;
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int menuIndex, const juce::String& menuName) override;
    void menuItemSelected(int itemId, int menuIndex) override;
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

private:
    juce::File keyMappingFile() const;

    juce::ApplicationCommandManager* commandManager;
    Config& config;
    bool listeningToKeys = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainWindow)
};
