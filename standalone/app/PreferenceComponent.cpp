/*
 * Builds the settings pages, writes each choice on the General page straight to the configuration
 * and spreads its effects. A choice runs from a control's callback to a Config setter and then,
 * for all but crash reports, to the owner. Language, theme and wheel direction go on to the
 * dialog, whose notification comes back to refresh these pages. The refresh refills the controls
 * silently, which keeps it from starting another round. Tabs are found by index, so the order set
 * in the constructor matters.
 */
#include "standalone/app/PreferenceComponent.h"

#include "editor/shell/EditorPreferenceContent.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include <cmath>

namespace
{
// Colour ids for findColour, not colours: the fill they give follows the look and feel in force.
constexpr int kPanelBackground = 15;
constexpr int kFrontTab = 0;

// The language names, always in their own script.
const char* const languageNames[] = {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "English",
                                     "\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87"};
// Same order as languageNames: combo item id i + 1 stands for index i in both, so id 3 stores
// "zh". Reordering one array alone would store the wrong language.
const char* const languageCodes[] = {"ja", "en", "zh"};

// In the order of the wheel buttons and of the three flags that Config reads and writes.
const char* const wheelTexts[] = {"Reverse horizontal scroll direction", "Reverse horizontal zoom direction",
                                  "Reverse vertical zoom direction"};

void attachLabel(juce::Component& page, juce::Label& label, juce::Component& control)
{
    label.setJustificationType(juce::Justification::centredRight);
    label.setFont(juce::Font(14.0f));
    // With true the label sits at the control's left and follows it when it moves, so resized has
    // to place only the controls. getLabelOf also relies on this attachment.
    label.attachToComponent(&control, true);
    page.addAndMakeVisible(label);
}

bool isDarkLookAndFeel(juce::Component& component)
{
    // A look and feel of any other class counts as light.
    auto* hv = dynamic_cast<LookAndFeel_HV*>(&component.getLookAndFeel());
    return hv != nullptr && hv->isDarkMode();
}

} // namespace

PreferenceTabButton::PreferenceTabButton(const juce::String& name, juce::TabbedButtonBar& bar)
    : juce::TabBarButton(name, bar)
{
}

int PreferenceTabButton::getBestTabLength(int)
{
    // The bar stands at the left, so a tab's length is its height; the width comes from the bar
    // depth set in PreferenceComponent.
    return 30;
}

juce::Colour PreferenceTabButton::hoverColour(juce::Colour colour, bool dark)
{
    constexpr double factor = 1.0 / 1.1;
    const auto adjust = [&](juce::uint8 c)
    {
        // For a channel of 100, dark gives 255 - 155 / 1.1 = 114.09, stored as 114, and light
        // gives 100 / 1.1 = 90.9, stored as 90. The result stays within 0 to 255: white is
        // unchanged in dark, black in light.
        const double value = dark ? 255.0 - (255.0 - c) * factor : c * factor;
        return static_cast<juce::uint8>(static_cast<int>(value));
    };
    return juce::Colour(adjust(colour.getRed()), adjust(colour.getGreen()), adjust(colour.getBlue()),
                        colour.getAlpha());
}

void PreferenceTabButton::paintButton(juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    auto fill = findColour(getToggleState() ? kFrontTab : kPanelBackground);
    if (isMouseOver || isMouseDown)
        fill = hoverColour(fill, isDarkLookAndFeel(*this));
    g.setColour(fill);
    g.fillRect(juce::Rectangle<int>(2, 1, getWidth() - 4, getHeight() - 2));
    g.setColour(findColour(juce::Label::textColourId));
    // The button keeps its untranslated name and translates it at each paint, so a language change
    // needs only a repaint here.
    g.drawFittedText(TRANS(getButtonText()), juce::Rectangle<int>(6, 2, getWidth() - 12, getHeight() - 4),
                     juce::Justification::centredLeft, 1);
}

