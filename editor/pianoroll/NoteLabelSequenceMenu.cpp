// NoteLabelSequence: the note's context menu, the application commands it reacts to, the focus that
// scrolls a note into view and the double click that opens the phoneme editor.
#include "editor/pianoroll/NoteLabelSequence.h"

#include "editor/settings/Config.h"
#include "editor/settings/ConstantTables.h"
#include "editor/widgets/MainPanelScroll.h"
#include "editor/widgets/TriStatePopupMenuComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

namespace
{

// Ids of the menu's own items; command items use their command ids, all far below these.
constexpr int firstOwnItem = 100000;

// Marks an expression that the voice does not list but a note still carries.
const juce::Colour unsupportedColour(0xffff0000);

// A missing property is void and gives false, and so does a stored number such as 1: the value has
// to be a bool and true.
bool flagOf(const juce::ValueTree& note, const juce::Identifier& property)
{
    const auto value = note[property];
    return value.isBool() && static_cast<bool>(value);
}

// 0 when every selected note lacks the flag, 1 when every one has it, 2 when they differ.
TriStatePopupMenuComponent::State stateOver(const std::vector<NoteLabel*>& labels, const juce::Identifier& property)
{
    // An empty selection reads as off, which also keeps front() below from running on an empty
    // vector.
    if (labels.empty())
        return TriStatePopupMenuComponent::off;
    // The first label sets the reference and one that differs ends the search: flags true, true,
    // false return mixed at the third label.
    const bool first = static_cast<bool>(labels.front()->getNote()[property]);
    for (auto* label : labels)
        if (static_cast<bool>(label->getNote()[property]) != first)
            return TriStatePopupMenuComponent::mixed;
    return first ? TriStatePopupMenuComponent::on : TriStatePopupMenuComponent::off;
}

// The property of a flag command (set or unset), or nothing.
std::optional<std::pair<juce::Identifier, bool>> flagCommand(int id)
{
    // Each row holds the id that sets the flag, and the next id up clears it: 4 gives Staccato
    // with true, 5 gives Staccato with false. A new row therefore needs two free neighbouring ids.
    static const std::vector<std::pair<int, const char*>> pairs{
        {2, "Accent"},
        {4, "Staccato"},
        {6, "Breath"},
        {8, "SpecialSymbolFalsetto"},
        {61, "SpecialSymbolBreathy"},
        {63, "SpecialSymbolEdgeVoice"},
        {65, "SpecialSymbolExhale"},
        {67, "SpecialSymbolHeadFall"},
        {69, "SpecialSymbolPitchFlipUp"},
        {71, "SpecialSymbolRaspy"},
        {73, "SpecialSymbolRolledRs"},
        {75, "SpecialSymbolShakey"},
        {77, "SpecialSymbolSoft"},
        {79, "SpecialSymbolStrained"},
        {81, "SpecialSymbolTailFall"},
        {83, "SpecialSymbolWeary"},
        {85, "SpecialSymbolWhisper"},
    };
    for (const auto& [set, property] : pairs)
        if (id == set || id == set + 1)
            return std::make_pair(juce::Identifier(property), id == set);
    // Ids outside the table, such as 1, 11 or 57, come back empty and go on to the switch in
    // applicationCommandInvoked.
    return std::nullopt;
}

} // namespace

