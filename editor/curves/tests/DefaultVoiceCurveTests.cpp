// A pitch line drawn on the panel over the project's default voice and the real engine: what the engine
// sings follows the line, and one undo brings back the note's own pitch.
#include "editor/curves/AcousticFeaturePanel.h"
#include "editor/curves/CurveMarkers.h"

#include "document/EventTrees.h"
#include "document/HVSingerWrapper.h"
#include "document/SingerEngine.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"
#include "engine/testing/DataFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

constexpr double cent = kCentInLogHz;

TEST(DefaultVoiceCurve, TheEngineSingsTheDrawnPitchLineAndUndoBringsBackTheNote)
{
    LookAndFeel_HV lookAndFeel(true);
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    DefaultVoiceFolders folders;
    BreadcrumbLog log;
    VoiceEvents events;
    juce::UndoManager undo{10000000, 200};
    // The engine stays reachable for reading what it sings (kind 8, the pitch after the user's curve);
    // the wrapper's own engine reads give the voice's curve before it.
    std::unique_ptr<SingerEngine> ownEngine = CreateSingerEngine();
    SingerEngine& engine = *ownEngine;
    auto wrapper = std::make_unique<HVSingerWrapper>(log.pointer, juce::Identifier("SignerConfig"), &undo, nullptr,
                                                     nullptr, nullptr, std::move(ownEngine));
    wrapper->AddVoiceListener(&events);
    wrapper->SetRealtime(false);
    ASSERT_TRUE(wrapper->SetVoice(DefaultVoiceRecord()));
    editor_testing::pumpUntil([&] { return events.finished; }, "the default voice to load",
                              juce::RelativeTime::seconds(120));
    ASSERT_TRUE(wrapper->IsReady()) << wrapper->GetLastError();
    // Two held vowels: C4 over [3840, 5760), D4 after it.
    NoteTrack& notes = wrapper->GetScore().GetNoteTrack();
    ASSERT_TRUE(notes.AddEvent(CreateNoteTree(3840, 1920, "あ", 60, 0, 0, false, false, false, false), nullptr));
    ASSERT_TRUE(notes.AddEvent(CreateNoteTree(5760, 1920, "い", 62, 0, 0, false, false, false, false), nullptr));
    ASSERT_TRUE(wrapper->SetScoreToHVSinger());
    ASSERT_TRUE(wrapper->SetFrameParametersToHVSinger());
    ASSERT_GT(wrapper->GetEndPosition(), 768);

    ControlPanelStatus control;
    control.editTool = 3;
    MainPanelStatus view;
    view.viewStart = 0;
    view.viewEnd = 8000;
    view.top = -0.5;
    view.bottom = 0.5;
    auto panel = std::make_unique<AcousticFeaturePanel>(wrapper.get(), &wrapper->GetScore(), true, &control, &view,
                                                        AcousticFeatureInfo::forType(8), nullptr);
    panel->setSize(800, 200);
    auto driver = std::make_unique<editor_testing::WindowDriver>(*panel);

    // The note's pitch: note number 60 sings 523.25 Hz.
    const double note = std::log(440.0 * std::pow(2.0, 3.0 / 12.0));
    const TempoTrack& tempo = wrapper->GetScore().GetTempoTrack();
    // What the engine sings over cells [420, 540], frame by frame, with the clock of each frame.
    const auto sung = [&](std::vector<double>& clocks)
    {
        const double begin = tempo.ClockToSeconds(Clock{4200}).value, end = tempo.ClockToSeconds(Clock{5400}).value;
        std::vector<double> frames;
        EXPECT_EQ(engine.GetParameter(8, frames, begin, end, true), 0);
        clocks.clear();
        const auto first = static_cast<std::int64_t>(std::floor(begin / 0.005 + 0.5));
        for (size_t k = 0; k < frames.size(); ++k)
            clocks.push_back(tempo.SecondsToClock(Seconds{(static_cast<double>(first) + k) * 0.005}).value);
        return frames;
    };
    std::vector<double> clocks;
    for (double v : sung(clocks))
        ASSERT_NEAR(v, note, cent);

    // A line from 60 cents above the note down to 60 cents below, over the middle of the note.
    const float y0 = static_cast<float>(panel->yOfValue(note + 60 * cent));
    const float y1 = static_cast<float>(panel->yOfValue(note - 60 * cent));
    const auto at = [&](float x, float y) { return driver->toWindow(*panel, {x, y}); };
    driver->press(at(420, y0));
    driver->moveTo(at(480, (y0 + y1) / 2));
    driver->moveTo(at(540, y1));
    driver->release(at(540, y1));
    ASSERT_EQ(undo.getUndoDescription(), "Change Pitch");
    std::vector<double> line;
    wrapper->GetFrameParameter(8, line, false, 420, 121, false);
    ASSERT_EQ(line.size(), 121u);
    const double t = line.front(), slope = (line.back() - line.front()) / 120.0;
    ASSERT_TRUE(CurveMarkers::isReal(t));

    const std::vector<double> drawn = sung(clocks);
    ASSERT_GT(drawn.size(), 100u);
    // The frames at the ends mix the line with its neighbours' cells and are left out.
    for (size_t k = 2; k + 2 < drawn.size(); ++k)
        EXPECT_NEAR(drawn[k], t + (clocks[k] / 10.0 - 420.0) * slope, cent) << "clock " << clocks[k];

    undo.undo();
    const std::vector<double> restored = sung(clocks);
    ASSERT_EQ(restored.size(), drawn.size());
    for (size_t k = 0; k < restored.size(); ++k)
        EXPECT_NEAR(restored[k], note, cent) << "clock " << clocks[k];
    editor_testing::saveScreenshot(driver->snapshot());

    driver.reset();
    panel.reset();
    undo.clearUndoHistory();
    wrapper->RemoveVoiceListener(&events);
    wrapper.reset();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

} // namespace
