// The song editor as a person uses it: the whole main panel in a window over a track with the default
// voice and the real engine, driven only by mouse and key events through the window and by commands.
// After every step the document is compared and the song rendered; every step is then undone through
// the track's undo manager and redone, each state compared with the one it had on the way forward.
#include "editor/shell/MainPanel.h"

#include "document/LyricRules.h"
#include "document/SingerEngine.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/curves/AcousticFeaturePanel.h"
#include "editor/curves/CurveMarkers.h"
#include "editor/curves/DetailedVibratoPanel.h"
#include "editor/curves/SimplifiedVibratoPanel.h"
#include "editor/pianoroll/KeyRows.h"
#include "editor/settings/Config.h"
#include "editor/testing/ClaimingOwner.h"
#include "editor/testing/CurveSong.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/Pump.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/CommandTable.h"
#include "editor/widgets/PanelCommands.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using editor_testing::pumpUntil;

juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

// One cent in natural-log hertz.
constexpr double cent = 0.000578;

double logHertz(int number)
{
    return std::log(440.0 * std::pow(2.0, (number - 57) / 12.0));
}

// The owner claims every command and performs the edit-mode, tool and grid commands as the panel
// controller does.
struct ControllerStandIn : editor_testing::ClaimingOwner
{
    bool perform(const InvocationInfo& info) override
    {
        if (control != nullptr && view != nullptr)
            performPanelCommand(info.commandID, *control, *view, {});
        return true;
    }
    ControlPanelStatus* control = nullptr;
    MainPanelStatus* view = nullptr;
};

// The settings a click with the Draw Tool and a typed lyric read, put back afterwards.
struct EntrySettings
{
    EntrySettings()
    {
        auto& config = Config::getInstance();
        onClick = config.getInputNoteOnClick();
        adjust = config.getAdjustBackgroundAndLyrics();
        autoSplit = config.getAutoSplitEnglishLyrics();
        initial = config.getInitialLyric();
        config.setInputNoteOnClick(true);
        config.setAdjustBackgroundAndLyrics(false);
        config.setAutoSplitEnglishLyrics(true);
        config.setInitialLyric({});
    }
    ~EntrySettings()
    {
        auto& config = Config::getInstance();
        config.setInputNoteOnClick(onClick);
        config.setAdjustBackgroundAndLyrics(adjust);
        config.setAutoSplitEnglishLyrics(autoSplit);
        config.setInitialLyric(initial);
    }
    bool onClick = true, adjust = true, autoSplit = true;
    juce::String initial;
};

struct Note
{
    int clock, duration, number;
    juce::String lyric, phonemes;
};

// What a step leaves: the notes, the user's pitch frames over the drawn range, the whole song as text
// and its rendering.
struct State
{
    std::vector<Note> notes;
    std::vector<double> pitch;
    juce::String song;
    std::vector<double> samples;
    int undoSteps = 0;
};

constexpr int quarter = 960, bar = 3840;
// The drawn range: the middle of the second note, in cells of 10 clocks.
constexpr int drawnFirstCell = (bar + quarter) / 10 + 16, drawnCells = quarter / 10 - 32;

struct WholeEditor : ::testing::Test
{
    WholeEditor()
    {
        registerSongEditorCommands(commands);
        commands.setFirstCommandTarget(&owner);
        singer = std::make_unique<Singer>(log.pointer, &undo, nullptr, nullptr, nullptr, CreateSingerEngine());
        singer->SetRealtime(false);
        singer->AddVoiceListener(&events);
    }
    ~WholeEditor() override
    {
        driver.reset();
        panel.reset();
        commands.setFirstCommandTarget(nullptr);
        undo.clearUndoHistory();
        singer->RemoveVoiceListener(&events);
        singer.reset();
    }

    bool open()
    {
        if (!singer->SetVoice(DefaultVoiceRecord()) ||
            !pumpUntil([this] { return events.finished; }, "the default voice to load",
                       juce::RelativeTime::seconds(120)) ||
            !singer->IsReady())
            return false;
        undo.clearUndoHistory();
        panel = std::make_unique<MainPanel>(*singer, transport, control, commands, owner, clipboard, nullptr);
        panel->setSize(1280, 720);
        owner.control = &control;
        owner.view = &panel->getStatus();
        driver = std::make_unique<editor_testing::WindowDriver>(*panel);
        editor_testing::waitForSplash(*driver);
        // A first click into the window, with the Selection Tool, as a person makes: the display's focus
        // events for a new window arrive late and would close a lyric editor opened before them.
        invoke(34);
        driver->click(at(bar / 2, 75.5));
        pumpUntil([this] { return driver->peer().isFocused(); }, "the window focused");
        editor_testing::pumpDisplayEvents();
        return true;
    }

