/*
 * Paints status bars into off-screen images and compares pixels, steps a manual clock through the
 * life of a message, and follows reports up a component tree to the container that shows them.
 * Painting is done directly on the test's thread, so the pixel tests need no window. Work handed
 * over from a worker thread takes effect only when the test pumps the message queue, which lets a
 * test look at the state before and after that moment. One test uses the real system clock
 * instead, and there only lower time bounds are checked.
 */
#include "editor/testing/ManualWidgetClock.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/widgets/LookAndFeel_HV.h"
#include "editor/widgets/StatusBar.h"
#include "editor/widgets/StatusBarContainer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

// The image starts fully transparent, so a pixel the component leaves unpainted has alpha 0.
// Passing true makes painting ignore the component's own alpha. The component needs a non-zero
// size before this call.
juce::Image paintComponent(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}

// The pixel of `area` farthest from `background`: the core of the text's strokes.
juce::Colour inkOf(const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    juce::Colour ink = background;
    // Starting below zero lets the first pixel win even at distance 0, so an area without text
    // yields the background. White on (182, 0, 0) scores 73 + 255 + 255 = 583. On a tie the first
    // pixel in row order stays.
    int farthest = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt(x, y);
            const int distance = std::abs(pixel.getRed() - background.getRed()) +
                                 std::abs(pixel.getGreen() - background.getGreen()) +
                                 std::abs(pixel.getBlue() - background.getBlue());
            if (distance > farthest)
            {
                farthest = distance;
                ink = pixel;
            }
        }
    return ink;
}

// Thin antialiased strokes may not reach the full text colour, hence the tolerance of 8 per
// channel. Alpha is not compared.
bool near(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) <= 8 && std::abs(a.getGreen() - b.getGreen()) <= 8 &&
           std::abs(a.getBlue() - b.getBlue()) <= 8;
}

// A container around its children, recording what it is shown.
struct RecordingContainer : juce::Component, StatusBarContainer
{
    // Level and text are joined without a separator, so level 1 with "failure" is recorded as
    // "1failure".
    void showStatusMessage(int level, const juce::String& text) override { shown.add(juce::String(level) + text); }
    juce::StringArray shown;
};

} // namespace

TEST(StatusBar, EachLevelHasItsColours)
{
    LookAndFeel_HV lookAndFeel(true);
    StatusBar bar;
    bar.setLookAndFeel(&lookAndFeel);
    bar.setSize(400, 22);
    const auto panel = lookAndFeel.findColour(15);
    const auto labelText = lookAndFeel.findColour(juce::Label::textColourId);
    struct Case
    {
        int level;
        const char* text;
        juce::Colour background;
        juce::Colour ink; // the background itself when nothing is drawn
    };
    // Levels 3 and -5 expect the same plain look. The last two rows name the panel as ink: they
    // pass only if even the farthest pixel is still within tolerance of the background.
    const Case cases[]{
        {1, "Failed to change notes.", juce::Colours::red.darker(0.4f), juce::Colours::white},
        {2, "Notice", juce::Colours::orangered.darker(0.4f), juce::Colours::white},
        {3, "Message", panel, labelText},
        {-5, "Message", panel, labelText},
        {0, "Not drawn", panel, panel},
        {1, "", panel, panel},
    };
    // Darkening by 0.4 divides a channel by 1.4: 255 becomes 182 and the 69 of orangered becomes
    // 49. Fixing the numbers here keeps the table above from merely following the library.
    EXPECT_EQ(juce::Colours::red.darker(0.4f), juce::Colour(182, 0, 0));
    EXPECT_EQ(juce::Colours::orangered.darker(0.4f), juce::Colour(182, 49, 0));
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(juce::String(testCase.level) + " " + testCase.text);
        bar.showMessage(testCase.level, testCase.text);
        // The stored pair is reported as given, also in the cases where nothing is drawn.
        EXPECT_EQ(bar.getMessage(), std::make_pair(testCase.level, juce::String(testCase.text)));
        const auto image = paintComponent(bar);
        // One probe lies in the left margin at half height, the other in the top right corner, so
        // the fill has to span the bar.
        EXPECT_EQ(image.getPixelAt(5, 11), testCase.background);
        EXPECT_EQ(image.getPixelAt(399, 0), testCase.background);
        const auto ink = inkOf(image, {10, 0, 390, 22}, testCase.background);
        EXPECT_TRUE(near(ink, testCase.ink)) << ink.toString() << " " << testCase.ink.toString();
        // Nothing is drawn left of the text's start.
        EXPECT_EQ(editor_testing::fractionDiffering(image, {0, 0, 9, 22}, testCase.background), 0.0);
    }
    // The bar refers to the look-and-feel without owning it, so the link is cut while both are
    // alive.
    bar.setLookAndFeel(nullptr);
}

