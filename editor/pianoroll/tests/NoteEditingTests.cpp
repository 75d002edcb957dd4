// Editing notes on the note layer as a person does: mouse and key events through the real window over
// a real song track (a Singer over the recording engine, with an installed voice), the document and
// the undo history compared afterwards, a screenshot of each.
#include "editor/pianoroll/NoteLabelSequence.h"

#include "document/Clipboard.h"
#include "document/EventTrees.h"
#include "document/ParameterTrees.h"
#include "document/Singer.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/settings/Config.h"
#include "editor/testing/NoteStage.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"

#include <gtest/gtest.h>

namespace
{
using editor_testing::pumpUntil;

juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

// Notes at 4800 (key 64), 5760 (key 65) and 6720 (key 67), 960 long each, 4/4 from clock 0 (measure 1
// starts at 3840), 0.1 px a clock from clock 3000, 10 px a key from key 40 up, grid 240.
struct NoteEditing : editor_testing::NoteStage
{
    NoteEditing()
    {
        Config::getInstance().setInputNoteOnClick(true);
        addThreeNotes();
        undo.clearUndoHistory();
        setView(3000, 3000 + 11400, 40);
        control.editTool = 0;
        createLayer();
        show();
        pumpUntil(
            [this]
            {
                for (int i = 0; i < count(); ++i)
                    if (!note(i).hasProperty("Phoneme"))
                        return false;
                return true;
            },
            "the analysis");
        settle();
        undo.clearUndoHistory();
        markStart();
    }
};

TEST_F(NoteEditing, TheDrawToolDrawsASolfegeNoteOrTheInitialLyricAndAClickInsertsOneGridStep)
{
    control.editTool = 2;
    driver->drag(at(8000, 64.5), at(8960, 64.5));
    settle();
    ASSERT_EQ(count(), 4);
    const auto drawn = note(3);
    EXPECT_EQ(static_cast<int>(drawn["Clock"]), 7920);
    EXPECT_EQ(static_cast<int>(drawn["Duration"]), 960);
    EXPECT_EQ(static_cast<int>(drawn["PitchOctave"]), 4);
    EXPECT_EQ(static_cast<int>(drawn["PitchStep"]), 4);
    EXPECT_EQ(drawn["Lyric"].toString(), utf8("ミ"));
    EXPECT_TRUE(drawn["DoReMi"].isBool());
    EXPECT_EQ(selected(), std::vector<int>{3});
    EXPECT_EQ(undo.getUndoDescription(), "Add Note");

    // Inside the first measure nothing is drawn.
    driver->drag(at(3300, 60.5), at(3700, 60.5));
    settle();
    EXPECT_EQ(count(), 4);

    Config::getInstance().setInitialLyric(utf8("ら"));
    sequence->lookAndFeelChanged();
    driver->drag(at(10000, 70.5), at(10960, 70.5));
    settle();
    ASSERT_EQ(count(), 5);
    EXPECT_EQ(note(4)["Lyric"].toString(), utf8("ら"));
    EXPECT_FALSE(note(4).hasProperty("DoReMi"));

    // A click in the first three quarters of a cell starts at the cell, grid 240.
    driver->click(at(12170, 72.5));
    settle();
    ASSERT_EQ(count(), 6);
    EXPECT_EQ(static_cast<int>(note(5)["Clock"]), 12000);
    EXPECT_EQ(static_cast<int>(note(5)["Duration"]), 240);
    screenshot();
    undoAllAndCompare();
}

TEST_F(NoteEditing, ClicksAndTheRubberBandSelect)
{
    auto& labels = sequence->getNoteLabels();
    driver->click(driver->centreOf(*labels[0]));
    EXPECT_EQ(selected(), std::vector<int>{0});
    driver->click(driver->centreOf(*labels[2]), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    driver->click(driver->centreOf(*labels[1]), juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2}));
    // A click elsewhere drops the selection.
    driver->click(at(12000, 90.5));
    EXPECT_TRUE(selected().empty());

