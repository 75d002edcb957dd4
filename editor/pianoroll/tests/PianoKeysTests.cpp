// The keyboard strip in a real window (presses through the window's peer, the hover name and the range
// warning) and the audition synthesiser pulled block by block as the song-track processor does.
#include "editor/pianoroll/KeyRows.h"
#include "editor/pianoroll/PianoKeys.h"
#include "songtrack/PianoKeysAudioSource.h"

#include "editor/settings/Config.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using editor_testing::WindowDriver;

// Keeps each reported key in order of arrival, repeats included, so a key reported twice shows up
// as two entries. A release carries no key, so releases are only counted.
struct KeyRecorder : PianoKeys::Listener
{
    void pianoKeyDoubleClicked(int key) override { doubleClicked.push_back(key); }
    void pianoKeyPressed(int key) override { pressed.push_back(key); }
    void pianoKeyReleased() override { ++released; }
    std::vector<int> pressed, doubleClicked;
    int released = 0;
};

// A 60 x 700 strip showing keys 40 to 90 (14 pixels a key).
struct Keys : ::testing::Test
{
    // No window is made here, because one test replaces the strip before it puts it in a window.
    Keys()
    {
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        Config::getInstance().setDisplayMiddleC(0);
        view.viewStart = 0;
        view.viewEnd = 7680;
        // The span from -0.5 to 0.5 covers the 100 keys from 16 to 115, so top is -0.25 and bottom
        // 0.26. That leaves 51 rows over 700 pixels, about 13.7 pixels each.
        view.top = 0.5 - (90 - 16 + 1) / 100.0; // top key 90
        view.bottom = 0.5 - (40 - 16) / 100.0;  // bottom edge at key 40
        keys = std::make_unique<PianoKeys>(true, &view);
        keys->setSize(60, 700);
        keys->addListener(&recorder);
    }
    // The window goes before the strip it shows, and both go before the default look-and-feel is
    // withdrawn. The Config instance is shared, so a changed middle C would otherwise carry over
    // into later tests.
    ~Keys() override
    {
        driver.reset();
        keys.reset();
        Config::getInstance().setDisplayMiddleC(0);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    // Gives the window position of the middle of a key's row, 45 pixels into the strip. The driver
    // must exist by then. Key 60 lies 30 rows below the top key 90, so its row starts near y 412
    // and the point is near y 419.
    juce::Point<float> onKey(int key) const
    {
        const KeyRows rows(view, keys->getWidth(), keys->getHeight());
        return driver->toWindow(*keys, {45.0f, static_cast<float>(rows.rowTop(key) + rows.rowHeight() / 2)});
    }

    LookAndFeel_HV lookAndFeel{true};
    MainPanelStatus view;
    KeyRecorder recorder;
    std::unique_ptr<PianoKeys> keys;
    std::unique_ptr<WindowDriver> driver;
};

TEST_F(Keys, APressReportsItsKeyOnceAndTheReleaseFollows)
{
    driver = std::make_unique<WindowDriver>(*keys);
    driver->press(onKey(60));
    EXPECT_EQ(recorder.pressed, std::vector<int>{60});
    EXPECT_EQ(recorder.released, 0);
    driver->release(onKey(60));
    EXPECT_EQ(recorder.released, 1);
    driver->click(onKey(71));
    EXPECT_EQ(recorder.pressed, (std::vector<int>{60, 71}));
    // The button is up during this move, so it tests the hover alone.
    driver->moveTo(onKey(66));
    EXPECT_EQ(keys->getHoveredKey(), 66);
    const auto image = driver->snapshot();
    editor_testing::saveScreenshot(image);
    // The hover box at the key's row, right of the black keys.
    const KeyRows rows(view, 60, 700);
    EXPECT_EQ(image.getPixelAt(57, static_cast<int>(rows.rowTop(66) + 1)), juce::Colour(0xffefefefu));
}

TEST_F(Keys, AStripThatIgnoresClicksStillReportsReleases)
{
    // The assignment destroys the fixture's strip, which no window holds yet. The recorder was
    // registered with that strip, so it has to be added again to the new one.
    keys = std::make_unique<PianoKeys>(false, &view);
    keys->setSize(60, 700);
    keys->addListener(&recorder);
    driver = std::make_unique<WindowDriver>(*keys);
    driver->click(onKey(60));
    EXPECT_TRUE(recorder.pressed.empty());
    EXPECT_EQ(recorder.released, 1);
}

TEST_F(Keys, NamesFollowTheMiddleCSetting)
{
    EXPECT_EQ(keys->keyName(60), "C4");
    EXPECT_EQ(keys->keyName(66), "F#4");
    EXPECT_EQ(keys->keyName(70), "Bb4");
    Config::getInstance().setDisplayMiddleC(1);
    keys->sendLookAndFeelChange();
    EXPECT_EQ(keys->keyName(60), "C3");
}

// Both ends belong to the range: with 40 to 70, keys 40 and 70 give no warning and 71 does. The
// pair 0, 0 counts as no range, since key 60 gives no warning there. One strip serves every case,
// so each case sets its range before the pointer moves.
TEST_F(Keys, KeysOutsideTheRecommendedRangeWarn)
{
    const juce::String warning = "This note is outside the recommended range for the selected voice library.";
    driver = std::make_unique<WindowDriver>(*keys);
    // key, range low, high, warns
    const std::vector<std::tuple<int, int, int, bool>> cases{
        {40, 40, 70, false}, {70, 40, 70, false}, {41, 40, 70, false}, {71, 40, 70, true},
        {39, 40, 70, true},  {41, 42, 70, true},  {60, 0, 0, false},   {85, 40, 70, true}};
    for (const auto& [key, low, high, warns] : cases)
    {
        keys->setRecommendedRange(low, high);
        driver->moveTo(onKey(key));
        EXPECT_EQ(keys->getTooltip(), warns ? warning : juce::String()) << "key " << key;
    }
}

// One second of a source's output at 48 kHz, in blocks of 512.
std::vector<float> render(PianoKeysAudioSource& source, int samples)
{
    juce::AudioBuffer<float> buffer(2, 512);
    std::vector<float> out;
    // Only whole blocks are pulled. A request for 48000 samples takes 94 blocks, or 48128 samples,
    // and the resize drops the last 128. The source has already played those, so the next call
    // continues after them.
    while (static_cast<int>(out.size()) < samples)
    {
        source.getNextAudioBlock(juce::AudioSourceChannelInfo(&buffer, 0, 512));
        for (int i = 0; i < 512; ++i)
            out.push_back(buffer.getSample(0, i));
    }
    out.resize(static_cast<size_t>(samples));
    return out;
}

// Counts the steps from a negative sample to one at or above zero, which happens once per cycle of
// a sine. Silence and an empty vector both give 0.
int risingZeroCrossings(const std::vector<float>& samples)
{
    int count = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        count += samples[i - 1] < 0.0f && samples[i] >= 0.0f ? 1 : 0;
    return count;
}

TEST(PianoKeysAudioSource, ASineKeySoundsItsPitchAndFadesAfterTheRelease)
{
    // The state is declared before the source built on it, so it is destroyed after it.
    juce::MidiKeyboardState state;
    PianoKeysAudioSource source(state);
    source.prepareToPlay(512, 48000.0);
    ASSERT_TRUE(sendAuditionNoteOn(state, 1, 69, 1.0f, false, 0));
    const auto held = render(source, 48000);
    // Key 69 is the A at 440 Hz, so one second holds 440 cycles. A wave starting at zero has no
    // negative sample before its first rise, which then goes uncounted; the tolerance of 1 allows
    // for that.
    EXPECT_NEAR(risingZeroCrossings(held), 440, 1);
    float peak = 0.0f;
    for (float s : held)
        peak = std::max(peak, std::abs(s));
    EXPECT_NEAR(peak, 0.15f, 0.001f);

    // Channel 0 releases the notes on all sixteen channels.
    state.allNotesOff(0);
    const auto tail = render(source, 2048);
    // 0.99 a sample: below 0.005 of the peak within 530 samples, then silent.
    for (size_t i = 530; i < tail.size(); ++i)
        ASSERT_LT(std::abs(tail[i]), 0.005f * peak) << i;
}

TEST(PianoKeysAudioSource, OnlySoundTypesOneAndTwoSendANote)
{
    for (int type : {0, 3, 17, -1})
    {
        // A new state and source for each type keep one case from sounding in the next.
        juce::MidiKeyboardState state;
        EXPECT_FALSE(sendAuditionNoteOn(state, type, 60, 1.0f, false, 0)) << type;
        for (int channel = 1; channel <= 16; ++channel)
            EXPECT_FALSE(state.isNoteOn(channel, 60)) << type;
        PianoKeysAudioSource source(state);
        source.prepareToPlay(512, 48000.0);
        for (float s : render(source, 4096))
            ASSERT_EQ(s, 0.0f) << type;
    }
    // The sound type is also the MIDI channel: type 2 turns the note on in channel 2.
    juce::MidiKeyboardState state;
    EXPECT_TRUE(sendAuditionNoteOn(state, 2, 67, 1.0f, false, 0));
    EXPECT_TRUE(state.isNoteOn(2, 67));
}

// No note-off is sent here, so the fall to silence comes from the velocity of 0.5 alone.
TEST(PianoKeysAudioSource, AVelocityBelowOneDecaysByItself)
{
    juce::MidiKeyboardState state;
    PianoKeysAudioSource source(state);
    source.prepareToPlay(512, 48000.0);
    sendAuditionNoteOn(state, 1, 69, 0.5f, false, 0);
    // 0.9999 a sample reaches 0.005 after about 53000 samples: still sounding at 1 s, silent at 1.2 s.
    const auto out = render(source, 60000);
    // Each window spans at least 1000 samples, about nine cycles of 440 Hz, so a zero crossing
    // cannot pass for silence. At sample 48000 the level is still about 0.008 of the start, above
    // the 0.005 cutoff.
    float late = 0.0f, last = 0.0f;
    for (size_t i = 47000; i < 48000; ++i)
        late = std::max(late, std::abs(out[i]));
    for (size_t i = 55000; i < out.size(); ++i)
        last = std::max(last, std::abs(out[i]));
    EXPECT_GT(late, 0.0f);
    EXPECT_EQ(last, 0.0f);
}
} // namespace