    // The edits themselves are synchronous; what follows them in the panel comes as posted messages.
    void settle() { editor_testing::pumpPosted(); }
    void invoke(juce::CommandID id)
    {
        EXPECT_TRUE(commands.invokeDirectly(id, false)) << id;
        settle();
    }
    // The window point of a clock and a fractional key on the roll.
    juce::Point<float> at(double clock, double key)
    {
        auto& roll = panel->getNoteLabelSequence();
        const KeyRows rows(panel->getStatus(), roll.getWidth(), roll.getHeight());
        const double y = roll.getHeight() - (key - rows.bottomKey()) * rows.rowHeight();
        return driver->toWindow(roll, {static_cast<float>(rows.xOf(clock)), static_cast<float>(y)});
    }
    NoteLabel& label(int k) { return *panel->getNoteLabelSequence().getNoteLabels()[static_cast<size_t>(k)]; }
    NoteTrack& track() { return singer->GetScore().GetNoteTrack(); }
    int count() { return track().GetNumEvents(); }

    void typeLyric(int k, const juce::String& text)
    {
        driver->doubleClick(driver->centreOf(label(k)));
        ASSERT_TRUE(pumpUntil([&] { return label(k).getCurrentTextEditor() != nullptr; }, "the lyric editor"));
        driver->type(text);
        driver->pressKey(juce::KeyPress(juce::KeyPress::returnKey));
        settle();
    }

    std::vector<double> render()
    {
        std::vector<double> sung, block;
        const auto length = static_cast<std::int64_t>(singer->GetLengthInSamples());
        for (std::int64_t position = 0; position < length; position += 4800)
        {
            EXPECT_TRUE(singer->GetSamples(position, 4800, 48000.0, false, block));
            sung.insert(sung.end(), block.begin(), block.end());
        }
        return sung;
    }

    // Steps 1 to 6 through the window, each checked; `states` gets the state after each.
    void enterAndEdit(std::vector<State>& states);

    State capture(const juce::String& name)
    {
        settle();
        State state;
        for (int i = 0; i < count(); ++i)
        {
            const auto note = track().GetEvent(i);
            state.notes.push_back({static_cast<int>(note["Clock"]), static_cast<int>(note["Duration"]),
                                   static_cast<int>(note["PitchOctave"]) * 12 + static_cast<int>(note["PitchStep"]),
                                   note["Lyric"].toString(), note["Phoneme"].toString()});
        }
        singer->GetFrameParameter(8, state.pitch, false, drawnFirstCell, drawnCells, false);
        state.song = singer->GetScore().CreateSongTree().toXmlString();
        state.samples = render();
        state.undoSteps = undo.getUndoDescriptions().size();
        editor_testing::pumpUntilPaintLoadsNothing(*panel, editor_testing::loadingCurve, "the shown curves");
        editor_testing::saveScreenshot(driver->snapshot(), name);
        return state;
    }

    editor_testing::ScopedTheme theme;
    EntrySettings settings;
    DefaultVoiceFolders folders;
    BreadcrumbLog log;
    VoiceEvents events;
    juce::UndoManager undo{10000000, 200};
    std::unique_ptr<Singer> singer;
    TransportPositionStatus transport;
    ControlPanelStatus control;
    juce::ApplicationCommandManager commands;
    ControllerStandIn owner;
    Clipboard clipboard;
    std::unique_ptr<MainPanel> panel;
    std::unique_ptr<editor_testing::WindowDriver> driver;
};