    // A band from a point in row 64 to one in row 65 over all clocks selects notes 0 and 1, not 2 (row 67).
    driver->drag(at(4000, 64.3), at(12000, 65.7));
    EXPECT_EQ(selected(), (std::vector<int>{0, 1}));
    // A band of zero height selects nothing and drops the old selection.
    driver->drag(at(4000, 64.5), at(12000, 64.5));
    EXPECT_TRUE(selected().empty());

    // "Select a series of notes (right)" twice from one note adds the next two.
    driver->click(driver->centreOf(*labels[0]));
    sequence->extendSelection(true);
    sequence->extendSelection(true);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    sequence->extendSelection(false);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1}));
    EXPECT_FALSE(undo.canUndo());

    // A lyric change re-selects the changed notes after the rebuild, though their indices shifted.
    driver->click(driver->centreOf(*labels[2]));
    sequence->rememberSelectedNotes();
    auto changed = note(2);
    changed.setProperty("Lyric", utf8("は"), nullptr);
    ASSERT_TRUE(singer->ChangeNotes({2}, {changed}));
    ASSERT_TRUE(singer->AddNote(CreateNoteTree(3840, 480, "a", 40, 0, 0, false, false, false, false)));
    settle();
    EXPECT_EQ(selected(), std::vector<int>{3});
    screenshot();
}

TEST_F(NoteEditing, DraggingSelectedNotesMovesCopiesAndStretchesThem)
{
    auto& labels = sequence->getNoteLabels();
    driver->click(driver->centreOf(*labels[0]));
    driver->click(driver->centreOf(*labels[1]), juce::ModifierKeys::ctrlModifier);
    // Two rows up and 480 clocks later, grabbed in the middle of note 0.
    driver->drag(at(5280, 64.5), at(5760, 66.5));
    settle();
    EXPECT_EQ(undo.getUndoDescription(), "Change Note");
    EXPECT_EQ(static_cast<int>(note(0)["Clock"]), 5280);
    EXPECT_EQ(GetNoteNumber(note(0)), 54);
    EXPECT_EQ(static_cast<int>(note(1)["Clock"]), 6240);
    EXPECT_EQ(GetNoteNumber(note(1)), 55);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1}));
    undo.undo();
    settle();

    // With Alt at the release the copies are added (after note 2, where they cut nothing) and the
    // sources stay selected. The click is one of its own, not a double click with the press before.
    driver->passDoubleClickTime();
    driver->click(driver->centreOf(*labels[0]));
    driver->click(driver->centreOf(*labels[1]), juce::ModifierKeys::ctrlModifier);
    driver->press(at(5280, 64.5));
    driver->moveTo(at(6500, 65.5));
    driver->moveTo(at(8160, 66.5));
    driver->holdKeys(juce::ModifierKeys::altModifier);
    driver->release(at(8160, 66.5));
    driver->holdKeys({});
    settle();
    EXPECT_EQ(undo.getUndoDescription(), "Paste Note");
    ASSERT_EQ(count(), 5);
    EXPECT_EQ(static_cast<int>(note(0)["Clock"]), 4800);
    EXPECT_EQ(GetNoteNumber(note(0)), 52);
    EXPECT_EQ(static_cast<int>(note(3)["Clock"]), 7680);
    EXPECT_EQ(GetNoteNumber(note(3)), 54);
    EXPECT_EQ(static_cast<int>(note(4)["Clock"]), 8640);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1}));
    undo.undo();
    settle();

    // End edge: grabbed 5 px inside note 0's end, dragged 240 clocks to the right. The click and the press
    // each come after the double-click time, so that neither makes a double click on the note (which
    // opens its lyric editor) with the press before it.
    driver->passDoubleClickTime();
    driver->click(driver->centreOf(*labels[0]));
    driver->passDoubleClickTime();
    driver->drag(at(5710, 64.5), at(5950, 64.5));
    settle();

    EXPECT_EQ(static_cast<int>(note(0)["Clock"]), 4800);
    EXPECT_EQ(static_cast<int>(note(0)["Duration"]), 1200);
    undo.undo();
    settle();
    // Start edge: 240 clocks to the left from 5 px inside the start.
    driver->passDoubleClickTime();
    driver->click(driver->centreOf(*labels[0]));
    driver->passDoubleClickTime();
    driver->drag(at(4850, 64.5), at(4610, 64.5));
    settle();
    EXPECT_EQ(static_cast<int>(note(0)["Clock"]), 4560);
    EXPECT_EQ(static_cast<int>(note(0)["Duration"]), 1200);
    undo.undo();
    settle();
    undoAllAndCompare();
}

