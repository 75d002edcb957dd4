// Lyrics, phonemes, the context menu, the note commands, the clipboard and the note property page, as a
// person uses them: mouse and key events through the real window (and the menu's own windows) over a
// track with the default voice, the document compared afterwards, a screenshot of each.
#include "editor/pianoroll/KeyRows.h"
#include "editor/pianoroll/NoteLabelSequence.h"
#include "editor/properties/NotePropertyContent.h"

#include "document/Clipboard.h"
#include "document/EnglishSyllables.h"
#include "document/EventTrees.h"
#include "document/LyricRules.h"
#include "document/testing/MonoWav.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/settings/Config.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/Pump.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/CommandTable.h"
#include "editor/widgets/StatusBarContainer.h"
#include "editor/widgets/TriStatePopupMenuComponent.h"
#include "engine/testing/Aubiopitch.h"
#include "engine/testing/DataFolders.h"
#include "engine/voice/HVSyllableSeparator.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// Key numbers count twelve to an octave, octave 0 starting at 0, so 48 is step 0 of octave 4 and
// 60 is step 0 of octave 5.
constexpr int kNumbers[] = {48, 50, 52, 53, 55, 57, 59, 60};

juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

// The default record with another language, which decides the solfege lyrics, the phonemes and the
// palette a test meets. The leading `::` is needed because the plain name would find this
// function, which takes an argument.
juce::ValueTree DefaultVoiceRecord(const juce::String& language)
{
    auto record = ::DefaultVoiceRecord();
    record.setProperty("Language", language, nullptr);
    return record;
}

// The window content: takes status reports and is the command target of the application commands.
struct Host : juce::Component, StatusBarContainer, juce::ApplicationCommandTarget
{
    // Kept as pairs of level and text, so that a test can check what was reported and how often.
    void showStatusMessage(int level, const juce::String& text) override { messages.push_back({level, text}); }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(15)); }
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override { getAllSongEditorCommands(ids); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        getSongEditorCommandInfo(id, info);
    }
    // Claims every command as handled and does nothing. What the command test observes therefore
    // comes from the note layer, which is given the same command manager.
    bool perform(const InvocationInfo&) override { return true; }
    std::vector<std::pair<int, juce::String>> messages;
};

// A menu item on the desktop by its text (the items of every open menu window), or nullptr.
juce::Component* findMenuItem(const juce::String& text)
{
    return editor_testing::findOnDesktop<juce::Component>(
        [&](juce::Component& c)
        {
            // Tri-state items have a finder of their own below and are skipped here, so a hit also
            // tells the caller that the item is a plain one.
            if (dynamic_cast<TriStatePopupMenuComponent*>(&c) != nullptr)
                return false;
            auto* handler = c.getAccessibilityHandler();
            // Menu items are recognised by their accessibility role and title, because the
            // component class JUCE uses for them is not public.
            return handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem &&
                   handler->getTitle() == text && c.isShowing();
        });
}

TriStatePopupMenuComponent* findTriState(const juce::String& text)
{
    // Searches by type, so that a test can read the item's state and colour as well as click on
    // it.
    return editor_testing::findOnDesktop<TriStatePopupMenuComponent>(
        [&](TriStatePopupMenuComponent& c)
        { return c.getItem() != nullptr && c.getItem()->text == text && c.isShowing(); });
}

// Eight notes of a C major scale from measure 1 (3840), 960 clocks each, with the solfege lyrics of the
// voice's language; 0.1 px a clock from clock 3000, 10 px a key from key 40 up.
struct NoteLayerWork : ::testing::Test
{
    // Takes things down from the outside in: drivers before the windows they drive, the page and
    // the layer before the wrapper they point to, and the undo history before the document its
    // actions refer to. It also has to work after a failed open(), when several of these pointers
    // are still null.
    ~NoteLayerWork() override
    {
        menuDriver.reset();
        if (juce::PopupMenu::dismissAllActiveMenus())
            waitForMenusToClose();
        pageDriver.reset();
        page.reset();
        driver.reset();
        sequence.reset();
        undo.clearUndoHistory();
        if (wrapper != nullptr)
            wrapper->RemoveVoiceListener(&events);
        wrapper.reset();
        // The configuration is one object shared by the whole process, so the values saved in
        // open() go back for the tests that follow.
        Config::getInstance().setAutoSplitEnglishLyrics(previousAutoSplit);
        Config::getInstance().setAdjustBackgroundAndLyrics(previousAdjust);
    }

