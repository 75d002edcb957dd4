/*
 * Builds the preferences page for display and note entry and writes changes straight to Config,
 * with no apply step. A list of Choice entries ties each combo box to its items and to the setting
 * behind it; filling a box and handling its change both go through that list, so it is built
 * first. The toggles and the lyric field carry their own callbacks. After a change the desktop's
 * windows are told of a look-and-feel change, and this page answers by refilling its translated
 * boxes and labels, so a write can call back into the page that made it.
 */
#include "editor/shell/EditorPreferenceContent.h"

#include "editor/settings/ConstantTables.h"

#include <algorithm>

namespace
{

constexpr int rowHeight = 22;

struct Item
{
    int id;
    juce::String text;
    bool translated;
};

// Ids run on from firstId in list order. The first must not be 0, which a juce::ComboBox keeps for
// no selection.
std::vector<Item> itemsFrom(const juce::StringArray& texts, int firstId)
{
    std::vector<Item> items;
    for (int i = 0; i < texts.size(); ++i)
        items.push_back({firstId + i, texts[i], true});
    return items;
}

} // namespace

// What a combo box shows and which setting it keeps.
struct EditorViewedContent::Choice
{
    juce::ComboBox* box;
    std::vector<Item> items;
    // Called whenever the value is needed and not cached, so a refill shows what Config holds at
    // that moment.
    std::function<int()> storedId;
    std::function<void(int)> write; // the item id chosen

    bool hasItem(int id) const
    {
        return std::any_of(items.begin(), items.end(), [id](const Item& item) { return item.id == id; });
    }
};

void tellEveryWindowOfLookAndFeelChange()
{
    // A window may close while it hears the change: take the list first and skip the ones gone.
    auto& desktop = juce::Desktop::getInstance();
    // A SafePointer turns null once its component is deleted, which is how the second loop
    // recognises a closed window.
    juce::Array<juce::Component::SafePointer<juce::Component>> windows;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        windows.add(desktop.getComponent(i));
    for (auto& window : windows)
        if (window != nullptr)
            window->sendLookAndFeelChange();
}