TEST(StatusBar, LongTextEndsInAnEllipsisInsideTheBar)
{
    LookAndFeel_HV lookAndFeel(true);
    StatusBar bar;
    bar.setLookAndFeel(&lookAndFeel);
    bar.setSize(200, 22);
    // Sixty wide letters in 200 pixels leave little more than 3 pixels for one, so the text cannot
    // fit.
    bar.showMessage(1, juce::String::repeatedString("M", 60));
    const auto image = paintComponent(bar);
    bar.setLookAndFeel(nullptr);
    const auto background = juce::Colours::red.darker(0.4f);
    // Tells whether one pixel column has ink between top (included) and bottom (excluded).
    auto inked = [&](int x, int top, int bottom) {
        return editor_testing::fractionDiffering(image, {x, top, 1, bottom - top}, background) > 0.0;
    };
    // Ends up as the rightmost column with ink. It stays -1 when nothing was drawn, which the
    // assertion below then catches.
    int right = -1;
    for (int x = 0; x < 200; ++x)
        if (inked(x, 0, 22))
            right = x;
    ASSERT_GT(right, 150) << "the text reaches the right part of the bar";
    // The last glyphs are dots on the baseline; an "M" would ink the upper half too.
    for (int x = right - 10; x <= right; ++x)
        EXPECT_FALSE(inked(x, 0, 11)) << x;
    EXPECT_TRUE(inked(right, 11, 22));
}

TEST(StatusBar, MessageStaysFourSecondsFromTheLastOne)
{
    editor_testing::ManualWidgetClock clock;
    // The clock is declared first and so outlives the bar that works with it.
    StatusBar bar(clock);
    bar.setSize(200, 22);
    bar.showMessage(2, "first");
    clock.advance(3000.0);
    EXPECT_EQ(bar.getMessage(), std::make_pair(2, juce::String("first")));

    // The second message restarts the full time: it is there a moment before four seconds, gone at four.
    bar.showMessage(1, "second");
    // This step passes 4000 ms counted from the first message (3000 + 3999 = 6999), so an alarm
    // left over from it would wipe the second one here.
    clock.advance(3999.0);
    EXPECT_EQ(bar.getMessage(), std::make_pair(1, juce::String("second")));
    clock.advance(1.0);
    EXPECT_EQ(bar.getMessage(), std::make_pair(0, juce::String()));
    EXPECT_EQ(clock.pendingAlarms(), 0);

    // Level 0 is stored, not drawn, and clears all the same.
    bar.showMessage(0, "silent");
    EXPECT_EQ(bar.getMessage(), std::make_pair(0, juce::String("silent")));
    clock.advance(4000.0);
    EXPECT_TRUE(bar.getMessage().second.isEmpty());

    // From a worker the message starts its time when the message thread takes it.
    std::thread worker([&] { bar.showMessage(2, "from a worker"); });
    worker.join();
    // Longer than a message lasts, yet the text stays: it was stored at once, but its time has not
    // begun to run.
    clock.advance(5000.0);
    EXPECT_EQ(bar.getMessage().second, "from a worker") << "not yet taken by the message thread";
    ASSERT_TRUE(editor_testing::pumpPosted());
    clock.advance(3999.0);
    EXPECT_EQ(bar.getMessage().second, "from a worker");
    clock.advance(1.0);
    EXPECT_TRUE(bar.getMessage().second.isEmpty());
}

TEST(WidgetClock, TheSystemAlarmWakesNotBeforeItsTimeAndOnlyOnce)
{
    auto& clock = WidgetClock::system();
    int calls = 0;
    double calledAt = 0.0;
    auto alarm = clock.makeAlarm(
        [&]
        {
            ++calls;
            calledAt = clock.nowMilliseconds();
        });
    // An alarm is set for a point in time on the clock's own scale, not for a delay.
    const auto at = clock.nowMilliseconds() + 40.0;
    alarm->setFor(at);
    ASSERT_TRUE(editor_testing::pumpUntil([&] { return calls > 0; }, "the alarm"));
    EXPECT_GE(calledAt, at);
    // Once: a second alarm set later has come too, and the first has not come again.
    int laterCalls = 0;
    auto later = clock.makeAlarm([&] { ++laterCalls; });
    later->setFor(clock.nowMilliseconds() + 40.0);
    ASSERT_TRUE(editor_testing::pumpUntil([&] { return laterCalls > 0; }, "the later alarm"));
    EXPECT_EQ(calls, 1);
    // A cancelled alarm stays silent while another, set after it, comes.
    alarm->setFor(clock.nowMilliseconds() + 20.0);
    alarm->cancel();
    // Due 40 ms after the cancelled one, so once this alarm has come, the other's time has passed
    // as well and its silence means something.
    later->setFor(clock.nowMilliseconds() + 60.0);
    ASSERT_TRUE(editor_testing::pumpUntil([&] { return laterCalls > 1; }, "the last alarm"));
    EXPECT_EQ(calls, 1);
}