    // Builds the whole stage and reports failure as a bool, which the tests wrap in ASSERT_TRUE;
    // an ASSERT in here could not end the calling test.
    bool open(const juce::String& language)
    {
        auto& config = Config::getInstance();
        // Read before the first setter below, or the destructor would restore the test's values.
        previousAutoSplit = config.getAutoSplitEnglishLyrics();
        previousAdjust = config.getAdjustBackgroundAndLyrics();
        config.setAutoSplitEnglishLyrics(true);
        config.setAdjustBackgroundAndLyrics(true);
        config.setInitialLyric({});
        wrapper = std::make_unique<HVSingerWrapper>(log.pointer, juce::Identifier("SignerConfig"), &undo, nullptr,
                                                    nullptr, nullptr);
        wrapper->AddVoiceListener(&events);
        wrapper->SetRealtime(false);
        // The conditions run in this order: SetVoice() starts the load, the listener reports its
        // end within 120 seconds, and only then is IsReady() asked, since a load can also end
        // without a usable voice.
        if (!wrapper->SetVoice(DefaultVoiceRecord(language)) ||
            !pumpUntil([this] { return events.finished; }, "the voice load", juce::RelativeTime::seconds(120)) ||
            !wrapper->IsReady())
            return false;
        auto& track = wrapper->GetScore().GetNoteTrack();
        for (int k = 0; k < 8; ++k)
        {
            // Note k starts at 3840 + 960 k, so the last one covers 10560 to 11520 with no gaps
            // between the notes. The null undo manager keeps this setup out of the history.
            auto note =
                CreateNoteTree(3840 + 960 * k, 960, GetSolfegeLyric(kNumbers[k], true, wrapper->GetAnalyzerLanguage()),
                               kNumbers[k], 0, 0, false, false, false, false);
            note.setProperty("DoReMi", true, nullptr);
            if (!track.AddEvent(note, nullptr))
                return false;
        }
        // Has to come before the phonemes of note 3 are read just below, because the singer fills
        // them in from the score.
        if (!wrapper->SetScoreToHVSinger())
            return false;
        // A note written by an older version keeps the phonemes it was sung with.
        track.GetTree().getChild(3).setProperty("PastAnalyzedPhoneme", note(3)["Phoneme"], nullptr);
        // The history is emptied and the snapshot taken once the score is complete, so undoing
        // everything in a test leads back to exactly this text.
        undo.clearUndoHistory();
        start = wrapper->GetScore().CreateSongTree().toXmlString();

        registerSongEditorCommands(commands);
        commands.setFirstCommandTarget(&host);
        // 11400 clocks over 1140 px is 10 clocks a pixel: note 0 starts at x = 84. Vertically,
        // 0.01 is one key: the bottom is 0.5 - 0.24 = 0.26 and the top -0.44, so 70 keys fill 700
        // px.
        view.viewStart = 3000;
        view.viewEnd = 3000 + 11400;
        view.bottom = 0.5 - (40 - 16) / 100.0;
        view.top = view.bottom - 0.7;
        control.editTool = 0;
        sequence = std::make_unique<NoteLabelSequence>(wrapper.get(), &wrapper->GetScore(), true, 0.0, &control, &view,
                                                       &commands, nullptr, false);
        host.setSize(1140, 700);
        sequence->setBounds(0, 0, 1140, 700);
        host.addAndMakeVisible(*sequence);
        // The window is created after the layout is complete, so the first events already meet the
        // final positions.
        driver = std::make_unique<WindowDriver>(host);
        editor_testing::waitForSplash(*driver);
        // A first click into the window, as a person makes; its focus taken in, so that no late focus
        // event closes an editor opened after it.
        driver->click(driver->toWindow(*sequence, {1100.0f, 20.0f}));
        // The click above lands at clock 14000, beyond the last note's end at 11520, so it selects
        // nothing.
        driver->waitForFocus();
        return true;
    }

    juce::ValueTree note(int index) const { return wrapper->GetScore().GetNoteTrack().GetEvent(index); }
    juce::String lyric(int index) const { return note(index)["Lyric"].toString(); }
    int count() const { return wrapper->GetScore().GetNoteTrack().GetNumEvents(); }
    void settle() { editor_testing::pumpPosted(); }
    // Sorted, so that tests compare which notes are selected and not the order in which they were
    // clicked.
    std::vector<int> selected() const
    {
        auto indices = sequence->getSelectedIndices();
        std::sort(indices.begin(), indices.end());
        return indices;
    }
    NoteLabel& label(int k) const { return *sequence->getNoteLabels()[static_cast<size_t>(k)]; }
    PhonemeLabel& phonemes(int k) const { return *sequence->getPhonemeLabels()[static_cast<size_t>(k)]; }
    juce::Point<float> centre(int k) const { return driver->centreOf(label(k)); }

    // Types `text` into note k's own lyric editor, opened by a double click, and presses Return.
    void typeLyric(int k, const juce::String& text)
    {
        driver->doubleClick(centre(k));
        // The editor opens in response to events, so typing has to wait for it. Its text is
        // selected at first, and the typed text replaces it.
        ASSERT_TRUE(pumpUntil([&] { return label(k).getCurrentTextEditor() != nullptr; }, "the lyric editor"));
        driver->type(text);
        driver->pressKey(juce::KeyPress(juce::KeyPress::returnKey));
        settle();
    }
    void write(int k, const juce::Identifier& property, const juce::var& value)
    {
        auto changed = note(k);
        changed.setProperty(property, value, nullptr);
        // Goes through the wrapper, as the editor's own changes do, so it adds an undo step and
        // the singer analyses the note again. undoAllAndCompare() takes it back with the rest.
        ASSERT_TRUE(wrapper->ChangeNotes({k}, {changed}));
        settle();
    }
    // A click on empty space first drops the selection.
    void select(std::initializer_list<int> indices)
    {
        driver->click(driver->toWindow(*sequence, {1100.0f, 20.0f}));
        bool first = true;
        for (int k : indices)
        {
            // The first click selects its note alone and the following ones add theirs with Ctrl,
            // so select({4, 2}) clicks note 4 before note 2.
            driver->click(centre(k), first ? juce::ModifierKeys() : juce::ModifierKeys::ctrlModifier);
            first = false;
        }
    }
    // Right-clicks note k and waits for the menu; menuDriver then drives its window.
    void openMenu(int k)
    {
        driver->rightClick(centre(k));
        // "Reset phoneme" stands for the whole menu: once it is showing, the window exists and can
        // be found through it.
        ASSERT_TRUE(pumpUntil([] { return findMenuItem("Reset phoneme") != nullptr; }, "the note menu"));
        // A menu ignores clicks for a short time after it opens, so a click sent at once would be
        // lost.
        editor_testing::waitUntilMenuTakesClicks();
        auto* item = findMenuItem("Reset phoneme");
        ASSERT_NE(item, nullptr);
        // The menu is a desktop window of its own, so its events cannot go through the main
        // window's driver.
        menuDriver = WindowDriver::forDesktopWindow(*item->getTopLevelComponent());
    }
    // Opens the sub-menu of the item `text` by the menu's keys: Down until it is highlighted, then Right;
    // returns its window's driver.
    std::unique_ptr<WindowDriver> openSubMenu(const juce::String& text, const juce::String& firstItem)
    {
        auto* item = findMenuItem(text);
        EXPECT_NE(item, nullptr) << text;
        if (item == nullptr)
            return nullptr;
        // Stops as soon as the wanted item itself has the highlight. The limit of 30 turns a
        // missing highlight into a failed check below and not into an endless loop.
        for (int k = 0; k < 30 && !item->getAccessibilityHandler()->hasFocus(false); ++k)
            menuDriver->pressKey(juce::KeyPress(juce::KeyPress::downKey));
        EXPECT_TRUE(item->getAccessibilityHandler()->hasFocus(false)) << text << " highlighted";
        menuDriver->pressKey(juce::KeyPress(juce::KeyPress::rightKey));
        juce::Component* inside = nullptr;
        pumpUntil(
            [&]
            {
                // The same item can be tri-state or plain, depending on how many notes are
                // selected, so both finders are tried; the plain one skips the tri-state kind.
                inside = findTriState(firstItem);
                if (inside == nullptr)
                    inside = findMenuItem(firstItem);
                return inside != nullptr;
            },
            "the sub-menu");
        editor_testing::waitUntilMenuTakesClicks();
        // Null when the sub-menu did not appear, so callers check the result before they use it.
        return inside != nullptr ? WindowDriver::forDesktopWindow(*inside->getTopLevelComponent()) : nullptr;
    }
    void closeMenus()
    {
        // The driver goes first because it refers to a window that the next call closes.
        menuDriver.reset();
        juce::PopupMenu::dismissAllActiveMenus();
        waitForMenusToClose();
    }
    static void waitForMenusToClose()
    {
        pumpUntil(
            []
            {
                // "menu" is the name JUCE gives its menu windows. Dismissing them takes effect
                // through later messages, so callers wait until none is showing.
                return editor_testing::findOnDesktop<juce::Component>(
                           [](juce::Component& c) { return c.getName() == "menu" && c.isShowing(); }) == nullptr;
            },
            "the menus to close");
    }
    void menuScreenshot(WindowDriver& menu, const juce::String& variant)
    {
        editor_testing::saveScreenshot(menu.window().createComponentSnapshot(menu.window().getLocalBounds()), variant);
    }
    void screenshot(const juce::String& variant = {})
    {
        settle();
        editor_testing::saveScreenshot(driver->snapshot(), variant);
    }
    // The common end of the tests: however many steps a test wrote, undoing them all has to
    // restore the score as open() left it. This catches a change that bypassed the undo manager.
    void undoAllAndCompare()
    {
        closeMenus();
        // A person closes the note's pop-up before undoing: an editor of a page left open writes its
        // copy back whenever the display's late focus events take its focus away.
        closePage();
        while (undo.canUndo())
            undo.undo();
        settle();
        EXPECT_EQ(wrapper->GetScore().CreateSongTree().toXmlString(), start);
    }
    void closePage()
    {
        if (page == nullptr)
            return;
        // The driver goes before the page, and the page leaves its parent before it is deleted.
        // The closing settle() handles messages the page may have posted.
        pageDriver.reset();
        pageHost.removeChildComponent(page.get());
        page.reset();
        settle();
    }
    // Opens the property page of note k in a window of its own.
    void openPage(int k, std::vector<SpecialSymbolInformation> expressions)
    {
        // Replaces a page that may still be open, so the driver of the old window goes first. The
        // page itself is given the note's tree and its index k.
        pageDriver.reset();
        page = std::make_unique<NotePropertyContent>(wrapper.get(), note(k), k, std::move(expressions));
        // Counts the announcements of a change, so that a test can tell one write from two.
        page->onBeforeChange = [this] { ++beforeChanges; };
        pageHost.setSize(page->getWidth(), page->getHeight());
        pageHost.addAndMakeVisible(*page);
        pageDriver = std::make_unique<WindowDriver>(pageHost);
    }
    void typeInto(juce::TextEditor& editor, const juce::String& text)
    {
        pageDriver->click(pageDriver->centreOf(editor));
        // Select-all makes the typed text replace the old one wherever the click put the caret.
        pageDriver->pressKey(juce::KeyPress('A', juce::ModifierKeys::ctrlModifier, 'a'));
        pageDriver->type(text);
        pageDriver->pressKey(juce::KeyPress(juce::KeyPress::returnKey));
        settle();
    }