EditorViewedContent::EditorViewedContent(Config& settings) : config(settings)
{
    const auto choice = [this](juce::ComboBox& box, std::vector<Item> items, std::function<int()> storedId,
                               std::function<void(int)> write) {
        // Each Choice has its own allocation, so the pointer that choiceFor returns stays valid
        // however the list grows.
        choices.push_back(
            std::make_unique<Choice>(Choice{&box, std::move(items), std::move(storedId), std::move(write)}));
    };
    // The setting starts at 0 and ids at 1, hence the shift by one in both directions. The middle
    // C box shifts by 100 instead: stored -1, 0 and 1 become ids 99, 100 and 101, shown as C5, C4
    // and C3.
    choice(
        numericalDisplay, itemsFrom(NumericalValueDisplayOptions(), 1),
        [this] { return config.getDisplayModeOfNumericalValues() + 1; },
        [this](int id) { config.setDisplayModeOfNumericalValues(id - 1); });
    // Note names stay as written in every language.
    choice(
        middleC, {{99, "C5", false}, {100, "C4", false}, {101, "C3", false}},
        [this] { return config.getDisplayMiddleC() + 100; }, [this](int id) { config.setDisplayMiddleC(id - 100); });
    // This setting is stored as the item id itself, 1 or 2, and needs no shift.
    choice(
        pianoKeySound, {{1, "sine wave", true}, {2, "selected voice library", true}},
        [this] { return config.getPianoKeySoundType(); }, [this](int id) { config.setPianoKeySoundType(id); });
    choice(
        scoreEditBackground, itemsFrom(ScoreEditScreenBackgroundOptions(), 1),
        [this] { return config.getScoreEditScreenBackgroundType() + 1; },
        [this](int id) { config.setScoreEditScreenBackgroundType(id - 1); });
    choice(
        adjustBackground, itemsFrom(AdjustScreenBackgroundOptions(), 1),
        [this] { return config.getAdjustScreenBackgroundType() + 1; },
        [this](int id) { config.setAdjustScreenBackgroundType(id - 1); });

    struct ComboRow
    {
        juce::ComboBox& box;
        juce::Label& label;
        const char* labelText;
    };
    // Needs the box's Choice to exist already, because fill looks it up. The listener is added
    // after the stored item has been selected.
    const auto setUpCombo = [this](const ComboRow& row)
    {
        fill(row.box);
        addAndMakeVisible(row.box);
        row.box.addListener(this);
        setUpLabel(row.label, row.box, row.labelText);
    };

    setUpCombo({numericalDisplay, numericalDisplayLabel, "Numeral display on Adjustment Screen"});
    setUpCombo({middleC, middleCLabel, "Display Middle C As"});
    setUpCombo({pianoKeySound, pianoKeySoundLabel, "Tone on Keyboard Presses"});
    setUpToggle(soundWhenEditing, soundWhenEditingLabel, "Play Sound When Editing Note",
                config.getPlaySoundWhenEditingNote(), [this](bool on) { config.setPlaySoundWhenEditingNote(on); });
    setUpToggle(clickToEnter, clickToEnterLabel, "Click to Enter Note", config.getInputNoteOnClick(),
                [this](bool on) { config.setInputNoteOnClick(on); });
    setUpToggle(followKeySignature, followKeySignatureLabel, "Adjust Background and Lyrics to Key Signature",
                config.getAdjustBackgroundAndLyrics(), [this](bool on) { config.setAdjustBackgroundAndLyrics(on); });

    initialLyric.setMultiLine(false);
    initialLyric.setText(config.getInitialLyric(), juce::dontSendNotification);
    addAndMakeVisible(initialLyric);
    initialLyric.onFocusLost = [this] { writeInitialLyric(); };
    // The focus loss reaches a text editor through a posted message, which a closed dialog never
    // delivers: Return and the page's destruction keep the text too.
    initialLyric.onReturnKey = [this] { writeInitialLyric(); };
    setUpLabel(initialLyricLabel, initialLyric, "Initial Lyrics");

    setUpToggle(timingStatusLine, timingStatusLineLabel, "Timing Status Line", config.getDisplayStateLine(),
                [this](bool on) { config.setDisplayStateLine(on); });
    setUpToggle(lineDisplay, lineDisplayLabel, "Line Display on Adjustment Screen",
                config.getLineDisplayOnAdjustScreen(), [this](bool on) { config.setLineDisplayOnAdjustScreen(on); });
    setUpCombo({scoreEditBackground, scoreEditBackgroundLabel, "Score Edit Screen"});
    setUpCombo({adjustBackground, adjustBackgroundLabel, "Adjust Screen"});

    // Setting the size runs resized, which places the controls, so it comes last.
    setSize(530, 430);
}

EditorViewedContent::~EditorViewedContent()
{
    for (auto* box : {&numericalDisplay, &middleC, &pianoKeySound, &scoreEditBackground, &adjustBackground})
        box->removeListener(this);
    // Cleared so that a focus loss during the rest of the destruction cannot call into a page that
    // is partly gone.
    initialLyric.onFocusLost = nullptr;
    // Saves a text that neither Return nor a focus loss has written yet. An unchanged text skips
    // both the write and the refresh.
    if (initialLyric.getText() != config.getInitialLyric())
    {
        config.setInitialLyric(initialLyric.getText());
        // The dialog holding this page may be half destroyed now: the windows hear of it afterwards.
        juce::MessageManager::callAsync(tellEveryWindowOfLookAndFeelChange);
    }
}

// Gives null for a box that is not in the list. The list keeps ownership of what is returned.
const EditorViewedContent::Choice* EditorViewedContent::choiceFor(const juce::ComboBox* box) const
{
    for (const auto& choice : choices)
        if (choice->box == box)
            return choice.get();
    return nullptr;
}

// Expects an empty box, since item ids must be unique within a juce::ComboBox. The selection is
// set without notification, so filling does not come back as a user's choice.
void EditorViewedContent::fill(juce::ComboBox& box)
{
    const auto* choice = choiceFor(&box);
    jassert(choice != nullptr);
    for (const auto& item : choice->items)
        box.addItem(item.translated ? TRANS(item.text) : item.text, item.id);
    // A stored value with no item leaves the box without a selection.
    if (const auto id = choice->storedId(); choice->hasItem(id))
        box.setSelectedId(id, juce::dontSendNotification);
}

void EditorViewedContent::setUpToggle(juce::ToggleButton& button, juce::Label& label, const char* labelText,
                                      bool stored, std::function<void(bool)> write)
{
    button.setClickingTogglesState(true);
    button.setToggleState(stored, juce::dontSendNotification);
    addAndMakeVisible(button);
    // A click has already flipped the state when onClick runs, so getToggleState gives the new
    // value. The stored value is read once, during setup, and a later refresh does not read it
    // again.
    button.onClick = [&button, write = std::move(write)]
    {
        write(button.getToggleState());
        tellEveryWindowOfLookAndFeelChange();
    };
    setUpLabel(label, button, labelText);
}