TEST_F(NoteEditing, AStartEdgeDragStopsWhereTheShorterSelectedNoteWouldVanish)
{
    auto shorter = note(1);
    shorter.setProperty("Duration", 240, nullptr);
    ASSERT_TRUE(singer->ChangeNotes({1}, {shorter}));
    auto longer = note(0);
    longer.setProperty("Duration", 480, nullptr);
    ASSERT_TRUE(singer->ChangeNotes({0}, {longer}));
    settle();
    start = singer->GetScore().CreateSongTree().toXmlString();
    undo.clearUndoHistory();
    auto& labels = sequence->getNoteLabels();
    driver->click(driver->centreOf(*labels[0]));
    driver->click(driver->centreOf(*labels[1]), juce::ModifierKeys::ctrlModifier);
    driver->passDoubleClickTime();
    // Note 0 (480 long) grabbed at its start edge and dragged 240 clocks to the right: note 1 (240
    // long) would vanish, so the drag stops one clock short.
    driver->drag(at(4810, 64.5), at(5050, 64.5));
    settle();
    EXPECT_GT(static_cast<int>(note(0)["Duration"]), 0);
    EXPECT_GE(static_cast<int>(note(1)["Duration"]), 1);
    EXPECT_EQ(static_cast<int>(note(0)["Clock"]) + static_cast<int>(note(0)["Duration"]), 5280);
    screenshot();
    undoAllAndCompare();
}

TEST_F(NoteEditing, SplitJoinAndEraseByMouse)
{
    control.editTool = 5;
    auto& labels = sequence->getNoteLabels();
    // A click inside note 1 (5760 to 6720) snapped to 6240 splits it.
    driver->click(at(6250, 65.5));
    settle();
    ASSERT_EQ(count(), 4);
    EXPECT_EQ(static_cast<int>(note(1)["Duration"]), 480);
    EXPECT_EQ(static_cast<int>(note(2)["Clock"]), 6240);
    EXPECT_EQ(note(2)["Lyric"].toString(), utf8("ー"));
    EXPECT_EQ(undo.getUndoDescription(), "Split Note");
    // A click at note 2's start (6240) joins it with note 1.
    driver->click(driver->toWindow(*labels[2], {2.0f, 3.0f}));
    settle();
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(static_cast<int>(note(1)["Clock"]), 5760);
    EXPECT_EQ(static_cast<int>(note(1)["Duration"]), 960);
    EXPECT_EQ(note(1)["Lyric"].toString(), utf8("くー"));
    undoAllAndCompare();

    // The eraser across the three notes: three steps, undone byte for byte.
    control.editTool = 4;
    driver->press(at(4500, 64.5));
    driver->moveTo(at(5500, 64.9));
    driver->moveTo(at(6500, 65.5));
    driver->moveTo(at(7500, 67.5));
    driver->release(at(7500, 67.5));
    settle();
    EXPECT_EQ(count(), 0);
    int steps = 0;
    while (undo.canUndo())
    {
        EXPECT_EQ(undo.getUndoDescription(), "Delete Note");
        undo.undo();
        ++steps;
    }
    EXPECT_EQ(steps, 3);
    settle();
    EXPECT_EQ(singer->GetScore().CreateSongTree().toXmlString(), start);
}