// Builds one of two upper parts, for a selection of two or more notes or for the single note i,
// then the part they share from Measure down. Command items run through the command manager, while
// the menu's own items carry their action with them, so no result id has to be decoded afterwards.
void NoteLabelSequence::showContextMenu(int i)
{
    if (i < 0 || i >= static_cast<int>(noteLabels.size()))
        return;
    // The menu outlives this call, and the component may be deleted while it is open. The actions
    // hold this pointer, which turns null in that case, instead of a bare this.
    juce::Component::SafePointer<NoteLabelSequence> self(this);
    // The lambdas below capture the counter by reference, so ids stay distinct across the submenus
    // too.
    int nextId = firstOwnItem;
    const auto addCommand = [this](juce::PopupMenu& menu, juce::CommandID id)
    {
        // Without a command manager the command items are left out and the menu's own items still
        // appear.
        if (commandManager != nullptr)
            menu.addCommandItem(commandManager, id);
    };
    const auto flagAction = [self](juce::Identifier property, bool on)
    {
        return [self, property, on]
        {
            if (self != nullptr)
                self->setFlagOfSelectedNotes(property, on);
        };
    };
    const auto supported = [this](const juce::String& name)
    {
        return std::any_of(specialSymbols.begin(), specialSymbols.end(),
                           [&](const SpecialSymbolInformation& s) { return s.name == name; });
    };

    juce::PopupMenu menu;
    // From here the flags of the whole selection count, not those of note i.
    if (selection != nullptr && selection->getSelectedIndices().size() >= 2)
    {
        auto indices = getSelectedIndices();
        // After sorting, front() and back() are the lowest and highest selected index, the two
        // ends that the slur test looks at.
        std::sort(indices.begin(), indices.end());
        // An index out of range yields an invalid tree, whose properties are void, so the slur
        // test below simply fails for it.
        const auto noteAt = [this](int index)
        {
            return index >= 0 && index < static_cast<int>(noteLabels.size())
                       ? noteLabels[static_cast<size_t>(index)]->getNote()
                       : juce::ValueTree();
        };
        // A slur mark counts as present when the property is a bool, whatever its value. Notes
        // between the two ends are not looked at.
        const bool slurred =
            noteAt(indices.front())["SlurStart"].isBool() && noteAt(indices.back())["SlurStop"].isBool();
        addCommand(menu, slurred ? 52 : 1);
        menu.addSeparator();

        const auto labels = selection->getSelectedLabels();
        const auto triState = [&](juce::PopupMenu& into, const juce::String& text, const juce::Identifier& property,
                                  TriStatePopupMenuComponent::State state, juce::Colour colour)
        {
            auto item = std::make_unique<TriStatePopupMenuComponent>(state);
            // A state other than on clears the flag on the selected notes, so a mixed set becomes
            // uniform after one change.
            item->onStateChange = [self, property](TriStatePopupMenuComponent::State now)
            {
                if (self != nullptr)
                    self->setFlagOfSelectedNotes(property, now == TriStatePopupMenuComponent::on);
            };
            TriStatePopupMenuComponent::addTo(into, nextId++, text, std::move(item), colour);
        };
        juce::PopupMenu articulation;
        for (const char* property : {"Accent", "Staccato", "Breath"})
            triState(articulation, TRANS(property), property, stateOver(labels, property), {});
        menu.addSubMenu(TRANS("Articulation"), articulation);

        juce::PopupMenu expressions;
        for (const auto& expression : SpecialSymbolNames())
        {
            const auto state = stateOver(labels, expression.identifier);
            const bool isSupported = supported(expression.displayName);
            // An expression the voice lacks is hidden only if no selected note has it. With one
            // note of three carrying it the state is mixed, and it stays in the menu, in red, so
            // that it can still be removed.
            if (state == TriStatePopupMenuComponent::off && !isSupported)
                continue;
            triState(expressions, TRANS(expression.displayName), expression.identifier, state,
                     isSupported ? juce::Colour() : unsupportedColour);
        }
        menu.addSubMenu(TRANS("Singing Expression"), expressions);
    }
    else
    {
        const auto note = noteLabels[static_cast<size_t>(i)]->getNote();
        // Start and end marks toggle independently. The action keeps the index i rather than the
        // note, and the tick again tests for a bool, not for true.
        const auto slurItem = [&](bool start)
        {
            const bool has = note[start ? "SlurStart" : "SlurStop"].isBool();
            const char* text =
                start ? (has ? "Clear slur start" : "Set slur start") : (has ? "Clear slur end" : "Set slur end");
            juce::PopupMenu::Item item(TRANS(text));
            item.itemID = nextId++;
            item.isTicked = has;
            item.action = [self, i, start]
            {
                if (self != nullptr)
                    self->toggleSlurMark(i, start);
            };
            menu.addItem(std::move(item));
        };
        slurItem(true);
        slurItem(false);
        menu.addSeparator();

        const auto flagItem =
            [&](juce::PopupMenu& into, const juce::String& text, const juce::Identifier& property, juce::Colour colour)
        {
            const bool has = flagOf(note, property);
            juce::PopupMenu::Item item(text);
            item.itemID = nextId++;
            item.isTicked = has;
            item.colour = colour;
            // The new value is fixed while the menu is built: a ticked item clears the flag and an
            // unticked one sets it. The tick comes from note i but the action writes to the
            // selected notes, so the two match when note i is the selected one.
            item.action = flagAction(property, !has);
            into.addItem(std::move(item));
        };
        juce::PopupMenu articulation;
        for (const char* property : {"Accent", "Staccato", "Breath"})
            flagItem(articulation, TRANS(property), property, {});
        menu.addSubMenu(TRANS("Articulation"), articulation);

        juce::PopupMenu expressions;
        for (const auto& expression : SpecialSymbolNames())
        {
            const bool isSupported = supported(expression.displayName);
            // Same rule as for several notes: an unlisted expression appears only while this note
            // has it.
            if (!flagOf(note, expression.identifier) && !isSupported)
                continue;
            flagItem(expressions, TRANS(expression.displayName), expression.identifier,
                     isSupported ? juce::Colour() : unsupportedColour);
        }
        menu.addSubMenu(TRANS("Singing Expression"), expressions);
    }

    menu.addSeparator();
    juce::PopupMenu measure;
    addCommand(measure, 25);
    addCommand(measure, 26);
    menu.addSubMenu(TRANS("Measure"), measure);
    menu.addSeparator();
    addCommand(menu, 11);
    menu.addSeparator();
    {
        juce::PopupMenu::Item item(TRANS("Reset phoneme"));
        item.itemID = nextId++;
        item.action = [self]
        {
            if (self != nullptr)
                self->resetPhonemes();
        };
        menu.addItem(std::move(item));
    }
    menu.addSeparator();
    for (juce::CommandID id : {4099, 4100, 4101, 53, 4098, 4102})
        addCommand(menu, id);
    menu.addSeparator();
    addCommand(menu, 10);
    const int language = wrapper->GetAnalyzerLanguage();
    if (language == 0 || language == 1)
    {
        juce::PopupMenu::Item item(TRANS("Auto Split English Lyrics"));
        item.itemID = nextId++;
        item.isTicked = Config::getInstance().getAutoSplitEnglishLyrics();
        // Needs no pointer to the component, as it touches only the global settings. The value is
        // read again at the click, not taken from the tick.
        item.action = []
        { Config::getInstance().setAutoSplitEnglishLyrics(!Config::getInstance().getAutoSplitEnglishLyrics()); };
        menu.addItem(std::move(item));
    }
    menu.addSeparator();
    addCommand(menu, 12);

    // Inside a plug-in editor the menu becomes a child of that editor; with no such parent the
    // search gives null and the menu opens as its own desktop window.
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent(noteLabels[static_cast<size_t>(i)].get())
                       .withParentComponent(findParentComponentOfClass<juce::AudioProcessorEditor>());
    menu.showMenuAsync(options);
}

