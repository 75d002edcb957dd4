/*
 * Checks the shared maps of track notes and selected voices: what they store per id, and that
 * listeners hear of changes on the message thread. The tests start with a TestMessageThread,
 * because a worker's change is heard once the loop is pumped, while the notes map reports one made
 * on the message thread at once. Listeners are locals, so they are removed from the map before
 * they go out of scope.
 */
#include "document/AllTrackNotesMap.h"
#include "document/AllSelectedVoicesMap.h"
#include "document/EventTrees.h"
#include "document/testing/TestMessageThread.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
// The other 15 bytes are fixed, so ids made here differ in the last byte alone.
juce::Uuid IdEndingIn(juce::uint8 last)
{
    std::array<juce::uint8, 16> bytes{};
    bytes.fill(0x80);
    bytes[15] = last;
    return juce::Uuid(bytes.data());
}

juce::ValueTree OtherNotes(int count)
{
    juce::ValueTree notes("OtherNotes");
    for (int i = 0; i < count; ++i)
        notes.appendChild(CreateNoteTree(240 * i, 240, "la", 60, 0, 0, false, false, false, false), nullptr);
    return notes;
}

struct Heard : AllTrackNotesMap::Listener
{
    std::vector<juce::Uuid> ids;
    bool offMessageThread = false;
    void trackNotesChanged(juce::Uuid id) override
    {
        // Once set the flag stays set, so later good calls can't hide one on a wrong thread.
        offMessageThread = offMessageThread || !juce::MessageManager::existsAndIsCurrentThread();
        ids.push_back(id);
    }
};

TEST(AllTrackNotesMap, EntriesAndNotificationsOnTheMessageThread)
{
    TestMessageThread messageThread;
    const auto map = AllTrackNotesMap::getSharedInstance();
    EXPECT_EQ(AllTrackNotesMap::getSharedInstance(), map);
    Heard heard;
    map->addListener(&heard);
    map->addListener(&heard); // once only

    // Removing an id that was never set still tells the listeners.
    const juce::Uuid never = IdEndingIn(1);
    map->removeTrack(never);
    // Nothing is pumped before this check, so the change must be heard inside the call. The single
    // entry also shows that the second addListener added nothing.
    EXPECT_EQ(heard.ids, std::vector<juce::Uuid>{never});

    // The first set shares the caller's tree; the second stores a snapshot.
    const juce::Uuid track = IdEndingIn(2);
    juce::ValueTree notes = OtherNotes(2);
    map->setTrackNotes(track, notes);
    // The map must now show 2 + 1 = 3 notes, which needs it to hold this very tree. The copy has
    // no parent yet, and a ValueTree can sit under one parent at most.
    notes.appendChild(OtherNotes(1).getChild(0).createCopy(), nullptr);
    EXPECT_EQ(map->GetAll().at(track).getNumChildren(), 3);
    map->setTrackNotes(track, notes);
    notes.removeAllChildren(nullptr);
    EXPECT_EQ(map->GetAll().at(track).getNumChildren(), 3);

    // Ids that differ only in their last byte are two entries, in that byte's order (unsigned).
    map->setTrackNotes(IdEndingIn(0xff), OtherNotes(1));
    map->setTrackNotes(IdEndingIn(0x01), OtherNotes(1));
    std::vector<juce::uint8> lastBytes;
    for (const auto& [id, tree] : map->GetAll())
        lastBytes.push_back(id.getRawData()[15]);
    EXPECT_EQ(lastBytes, (std::vector<juce::uint8>{0x01, 0x02, 0xff}));
    // One removal and four sets: two for the track, then 0xff and 0x01.
    EXPECT_EQ(heard.ids.size(), 5u);
    EXPECT_FALSE(heard.offMessageThread);

    map->removeListener(&heard);
    map->removeTrack(track);
    EXPECT_EQ(heard.ids.size(), 5u);
}

TEST(AllTrackNotesMap, SetFromAWorkerReachesTheMessageThreadAsACopy)
{
    TestMessageThread messageThread;
    const auto map = AllTrackNotesMap::getSharedInstance();
    struct Reader : AllTrackNotesMap::Listener
    {
        std::shared_ptr<AllTrackNotesMap> map;
        juce::ValueTree seen;
        bool offMessageThread = false;
        void trackNotesChanged(juce::Uuid id) override
        {
            offMessageThread = !juce::MessageManager::existsAndIsCurrentThread();
            seen = map->GetAll().at(id);
        }
    } reader;
    reader.map = map;
    map->addListener(&reader);
    const juce::ValueTree published = OtherNotes(4);
    // After the join the set has returned, but no loop has run, so the reader must still be empty.
    std::thread worker([&] { map->setTrackNotes(IdEndingIn(9), published); });
    worker.join();
    EXPECT_FALSE(reader.seen.isValid()); // posted, not yet delivered
    ASSERT_TRUE(messageThread.PumpUntil([&] { return reader.seen.isValid(); }));
    EXPECT_FALSE(reader.offMessageThread);
    // Comparing trees with != asks whether they are the same object, isEquivalentTo whether their
    // contents match; together they show a copy.
    EXPECT_NE(reader.seen, published);
    EXPECT_TRUE(reader.seen.isEquivalentTo(published));
    map->removeListener(&reader);
    map->removeTrack(IdEndingIn(9));
    reader.map.reset();
}

