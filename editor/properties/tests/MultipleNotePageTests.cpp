// The page of several selected notes through a real window over a real song document: what it shows
// where the notes agree or differ, what a typed lyric or phoneme text, a pitch or a tick box writes
// into every note (one "Change Note" step), solfege lyrics that follow the key, the expressions a voice
// lacks, and refusals at level 1 from the real note track and from the recording fake.
#include "editor/properties/MultipleNotePropertyContent.h"
#include "editor/properties/ObjectPropertyPanel.h"
#include "editor/settings/Config.h"
#include "editor/settings/ConstantTables.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/PropertySong.h"
#include "editor/testing/Pump.h"
#include "editor/testing/RecordingPanelParameters.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"

#include "document/EventTrees.h"

#include <gtest/gtest.h>

namespace
{

using editor_testing::PropertySong;
using editor_testing::StatusHost;
using editor_testing::WindowDriver;

// Fixture that joins a caller's song with one page and a window driver. The song is held by
// reference and must outlive the fixture, while the page and host belong to it. Positions passed
// to lyric() and pitch() count along `indices`, not along the track.
struct NotePage
{
    // Notes (clock, pitch, lyric) added to the song; `symbols` of the voice's expressions.
    NotePage(PropertySong& song_, const std::vector<std::tuple<int, int, juce::String>>& added, int symbols = 14,
             std::function<void(std::vector<juce::ValueTree>&)> edit = {})
        : song(song_)
    {
        for (const auto& [clock, pitch, lyric] : added)
            indices.push_back(song.addNote(clock, pitch, lyric));
        auto notes = song.notes(indices);
        // The hook runs before the page is built, so the page starts from the edited trees. That
        // is how a test gives it an odd expression or a zero duration.
        if (edit)
            edit(notes);
        host.setSize(280, 430);
        page = std::make_unique<MultipleNotePropertyContent>(song.wrapper(), notes, indices,
                                                             PropertySong::voiceSymbols(symbols));
        page->onBeforeChange = [this] { ++beforeChanges; };
        host.addAndMakeVisible(*page);
        page->setTopLeftPosition(5, 5);
        driver = std::make_unique<WindowDriver>(host);
        editor_testing::waitForSplash(*driver);
    }
    // The driver was built over the host, so it goes while host and page still exist.
    ~NotePage() { driver.reset(); }

    juce::String lyric(int i) { return song.score().GetNoteTrack().GetEvent(indices[static_cast<size_t>(i)])["Lyric"]; }
    int pitch(int i)
    {
        const auto note = song.score().GetNoteTrack().GetEvent(indices[static_cast<size_t>(i)]);
        // Pitch is stored as two properties and rebuilt as one number: octave 5 and step 4 give 5
        // * 12 + 4 = 64, the scale used by the pitch box ids.
        return static_cast<int>(note["PitchOctave"]) * 12 + static_cast<int>(note["PitchStep"]);
    }
    // Edits a field the way a user does: the click gives focus, selecting all makes the new text
    // replace the old, and Return commits it. Posted messages are pumped last so that callers can
    // check the document at once.
    void typeInto(juce::TextEditor& editor, const juce::String& text)
    {
        driver->click(driver->centreOf(editor));
        editor.selectAll();
        // Typing an empty string would press no key and leave the selected text in place, so
        // clearing a field needs the Delete key.
        if (text.isEmpty())
            driver->pressKey(juce::KeyPress(juce::KeyPress::deleteKey));
        else
            driver->type(text);
        driver->pressKey(juce::KeyPress(juce::KeyPress::returnKey));
        editor_testing::pumpPosted();
    }

    // Declared first, so it is set up before the host and page and destroyed after them.
    editor_testing::ScopedTheme theme;
    PropertySong& song;
    std::vector<int> indices;
    StatusHost host;
    std::unique_ptr<MultipleNotePropertyContent> page;
    std::unique_ptr<WindowDriver> driver;
    int beforeChanges = 0;
};

} // namespace