// The index must be valid, as it is used unchecked. Resetting first destroys the old selection
// before its successor is built; the assignment alone would have both alive for a moment with the
// same listeners.
void NoteLabelSequence::selectOnly(int index)
{
    selection.reset();
    selection = std::make_unique<NoteLabelSelection>(score, &selectionListeners);
    selection->select(index, noteLabels[static_cast<size_t>(index)].get(), juce::Time::currentTimeMillis(), true);
}

// Flag commands are taken first through the table, the rest by the switch; an id found in neither
// is ignored. A disabled component reacts to none of them.
void NoteLabelSequence::applicationCommandInvoked(const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    if (!isEnabled())
        return;
    const int id = info.commandID;
    const int count = static_cast<int>(noteLabels.size());
    const auto now = juce::Time::currentTimeMillis();
    if (const auto flag = flagCommand(id))
    {
        setFlagOfSelectedNotes(flag->first, flag->second);
        return;
    }
    switch (id)
    {
    case 1:
        slurSelectedNotes();
        break;
    case 52:
        clearSlursOfSelectedNotes();
        break;
    case 11:
        quantizeSelectedNotes();
        break;
    // 57 goes to the first note and 58 to the last, dropping the former selection. Taking the
    // keyboard focus leads to globalFocusChanged, which scrolls the note into view.
    case 57:
    case 58:
        if (count == 0)
            return;
        sendChangeMessage();
        selectOnly(id == 57 ? 0 : count - 1);
        noteLabels[static_cast<size_t>(id == 57 ? 0 : count - 1)]->grabKeyboardFocus();
        break;
    case 59:
    case 60:
    {
        if (count == 0)
            return;
        sendChangeMessage();
        const bool before = id == 59;
        if (selection != nullptr && selection->size() > 0)
        {
            // Fills from the end of the score towards the selection and stops at the first note
            // already selected. With six notes and only note 3 selected, 59 adds 0, 1 and 2, while
            // 60 adds 5 and 4.
            for (int k = before ? 0 : count - 1; k >= 0 && k < count && !isSelected(k); k += before ? 1 : -1)
                setNoteSelected(k, true, now);
        }
        else
            selectOnly(before ? 0 : count - 1);
        noteLabels[static_cast<size_t>(before ? 0 : count - 1)]->grabKeyboardFocus();
        break;
    }
    case 88:
    {
        if (count == 0 || selection == nullptr || selection->size() == 0)
            return;
        const auto& selected = selection->getSelectedIndices();
        // The index has to be copied out before the reset below, because `selected` may refer to
        // data inside the selection.
        const int k = static_cast<int>(*std::min_element(selected.begin(), selected.end()));
        selection.reset();
        sendChangeMessage();
        // Phoneme labels are looked up by the note's index, but their list has its own length and
        // needs its own check.
        if (k >= 0 && k < static_cast<int>(phonemeLabels.size()))
            startPhonemeEditing(phonemeLabels[static_cast<size_t>(k)].get());
        break;
    }
    default:
        break;
    }
}