TEST(AllTrackNotesMap, WorkersSetAndRemoveWhileTheMessageThreadListens)
{
    TestMessageThread messageThread;
    std::weak_ptr<AllTrackNotesMap> weak;
    {
        // The block ends the test's own hold on the map, so the weak pointer is checked after it.
        auto map = AllTrackNotesMap::getSharedInstance();
        weak = map;
        // Listeners that read the map from their callback must not deadlock with the workers.
        struct Reader : AllTrackNotesMap::Listener
        {
            AllTrackNotesMap* map = nullptr;
            int calls = 0;
            bool offMessageThread = false;
            void trackNotesChanged(juce::Uuid) override
            {
                offMessageThread = offMessageThread || !juce::MessageManager::existsAndIsCurrentThread();
                map->GetAll();
                ++calls;
            }
        } reader;
        reader.map = map.get();
        map->addListener(&reader);

        constexpr int kEntries = 1000;
        std::atomic<int> running{2};
        const auto work = [&running](juce::uint8 worker)
        {
            const auto mine = AllTrackNotesMap::getSharedInstance();
            const juce::ValueTree notes = OtherNotes(3);
            for (int i = 0; i < kEntries; ++i)
            {
                std::array<juce::uint8, 16> bytes{};
                // The worker's number keeps the two groups of ids apart, and two bytes hold the
                // index: 999 becomes 3 and 231.
                bytes[0] = worker;
                bytes[1] = static_cast<juce::uint8>(i >> 8);
                bytes[2] = static_cast<juce::uint8>(i);
                mine->setTrackNotes(juce::Uuid(bytes.data()), notes);
            }
            for (int i = 0; i < kEntries; ++i)
            {
                std::array<juce::uint8, 16> bytes{};
                // The same bytes as in the first loop, so the removals undo the sets and the map
                // ends empty.
                bytes[0] = worker;
                bytes[1] = static_cast<juce::uint8>(i >> 8);
                bytes[2] = static_cast<juce::uint8>(i);
                mine->removeTrack(juce::Uuid(bytes.data()));
            }
            --running;
        };
        std::thread first(work, juce::uint8{1});
        std::thread second(work, juce::uint8{2});
        // Two workers make 1000 sets and 1000 removals each, so 4000 notifications must arrive
        // with none merged or lost. Pumping comes before the joins, so callbacks can read the map
        // while the workers write to it.
        const bool heardAll =
            messageThread.PumpUntil([&] { return running.load() == 0 && reader.calls == 4 * kEntries; });
        // Joined whatever heardAll says, as leaving with a joinable std::thread would end the
        // program.
        first.join();
        second.join();
        EXPECT_TRUE(heardAll) << reader.calls;
        EXPECT_FALSE(reader.offMessageThread);
        EXPECT_TRUE(map->GetAll().empty());
        map->removeListener(&reader);
    }
    // The workers' and the test's holders are gone: so is the map.
    EXPECT_TRUE(weak.expired());
}

TEST(AllSelectedVoicesMap, EntriesByIdAndNotificationsOnTheMessageThread)
{
    TestMessageThread messageThread;
    const auto map = AllSelectedVoicesMap::GetSharedInstance();
    EXPECT_EQ(AllSelectedVoicesMap::GetSharedInstance(), map);
    struct Heard : AllSelectedVoicesMap::Listener
    {
        int calls = 0;
        // A call off the message thread adds 0, so the count would then miss the 4 awaited below:
        // three sets and one removal.
        void selectedVoiceChanged(juce::Uuid) override { calls += juce::MessageManager::existsAndIsCurrentThread(); }
    } heard;
    map->addListener(&heard);
    map->Set(IdEndingIn(2), "/voices/b.voice");
    map->Set(IdEndingIn(1), "/voices/a.voice");
    // Replaces the value for this id, so one entry is left after the worker's removal.
    map->Set(IdEndingIn(2), "/voices/c.voice");
    std::thread worker([&] { map->Remove(IdEndingIn(1)); });
    worker.join();
    ASSERT_TRUE(messageThread.PumpUntil([&] { return heard.calls == 4; }));
    const auto all = map->GetAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.at(IdEndingIn(2)), "/voices/c.voice");
    map->removeListener(&heard);
    map->Remove(IdEndingIn(2));
}

} // namespace