// The steps share one song and build on each other: the lyric left by one step is the starting
// value of the next, so reordering them changes the expected texts.
TEST(MultipleNotePropertyContent, CommonValuesShowDifferencesStayEmptyAndTypedTextReachesEveryNote)
{
    PropertySong song;
    // The notes differ in pitch and in the bracketed phonemes but agree in the lyric before the
    // bracket, so one field is empty and the other filled.
    NotePage notes(song, {{0, 60, "ka[k,a]"}, {480, 62, "ka"}});
    auto& page = *notes.page;
    // Id 0 is what a JUCE ComboBox reports when nothing is selected.
    EXPECT_EQ(page.getPitchBox().getSelectedId(), 0);
    EXPECT_TRUE(page.getPitchBox().getText().isEmpty());
    EXPECT_EQ(page.getLyricEditor().getText(), "ka");
    EXPECT_EQ(page.getLyricEditor().getBounds(), juce::Rectangle<int>(90, 55, 170, 20));
    EXPECT_EQ(page.getAttributeButton(1).getBounds(), juce::Rectangle<int>(120, 135, 145, 20));

    // Typed lyric: each note keeps its own phonemes; the pitches stay.
    notes.typeInto(page.getLyricEditor(), "sa");
    EXPECT_EQ(notes.lyric(0), "sa[k,a]");
    EXPECT_EQ(notes.lyric(1), "sa");
    EXPECT_EQ(notes.pitch(0), 60);
    EXPECT_EQ(notes.pitch(1), 62);
    // Two notes were written, yet the history holds a single entry, so one undo takes back the
    // whole edit.
    EXPECT_EQ(song.history(), juce::StringArray({"Change Note"}));
    EXPECT_GE(notes.beforeChanges, 1);

    struct Case
    {
        const char* phonemes;
        const char* first;
        const char* second;
    };
    // Japanese voice: invalid phonemes keep each note's own, valid ones go to every note; clearing changes
    // nothing.
    for (const auto& c :
         {Case{"xq", "sa[k,a]", "sa"}, Case{"s,a", "sa[s,a]", "sa[s,a]"}, Case{"", "sa[s,a]", "sa[s,a]"}})
    {
        // Traced from "sa[k,a]" and "sa": "xq" leaves both as they are, "s,a" turns both into
        // "sa[s,a]", and the empty text then leaves that result standing.
        notes.typeInto(page.getPhonemeEditor(), c.phonemes);
        EXPECT_EQ(notes.lyric(0), c.first) << c.phonemes;
        EXPECT_EQ(notes.lyric(1), c.second) << c.phonemes;
    }
    // Counted after the phoneme edits, so the check below shows that clearing the lyric adds no
    // undo step of its own.
    const int steps = song.history().size();
    notes.typeInto(page.getLyricEditor(), "");
    EXPECT_EQ(notes.lyric(0), "sa[s,a]");
    EXPECT_EQ(song.history().size(), steps);

    // A tick box: one click sets the attribute on both, the next removes it.
    notes.driver->click(notes.driver->centreOf(page.getAttributeButton(0)));
    // The test is for the property's presence, because an attribute that is off is removed from
    // the note rather than stored as false.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(song.score().GetNoteTrack().GetEvent(notes.indices[static_cast<size_t>(i)]).hasProperty("Accent"));
    notes.driver->click(notes.driver->centreOf(page.getAttributeButton(0)));
    EXPECT_FALSE(song.score().GetNoteTrack().GetEvent(notes.indices[0]).hasProperty("Accent"));
    // The pitch box was still empty during these clicks, and an empty box must not overwrite the
    // two different pitches.
    EXPECT_EQ(notes.pitch(0), 60);
    EXPECT_EQ(notes.pitch(1), 62);

    // A chosen pitch goes to both.
    page.getPitchBox().setSelectedId(64, juce::sendNotificationSync);
    // The synchronous notification runs the page's handler inside setSelectedId, so no pumping is
    // needed before reading the song. The item id is the pitch itself.
    EXPECT_EQ(notes.pitch(0), 64);
    EXPECT_EQ(notes.pitch(1), 64);
}

