#pragma once
// The system information view: a read-only report of machine and program facts, with a button that
// copies the whole report, CR LF line ends included, to the clipboard. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

// The machine facts the report lists; ofThisMachine() asks the system, tests fill their own.
struct SystemFacts
{
    juce::String deviceName;
    juce::String cpuBrand;
    juce::int64 memoryBytes = 0;
    juce::String operatingSystem;
    bool hasAvx = false;

    static SystemFacts ofThisMachine();
};

class SystemInfoComponent : public juce::Component
{
public:
    // The standalone program passes two empty texts and true.
    SystemInfoComponent(const juce::String& pluginType, const juce::String& host, bool ara,
                        const SystemFacts& facts = SystemFacts::ofThisMachine());

    // The report's lines, each ended by CR LF.
    static juce::String createReport(const SystemFacts& facts, const juce::String& pluginType, const juce::String& host,
                                     bool ara);

    juce::TextEditor& getEditor() { return editor; }
    juce::TextButton& getCopyButton() { return copyButton; }

    void lookAndFeelChanged() override;
    void paint(juce::Graphics&) override;
    void resized() override;

private:
    juce::TextEditor editor;
    juce::TextButton copyButton;
    juce::String pluginType;
    juce::String host;
    bool ara;
    // As built, with its CR LF line ends (the editor shows them as plain line breaks).
    juce::String report;
};

// Shows the view in a dialog window "System information" of 500 by 400 centred on `around`, closed by
// Escape. Returns the window, which deletes itself when closed.
juce::DialogWindow* showSystemInfoDialog(juce::Component* around, const juce::String& pluginType = {},
                                         const juce::String& host = {}, bool ara = true);
