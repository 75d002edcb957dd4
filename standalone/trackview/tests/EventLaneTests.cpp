// The event lanes over a real controller: block layout at the lane's edges, selection with and
// without modifiers, file drops through the window's peer, the lane menu with "Import Audio File" and
// "Delete", and events dragged onto another lane with the zoom's snapping.
#include "TrackViewStage.h"

#include <gtest/gtest.h>

#include <cmath>

using trackview_testing::dropFiles;
using trackview_testing::Hover;
using trackview_testing::hoverFiles;
using trackview_testing::Stage;

// Bounds are the event's times turned into pixels, then cut. With the view at 2 s the first block
// would run from (1 - 2) * 100 = -100 to 200, so it starts at 0 and keeps 200 of its 300 px. A
// block's width is limited to that of the lane wherever it starts: the second one begins at 400
// and is still a full lane wide.
TEST(AudioLane, BlocksAreCutAtTheLaneEdges)
{
    Stage stage;
    // Events of 3 s at 1 s and of 30 s at 4 s.
    const int track = stage.addAudioTrack({1.0}, 3.0);
    const auto longFile = stage.writeWav("long.wav", 30.0);
    ASSERT_TRUE(stage.controller.AddEvent(track, longFile.getFullPathName(), 4.0));
    stage.settle();
    auto& lane = stage.audioLane(track);
    ASSERT_EQ(lane.getNumBlocks(), 2);
    const int width = lane.getWidth();

    const struct
    {
        double scale, offset;
        juce::Rectangle<int> first, second;
    } cases[]{
        {100.0, 0.0, {100, 0, 300, 60}, {400, 0, width, 60}},
        // Starting left of the view: shown from 0 with what is visible of it.
        {100.0, 2.0, {0, 0, 200, 60}, {200, 0, width, 60}},
        // Longer than the lane: as wide as the lane.
        {100.0, 5.0, {0, 0, -100, 60}, {0, 0, width, 60}},
        {10.0, 0.0, {10, 0, 30, 60}, {40, 0, 300, 60}},
    };
    for (const auto& c : cases)
    {
        stage.setView(c.scale, c.offset);
        // The table holds the plain result of the arithmetic. At offset 5 the first block ends at
        // (4 - 5) * 100 = -100, wholly left of the view, and the negative width is raised to 0 to
        // match the empty block.
        EXPECT_EQ(lane.getBlock(0)->getBounds(), c.first.withWidth(juce::jmax(c.first.getWidth(), 0)))
            << c.scale << " " << c.offset;
        EXPECT_EQ(lane.getBlock(1)->getBounds(), c.second) << c.scale << " " << c.offset;
    }
}