// The notes as expected: four quarters from bar 1 with `numbers`, then the copies four bars later.
void expectNotes(const State& state, const std::vector<int>& numbers, const std::vector<juce::String>& lyrics,
                 const std::vector<juce::String>& phonemes)
{
    ASSERT_EQ(state.notes.size(), numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i)
    {
        SCOPED_TRACE("note " + std::to_string(i));
        const Note& note = state.notes[i];
        EXPECT_EQ(note.clock, bar + quarter * static_cast<int>(i % 4) + (i >= 4 ? 4 * bar : 0));
        EXPECT_EQ(note.duration, quarter);
        EXPECT_EQ(note.number, numbers[i]);
        EXPECT_EQ(note.lyric, lyrics[i % lyrics.size()]);
        if (!phonemes.empty())
            EXPECT_EQ(note.phonemes, phonemes[i % phonemes.size()]);
        else
            EXPECT_TRUE(note.phonemes.isNotEmpty());
    }
}

bool anyUserPitch(const State& state)
{
    return std::any_of(state.pitch.begin(), state.pitch.end(), [](double v) { return CurveMarkers::isReal(v); });
}

double loudest(const std::vector<double>& samples)
{
    double peak = 0.0;
    for (double v : samples)
        peak = std::max(peak, std::abs(v));
    return peak;
}

// A state reached again by undo or redo: the same song, user pitch and rendering as on the way forward.
void expectSame(const State& now, const State& then, const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(now.song, then.song);
    EXPECT_EQ(now.pitch, then.pitch);
    EXPECT_TRUE(now.samples == then.samples) << "the rendering";
}

void WholeEditor::enterAndEdit(std::vector<State>& states)
{
    // Quarter notes on a grid of quarters (four steps coarser than the sixteenths), the whole song in view.
    for (int k = 0; k < 4; ++k)
        invoke(47);
    ASSERT_EQ(control.GetQuantization().clocks, quarter);
    for (int k = 0; k < 4 && panel->getStatus().viewEnd <= 6 * bar + quarter; ++k)
        invoke(43);
    ASSERT_GT(panel->getStatus().viewEnd, 6 * bar + quarter);
    ASSERT_LT(panel->getStatus().viewStart, bar);

    // 1: four notes clicked in with the Draw Tool, each in the middle of its grid step.
    const std::vector<int> numbers{50, 52, 53, 55};
    invoke(36);
    for (int k = 0; k < 4; ++k)
    {
        driver->click(at(bar + quarter * k + quarter / 2, numbers[static_cast<size_t>(k)] + 12.5));
        ASSERT_TRUE(pumpUntil([&] { return count() == k + 1; }, "the clicked note"));
    }
    states.push_back(capture("1-notes"));
    {
        std::vector<juce::String> solfege;
        for (int n : numbers)
            solfege.push_back(utf8(GetSolfegeLyric(n, true, singer->GetAnalyzerLanguage()).c_str()));
        expectNotes(states.back(), numbers, solfege, {});
    }

    // 2: the lyrics typed into each note's own editor, with the Selection Tool.
    invoke(34);
    const std::vector<juce::String> lyrics{utf8("さ"), utf8("く"), utf8("ら"), utf8("さ")};
    for (int k = 0; k < 4; ++k)
        typeLyric(k, lyrics[static_cast<size_t>(k)]);
    states.push_back(capture("2-lyrics"));
    const std::vector<juce::String> phonemes{"s,a", "k,u", "r,a", "s,a"};
    expectNotes(states.back(), numbers, lyrics, phonemes);

    // 3: all selected and moved up a semitone.
    invoke(4102);
    ASSERT_EQ(panel->getNoteLabelSequence().getSelectedIndices().size(), 4u);
    invoke(17);
    states.push_back(capture("3-moved-up"));
    const std::vector<int> up{51, 53, 54, 56};
    expectNotes(states.back(), up, lyrics, phonemes);

    // 4: copied and pasted at a host position four bars later.
    invoke(4100);
    juce::AudioPlayHead::PositionInfo position;
    position.setTimeInSeconds(singer->GetScore().GetTempoTrack().ClockToSeconds(Clock{5 * bar}).value);
    transport.Update(position);
    invoke(4101);
    states.push_back(capture("4-pasted"));
    std::vector<int> twice = up;
    twice.insert(twice.end(), up.begin(), up.end());
    expectNotes(states.back(), twice, lyrics, phonemes);

    // 5: a line drawn on the pitch panel with the Line Tool over the second note, from 60 cents above
    // it to 60 cents below.
    invoke(30);
    invoke(37);
    auto& pitch = panel->getPitchPanel();
    ASSERT_TRUE(pitch.isShowing());
    const auto& view = panel->getStatus();
    const auto pitchPoint = [&](int cell, double value)
    {
        const double x = (cell * 10.0 - view.viewStart) / (view.viewEnd - view.viewStart) * pitch.getWidth();
        return driver->toWindow(pitch, {static_cast<float>(x), static_cast<float>(pitch.yOfValue(value))});
    };
    const double second = logHertz(53);
    // A pixel is a few cells wide here: the line starts and ends a little outside the checked cells.
    const auto from = pitchPoint(drawnFirstCell - 6, second + 60 * cent);
    const auto to = pitchPoint(drawnFirstCell + drawnCells + 5, second - 60 * cent);
    driver->press(from);
    driver->moveTo((from + to) / 2.0f);
    driver->moveTo(to);
    driver->release(to);
    states.push_back(capture("5-pitch"));
    expectNotes(states.back(), twice, lyrics, phonemes);
    {
        const auto& line = states.back().pitch;
        ASSERT_EQ(line.size(), static_cast<size_t>(drawnCells));
        ASSERT_TRUE(CurveMarkers::isReal(line.front()));
        EXPECT_NEAR(line.front(), second + 50 * cent, 15 * cent);
        EXPECT_NEAR(line.back(), second - 50 * cent, 15 * cent);
        const double slope = (line.back() - line.front()) / (drawnCells - 1);
        for (size_t k = 0; k < line.size(); ++k)
            EXPECT_NEAR(line[k], line.front() + slope * static_cast<double>(k), cent) << "cell " << k;
    }
    EXPECT_NE(states.back().samples, states[3].samples) << "the pitch line changes the song";

    // 6: the last pasted note, clicked alone in the note editor, moved up an octave.
    invoke(27);
    invoke(34);
    driver->click(driver->centreOf(label(7)));
    settle();
    ASSERT_EQ(panel->getNoteLabelSequence().getSelectedIndices(), (std::vector<int>{7}));
    invoke(21);
    states.push_back(capture("6-octave"));
    auto octave = twice;
    octave[7] += 12;
    expectNotes(states.back(), octave, lyrics, phonemes);
    EXPECT_EQ(states.back().pitch, states[4].pitch);

    EXPECT_NE(states.back().samples, states[4].samples) << "the octave changes the song";
    for (size_t k = 0; k < states.size(); ++k)
    {
        EXPECT_GT(loudest(states[k].samples), 0.01) << "a silent rendering at step " << k + 1;
        EXPECT_EQ(anyUserPitch(states[k]), k >= 4) << "user pitch at step " << k + 1;
    }
}

