// What song tracks share for as long as any of them exists: one clipboard, which the process holds
// only weakly. A track destroyed before its posted state load runs is simply skipped.

#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/WrapperTestSupport.h"
#include "standalone/songtrack/SingerProcessor.h"

#include <gtest/gtest.h>

namespace
{

std::unique_ptr<SingerProcessor> NewTrack()
{
    return std::make_unique<SingerProcessor>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, juce::ValueTree(), nullptr, nullptr,
                                             [] { return std::make_unique<RecordingSingerEngine>(); });
}

} // namespace

TEST(SingerProcessorLifetime, OneClipboardLivesWhileAnySongTrackDoes)
{
    TestMessageThread messages;
    ScopedTrackFolders folders;
    EXPECT_FALSE(SingerProcessor::SharedClipboardExists());
    auto first = NewTrack();
    auto second = NewTrack();
    ASSERT_NE(first->GetClipboard(), nullptr);
    EXPECT_EQ(first->GetClipboard(), second->GetClipboard());
    first.reset();
    EXPECT_TRUE(SingerProcessor::SharedClipboardExists());
    // Destroyed before the message loop ran its posted state load: nothing runs for it.
    second.reset();
    EXPECT_FALSE(SingerProcessor::SharedClipboardExists());
    messages.PumpFor(50);
    auto third = NewTrack();
    EXPECT_TRUE(SingerProcessor::SharedClipboardExists());
    EXPECT_TRUE(third->hasEditor());
    EXPECT_EQ(third->createEditor(), nullptr);
}