TEST(AudioLane, APressSelectsTheBlockAndCtrlOrShiftAddsToTheSelection)
{
    Stage stage;
    auto& window = stage.window();
    const int a = stage.addAudioTrack({1.0, 3.0, 5.0});
    const int b = stage.addAudioTrack({1.0});
    stage.setView(100.0);
    // This helper and the next look up the lane and its blocks anew at each call, so no reference
    // to a block is held from one click to the next.
    auto selected = [&](int track)
    {
        std::vector<bool> flags;
        for (int i = 0; i < stage.audioLane(track).getNumBlocks(); ++i)
            flags.push_back(stage.audioLane(track).getBlock(i)->isSelected());
        return flags;
    };
    auto block = [&](int track, int i) { return window.centreOf(*stage.audioLane(track).getBlock(i)); };

    window.click(block(a, 0));
    stage.settle();
    EXPECT_EQ(selected(a), (std::vector<bool>{true, false, false}));
    TrackRecord record;
    ASSERT_TRUE(stage.controller.GetTrackRecord(a, record));
    EXPECT_TRUE(record.selected);
    window.click(block(a, 2), juce::ModifierKeys::ctrlModifier);
    stage.settle();
    EXPECT_EQ(selected(a), (std::vector<bool>{true, false, true}));
    window.click(block(a, 1), juce::ModifierKeys::shiftModifier);
    stage.settle();
    EXPECT_EQ(selected(a), (std::vector<bool>{true, true, true}));
    // A plain click on a block that is already selected among others reduces the selection to that
    // block.
    window.click(block(a, 1));
    stage.settle();
    EXPECT_EQ(selected(a), (std::vector<bool>{false, true, false}));
    // A press on the empty lane keeps the blocks; selecting another track clears them.
    window.click(stage.at(stage.audioLane(a), 50.0f, 30.0f));
    stage.settle();
    EXPECT_EQ(selected(a), (std::vector<bool>{false, true, false}));
    window.click(block(b, 0));
    stage.settle();
    EXPECT_EQ(selected(a), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(selected(b), (std::vector<bool>{true}));
}

TEST(AudioLane, ADroppedAudioFileBecomesAnEventAtTheDropTime)
{
    Stage stage;
    auto& window = stage.window();
    const int track = stage.addAudioTrack({});
    stage.setView(100.0);
    auto& lane = stage.audioLane(track);
    const auto wav = stage.writeWav("first.wav", 1.0).getFullPathName();
    const auto upper = stage.writeWav("TAKE.WAV", 1.0).getFullPathName();
    const auto text = stage.files.getChildFile("notes.txt");
    ASSERT_TRUE(text.replaceWithText("not audio"));
    // The folder and the missing file have audio names, so the hover accepts them and the lane
    // lights up, but the drop adds no event. With several files the first one decides: a text file
    // in front refuses the drop, and a text file at the end does no harm.
    const auto folder = stage.files.getChildFile("folder.wav");
    ASSERT_TRUE(folder.createDirectory());
    const auto missing = stage.files.getChildFile("missing.wav").getFullPathName();
    const auto where = stage.at(lane, 250.0f, 30.0f);

    const struct
    {
        juce::StringArray files;
        bool accepted;
        int added;
    } cases[]{
        {{folder.getFullPathName()}, true, 0},
        {{missing}, true, 0},
        {{juce::String()}, false, 0},
        {{text.getFullPathName()}, false, 0},
        {{text.getFullPathName(), wav}, false, 0},
        {{upper}, true, 1},
        {{wav, upper, text.getFullPathName()}, true, 1},
    };
    for (const auto& c : cases)
    {
        const int before = stage.controller.GetNumEvents(track);
        // Hover::GoesOn keeps the drag over the lane, so the flag can be read on the next line
        // before the drop ends it.
        EXPECT_EQ(hoverFiles(window, c.files, where, Hover::GoesOn), c.accepted) << c.files.joinIntoString(",");
        EXPECT_EQ(stage.audioLane(track).isFileHovering(), c.accepted);
        dropFiles(window, c.files, where);
        stage.settle();
        EXPECT_FALSE(stage.audioLane(track).isFileHovering());
        ASSERT_EQ(stage.controller.GetNumEvents(track), before + c.added) << c.files.joinIntoString(",");
        if (c.added == 1)
        {
            // The new event is the last in the track, so the old count is its index. x = 250 at
            // 100 px per second is 2.5 s, and two rows drop there in turn: the second event takes
            // the same time as the first and is not pushed aside.
            const auto added = stage.event(track, before);
            EXPECT_EQ(added.path, c.files[0]);
            EXPECT_NEAR(added.offset, 2.5, 0.001);
        }
    }
    EXPECT_TRUE(AudioEventPanel::isAudioFileName("/x/y.z/TAKE.Wav"));
    EXPECT_FALSE(AudioEventPanel::isAudioFileName("/x/y.wav/take"));
    EXPECT_FALSE(AudioEventPanel::isAudioFileName("/x/take.wav.txt"));
}

TEST(AudioLane, TheMenuImportsAtTheClickedTimeAndDeletesTheSelection)
{
    Stage stage;
    editor_testing::FakeDialogService dialogs;
    auto& window = stage.window();
    const int track = stage.addAudioTrack({1.0, 3.0, 5.0});
    stage.setView(100.0);
    auto& lane = stage.audioLane(track);

    // On the empty part of a selected lane: only "Import Audio File".
    window.click(stage.at(lane, 50.0f, 30.0f));
    stage.settle();
    ASSERT_TRUE(stage.audioLane(track).isTrackSelected());
    const auto chosen = stage.writeWav("chosen.wav", 0.5);
    // The answer has to be queued before the menu item is chosen, since choosing it opens the file
    // chooser.
    dialogs.replyToNextFileChooser({chosen});
    // x = 720 is 7.2 s, where there is no block. The menu must remember that time until the file
    // is chosen, because the event is placed there.
    window.rightClick(stage.at(stage.audioLane(track), 720.0f, 30.0f));
    stage.settle();
    auto items = trackview_testing::shownMenuItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, "Import Audio File");
    trackview_testing::chooseMenuItem("Import Audio File");
    stage.settle();
    ASSERT_EQ(dialogs.fileChoosers.size(), 1u);
    EXPECT_EQ(dialogs.fileChoosers[0].title, "Import Audio File");
    EXPECT_TRUE(dialogs.fileChoosers[0].patterns.contains("*.wav"));
    ASSERT_EQ(stage.controller.GetNumEvents(track), 4);
    EXPECT_EQ(stage.event(track, 3).path, chosen.getFullPathName());
    EXPECT_NEAR(stage.event(track, 3).offset, 7.2, 0.001);

    // Two blocks selected, then "Delete" from a block's menu: one step that removes both.
    auto& rebuilt = stage.audioLane(track);
    window.click(window.centreOf(*rebuilt.getBlock(0)));
    window.click(window.centreOf(*rebuilt.getBlock(2)), juce::ModifierKeys::ctrlModifier);
    stage.settle();
    // The right click lands on a block that is already selected and must leave the other one
    // selected too, or "Delete" would remove one event instead of two.
    window.rightClick(window.centreOf(*rebuilt.getBlock(2)));
    stage.settle();
    items = trackview_testing::shownMenuItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "Delete");
    EXPECT_EQ(items[1].text, "Import Audio File");
    trackview_testing::chooseMenuItem("Delete");
    stage.settle();
    EXPECT_EQ(stage.target.performed, 1);
    ASSERT_EQ(stage.controller.GetNumEvents(track), 2);
    // The events at 1 and 5 s are gone and the others have moved up to indices 0 and 1.
    EXPECT_NEAR(stage.event(track, 0).offset, 3.0, 0.001);
    EXPECT_NEAR(stage.event(track, 1).offset, 7.2, 0.001);
    EXPECT_EQ(stage.controller.GetUndoManager().getUndoDescription(), "Delete Audio File");
    ASSERT_TRUE(stage.controller.GetUndoManager().undo());
    stage.settle();
    EXPECT_EQ(stage.controller.GetNumEvents(track), 4);
}

