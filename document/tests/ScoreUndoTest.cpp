/*
 * Checks that undo and redo restore a score byte for byte, by comparing the song tree's bytes
 * before and after. RandomEdits draws one operation at a time on one of the five tracks and passes
 * on the caller's undo manager. The first test starts a new transaction for each operation, then
 * walks the whole history back and forward again. The second replaces a song through SetSongTree
 * and expects a single undo to bring the former one back. Set-up changes pass a null undo manager,
 * so they stay out of the history.
 */
#include "document/EventTrees.h"
#include "document/Score.h"
#include "document/SongTreeIds.h"
#include "document/testing/StoredSong.h"
#include "document/testing/TreeBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace
{
namespace ids = SongTreeIds;

// Random edits of all five tracks, about one in six of them with an event the track refuses.
class RandomEdits
{
public:
    explicit RandomEdits(Score& score) : score_(score) {}

    // Returns whether the operation was refused.
    bool Apply(juce::UndoManager& undo)
    {
        const int trackKind = Pick(0, 4);
        EventTrack& track = Track(trackKind);
        const int count = track.GetNumEvents();
        // Of 20 equally likely draws, 1 clears, 4 remove, 5 change one event, 3 change up to three
        // events and the remaining 7 add one, so tracks tend to hold events to work on.
        switch (Pick(0, 19))
        {
        case 0:
            track.Clear(&undo);
            return false;
        case 1:
        case 2:
        case 3:
        case 4:
        {
            const int index = Pick(0, count); // sometimes past the end
            return !track.RemoveEvent(index, &undo);
        }
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            // The index may equal count, one past the last event, so a change can be refused for
            // its index as well as for its event.
            return !track.ChangeEvent(Pick(0, count), Event(trackKind), &undo);
        case 10:
        case 11:
        case 12:
        {
            if (count == 0)
                return !track.ChangeEvents({}, {}, &undo);
            std::vector<int> indices(static_cast<size_t>(count));
            std::iota(indices.begin(), indices.end(), 0);
            // Shuffling the full index list and keeping its first one to three entries gives
            // distinct indices in no particular order.
            std::shuffle(indices.begin(), indices.end(), random_);
            indices.resize(static_cast<size_t>(Pick(1, std::min(count, 3))));
            std::vector<juce::ValueTree> events;
            for (size_t i = 0; i < indices.size(); ++i)
                events.push_back(Event(trackKind));
            return !track.ChangeEvents(indices, events, &undo);
        }
        default:
            return !track.AddEvent(Event(trackKind), &undo);
        }
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    EventTrack& Track(int kind)
    {
        switch (kind)
        {
        case 0:
            return score_.GetTempoTrack();
        case 1:
            return score_.GetTimeSignatureTrack();
        case 2:
            return score_.GetKeyTrack();
        case 3:
            return score_.GetDynamicsTrack();
        default:
            return score_.GetNoteTrack();
        }
    }

    juce::ValueTree Event(int kind)
    {
        const int clock = 240 * Pick(0, 250);
        const bool refused = Pick(0, 5) == 0;
        switch (kind)
        {
        case 0:
        {
            // Tempos run from 20.0 to 400.0 in steps of 0.001. The refused one is a plausible
            // number, but an int in place of a double.
            juce::ValueTree tempo = CreateTempoTree(clock, 20.0 + Pick(0, 380000) / 1000.0);
            if (refused)
                tempo.setProperty(ids::Tempo, 120, nullptr);
            return tempo;
        }
        case 1:
            // Shifts of 1 to 4 give denominators of 2, 4, 8 and 16; the refused event has 0.
            return CreateTimeSignatureTree(clock, Pick(1, 12), refused ? 0 : 1 << Pick(1, 4));
        case 2:
        {
            juce::ValueTree key = CreateKeyTree(clock, Pick(0, 1), Pick(-7, 7));
            if (refused)
                key.setProperty(ids::Mode, "0", nullptr);
            return key;
        }
        case 3:
        {
            juce::ValueTree dynamics = CreateDynamicsTree(clock, Pick(0, 10));
            if (refused)
                dynamics.setProperty(ids::Value, 5.0, nullptr);
            return dynamics;
        }
        default:
        {
            juce::ValueTree note =
                CreateNoteTree(clock, refused ? 0 : 60 * Pick(1, 32), "la", Pick(16, 115), Pick(0, 2), Pick(0, 3),
                               Pick(0, 1) == 1, false, Pick(0, 3) == 0, false);
            if (Pick(0, 2) == 0)
                note.setProperty(ids::Phoneme, "l,a", nullptr);
            return note;
        }
        }
    }

    Score& score_;
    // The fixed seed makes each run of the same build draw the same edits.
    std::mt19937 random_{44};
};

TEST(ScoreUndo, HundredEditsUndoAndRedoByteForByte)
{
    Score score;
    score.SetSongTree(StoredSong(), nullptr, false, false);
    const std::string start = TreeBytes(score.CreateSongTree());

    // Large enough to keep every transaction.
    juce::UndoManager undo(std::numeric_limits<int>::max(), 1000);
    RandomEdits edits(score);
    int refused = 0;
    for (int i = 0; i < 100; ++i)
    {
        // JUCE opens the new transaction only when an action is performed, so an edit that
        // performs none leaves no entry. The history may therefore hold fewer than 100
        // transactions, and the surplus undo and redo calls below do nothing.
        undo.beginNewTransaction();
        refused += edits.Apply(undo) ? 1 : 0;
    }
    const std::string end = TreeBytes(score.CreateSongTree());
    EXPECT_GT(refused, 5);
    EXPECT_LT(refused, 60);
    // Without a visible change the comparisons below would hold even if undo did nothing.
    ASSERT_NE(end, start);

    for (int i = 0; i < 100; ++i)
        undo.undo();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(TreeBytes(score.CreateSongTree()), start);
    for (int i = 0; i < 100; ++i)
        undo.redo();
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(TreeBytes(score.CreateSongTree()), end);
}

TEST(ScoreUndo, ALoadUndoesAsOneTransaction)
{
    Score score;
    score.GetNoteTrack().AddEvent(CreateNoteTree(0, 480, "a", 60, 0, 0, false, false, false, false), nullptr);
    const std::string before = TreeBytes(score.CreateSongTree());
    juce::UndoManager undo(std::numeric_limits<int>::max(), 10);
    undo.beginNewTransaction("Load Project");
    score.SetSongTree(StoredSong(), &undo, false, false);
    const std::string loaded = TreeBytes(score.CreateSongTree());
    ASSERT_NE(loaded, before);
    EXPECT_EQ(undo.getNumActionsInCurrentTransaction() > 0, true);
    ASSERT_TRUE(undo.undo());
    // Nothing is left after one undo, so the whole load was a single transaction.
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(TreeBytes(score.CreateSongTree()), before);
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(TreeBytes(score.CreateSongTree()), loaded);
}

} // namespace