TEST_F(NoteEditing, KeyboardNudgesMoveTheSelectionWithinItsBounds)
{
    auto& labels = sequence->getNoteLabels();
    driver->click(driver->centreOf(*labels[1]));
    struct Case
    {
        int kind, clock, number;
    };
    // Note 1 starts at 5760, note number 53.
    const std::vector<Case> cases{{0, 5760, 54}, {1, 5760, 53}, {4, 5760, 65}, {5, 5760, 53}};
    for (const auto& c : cases)
    {
        sequence->moveSelectedNotes(c.kind);
        settle();
        EXPECT_EQ(static_cast<int>(note(1)["Clock"]), c.clock) << c.kind;
        EXPECT_EQ(GetNoteNumber(note(1)), c.number) << c.kind;
        EXPECT_EQ(selected(), std::vector<int>{1}) << c.kind;
    }
    // Left and right are refused by the unselected neighbours that touch it.
    const auto before = singer->GetScore().CreateSongTree().toXmlString();
    sequence->moveSelectedNotes(2);
    sequence->moveSelectedNotes(3);
    settle();
    EXPECT_EQ(singer->GetScore().CreateSongTree().toXmlString(), before);
    // The first note moves left until measure 1 (3840) is in the way.
    driver->click(driver->centreOf(*labels[0]));
    for (int i = 0; i < 10; ++i)
    {
        sequence->moveSelectedNotes(2);
        settle();
    }
    EXPECT_EQ(static_cast<int>(note(0)["Clock"]), 3840);
    // Right, by key through the window is the main panel's; here the command itself.
    sequence->moveSelectedNotes(3);
    settle();
    EXPECT_EQ(static_cast<int>(note(0)["Clock"]), 4080);
    undoAllAndCompare();
}

TEST_F(NoteEditing, FlagsSlursAndLyricPaste)
{
    ASSERT_TRUE(singer->AddNote(CreateNoteTree(7680, 960, "a", 57, 0, 0, false, false, false, false)));
    settle();
    undo.clearUndoHistory();
    start = singer->GetScore().CreateSongTree().toXmlString();
    auto& labels = sequence->getNoteLabels();
    driver->click(driver->centreOf(*labels[0]));
    driver->click(driver->centreOf(*labels[3]), juce::ModifierKeys::shiftModifier);
    sequence->slurSelectedNotes();
    settle();
    EXPECT_TRUE(note(0)["SlurStart"].isBool());
    EXPECT_FALSE(note(1).hasProperty("SlurStart") || note(1).hasProperty("SlurStop"));
    EXPECT_TRUE(note(3)["SlurStop"].isBool());
    EXPECT_EQ(selected().size(), 4u);
    sequence->toggleSlurMark(2, true);
    settle();
    EXPECT_TRUE(note(2)["SlurStart"].isBool());
    sequence->setFlagOfSelectedNotes("Staccato", true);
    settle();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(note(i)["Staccato"].isBool()) << i;
    EXPECT_EQ(selected().size(), 4u);

    // Paste only Lyrics drops the note's old analysed phonemes when the clipboard note has none.
    auto analysed = note(1);
    analysed.setProperty("PastAnalyzedPhoneme", "k,u", nullptr);
    ASSERT_TRUE(singer->ChangeNotes({1}, {analysed}));
    settle();
    driver->click(driver->centreOf(*labels[1]));
    juce::ValueTree notes("Notes");
    notes.appendChild(CreateNoteTree(0, 480, "no", 50, 0, 0, false, false, false, false), nullptr);
    Clipboard clipboard;
    clipboard.Set(0, notes, {});
    sequence->pasteLyrics(clipboard);
    settle();
    EXPECT_EQ(note(1)["Lyric"].toString(), "no");
    EXPECT_FALSE(note(1).hasProperty("PastAnalyzedPhoneme"));
    undoAllAndCompare();
}