GeneralContent::GeneralContent(juce::Component& owner_, juce::AudioDeviceManager& devices, Config& config_)
    : owner(owner_), deviceManager(devices), config(config_)
{
    addAndMakeVisible(language);
    attachLabel(*this, languageLabel, language);
    language.addListener(this);
    addAndMakeVisible(colourTheme);
    attachLabel(*this, colourThemeLabel, colourTheme);
    colourTheme.addListener(this);

    sendReport.setToggleState(config.getSendReport(), juce::dontSendNotification);
    // Only stores the value. The owner is not told, in keeping with the note under the button that
    // the setting is reflected on reboot.
    sendReport.onClick = [this] { config.setSendReport(sendReport.getToggleState()); };
    addAndMakeVisible(sendReport);
    attachLabel(*this, sendReportLabel, sendReport);
    rebootNote.setFont(juce::Font(13.0f));
    rebootNote.setJustificationType(juce::Justification::topLeft);
    addAndMakeVisible(rebootNote);

    autoScroll.setToggleState(config.getNeedAutoScroll(), juce::dontSendNotification);
    autoScroll.onClick = [this]
    {
        config.setNeedAutoScroll(autoScroll.getToggleState());
        // The scroll mode can be picked only while auto scroll is on; the constructor sets the
        // same state at the start.
        scrollMode.setEnabled(autoScroll.getToggleState());
        tellOwner();
    };
    addAndMakeVisible(autoScroll);
    attachLabel(*this, autoScrollLabel, autoScroll);
    addAndMakeVisible(scrollMode);
    scrollMode.setEnabled(autoScroll.getToggleState());
    attachLabel(*this, scrollModeLabel, scrollMode);
    scrollMode.addListener(this);

    bool flags[3] = {false, false, false};
    config.getMouseWheelDirection(flags[0], flags[1], flags[2]);
    for (size_t i = 0; i < wheel.size(); ++i)
    {
        wheel[i].setToggleState(flags[i], juce::dontSendNotification);
        wheel[i].onClick = [this] { storeWheelDirections(); };
        addAndMakeVisible(wheel[i]);
        attachLabel(*this, wheelLabels[i], wheel[i]);
    }

    refreshTexts();
}

GeneralContent::~GeneralContent()
{
    language.removeListener(this);
    colourTheme.removeListener(this);
    scrollMode.removeListener(this);
}

juce::String GeneralContent::shownLanguage(const juce::String& code)
{
    return code == "ja" || code == "zh" ? code : juce::String("en");
}

juce::Label& GeneralContent::getLabelOf(juce::Component& control)
{
    // Searches by attachment, so only controls passed to attachLabel are found. For another one,
    // such as the reboot note, debug builds assert and the language label is returned to keep the
    // reference valid.
    for (auto* label : {&languageLabel, &colourThemeLabel, &sendReportLabel, &autoScrollLabel, &scrollModeLabel,
                        &wheelLabels[0], &wheelLabels[1], &wheelLabels[2]})
        if (label->getAttachedComponent() == &control)
            return *label;
    jassertfalse;
    return languageLabel;
}

