// Notes edited by mouse on the note layer of a song track that sings with the project's default voice
// over the real engine: a drawn note is analysed into the voice's phonemes, and a bulk move of a range
// carries its pitch curve along, so that what the engine sings rises with the notes.
#include "editor/pianoroll/NoteLabelSequence.h"

#include "document/EventTrees.h"
#include "document/ParameterTrees.h"
#include "document/Singer.h"
#include "document/SingerEngine.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/settings/Config.h"
#include "editor/testing/NoteStage.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "engine/testing/DataFolders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using editor_testing::pumpFor;
using editor_testing::pumpUntil;

juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

constexpr double cent = kCentInLogHz;

// An empty song track with the default voice, 4/4 at 120 beats a minute, grid 240; 0.1 px a clock from
// clock 3000 and 10 px a key from key 40 up.
struct DefaultVoiceNoteEditing : editor_testing::NoteStage
{
    DefaultVoiceNoteEditing() : NoteStage({.defaultVoice = true, .undoUnits = 10000000})
    {
        setView(3000, 3000 + 11400, 40);
        control.editTool = 0;
        createLayer();
        show();
        undo.clearUndoHistory();
        markStart();
    }
    // What the engine sings (log F0 after the user's curve), frame by frame over clocks [from, to).
    std::vector<double> sung(int from, int to)
    {
        const TempoTrack& tempo = singer->GetScore().GetTempoTrack();
        std::vector<double> frames;
        EXPECT_EQ(engine->GetParameter(8, frames, tempo.ClockToSeconds(Clock{from}).value,
                                       tempo.ClockToSeconds(Clock{to}).value, true),
                  0);
        return frames;
    }
};

TEST_F(DefaultVoiceNoteEditing, ADrawnNoteIsSungWithTheVoicesPhonemes)
{
    ASSERT_TRUE(loaded) << singer->GetLastError();
    control.editTool = 2;
    // On the row of key 64 from clock 4800 to clock 5760.
    driver->drag(at(4800, 64.5), at(5760, 64.5));
    ASSERT_TRUE(pumpUntil([this] { return count() == 1 && note(0).hasProperty("Phoneme"); }, "the analysis"));
    const auto drawn = note(0);
    EXPECT_EQ(static_cast<int>(drawn["Clock"]), 4800);
    EXPECT_EQ(static_cast<int>(drawn["Duration"]), 960);
    EXPECT_EQ(static_cast<int>(drawn["PitchOctave"]), 4);
    EXPECT_EQ(static_cast<int>(drawn["PitchStep"]), 4);
    EXPECT_EQ(drawn["Lyric"].toString(), utf8("ミ"));
    EXPECT_TRUE(drawn["DoReMi"].isBool());
    EXPECT_EQ(drawn["Phoneme"].toString(), "m,i");
    settle();
    EXPECT_EQ(sequence->getSelectedIndices(), std::vector<int>{0});
    EXPECT_EQ(sequence->getPhonemeLabels()[0]->getText(), "m,i");
    EXPECT_EQ(undo.getUndoDescription(), "Add Note");

    // With an initial lyric the note sings it, without the solfege mark.
    Config::getInstance().setInitialLyric(utf8("ら"));
    sequence->lookAndFeelChanged();
    driver->drag(at(6720, 67.5), at(7680, 67.5));
    ASSERT_TRUE(pumpUntil([this] { return count() == 2 && note(1).hasProperty("Phoneme"); }, "the analysis"));
    EXPECT_EQ(note(1)["Lyric"].toString(), utf8("ら"));
    EXPECT_FALSE(note(1).hasProperty("DoReMi"));
    EXPECT_EQ(note(1)["Phoneme"].toString(), "r,a");
    EXPECT_EQ(note(0)["Phoneme"].toString(), "m,i");
    editor_testing::saveScreenshot(driver->snapshot());
    undoAllAndCompare();
}

// Three notes with their pitch curve edited over their middle: the Bulk Selection tool drags the range
// one row up, and what the engine sings there rises by one semitone (ln 2 / 12) in one undo step.
TEST_F(DefaultVoiceNoteEditing, ABulkMoveRaisesTheSungPitchCurveWithTheNotes)
{
    ASSERT_TRUE(loaded) << singer->GetLastError();
    const char* lyrics[] = {"さ", "く", "ら"};
    const int numbers[] = {52, 53, 55};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(singer->AddNote(
            CreateNoteTree(4800 + 960 * i, 960, lyrics[i], numbers[i], 0, 0, false, false, false, false)));
    // 220 Hz from clock 5000 to clock 7400 (ticks 500 to 739).
    const double curve = std::log(220.0);
    ASSERT_TRUE(singer->ChangeFrameParameter(8, std::vector<double>(240, curve), 500));
    settle();
    undo.clearUndoHistory();
    start = singer->GetScore().CreateSongTree().toXmlString();
    std::vector<double> edited;
    singer->GetFrameParameter(8, edited, false, 500, 240, false);
    ASSERT_EQ(edited.size(), 240u);
    // The frames well inside the curve sing it.
    const auto before = sung(5100, 7300);
    ASSERT_GT(before.size(), 200u);
    for (double v : before)
        ASSERT_NEAR(v, curve, cent);

    control.editTool = 1;
    view.SetCollectiveSelectedRange(4800, 7680);
    settle();
    ASSERT_EQ(sequence->getSelectedIndices().size(), 3u);
    auto& labels = sequence->getNoteLabels();
    // Shift keeps the collective range while the press goes to its strip; one row up.
    driver->drag(driver->centreOf(*labels[1]), driver->centreOf(*labels[1]).translated(0, -10), 8,
                 juce::ModifierKeys::shiftModifier);
    settle();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(undo.getUndoDescriptions().size(), 1);
    EXPECT_EQ(GetNoteNumber(note(0)), 53);
    EXPECT_EQ(GetNoteNumber(note(1)), 54);
    EXPECT_EQ(GetNoteNumber(note(2)), 56);
    std::vector<double> moved;
    singer->GetFrameParameter(8, moved, false, 500, 240, false);
    ASSERT_EQ(moved.size(), edited.size());
    for (size_t k = 0; k < moved.size(); ++k)
        EXPECT_NEAR(moved[k] - edited[k], std::log(2.0) / 12.0, 1e-9) << "tick " << 500 + k;
    const auto after = sung(5100, 7300);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_NEAR(after[k] - before[k], std::log(2.0) / 12.0, cent) << "frame " << k;
    editor_testing::saveScreenshot(driver->snapshot());

    undo.undo();
    settle();
    EXPECT_EQ(singer->GetScore().CreateSongTree().toXmlString(), start);
    const auto restored = sung(5100, 7300);
    ASSERT_EQ(restored.size(), before.size());
    for (size_t k = 0; k < restored.size(); ++k)
        EXPECT_NEAR(restored[k], curve, cent) << "frame " << k;
}

} // namespace