TEST(StatusBarContainer, ReportsReachTheNearestContainerOrNobody)
{
    // The tree is outer, inner, middle, leaf; orphan has no parent. Adding a child does not
    // transfer ownership, and the locals are destroyed in reverse order, children before their
    // parents.
    RecordingContainer outer, inner;
    juce::Component middle, leaf, orphan;
    outer.addChildComponent(inner);
    inner.addChildComponent(middle);
    middle.addChildComponent(leaf);

    // Called on the message thread, a report arrives at once; the checks below need no pumping.
    StatusBarContainer::report(leaf, 1, "failure");
    StatusBarContainer::report(orphan, 2, "dropped");
    // The lookup starts at the parent: a container reports to the one around it.
    StatusBarContainer::report(inner, 2, "outwards");
    EXPECT_EQ(inner.shown, juce::StringArray({"1failure"}));
    EXPECT_EQ(outer.shown, juce::StringArray({"2outwards"}));

    // From another thread the whole report, lookup included, runs on the message thread.
    auto* doomed = new juce::Component();
    middle.addChildComponent(doomed);
    std::thread worker(
        [&]
        {
            StatusBarContainer::report(leaf, 2, "from a worker");
            StatusBarContainer::report(*doomed, 1, "never shown");
            StatusBarContainer::report(orphan, 1, "dropped too");
        });
    worker.join();
    EXPECT_EQ(inner.shown.size(), 1) << "nothing is shown before the message thread runs it";
    // Deleted after the worker's report but before the message thread handles it: the queued
    // report has to notice that its component is gone.
    delete doomed;
    editor_testing::pumpUntil([&] { return inner.shown.size() == 2; }, "the worker's report");
    // The wait above can end as soon as the second text appears. The reports queued behind it are
    // run here, so an unwanted one would show in the final lists.
    ASSERT_TRUE(editor_testing::pumpPosted());
    EXPECT_EQ(inner.shown, juce::StringArray({"1failure", "2from a worker"}));
    EXPECT_EQ(outer.shown.size(), 1);
}

namespace
{

// Records every pair painting used.
struct RecordingStatusBar : StatusBar
{
    // Runs on the thread that paints, which here is the test's own, so the list needs no lock.
    void paintMessage(juce::Graphics& g, int level, const juce::String& text) override
    {
        painted.emplace_back(level, text);
        StatusBar::paintMessage(g, level, text);
    }
    std::vector<std::pair<int, juce::String>> painted;
};

} // namespace

TEST(StatusBar, MessagesFromAWorkerArePaintedWhole)
{
    LookAndFeel_HV lookAndFeel(true);
    RecordingStatusBar bar;
    bar.setLookAndFeel(&lookAndFeel);
    bar.setSize(300, 22);
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            for (int i = 0; i < 1000; ++i)
            {
                // The text starts with its own level, so a pair mixed from two messages gives
                // itself away. Levels cycle through 1, 2, 3; the last round has 999 % 3 = 0 and
                // sends level 1 with "1:999".
                const int level = 1 + i % 3;
                bar.showMessage(level, juce::String(level) + ":" + juce::String(i));
            }
            done = true;
        });
    // Painting alternates with about a millisecond of message handling while the worker keeps
    // writing, so paints fall between and during its calls.
    while (!done)
    {
        paintComponent(bar);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    worker.join();
    ASSERT_TRUE(editor_testing::pumpPosted());
    paintComponent(bar);
    bar.setLookAndFeel(nullptr);

    ASSERT_FALSE(bar.painted.empty());
    for (const auto& [level, text] : bar.painted)
    {
        // Paints made before the first message see level 0 and no text, which has no prefix to
        // check.
        if (!(level == 0 && text.isEmpty()))
        {
            EXPECT_EQ(text.upToFirstOccurrenceOf(":", false, false), juce::String(level)) << text;
        }
    }
    EXPECT_EQ(bar.painted.back(), std::make_pair(1, juce::String("1:999")));
}