void GeneralContent::refreshTexts()
{
    languageLabel.setText(TRANS("Display Language"), juce::dontSendNotification);
    colourThemeLabel.setText(TRANS("Color Theme"), juce::dontSendNotification);
    sendReportLabel.setText(TRANS("Send Crash Reports"), juce::dontSendNotification);
    rebootNote.setText(TRANS("*This setting is reflected on reboot"), juce::dontSendNotification);
    autoScrollLabel.setText(TRANS("Auto Scroll"), juce::dontSendNotification);
    scrollModeLabel.setText(TRANS("Scroll Mode"), juce::dontSendNotification);
    for (size_t i = 0; i < wheel.size(); ++i)
        wheelLabels[i].setText(TRANS(wheelTexts[i]), juce::dontSendNotification);

    // Refilled without notification: showing the page stores nothing, only a user's pick does. The
    // language shown is the one in force (the stored code, else the locale's).
    language.clear(juce::dontSendNotification);
    // Ids start at 1 because a ComboBox reports id 0 when nothing is selected.
    for (int i = 0; i < 3; ++i)
        language.addItem(juce::String(juce::CharPointer_UTF8(languageNames[i])), i + 1);
    const auto shown = shownLanguage(config.getDisplayLanguage());
    for (int i = 0; i < 3; ++i)
        if (shown == languageCodes[i])
            language.setSelectedId(i + 1, juce::dontSendNotification);

    colourTheme.clear(juce::dontSendNotification);
    colourTheme.addItem(TRANS("Dark Mode"), 1);
    colourTheme.addItem(TRANS("Light Mode"), 2);
    // Stored modes count from 0 and item ids from 1: mode 0 selects "Dark Mode" and mode 1 "Light
    // Mode". comboBoxChanged subtracts the 1 again.
    colourTheme.setSelectedId(config.getColorMode() + 1, juce::dontSendNotification);

    scrollMode.clear(juce::dontSendNotification);
    scrollMode.addItem(TRANS("Page Scroll"), 1);
    scrollMode.addItem(TRANS("Stationary Cursor"), 2);
    scrollMode.setSelectedId(config.getAutoScrollMode() + 1, juce::dontSendNotification);
    // The attached labels keep their width from the text they had.
    resized();
}

void GeneralContent::comboBoxChanged(juce::ComboBox* box)
{
    const int id = box->getSelectedId();
    if (box == &language)
    {
        // Id 0 (no selection) would index before the array. Picking the language already shown
        // stores nothing: with a stored code of "fr" the box shows English, and choosing English
        // leaves "fr" in place.
        if (id < 1 || id > 3 || shownLanguage(config.getDisplayLanguage()) == languageCodes[id - 1])
            return;
        config.setDisplayLanguage(languageCodes[id - 1]);
        tellOwnerAndDialog();
    }
    else if (box == &colourTheme)
    {
        if (id < 1 || id > 2 || id - 1 == config.getColorMode())
            return;
        config.setColorMode(id - 1);
        tellOwnerAndDialog();
    }
    else if (box == &scrollMode)
    {
        if (id < 1 || id > 2 || id - 1 == config.getAutoScrollMode())
            return;
        config.setAutoScrollMode(id - 1);
        tellOwner();
    }
}

void GeneralContent::storeWheelDirections()
{
    // All three directions are stored together, whichever button was clicked.
    config.setMouseWheelDirection(wheel[0].getToggleState(), wheel[1].getToggleState(), wheel[2].getToggleState());
    tellOwnerAndDialog();
}

void GeneralContent::tellOwner()
{
    owner.sendLookAndFeelChange();
}

void GeneralContent::tellOwnerAndDialog()
{
    // The dialog may be deleted by what the owner does; only a live one is told.
    juce::Component::SafePointer<juce::Component> dialog(findParentComponentOfClass<juce::DialogWindow>());
    // Outside a dialog window the tabbed component itself is told, so the pages still refresh.
    if (dialog == nullptr)
        dialog = findParentComponentOfClass<PreferenceComponent>();
    // This may delete the page too, so the lines after it use only the local pointer and no
    // members.
    tellOwner();
    if (dialog != nullptr)
        dialog->sendLookAndFeelChange();
}

void GeneralContent::lookAndFeelChanged()
{
    refreshTexts();
    repaint();
}

void GeneralContent::paint(juce::Graphics& g)
{
    g.setColour(findColour(juce::Label::textColourId));
    g.setFont(juce::Font(15.0f, juce::Font::bold));
    // The heading ends at y = 239, 8 pixels above the first wheel row at 247; it has to move
    // together with the rows in resized.
    g.drawFittedText(TRANS("Mouse Wheel"), juce::Rectangle<int>(20, 217, getWidth() - 20, 22),
                     juce::Justification::centredLeft, 1);
}