void EditorViewedContent::setUpLabel(juce::Label& label, juce::Component& control, const char* text)
{
    label.setText(TRANS(text), juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centredRight);
    // Attached on the left, the label follows its control, which is why resized places no labels.
    label.attachToComponent(&control, true);
    label.setFont(label.getFont().withHeight(14.0f));
    // Keeps the English key and not its translation, so that the label can be translated anew when
    // the language changes.
    labelTexts.emplace_back(&label, text);
}

void EditorViewedContent::writeInitialLyric()
{
    config.setInitialLyric(initialLyric.getText());
    tellEveryWindowOfLookAndFeelChange();
}

void EditorViewedContent::comboBoxChanged(juce::ComboBox* box)
{
    const auto* choice = choiceFor(box);
    if (choice == nullptr)
        return;
    // The empty selection that clearing a box reports later, and the stored item, write nothing.
    const auto id = box->getSelectedId();
    if (!choice->hasItem(id) || id == choice->storedId())
        return;
    // Write before telling the windows: the refresh clears this very box and selects the stored
    // item again, so the other order would bring back the old choice.
    choice->write(id);
    tellEveryWindowOfLookAndFeelChange();
}

void EditorViewedContent::lookAndFeelChanged()
{
    // The middle C box is left out because its note names are the same in every language.
    for (auto* box : {&numericalDisplay, &scoreEditBackground, &adjustBackground, &pianoKeySound})
    {
        // Clearing also drops the selection; fill restores it from Config. Without it the items
        // would be added a second time under the same ids.
        box->clear(juce::dontSendNotification);
        fill(*box);
    }
    for (auto& [label, text] : labelTexts)
        label->setText(TRANS(text), juce::dontSendNotification);
}

void EditorViewedContent::paint(juce::Graphics& g)
{
    g.setColour(findColour(juce::Label::textColourId));
    // The default typeface, bold.
    g.setFont(juce::Font(15.0f, juce::Font::bold));
    const auto heading = [&](const char* text, int y)
    {
        // Keeps the height from going negative on a short page: at 325 pixels the heading at 315
        // gets 10, and at 300 it gets 0.
        const auto height = juce::jlimit(0, rowHeight, getHeight() - y);
        g.drawText(TRANS(text), juce::Rectangle<int>(20, y, juce::jmax(0, getWidth() - 20), height),
                   juce::Justification::centredLeft, true);
    };
    // The two positions follow from the gaps in resized and have to change with them. The lyric
    // row ends at 217 and the next starts at 255, so a 22-pixel heading at 225 has 8 pixels above
    // and below; 315 lies the same way between 307 and 345.
    heading("Line View", 225);
    heading("Piano Roll Background", 315);
}

void EditorViewedContent::resized()
{
    // The left 40 percent is for the labels and the right 5 percent stays free: at a width of 500
    // the controls start at 200 and are 275 wide.
    const auto x = juce::roundToInt(0.4 * getWidth());
    const auto width = juce::roundToInt(0.55 * getWidth());
    auto area = getLocalBounds();
    // The gap above each control, in screen order (the line display above the timing status line).
    const std::pair<juce::Component*, int> rows[]{
        {&numericalDisplay, 15},    {&middleC, 8},         {&pianoKeySound, 8},
        {&soundWhenEditing, 8},     {&clickToEnter, 8},    {&followKeySignature, 8},
        {&initialLyric, 8},         {&lineDisplay, 38},    {&timingStatusLine, 8},
        {&scoreEditBackground, 38}, {&adjustBackground, 8}};
    for (const auto& [control, gap] : rows)
    {
        area.removeFromTop(gap);
        // Taking from the top never yields more than is left, so on a page that is too short the
        // last rows shrink, down to no height, and do not run past the edge.
        const auto row = area.removeFromTop(rowHeight);
        control->setBounds(x, row.getY(), width, row.getHeight());
    }
}

EditorPreferenceContent::EditorPreferenceContent(Config& config) : page(new EditorViewedContent(config))
{
    setName({});
    // The true hands the page to the viewport, which deletes it; nothing else may delete it.
    setViewedComponent(page, true);
}