TEST_F(NoteEditing, TheClipboardCopiesPastesCutsAndSelectsAll)
{
    auto& labels = sequence->getNoteLabels();
    driver->click(driver->centreOf(*labels[1]));
    driver->click(driver->centreOf(*labels[2]), juce::ModifierKeys::ctrlModifier);
    Clipboard clipboard;
    sequence->copySelection(clipboard);
    // At 120 beats a minute 960 clocks a second: 5.01 s is clock 9619.2, on the 40 raster 9600.
    sequence->pasteAt(clipboard, 5.01);
    settle();
    EXPECT_EQ(undo.getUndoDescription(), "Paste Note");
    ASSERT_EQ(count(), 5);
    EXPECT_EQ(static_cast<int>(note(3)["Clock"]), 9600);
    EXPECT_EQ(static_cast<int>(note(4)["Clock"]), 10560);
    EXPECT_EQ(selected(), (std::vector<int>{3, 4}));
    sequence->cutSelection(clipboard);
    settle();
    EXPECT_EQ(count(), 3);
    sequence->selectAll();
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    sequence->deleteSelection();
    settle();
    EXPECT_EQ(count(), 0);
    undoAllAndCompare();
}

TEST_F(NoteEditing, BulkSelectionMovesTheWholeRangeWithinThePianoRollsNoteRange)
{
    // Note 0 on the lowest note number the piano roll has.
    auto lowest = note(0);
    lowest.setProperty("PitchOctave", 0, nullptr);
    lowest.setProperty("PitchStep", 4, nullptr);
    ASSERT_TRUE(singer->ChangeNotes({0}, {lowest}));
    settle();
    undo.clearUndoHistory();
    start = singer->GetScore().CreateSongTree().toXmlString();
    control.editTool = 1;
    view.SetCollectiveSelectedRange(4800, 7680);
    settle();
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    // Shift keeps the collective range while the press goes to its strip; one row up.
    auto& labels = sequence->getNoteLabels();
    driver->drag(driver->centreOf(*labels[1]), driver->centreOf(*labels[1]).translated(0, -10), 8,
                 juce::ModifierKeys::shiftModifier);
    settle();
    EXPECT_EQ(GetNoteNumber(note(0)), 5);
    EXPECT_EQ(GetNoteNumber(note(1)), 54);
    EXPECT_EQ(GetNoteNumber(note(2)), 56);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    // One undo step.
    undo.undo();
    settle();
    EXPECT_EQ(singer->GetScore().CreateSongTree().toXmlString(), start);
    undo.redo();
    settle();

    // Past note number 103 the move is refused and said so.
    auto high = note(2);
    high.setProperty("PitchOctave", 8, nullptr);
    high.setProperty("PitchStep", 7, nullptr);
    ASSERT_TRUE(singer->ChangeNotes({2}, {high}));
    settle();
    const auto before = singer->GetScore().CreateSongTree().toXmlString();
    view.bottom = 0.5 - (60 - 16) / 100.0;
    view.top = view.bottom - 0.7;
    sequence->layoutLabels();
    view.SetCollectiveSelectedRange(4800, 7680);
    settle();
    driver->drag(driver->centreOf(*labels[2]), driver->centreOf(*labels[2]).translated(0, -10), 8,
                 juce::ModifierKeys::shiftModifier);
    settle();
    EXPECT_EQ(singer->GetScore().CreateSongTree().toXmlString(), before);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(), (std::pair<int, juce::String>{1, "Failed to change the note."}));
}