// Both selected events move by one shift, computed from the first of them. At scale 30 it starts
// at 3.333 s, and 22 px bring it to 4.067, which snaps to 4.0 with the 0.5 s step. The shift is
// 0.667, so the second goes from 10.0 to 10.667, which is off the grid.
TEST(AudioLane, EventsDraggedOntoAnotherAudioLaneLandOnTheZoomsGrid)
{
    // Per zoom: the step the shift snaps to (0: none), and a drag of `pixels` to the right.
    const struct
    {
        double scale, step;
        float pixels;
    } cases[]{{1.5, 6.0, 10.0f}, {10.0, 1.0, 13.0f}, {30.0, 0.5, 22.0f}, {100.0, 0.1, 23.0f}, {300.0, 0.0, 50.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        Stage stage;
        auto& window = stage.window();
        stage.area().setTimeDisplayMode(0);
        // Blocks 150 px wide at x 100 and x 300, whole milliseconds.
        const double first = std::round(100.0 / c.scale * 1000.0) / 1000.0;
        const double second = std::round(300.0 / c.scale * 1000.0) / 1000.0;
        const int from = stage.addAudioTrack({first, second}, 150.0 / c.scale);
        const int to = stage.addAudioTrack({});
        stage.setView(c.scale);
        auto& lane = stage.audioLane(from);
        window.click(stage.at(lane, 175.0f, 30.0f));
        stage.settle();
        const auto press = stage.at(lane, 375.0f, 30.0f);
        const auto target = stage.at(stage.audioLane(to), 375.0f + c.pixels, 30.0f);
        // The drag takes hold of the second block, with ctrl held so that the first stays selected
        // and comes along. Snapping must still go by the first event and not by the block under
        // the pointer.
        window.drag(press, target, 12, juce::ModifierKeys::ctrlModifier);
        stage.settle();

        ASSERT_EQ(stage.controller.GetNumEvents(from), 0);
        ASSERT_EQ(stage.controller.GetNumEvents(to), 2);
        // The first event's landing time goes to the grid; the others keep their distance to it.
        const double landing = first + c.pixels / c.scale;
        const double shift = (c.step > 0.0 ? std::round(landing / c.step) * c.step : landing) - first;
        // Taken as smaller and larger, so the test does not depend on the order in which the moved
        // events are stored.
        const double a = stage.event(to, 0).offset, b = stage.event(to, 1).offset;
        EXPECT_NEAR(juce::jmin(a, b), first + shift, 0.0011);
        EXPECT_NEAR(juce::jmax(a, b), second + shift, 0.0011);
        EXPECT_EQ(stage.controller.GetUndoManager().getUndoDescription(), "Move Audio File");
        ASSERT_TRUE(stage.controller.GetUndoManager().undo());
        stage.settle();
        EXPECT_EQ(stage.controller.GetNumEvents(from), 2);
        EXPECT_EQ(stage.controller.GetNumEvents(to), 0);
    }
}

// Mode 1 takes its grid from the controller, so the expected times come from GetSnapOffset() and
// not from a table of steps.
TEST(AudioLane, InBarsModeTheFirstEventLandsOnTheGridAndSongRowsTakeNothing)
{
    Stage stage;
    auto& window = stage.window();
    ASSERT_EQ(stage.area().getTimeDisplayMode(), 1);
    const int from = stage.addAudioTrack({1.0}, 2.0);
    const int song = stage.addSongTrack();
    const int to = stage.addAudioTrack({});
    stage.setView(100.0);
    auto press = [&] { return window.centreOf(*stage.audioLane(from).getBlock(0)); };

    // Onto the song track's row, or below the last row: nothing moves.
    const auto& songLane = *stage.content().getLane(song);
    const auto& lastLane = *stage.content().getLane(to);
    // The second target is at y = 90 of a lane 60 px high, so 30 px below the last row. In both
    // cases the event must stay and the drag state must be cleared.
    for (const auto target : {stage.at(songLane, 230.0f, 30.0f), stage.at(lastLane, 230.0f, 90.0f)})
    {
        window.drag(press(), target, 12);
        stage.settle();
        EXPECT_EQ(stage.controller.GetNumEvents(from), 1);
        EXPECT_NEAR(stage.event(from, 0).offset, 1.0, 0.0005);
        EXPECT_FALSE(stage.content().isEventDragOver());
    }

    // Onto the audio row 137 px to the right: the new start lies on the zoom's grid.
    const auto start = press();
    window.drag(start, {start.x + 137.0f, stage.at(*stage.content().getLane(to), 0.0f, 30.0f).y}, 12);
    stage.settle();
    ASSERT_EQ(stage.controller.GetNumEvents(to), 1);
    const double moved = stage.event(to, 0).offset;
    // A time that lies on the grid has a snap offset of 0, but that would hold on any grid line.
    // The next check fixes which one: the start at 1.0 s plus 137 px, which is 1.37 s, lands at
    // 2.37 and goes to the line that the controller names for that time.
    EXPECT_NEAR(stage.controller.GetSnapOffset(moved, 100.0), 0.0, 0.0011);
    EXPECT_NEAR(moved, 1.0 + 1.37 + stage.controller.GetSnapOffset(2.37, 100.0), 0.0011);
    EXPECT_EQ(stage.controller.GetUndoManager().getUndoDescription(), "Move Audio File");
}