TEST(MultipleNotePropertyContent, AnExpressionTheVoiceLacksShowsRedAndOneClickRemovesIt)
{
    PropertySong song;
    // The voice offers no expression; one note carries the first ("Breathy").
    const auto& table = SpecialSymbolNames();
    NotePage notes(song, {{0, 60, "a"}, {480, 62, "i"}}, 0,
                   [&](std::vector<juce::ValueTree>& n) { n[0].setProperty(table[0].identifier, true, nullptr); });
    ASSERT_TRUE(song.wrapper().ChangeNotes(notes.indices, song.notes(notes.indices)));
    auto& page = *notes.page;
    // The voice was given no symbols, so this single button exists purely because a note carries
    // the expression.
    ASSERT_EQ(page.getNumExpressionButtons(), 1);
    auto& button = page.getExpressionButton(0);
    EXPECT_EQ(page.getExpressionId(0), table[0].identifier);
    // State 2 is the mixed state: one of the two notes has the expression and the other has not.
    EXPECT_EQ(button.getState(), 2);
    EXPECT_EQ(button.findColour(juce::ToggleButton::textColourId), juce::Colour(0xffff0000));
    EXPECT_EQ(button.getTooltip(), "This singing expression is invalid for the currently selected voice library.");
    EXPECT_EQ(page.getHeight(), 230 + 25);

    // The page's copy carries it: the song's notes got it from the change above.
    notes.driver->click(notes.driver->centreOf(button));
    // From the mixed state one click goes to 0, so the expression is removed from the note that
    // had it and not added to the other.
    EXPECT_EQ(button.getState(), 0);
    for (int index : notes.indices)
        EXPECT_FALSE(song.score().GetNoteTrack().GetEvent(index).hasProperty(table[0].identifier));
}

TEST(MultipleNotePropertyContent, PageSizeFollowsTheExpressionButtonsAndPitchNamesTheMiddleC)
{
    PropertySong song;
    // Both notes have the same pitch, so the box can show a common value, unlike in the
    // mixed-pitch test.
    const int a = song.addNote(0, 60, "a"), b = song.addNote(480, 60, "a");
    struct Case
    {
        int symbols, height;
        bool label;
    };
    for (const auto& c : {Case{14, 417, true}, Case{3, 280, true}, Case{1, 255, true}, Case{0, 242, false}})
    {
        MultipleNotePropertyContent page(song.wrapper(), song.notes({a, b}), {a, b},
                                         PropertySong::voiceSymbols(c.symbols));
        EXPECT_EQ(page.getWidth(), 270);
        EXPECT_EQ(page.getHeight(), c.height) << c.symbols;
        EXPECT_EQ(page.getNumExpressionButtons(), c.symbols);
        if (c.symbols == 14)
        {
            // Buttons stand two to a row, 25 pixels apart: index 13 = 6 * 2 + 1 is the second
            // button of row 6, at y = 235 + 150 = 385.
            EXPECT_EQ(page.getExpressionButton(13).getBounds(), juce::Rectangle<int>(120, 235 + 6 * 25, 90, 20));
            EXPECT_EQ(page.getPitchBox().getSelectedId(), 60);
        }
    }
    // The configuration is shared by the whole process, so the value is kept here and put back
    // after the loop to leave other tests unaffected.
    const int stored = Config::getInstance().getDisplayMiddleC();
    for (const auto& [middleC, name] : {std::pair{1, "C4"}, std::pair{0, "C5"}})
    {
        // Set before the page is built, since the pitch names are read from a page made under this
        // setting. Pitch 60 is then called C4 or C5 while its id stays 60.
        Config::getInstance().setDisplayMiddleC(middleC);
        MultipleNotePropertyContent page(song.wrapper(), song.notes({a, b}), {a, b}, {});
        EXPECT_EQ(page.getPitchBox().getText(), name);
        EXPECT_EQ(page.getPitchBox().getNumItems(), 100);
        EXPECT_EQ(page.getPitchBox().getItemId(0), 103);
    }
    Config::getInstance().setDisplayMiddleC(stored);

    // With no notes there is nothing to compare, and the page builds no controls at all.
    MultipleNotePropertyContent empty(song.wrapper(), {}, {}, {});
    EXPECT_EQ(empty.getHeight(), 0);
    EXPECT_EQ(empty.getNumChildComponents(), 0);
}