void GeneralContent::resized()
{
    // At a width of 540, controls start at 216 and are 297 wide. The space to the left of them is
    // for the attached labels.
    const int x = static_cast<int>(std::lround(0.4 * getWidth()));
    const int width = static_cast<int>(std::lround(0.55 * getWidth()));
    const std::pair<juce::Component*, int> rows[] = {
        {&language, 15},    {&colourTheme, 45}, {&sendReport, 75}, {&rebootNote, 97}, {&autoScroll, 157},
        {&scrollMode, 187}, {&wheel[0], 247},   {&wheel[1], 277},  {&wheel[2], 307},
    };
    for (const auto& [control, y] : rows)
        control->setBounds(x, y, width, 22);
}

PreferenceComponent::PreferenceComponent(juce::Component& owner, juce::AudioDeviceManager& devices,
                                         juce::ApplicationCommandManager& commandManager, Config& config)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtLeft), deviceManager(devices)
{
    setTabBarDepth(100);
    setOutline(0);
    const auto background = findColour(kPanelBackground);
    // The final true makes the tabbed component own and delete each page. The getters and
    // lookAndFeelChanged expect General at 0, Editor at 1, Audio at 2 and Shortcuts at 3.
    addTab("General", background, new GeneralContent(owner, devices, config), true);
    addTab("Editor", background, new EditorPreferenceContent(config), true);
    addTab("Audio", background, createDeviceSelector(), true);
    addTab("Shortcuts", background, new juce::KeyMappingEditorComponent(*commandManager.getKeyMappings(), true), true);
    setKeyEditorColours();
    setSize(640, 480);
}

PreferenceComponent::~PreferenceComponent() = default;

juce::Component* PreferenceComponent::createDeviceSelector()
{
    // No input channels, one to two outputs shown as stereo pairs, no MIDI input or output
    // choices, and the advanced options shown directly rather than behind a button.
    return new juce::AudioDeviceSelectorComponent(deviceManager, 0, 0, 1, 2, false, false, true, false);
}

juce::TabBarButton* PreferenceComponent::createTabButton(const juce::String& tabName, int)
{
    // Called by the tab bar as each tab is added; the bar takes ownership of the button.
    return new PreferenceTabButton(tabName, getTabbedButtonBar());
}

GeneralContent& PreferenceComponent::getGeneralContent()
{
    return *dynamic_cast<GeneralContent*>(getTabContentComponent(0));
}

juce::AudioDeviceSelectorComponent& PreferenceComponent::getDeviceSelector()
{
    // lookAndFeelChanged deletes the selector and builds another, so don't keep this reference
    // across a look-and-feel change.
    return *dynamic_cast<juce::AudioDeviceSelectorComponent*>(getTabContentComponent(2));
}

juce::KeyMappingEditorComponent& PreferenceComponent::getKeyMappingEditor()
{
    return *dynamic_cast<juce::KeyMappingEditorComponent*>(getTabContentComponent(3));
}

void PreferenceComponent::setKeyEditorColours()
{
    // These colours are set on the editor itself and would not follow a theme change, so
    // lookAndFeelChanged calls this again.
    if (auto* editor = dynamic_cast<juce::KeyMappingEditorComponent*>(getTabContentComponent(3)))
        editor->setColours(findColour(kPanelBackground), findColour(juce::Label::textColourId));
}

void PreferenceComponent::lookAndFeelChanged()
{
    juce::TabbedComponent::lookAndFeelChanged();
    // The fixed indices below hold only when all four tabs are present.
    if (getNumTabs() != 4)
        return;
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->setName(TRANS("Preference"));
    const auto background = findColour(kPanelBackground);
    // Index 2 is left out because the Audio tab gets its background when it is added again below.
    for (const int index : {0, 1, 3})
        setTabBackgroundColour(index, background);
    // The device selector takes its colours when built: a new one, in the same place.
    const int current = getCurrentTabIndex();
    // Removing a tab can change the selection, so the current index is saved first and restored
    // once four tabs exist again. With Audio in front, index 2 then shows the new selector.
    removeTab(2);
    addTab("Audio", background, createDeviceSelector(), true, 2);
    setCurrentTabIndex(current, false);
    setKeyEditorColours();
    repaint();
}
