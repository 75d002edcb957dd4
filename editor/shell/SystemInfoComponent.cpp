#include "editor/shell/SystemInfoComponent.h"

#include "voxtrel/BuildConstants.h"

SystemFacts SystemFacts::ofThisMachine()
{
    SystemFacts facts;
    facts.deviceName = juce::SystemStats::getComputerName().substring(0, 127);
    facts.cpuBrand = juce::SystemStats::getCpuModel().trim();
    // The system reports whole MiB, which is all the report shows.
    facts.memoryBytes = static_cast<juce::int64>(juce::SystemStats::getMemorySizeInMegabytes()) * 1048576;
    facts.operatingSystem = juce::SystemStats::getOperatingSystemName();
    facts.hasAvx = juce::SystemStats::hasAVX();
    return facts;
}

juce::String SystemInfoComponent::createReport(const SystemFacts& facts, const juce::String& pluginType,
                                               const juce::String& host, bool ara)
{
    juce::String report;
    const auto line = [&report](const juce::String& text) { report << text << "\r\n"; };
    line("## System Information ##");
    line({});
    line("[Machine Information]");
    line("DeviceName: " + facts.deviceName.substring(0, 127));
    line("CPU:        " + facts.cpuBrand.trim());
    line("RAM:        " + juce::String(facts.memoryBytes / 1048576 + 1) + " MB");
    line("OS:         " + facts.operatingSystem);
    line("64-bit:     yes");
    line(juce::String("AVX:        ") + (facts.hasAvx ? "yes" : "no"));
    line({});
    line("[App Information]");
    if (pluginType.isNotEmpty())
        line("PluginType: " + pluginType);
    if (host.isNotEmpty())
        line("Host:       " + host);
    line(juce::String("Version:    ") + voxtrel::build::editorVersion);
    line(juce::String("ARA:        ") + (ara ? "yes" : "no"));
    return report;
}

SystemInfoComponent::SystemInfoComponent(const juce::String& type, const juce::String& hostName, bool isAra,
                                         const SystemFacts& facts)
    : pluginType(type), host(hostName), ara(isAra)
{
    editor.setMultiLine(true);
    editor.setReadOnly(true);
    editor.setFont(juce::Font(12.0f, juce::Font::plain).withTypefaceStyle("Regular"));
    report = createReport(facts, pluginType, host, ara);
    editor.setText(report, false);
    addAndMakeVisible(editor);

    copyButton.setButtonText(TRANS("Copy to clipboard"));
    // The editor keeps line feeds only: the report itself goes, as built.
    copyButton.onClick = [this] { juce::SystemClipboard::copyTextToClipboard(report); };
    addAndMakeVisible(copyButton);
}

void SystemInfoComponent::lookAndFeelChanged()
{
    copyButton.setButtonText(TRANS("Copy to clipboard"));
}

void SystemInfoComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(juce::TextEditor::backgroundColourId));
}

void SystemInfoComponent::resized()
{
    const auto width = juce::jmax(getWidth() - 20, 0);
    const auto height = juce::jmax(getHeight() - 20, 0);
    const auto buttonHeight = juce::jmin(height, 30);
    copyButton.setBounds(10, 10 + height - buttonHeight, width, buttonHeight);
    editor.setBounds(10, 10, width, (height - buttonHeight) - juce::jmin(height - buttonHeight, 10));
}

juce::DialogWindow* showSystemInfoDialog(juce::Component* around, const juce::String& pluginType,
                                         const juce::String& host, bool ara)
{
    auto content = std::make_unique<SystemInfoComponent>(pluginType, host, ara);
    content->setSize(500, 400);
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned(content.release());
    options.dialogTitle = TRANS("System information");
    options.componentToCentreAround = around;
    options.escapeKeyTriggersCloseButton = true;
    options.resizable = false;
    options.useNativeTitleBar = false;
    return options.launchAsync();
}