TEST(MultipleNotePropertyContent, ASolfegeNoteFollowsTheKeyAndEnglishPhonemesKeepTheMarker)
{
    PropertySong song("en_US");
    ASSERT_EQ(song.wrapper().GetLyricLanguage(), 1);
    const bool stored = Config::getInstance().getAdjustBackgroundAndLyrics();
    // Switched on for the pitch change below and restored straight after those checks, because the
    // setting is process-wide.
    Config::getInstance().setAdjustBackgroundAndLyrics(true);
    ASSERT_TRUE(song.score().GetKeyTrack().ChangeEvent(0, CreateKeyTree(0, 0, 1), nullptr));
    NotePage notes(song, {{0, 60, "Do"}, {480, 64, "Mi"}}, 14, [](std::vector<juce::ValueTree>& n) {});
    // Mark both as solfege through the document first.
    auto marked = song.notes(notes.indices);
    for (auto& n : marked)
        n.setProperty("DoReMi", true, nullptr);
    // The marks have to be in the song before the second page is built, since that page takes its
    // notes from there.
    ASSERT_TRUE(song.wrapper().ChangeNotes(notes.indices, marked));
    MultipleNotePropertyContent page(song.wrapper(), song.notes(notes.indices), notes.indices, {});
    // 62 + 5 = 67, pitch class 7.
    page.getPitchBox().setSelectedId(62, juce::sendNotificationSync);
    // Both notes move to pitch 62 and so get the same syllable. Without the shift of 5 the pitch
    // class would be 62 % 12 = 2 instead of 7.
    EXPECT_EQ(notes.lyric(0), "So");
    EXPECT_EQ(notes.lyric(1), "So");
    EXPECT_TRUE(song.score().GetNoteTrack().GetEvent(notes.indices[0]).hasProperty("DoReMi"));
    Config::getInstance().setAdjustBackgroundAndLyrics(stored);

    // "~" can be typed and reaches every note.
    notes.typeInto(notes.page->getPhonemeEditor(), "aa,~t");
    EXPECT_EQ(notes.page->getPhonemeEditor().getText(), "aa,~t");
    // The fixture's own page still holds the notes as they were before the marking and the pitch
    // change, so it writes "Do" and "Mi" back, not "So".
    EXPECT_EQ(notes.lyric(0), "Do[aa,~t]");
    EXPECT_EQ(notes.lyric(1), "Mi[aa,~t]");
}

TEST(MultipleNotePropertyContent, ARefusedChangeShowsAFailureAtLevelOne)
{
    // The real note track refuses a note without length.
    PropertySong song;
    // Just the second note is made invalid, which shows that one bad note refuses the change for
    // both.
    NotePage notes(song, {{0, 60, "a"}, {480, 62, "i"}}, 14,
                   [](std::vector<juce::ValueTree>& n) { n[1].setProperty("Duration", 0, nullptr); });
    notes.driver->click(notes.driver->centreOf(notes.page->getAttributeButton(2)));
    // Asserted rather than expected, because the next line reads element 0.
    ASSERT_EQ(notes.host.messages.size(), 1u);
    EXPECT_EQ(notes.host.messages[0], std::make_pair(1, juce::String("Failed to change notes.")));
    EXPECT_TRUE(song.history().isEmpty());

    // The recording fake refuses.
    editor_testing::RecordingPanelParameters fake;
    fake.notesResult = false;
    StatusHost host;
    MultipleNotePropertyContent page(fake, song.notes(notes.indices), notes.indices, {});
    host.addAndMakeVisible(page);
    // The button is set in code and the change is then sent by hand. The count of one below covers
    // both calls, so setting the state must not send a change itself.
    page.getAttributeButton(0).setState(1);
    page.applyChanges();
    EXPECT_EQ(fake.count("ChangeNotes 2"), 1);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], std::make_pair(1, juce::String("Failed to change notes.")));
    // The fake records the notes even when it refuses, so the test can see what the page tried to
    // write: first call, second note.
    ASSERT_EQ(fake.changedNotes.size(), 1u);
    EXPECT_TRUE(fake.changedNotes[0][1].hasProperty("Accent"));
}

TEST(MultipleNotePropertyContent, ScreenshotsWithFourteenExpressions)
{
    PropertySong song;
    // Accent on one note of two puts the mixed tick box into the pictures.
    NotePage notes(song, {{0, 60, "ka"}, {480, 60, "ka"}}, 14,
                   [](std::vector<juce::ValueTree>& n) { n[0].setProperty("Accent", true, nullptr); });
    for (const bool dark : {true, false})
    {
        LookAndFeel_HV lookAndFeel(dark);
        notes.host.setLookAndFeel(&lookAndFeel);
        const auto image = notes.host.createComponentSnapshot(notes.host.getLocalBounds());
        editor_testing::saveScreenshot(image, dark ? "dark" : "light");
        // The look lives for one pass of the loop and the host outlives it, so it must be detached
        // before the scope ends.
        notes.host.setLookAndFeel(nullptr);
    }
    EXPECT_EQ(notes.page->getAttributeButton(0).getState(), 2);
}