// Runs for focus changes anywhere, including to null; a component that is not one of the note
// labels gives a negative index and is ignored.
void NoteLabelSequence::globalFocusChanged(juce::Component* focused)
{
    const int index = noteLabelIndexOf(focused);
    if (index < 0)
        return;
    const auto bounds = noteLabels[static_cast<size_t>(index)]->getBounds();
    const double v = getScrollDeltaToShow(bounds);
    // Converts pixels to clocks: a view of 1920 clocks across 960 pixels gives 2.0. The cast keeps
    // the division out of integers, and a width of zero gives 0 instead of dividing by it.
    const double clocksPerPixel =
        getWidth() > 0 ? (static_cast<double>(mainPanelStatus->viewEnd) - mainPanelStatus->viewStart) / getWidth()
                       : 0.0;
    double h = 0.0;
    // At 2 clocks per pixel, a label starting at -30 scrolls by -60, and one ending 40 pixels past
    // the right edge by 80. The left edge is tested first, so a note wider than the view is
    // aligned by its start.
    if (bounds.getX() < 0)
        h = bounds.getX() * clocksPerPixel;
    else if (bounds.getRight() > getWidth())
        h = (bounds.getRight() - getWidth()) * clocksPerPixel;
    if (h != 0.0 || v != 0.0)
        MainPanelScroll::scrollFrom(*this, static_cast<int>(h), v);
}

// Compares the clicked component with each phoneme label, so a double click elsewhere does nothing
// here.
void NoteLabelSequence::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (!isEditable())
        return;
    for (auto& label : phonemeLabels)
        if (label.get() == event.eventComponent)
        {
            startPhonemeEditing(label.get());
            return;
        }
}