// Steps 1 to 6, then every step undone, each state as it was on the way forward; back to the typed
// lyrics the song sings exactly as it did then.
TEST_F(WholeEditor, EntersEditsAndUndoesASongThroughTheWindow)
{
    ASSERT_TRUE(open());
    std::vector<State> states;
    enterAndEdit(states);
    ASSERT_FALSE(HasFatalFailure());
    for (size_t k = states.size() - 1; k > 0; --k)
    {
        while (undo.getUndoDescriptions().size() > states[k - 1].undoSteps && undo.canUndo())
            ASSERT_TRUE(undo.undo());
        expectSame(capture("undone-to-" + juce::String(static_cast<int>(k))), states[k - 1],
                   "undone to step " + std::to_string(k));
    }
    while (undo.canUndo())
        ASSERT_TRUE(undo.undo());
    settle();
    EXPECT_EQ(count(), 0);
}

// Steps 1 to 6, all undone at once, then every step redone to the state it had on the way forward.
TEST_F(WholeEditor, RedoesEveryStepOfASongThroughTheWindow)
{
    ASSERT_TRUE(open());
    std::vector<State> states;
    enterAndEdit(states);
    ASSERT_FALSE(HasFatalFailure());
    while (undo.canUndo())
        ASSERT_TRUE(undo.undo());
    settle();
    ASSERT_EQ(count(), 0);
    for (size_t k = 0; k < states.size(); ++k)
    {
        while (undo.getUndoDescriptions().size() < states[k].undoSteps && undo.canRedo())
            ASSERT_TRUE(undo.redo());
        expectSame(capture("redone-" + juce::String(static_cast<int>(k + 1))), states[k],
                   "redone step " + std::to_string(k + 1));
    }
}

} // namespace