TEST_F(NoteEditing, SlursMarksOutlinesAndThePreviewArePainted)
{
    auto& track = singer->GetScore().GetNoteTrack();
    auto first = note(0);
    first.setProperty("SlurStart", true, nullptr);
    auto second = note(1);
    second.setProperty("SlurStop", true, nullptr);
    auto third = note(2);
    third.setProperty("SlurStart", true, nullptr);
    third.setProperty("Breath", true, nullptr);
    third.setProperty("Staccato", true, nullptr);
    third.setProperty("Accent", true, nullptr);
    ASSERT_TRUE(singer->ChangeNotes({0, 1, 2}, {first, second, third}));
    juce::ignoreUnused(track);
    settle();
    auto image = driver->snapshot();
    editor_testing::saveScreenshot(image, "marks");
    const auto textColour = sequence->findColour(juce::Label::textColourId);
    const auto& labels = sequence->getNoteLabels();
    // The sequence fills the snapshot from its top left corner.
    const juce::Point<int> origin0;
    // The slur curve under notes 0 and 1, at its lowest point under their join.
    {
        const auto b = labels[0]->getBounds();
        bool found = false;
        for (int y = b.getBottom() + 5; y < b.getBottom() + 60 && !found; ++y)
            for (int x = b.getRight() - 3; x <= b.getRight() + 6 && !found; ++x)
                found = image.getPixelAt(x, y).getBrightness() > 0.8f;
        EXPECT_TRUE(found) << "the slur curve";
        juce::ignoreUnused(textColour);
    }
    // The unmatched start of note 2: red under its middle.
    {
        const auto b = labels[2]->getBounds();
        const auto origin = origin0;
        int red = 0;
        for (int y = b.getBottom(); y < b.getBottom() + 80; ++y)
            for (int x = b.getX(); x < b.getCentreX() + 2; ++x)
            {
                const auto p = image.getPixelAt(origin.x + x, origin.y + y);
                red += p.getRed() > 200 && p.getGreen() < 80 && p.getBlue() < 80;
            }
        EXPECT_GT(red, 10) << "the red stub";
        // The breath V touches the top right corner; the staccato dot is 2 px under the label.
        const auto corner = image.getPixelAt(origin.x + b.getRight() + 2, origin.y + b.getY() - 5);
        EXPECT_GT(corner.getBrightness(), 0.5f) << "the breath mark";
        const auto dot = image.getPixelAt(origin.x + b.getCentreX(), origin.y + b.getBottom() + 4);
        EXPECT_GT(dot.getBrightness(), 0.5f) << "the staccato dot";
        const auto accent =
            image.getPixelAt(origin.x + b.getX() + (b.getWidth() - 12) / 2 + 6, origin.y + b.getBottom() + 9 + 2);
        EXPECT_GT(accent.getBrightness(), 0.4f) << "the accent";
    }

    // While dragging: the outline in colour 26 offset by the drag; no rubber band.
    driver->click(driver->centreOf(*labels[1]));
    driver->press(at(6240, 65.5));
    driver->moveTo(at(6600, 66.5));
    driver->moveTo(at(7200, 67.5));
    settle();
    image = driver->snapshot();
    editor_testing::saveScreenshot(image, "drag");
    {
        const auto b = labels[1]->getBounds().translated(96, -20);
        const auto origin = origin0;
        EXPECT_EQ(image.getPixelAt(origin.x + b.getX() + 10, origin.y + b.getY()), sequence->findColour(26));
    }
    driver->release(at(7200, 67.5));
    settle();
    undo.undo();
    settle();

    // The drawn note's outline while drawing.
    control.editTool = 2;
    driver->press(at(10000, 80.5));
    driver->moveTo(at(10500, 80.5));
    driver->moveTo(at(11000, 80.5));
    settle();
    image = driver->snapshot();
    editor_testing::saveScreenshot(image, "draw");
    {
        const auto origin = driver->toWindow(*sequence, {}).toInt() * -1 + at(10000, 81.0).toInt();
        EXPECT_EQ(image.getPixelAt(origin.x + 30, origin.y), sequence->findColour(26));
    }
    driver->release(at(11000, 80.5));
}
} // namespace