    // Members are destroyed in reverse order, so the theme and the voice folders, declared first,
    // outlast the wrapper, the note layer and the windows that use them.
    editor_testing::ScopedTheme theme;
    DefaultVoiceFolders folders;
    BreadcrumbLog log;
    VoiceEvents events;
    // Room for far more than a test writes. JUCE drops the oldest steps once its limits are
    // passed, and undoing everything would then stop short of the start.
    juce::UndoManager undo{1000000, 200};
    std::unique_ptr<HVSingerWrapper> wrapper;
    juce::ApplicationCommandManager commands;
    ControlPanelStatus control;
    MainPanelStatus view;
    Host host, pageHost;
    std::unique_ptr<NoteLabelSequence> sequence;
    std::unique_ptr<WindowDriver> driver, menuDriver, pageDriver;
    std::unique_ptr<NotePropertyContent> page;
    int beforeChanges = 0;
    juce::String start;
    bool previousAutoSplit = true, previousAdjust = true;
};

// Types several words into one note, then checks the split, the undo step and the cleared
// properties, and finally listens: the rendered track is analysed to show that the changed notes
// are still sung at their pitches.
TEST_F(NoteLayerWork, TypedWordsSpreadOverTheFollowingNotesAndAreSung)
{
    ASSERT_TRUE(open("ja_JP"));
    // Both the ideographic space and the plain one separate words, so the three syllables land on
    // notes 2, 3 and 4.
    typeLyric(2, utf8("さ") + juce::String::charToString(0x3000) + utf8("く ら"));
    EXPECT_EQ(lyric(2), utf8("さ"));
    EXPECT_EQ(lyric(3), utf8("く"));
    EXPECT_EQ(lyric(4), utf8("ら"));
    for (int k : {2, 3, 4})
    {
        // A typed lyric is no longer automatic solfege, so the mark goes. The old phonemes go as
        // well; open() put them on note 3, so that is the note where this check matters.
        EXPECT_FALSE(note(k).hasProperty("DoReMi")) << k;
        EXPECT_FALSE(note(k).hasProperty("PastAnalyzedPhoneme")) << k;
    }
    EXPECT_EQ(note(2)["Phoneme"].toString(), "s,a");
    EXPECT_EQ(note(3)["Phoneme"].toString(), "k,u");
    EXPECT_EQ(note(4)["Phoneme"].toString(), "r,a");
    // Note 5 lies just behind the last word and keeps its mark, which shows that the spreading
    // stops there.
    EXPECT_TRUE(note(5)["DoReMi"].isBool());
    EXPECT_EQ(selected(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(undo.getUndoDescription(), "Change Note");
    undo.undo();
    EXPECT_EQ(wrapper->GetScore().CreateSongTree().toXmlString(), start) << "one step";
    undo.redo();
    settle();

    // Auto-split off: one word keeps the note's bracketed phonemes; on, a Japanese word drops them.
    write(6, "Lyric", utf8("そ[s,o]"));
    Config::getInstance().setAutoSplitEnglishLyrics(false);
    typeLyric(6, utf8("な"));
    // The text in front of the bracket is replaced and "[s,o]" stays, so the note is still sung
    // with the old phonemes under the new lyric.
    EXPECT_EQ(lyric(6), utf8("な[s,o]"));
    Config::getInstance().setAutoSplitEnglishLyrics(true);
    typeLyric(6, utf8("か"));
    EXPECT_EQ(lyric(6), utf8("か"));
    EXPECT_EQ(note(6)["Phoneme"].toString(), "k,a");
    // An emptied text is taken back and writes nothing.
    const int steps = undo.getUndoDescriptions().size();
    const auto before = wrapper->GetScore().CreateSongTree().toXmlString();
    Config::getInstance().setAutoSplitEnglishLyrics(false);
    driver->doubleClick(centre(7));
    ASSERT_TRUE(pumpUntil([&] { return label(7).getCurrentTextEditor() != nullptr; }, "the lyric editor"));
    // The editor's whole text is selected when it opens, so one Backspace empties it.
    driver->pressKey(juce::KeyPress(juce::KeyPress::backspaceKey));
    driver->pressKey(juce::KeyPress(juce::KeyPress::returnKey));
    settle();
    EXPECT_EQ(label(7).getText(), lyric(7));
    EXPECT_EQ(wrapper->GetScore().CreateSongTree().toXmlString(), before);
    // Comparing the number of steps as well as the score catches an undo step that changes
    // nothing, which the user would notice as an Undo without effect.
    EXPECT_EQ(undo.getUndoDescriptions().size(), steps);
    screenshot();

    // The track sings every note at its pitch.
    std::vector<double> sung, block;
    const auto length = static_cast<std::int64_t>(wrapper->GetLengthInSamples());
    // Renders the track in blocks of 480 samples, 10 ms at 48 kHz, and joins them into one signal
    // for the pitch tracker.
    for (std::int64_t at = 0; at < length; at += 480)
    {
        ASSERT_TRUE(wrapper->GetSamples(at, 480, 48000.0, false, block));
        sung.insert(sung.end(), block.begin(), block.end());
    }
    const juce::File wav = folders.root.getChildFile("typed.wav");
    document_testing::WriteMonoWav16(wav.getFullPathName().toStdString(), document_testing::ToPcm16(sung), 48000);
    const auto pitch = hvsinger2::test::TrackPitch(wav.getFullPathName().toStdString(), {"-p", "yinfft", "-u", "midi"});
    for (int k = 0; k < 8; ++k)
    {
        // Note k begins at 2.0 + 0.5 k seconds, and just its middle half is measured, away from
        // the transitions to its neighbours. For k = 3 that is 3.625 to 3.875 s.
        const double begin = 2.0 + 0.5 * k + 0.125, end = begin + 0.25;
        std::vector<double> values;
        // Estimates of 0 mean that no pitch was found, as in consonants, and would pull the result
        // down.
        for (const auto& estimate : pitch)
            if (estimate.seconds >= begin && estimate.seconds < end && estimate.pitch > 0.0)
                values.push_back(estimate.pitch);
        ASSERT_FALSE(values.empty()) << "note " << k;
        std::sort(values.begin(), values.end());
        // The median ignores a few stray estimates that would shift a mean. The 12 converts the
        // key number to MIDI, where 48 is note 60.
        EXPECT_NEAR(values[values.size() / 2], kNumbers[k] + 12, 0.5) << "note " << k;
    }
    undoAllAndCompare();
}

TEST_F(NoteLayerWork, AnEnglishWordIsSplitIntoSyllablesOverTheFollowingNotes)
{
    ASSERT_TRUE(open("en_US"));
    const std::string folder = hvsinger2::test::InstalledDictionaryFolder();
    // The engine's own split of the word, from a separator of the test's own.
    hvsinger2::HVSyllableSeparator separator;
    // The expected syllables come from the engine's dictionary and are not written out here, so
    // the test checks how they are spread and not where the word is divided.
    ASSERT_EQ(separator.Load("e", folder, ""), 0);
    std::vector<std::string> expected;
    ASSERT_EQ(separator.Separate("banana", expected), 0);
    // Three syllables from note 5 on fill notes 5, 6 and 7, up to the last note of the track.
    ASSERT_EQ(expected.size(), 3u);
    const auto syllable = [&](size_t j) { return juce::String::fromUTF8(expected[j].c_str()); };

    typeLyric(5, "banana");
    EXPECT_EQ(lyric(5), syllable(0));
    // A leading "-" marks a syllable that continues the word from the note before.
    EXPECT_EQ(lyric(6), "-" + syllable(1));
    EXPECT_EQ(lyric(7), "-" + syllable(2));
    EXPECT_FALSE(note(6).hasProperty("DoReMi"));
    EXPECT_EQ(undo.getUndoDescription(), "Change Note");
    EXPECT_EQ(selected(), (std::vector<int>{5, 6, 7}));
    // On the last note there is no following note for the other syllables, so it gets the first
    // one, and note 6 keeps what the previous entry wrote.
    typeLyric(7, "banana");
    EXPECT_EQ(lyric(7), syllable(0));
    EXPECT_EQ(lyric(6), "-" + syllable(1));

    // The menu item switches the setting off; the word then goes onto the note as typed.
    openMenu(5);
    auto* item = findMenuItem("Auto Split English Lyrics");
    ASSERT_NE(item, nullptr);
    menuScreenshot(*menuDriver, "menu");
    menuDriver->click(menuDriver->centreOf(*item));
    menuDriver.reset();
    // The click is handled through messages, so the test waits for the setting itself. Typing
    // before it changes would still split the word.
    pumpUntil([] { return !Config::getInstance().getAutoSplitEnglishLyrics(); }, "the setting off");
    typeLyric(5, "banana");
    EXPECT_EQ(lyric(5), "banana");
    EXPECT_EQ(lyric(6), "-" + syllable(1));

    // The page's phoneme editor takes the English marker "~".
    openPage(0, {});
    typeInto(page->getPhonemeEditor(), "hh,ax~,l,ow");
    EXPECT_EQ(page->getPhonemeEditor().getText(), "hh,ax~,l,ow");
    // Accepted phonemes are stored in brackets behind the lyric, marker included, and the page's
    // lyric field goes on showing the part without them.
    EXPECT_EQ(lyric(0), page->getLyricEditor().getText() + "[hh,ax~,l,ow]");
    screenshot();
    undoAllAndCompare();
}

TEST_F(NoteLayerWork, ThePhonemeEditorTakesThePalettesPhonemes)
{
    ASSERT_TRUE(open("ja_JP"));
    // Finds the button by its text and clicks it with the real mouse. A missing button is reported
    // as a failure, as the edit would otherwise go on with one phoneme less.
    const auto pressPalette = [&](const juce::String& text)
    {
        auto& palette = sequence->getPhonemePanel();
        for (int b = 0; b < palette.getNumButtons(); ++b)
            if (palette.getButton(b).getButtonText() == text)
            {
                driver->click(driver->centreOf(palette.getButton(b)));
                // The palette's symbol comes as a posted message.
                editor_testing::pumpPosted();
                return;
            }
        ADD_FAILURE() << "no palette button " << text;
    };
    // Opens the editor on the phonemes of note k and empties it, so that the text afterwards is
    // just what the palette put in. It also checks that the editor covers the label and the
    // palette sits at the bottom of the layer.
    const auto startEdit = [&](int k)
    {
        driver->doubleClick(driver->centreOf(phonemes(k)));
        ASSERT_TRUE(pumpUntil([&] { return sequence->isEditingPhonemes(); }, "the phoneme editor"));
        EXPECT_EQ(sequence->getPhonemeEditor().getBounds(), phonemes(k).getBounds());
        EXPECT_TRUE(sequence->getPhonemePanel().isVisible());
        EXPECT_EQ(sequence->getPhonemePanel().getBottom(), sequence->getHeight());
        driver->pressKey(juce::KeyPress('A', juce::ModifierKeys::ctrlModifier, 'a'));
        driver->pressKey(juce::KeyPress(juce::KeyPress::backspaceKey));
    };

    startEdit(1);
    pressPalette("k");
    pressPalette("a");
    // The comma between the two phonemes comes from the editor; the buttons carry just "k" and
    // "a".
    EXPECT_EQ(sequence->getPhonemeEditor().getText(), "k,a");
    screenshot("palette");
    driver->pressKey(juce::KeyPress(juce::KeyPress::returnKey));
    settle();
    // The phonemes are forced through brackets behind the unchanged lyric, and the note's
    // "Phoneme" property follows them.
    EXPECT_EQ(lyric(1), utf8(GetSolfegeLyric(kNumbers[1], true, 0).c_str()) + "[k,a]");
    EXPECT_FALSE(note(1).hasProperty("DoReMi"));
    EXPECT_EQ(note(1)["Phoneme"].toString(), "k,a");

    // Escape discards; a click elsewhere commits; a score change discards.
    const auto lyric2 = lyric(2);
    startEdit(2);
    pressPalette("k");
    driver->pressKey(juce::KeyPress(juce::KeyPress::escapeKey));
    settle();
    EXPECT_FALSE(sequence->isEditingPhonemes());
    EXPECT_EQ(lyric(2), lyric2);
    startEdit(3);
    pressPalette("m");
    pressPalette("a");
    // Clock 13000 on an empty row: no note is hit, so the click does nothing but end the edit.
    driver->click(driver->toWindow(*sequence, {1000.0f, 100.0f}));
    settle();
    EXPECT_FALSE(sequence->isEditingPhonemes());
    EXPECT_TRUE(lyric(3).endsWith("[m,a]"));
    const auto lyric4 = lyric(4);
    startEdit(4);
    pressPalette("n");
    pressPalette("a");
    // Changes another note on purpose. Any new score ends the edit of note 4 without writing it,
    // so its lyric stays as it was.
    write(0, "Accent", true);
    EXPECT_FALSE(sequence->isEditingPhonemes());
    EXPECT_EQ(lyric(4), lyric4);
    screenshot();
    undoAllAndCompare();
}

TEST_F(NoteLayerWork, MandarinToneDigitsReplaceEachOther)
{
    ASSERT_TRUE(open("zh_CN"));
    // The highest note: its phonemes lie above the taller palette of this language.
    driver->doubleClick(driver->centreOf(phonemes(7)));
    // Done by hand here and not as in the test above, because this language's palette is taller
    // and the note was chosen to lie above it.
    ASSERT_TRUE(pumpUntil([&] { return sequence->isEditingPhonemes(); }, "the phoneme editor"));
    driver->pressKey(juce::KeyPress('A', juce::ModifierKeys::ctrlModifier, 'a'));
    driver->pressKey(juce::KeyPress(juce::KeyPress::backspaceKey));
    editor_testing::pumpPosted();
    const auto press = [&](const juce::String& text)
    {
        auto& palette = sequence->getPhonemePanel();
        for (int b = 0; b < palette.getNumButtons(); ++b)
            if (palette.getButton(b).getButtonText() == text)
            {
                driver->click(driver->centreOf(palette.getButton(b)));
                // The palette's symbol comes as a posted message.
                editor_testing::pumpPosted();
                return sequence->getPhonemeEditor().getText();
            }
        ADD_FAILURE() << "no palette button " << text;
        return juce::String();
    };
    // A tone after a phoneme is appended; after a tone it replaces that tone.
    const std::pair<const char*, const char*> steps[] = {
        {"m", "m"}, {"a", "m,a"}, {"1", "m,a1"}, {"3", "m,a3"}, {"n", "m,a3,n"},
    };
    // The presses build on one another: "1" joins the "a" without a comma, "3" takes the place of
    // that "1", and "n" starts a new phoneme after a comma. The order of the table therefore
    // matters.
    for (const auto& [button, text] : steps)
        EXPECT_EQ(press(button), text) << button;
    screenshot();
    // Discards the text, so the comparison at the end has nothing to undo.
    driver->pressKey(juce::KeyPress(juce::KeyPress::escapeKey));
    // No automatic English split for this language: the item is absent.
    openMenu(0);
    EXPECT_EQ(findMenuItem("Auto Split English Lyrics"), nullptr);
    undoAllAndCompare();
}

TEST_F(NoteLayerWork, KoreanVoiceOffersNoEnglishSplit)
{
    ASSERT_TRUE(open("ko_KR"));
    openMenu(2);
    EXPECT_EQ(findMenuItem("Auto Split English Lyrics"), nullptr);
    // Shows that the menu is complete, so that the missing split item above is a real absence and
    // not a menu that failed to fill.
    EXPECT_NE(findMenuItem("Batch lyric entry"), nullptr);
    menuScreenshot(*menuDriver, "menu");
    undoAllAndCompare();
}

TEST_F(NoteLayerWork, BatchLyricsAndResetPhonemesWriteOneStepEach)
{
    ASSERT_TRUE(open("ja_JP"));
    select({2});
    const char* batch[] = {"あ", "い", "う", "え", "お"};
    juce::StringArray lyrics;
    for (const char* text : batch)
        lyrics.add(utf8(text));
    // Five lyrics for one selected note: they start at that note and run on over notes 2 to 6.
    sequence->applyBatchLyrics(lyrics);
    settle();
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(lyric(2 + k), lyrics[k]) << k;
    // The list ends one note earlier, so the last note still has its solfege lyric.
    EXPECT_EQ(lyric(7), utf8(GetSolfegeLyric(kNumbers[7], true, 0).c_str()));
    EXPECT_EQ(selected(), (std::vector<int>{2, 3, 4, 5, 6}));
    undo.undo();
    settle();
    EXPECT_EQ(wrapper->GetScore().CreateSongTree().toXmlString(), start);
    undo.redo();
    settle();

    std::vector<juce::ValueTree> bracketed;
    for (int k : {0, 1, 2})
    {
        auto changed = note(k);
        changed.setProperty("Lyric", changed["Lyric"].toString() + "[k,a]", nullptr);
        bracketed.push_back(changed);
    }
    // All three notes are bracketed in one call, so this is a single undo step before the reset
    // under test.
    ASSERT_TRUE(wrapper->ChangeNotes({0, 1, 2}, bracketed));
    settle();
    driver->click(centre(0));
    // Shift extends the selection from note 0 to note 2 and takes in note 1 between them.
    driver->click(centre(2), juce::ModifierKeys::shiftModifier);
    ASSERT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    const auto withBrackets = wrapper->GetScore().CreateSongTree().toXmlString();
    openMenu(1);
    menuDriver->click(menuDriver->centreOf(*findMenuItem("Reset phoneme")));
    menuDriver.reset();
    // One visible effect is enough to wait for, since the reset writes its notes in one step; the
    // checks below then look at each of them.
    pumpUntil([&] { return !lyric(0).contains("["); }, "the reset");
    settle();
    EXPECT_EQ(lyric(0), utf8(GetSolfegeLyric(kNumbers[0], true, 0).c_str()));
    EXPECT_EQ(lyric(1), utf8(GetSolfegeLyric(kNumbers[1], true, 0).c_str()));
    // Note 2 goes back to "あ" from the batch entry and not to its first solfege lyric: the reset
    // removes the brackets and leaves the lyric alone.
    EXPECT_EQ(lyric(2), lyrics[0]);
    undo.undo();
    settle();
    EXPECT_EQ(wrapper->GetScore().CreateSongTree().toXmlString(), withBrackets);
    screenshot();
    undoAllAndCompare();
}

TEST_F(NoteLayerWork, TheContextMenuSetsArticulationsAndExpressionsOnTheSelectedNotes)
{
    ASSERT_TRUE(open("ja_JP"));
    // Articulation, then Accent, by the menu's keys.
    select({0, 1, 2});
    // The right-click falls on a note that is already selected, so the selection stays and the
    // command applies to all three.
    openMenu(1);
    ASSERT_NE(findMenuItem("Set Slur"), nullptr);
    auto articulation = openSubMenu("Articulation", "Accent");
    ASSERT_NE(articulation, nullptr);
    menuScreenshot(*articulation, "articulation");
    // Opening the sub-menu by key highlights its first item, "Accent", so Return chooses it.
    articulation->pressKey(juce::KeyPress(juce::KeyPress::returnKey));
    articulation.reset();
    menuDriver.reset();
    pumpUntil([&] { return note(2)["Accent"].isBool(); }, "the accents");
    settle();
    for (int k : {0, 1, 2})
        EXPECT_TRUE(note(k)["Accent"].isBool()) << k;
    EXPECT_FALSE(note(3).hasProperty("Accent"));
    EXPECT_EQ(undo.getUndoDescription(), "Change Note");

    // One of two selected notes carries Staccato: the item is mixed and clears it on both.
    write(4, "Staccato", true);
    select({4, 5});
    openMenu(5);
    auto sub = openSubMenu("Articulation", "Accent");
    ASSERT_NE(sub, nullptr);
    auto* staccato = findTriState("Staccato");
    ASSERT_NE(staccato, nullptr);
    // Mixed means that some of the selected notes carry the flag and some do not. Here note 4 has
    // it and note 5 has not, while "Accent" is on neither and shows as off.
    EXPECT_EQ(staccato->getState(), TriStatePopupMenuComponent::mixed);
    EXPECT_EQ(findTriState("Accent")->getState(), TriStatePopupMenuComponent::off);
    sub->click(sub->centreOf(*staccato));
    sub.reset();
    menuDriver.reset();
    // Choosing a mixed item clears the flag where it is set and does not add it elsewhere, so note
    // 5 stays without it.
    pumpUntil([&] { return !note(4).hasProperty("Staccato"); }, "staccato removed");
    settle();
    EXPECT_FALSE(note(5).hasProperty("Staccato"));

    // The voice's expressions, and in red one that a selected note carries without the voice's support.
    sequence->setSpecialSymbols({{"Breathy", {}}, {"Soft", {}}});
    // "Whisper" is not among the two symbols just set, so it can reach the menu only through this
    // note.
    write(6, "SpecialSymbolWhisper", true);
    select({6, 7});
    openMenu(7);
    sub = openSubMenu("Singing Expression", "Breathy");
    ASSERT_NE(sub, nullptr);
    for (const char* name : {"Breathy", "Soft", "Whisper"})
        EXPECT_NE(findTriState(name), nullptr) << name;
    // Neither offered by the list above nor carried by a selected note, so it has no item at all.
    EXPECT_EQ(findTriState("Falsetto"), nullptr);
    EXPECT_EQ(findTriState("Whisper")->getItem()->colour, juce::Colour(0xffff0000));
    EXPECT_EQ(findTriState("Whisper")->getState(), TriStatePopupMenuComponent::mixed);
    // A supported expression keeps the default colour, which marks the red of "Whisper" as the
    // exception.
    EXPECT_EQ(findTriState("Breathy")->getItem()->colour, juce::Colour());
    menuScreenshot(*sub, "expressions");
    sub->click(sub->centreOf(*findTriState("Breathy")));
    sub.reset();
    menuDriver.reset();
    pumpUntil([&] { return note(7)["SpecialSymbolBreathy"].isBool(); }, "breathy set");
    EXPECT_TRUE(note(6)["SpecialSymbolBreathy"].isBool());

    // One selected note: ticked items for what the clicked note carries.
    select({6});
    openMenu(6);
    sub = openSubMenu("Singing Expression", "Breathy");
    ASSERT_NE(sub, nullptr);
    // With one note selected the items are plain ones with ticks, so the finder for plain items
    // has to be used.
    auto* whisper = findMenuItem("Whisper");
    ASSERT_NE(whisper, nullptr);
    sub->click(sub->centreOf(*whisper));
    sub.reset();
    menuDriver.reset();
    pumpUntil([&] { return !note(6).hasProperty("SpecialSymbolWhisper"); }, "whisper removed");
    screenshot();
    undoAllAndCompare();
}

TEST_F(NoteLayerWork, CommandsSelectFocusAndSetFlags)
{
    ASSERT_TRUE(open("ja_JP"));
    const auto invoke = [&](int id)
    {
        // `false` makes the call synchronous, so the command has run by the time its messages are
        // pumped.
        commands.invokeDirectly(id, false);
        settle();
    };
    invoke(57);
    EXPECT_EQ(selected(), std::vector<int>{0});
    EXPECT_TRUE(label(0).hasKeyboardFocus(true));
    invoke(58);
    EXPECT_EQ(selected(), std::vector<int>{7});
    EXPECT_TRUE(label(7).hasKeyboardFocus(true));
    select({5});
    invoke(59);
    // 59 selects from the first note up to the selected one and 60, below, from the selected one
    // to the last; both include the starting note.
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    select({2});
    invoke(60);
    EXPECT_EQ(selected(), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(label(7).hasKeyboardFocus(true));
    select({4, 2});
    invoke(88);
    EXPECT_TRUE(sequence->isEditingPhonemes());
    // Of notes 4 and 2, clicked in that order, the editor opens on note 2, and the selection is
    // dropped while it is open.
    EXPECT_EQ(sequence->getPhonemeEditor().getBounds(), phonemes(2).getBounds());
    EXPECT_TRUE(selected().empty());
    driver->pressKey(juce::KeyPress(juce::KeyPress::escapeKey));

    select({1, 3});
    // Each flag has two commands, `set` and, one higher, the one that removes it: 6 and 7 for
    // "Breath", for example.
    const std::pair<int, const char*> pairs[] = {
        {6, "Breath"}, {61, "SpecialSymbolBreathy"}, {85, "SpecialSymbolWhisper"}};
    for (const auto& [set, property] : pairs)
    {
        const int steps = undo.getUndoDescriptions().size();
        invoke(set);
        EXPECT_TRUE(note(1)[property].isBool()) << property;
        EXPECT_TRUE(note(3)[property].isBool()) << property;
        EXPECT_EQ(undo.getUndoDescription(), "Change Note");
        // Two notes change but one step is added, so a single Undo takes the flag off both.
        EXPECT_EQ(undo.getUndoDescriptions().size(), steps + 1);
        invoke(set + 1);
        EXPECT_FALSE(note(1).hasProperty(property)) << property;
        EXPECT_FALSE(note(3).hasProperty(property)) << property;
    }
    // A disabled ancestor: no command acts.
    const auto now = wrapper->GetScore().CreateSongTree().toXmlString();
    host.setEnabled(false);
    invoke(6);
    invoke(57);
    EXPECT_EQ(wrapper->GetScore().CreateSongTree().toXmlString(), now);
    // Command 57 would have selected note 0, so the empty selection shows that it did not act.
    EXPECT_TRUE(selected().empty());
    host.setEnabled(true);
    screenshot();
    undoAllAndCompare();
}

TEST_F(NoteLayerWork, ClipboardCopiesCutsAndPastesNotesOutsideTheFirstMeasure)
{
    ASSERT_TRUE(open("ja_JP"));
    Clipboard clipboard;
    // pasteAt() takes a time in seconds, so the clocks that the test thinks in are converted with
    // the track's own tempo.
    const auto seconds = [&](int clock)
    { return wrapper->GetScore().GetTempoTrack().ClockToSeconds(Clock{clock}).value; };
    select({0, 1, 2});
    sequence->copySelection(clipboard);
    sequence->pasteAt(clipboard, seconds(12010));
    settle();
    ASSERT_EQ(count(), 11);
    for (int k = 0; k < 3; ++k)
    {
        // 12010 is taken to the grid line at 12000. The pasted notes keep their distances of 960
        // and lie behind the last note's end at 11520, so their indices follow on from 8.
        EXPECT_EQ(static_cast<int>(note(8 + k)["Clock"]), 12000 + 960 * k);
        EXPECT_EQ(lyric(8 + k), lyric(k));
    }
    EXPECT_EQ(selected(), (std::vector<int>{8, 9, 10}));
    EXPECT_EQ(undo.getUndoDescription(), "Paste Note");
    undo.undo();
    settle();
    EXPECT_EQ(count(), 8) << "one step";
    undo.redo();
    settle();

    // Cut removes the sources; a paste in the first measure starts at measure 1.
    select({0, 1, 2});
    sequence->cutSelection(clipboard);
    settle();
    ASSERT_EQ(count(), 8);
    // The former note 3 is now the first, at clock 6720, which leaves exactly the room that the
    // next paste fills.
    EXPECT_EQ(static_cast<int>(note(0)["Clock"]), 3840 + 3 * 960);
    sequence->pasteAt(clipboard, seconds(960));
    settle();
    ASSERT_EQ(count(), 11);
    // Clock 960 lies in the first measure, so the paste moves to 3840. The third note ends at
    // 6720, where the first remaining note begins.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(static_cast<int>(note(k)["Clock"]), 3840 + 960 * k);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    sequence->selectAll();
    EXPECT_EQ(selected().size(), 11u);
    screenshot();
    undoAllAndCompare();
}

TEST_F(NoteLayerWork, ThePropertyPageEditsItsNote)
{
    ASSERT_TRUE(open("ja_JP"));
    openPage(0, {{"Breathy", {}}});
    EXPECT_EQ(page->getWidth(), 270);
    // One expression takes one row of 25: (25 + 25) / 2 + 230 is 255.
    EXPECT_EQ(page->getHeight(), (1 * 25 + 25) / 2 + 230);
    EXPECT_EQ(page->getPitchBox().getBounds(), juce::Rectangle<int>(90, 30, 170, 20));
    EXPECT_EQ(page->getPhonemeEditor().getBounds(), juce::Rectangle<int>(90, 80, 170, 20));
    EXPECT_EQ(page->getAttributeToggle(1).getBounds().getPosition(), juce::Point<int>(120, 135));
    EXPECT_EQ(page->getAttributeToggle(4).getBounds().getPosition(), juce::Point<int>(120, 185));
    ASSERT_EQ(page->getExpressionToggles().size(), 1u);
    EXPECT_EQ(page->getExpressionToggles()[0]->getBounds(), juce::Rectangle<int>(10, 235, 90, 20));
    // From G8, number 103, down to E0, number 4, is 100 entries with the highest first, so C4
    // stands at index 55.
    EXPECT_EQ(page->getPitchBox().getNumItems(), 100);
    EXPECT_EQ(page->getPitchBox().getItemText(0), "G8");
    EXPECT_EQ(page->getPitchBox().getItemText(99), "E0");
    EXPECT_EQ(page->getPitchBox().getText(), "C4");

    // Two semitones up in the pitch box's pop-up: pitch and solfege lyric in one step.
    pageDriver->click(pageDriver->centreOf(page->getPitchBox()));
    // The list opens as a desktop window of its own, so it needs a separate driver, like the note
    // menu.
    ASSERT_TRUE(pumpUntil([] { return findMenuItem("D4") != nullptr; }, "the pitch list"));
    editor_testing::waitUntilMenuTakesClicks();
    auto* d4 = findMenuItem("D4");
    auto list = WindowDriver::forDesktopWindow(*d4->getTopLevelComponent());
    menuScreenshot(*list, "pitches");
    list->click(list->centreOf(*d4));
    list.reset();
    pumpUntil([&] { return static_cast<int>(note(0)["PitchStep"]) == 2; }, "the pitch change");
    settle();
    EXPECT_EQ(static_cast<int>(note(0)["PitchOctave"]), 4);
    // The lyric follows the pitch because the note still has its automatic solfege; 50 is D4, step
    // 2 of octave 4.
    EXPECT_EQ(lyric(0), utf8(GetSolfegeLyric(50, true, 0).c_str()));
    EXPECT_EQ(undo.getUndoDescription(), "Change Note");
    EXPECT_EQ(beforeChanges, 1);

    // Lyric: the bracketed part stays; phonemes: a refused text snaps back, an accepted one is forced.
    write(1, "Lyric", utf8("ら[r,a]"));
    openPage(1, {{"Breathy", {}}});
    typeInto(page->getLyricEditor(), utf8("な"));
    EXPECT_EQ(lyric(1), utf8("な[r,a]"));
    const auto before = wrapper->GetScore().CreateSongTree().toXmlString();
    typeInto(page->getPhonemeEditor(), "q,q");
    // The refused text is replaced by the phonemes the note has, and the comparison below shows
    // that nothing was written on the way.
    EXPECT_EQ(page->getPhonemeEditor().getText(), note(1)["Phoneme"].toString());
    EXPECT_EQ(wrapper->GetScore().CreateSongTree().toXmlString(), before);
    openPage(2, {{"Breathy", {}}});
    typeInto(page->getPhonemeEditor(), "k,a");
    EXPECT_EQ(lyric(2), page->getLyricEditor().getText() + "[k,a]");
    EXPECT_FALSE(note(2).hasProperty("DoReMi"));
    pageDriver->click(pageDriver->centreOf(page->getAttributeToggle(4)));
    EXPECT_TRUE(pumpUntil([&] { return note(2)["SlurStop"].isBool(); }, "slur stop set"));
    pageDriver->click(pageDriver->centreOf(*page->getExpressionToggles()[0]));
    EXPECT_TRUE(pumpUntil([&] { return note(2)["SpecialSymbolBreathy"].isBool(); }, "breathy set"));
    editor_testing::saveScreenshot(pageDriver->snapshot(), "page");

    // Open on note 5: a note before it is deleted, and the page still changes note 5 only.
    openPage(5, {});
    // The start clock identifies the note once its index has shifted.
    const int clock5 = note(5)["Clock"];
    ASSERT_TRUE(wrapper->DeleteNotes({2}));
    settle();
    std::vector<juce::String> others;
    // After the deletion the page's note has index 4. The text of all the others is kept, to show
    // that the click changes none of them.
    for (int k = 0; k < count(); ++k)
        if (k != 4)
            others.push_back(note(k).toXmlString());
    pageDriver->click(pageDriver->centreOf(page->getAttributeToggle(0)));
    EXPECT_TRUE(pumpUntil([&] { return note(4)["Accent"].isBool(); }, "accent set"));
    settle();
    EXPECT_EQ(static_cast<int>(note(4)["Clock"]), clock5);
    // `o` counts through the saved texts, which have no entry for note 4, so it falls one behind
    // `k` after that note.
    for (int k = 0, o = 0; k < count(); ++k)
    {
        if (k != 4)
        {
            EXPECT_EQ(note(k).toXmlString(), others[static_cast<size_t>(o++)]) << k;
        }
    }
    // The note itself deleted: the next change writes nothing and says so.
    ASSERT_TRUE(wrapper->DeleteNotes({4}));
    settle();
    const auto afterDelete = wrapper->GetScore().CreateSongTree().toXmlString();
    // Earlier messages are dropped, so that the wait and the count below concern this failure
    // alone.
    pageHost.messages.clear();
    pageDriver->click(pageDriver->centreOf(page->getAttributeToggle(1)));
    EXPECT_TRUE(pumpUntil([&] { return !pageHost.messages.empty(); }, "the failure shown"));
    settle();
    // The toggle must not write to the note that has moved up to index 4, so the score has to be
    // unchanged.
    EXPECT_EQ(wrapper->GetScore().CreateSongTree().toXmlString(), afterDelete);
    ASSERT_EQ(pageHost.messages.size(), 1u);
    EXPECT_EQ(pageHost.messages[0], (std::pair<int, juce::String>{1, "Failed to change note."}));
    screenshot();
    undoAllAndCompare();
}

} // namespace
