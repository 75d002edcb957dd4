// The frame-parameter curve panels in a real window over the real document layer: a Score with its
// tracks, an undo manager and the wrapper over its recording engine, whose engine curves the tests set.
// Strokes enter through the window's peer; the panel is 800 x 200 px over the clocks [0, 8000) (one
// cell a pixel), the vertical window is -0.5 ... 0.5, the grid 240 clocks and the song 1000 cells at
// 120 BPM. As in the editor, the panels reload from the undo manager's asynchronous change message.
#include "editor/curves/AcousticFeaturePanel.h"
#include "editor/curves/ChangeBuffer.h"
#include "editor/curves/CurveMarkers.h"

#include "document/Clipboard.h"
#include "document/EventTrees.h"
#include "document/HVSingerWrapper.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/settings/Config.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using editor_testing::pumpUntil;
using editor_testing::WindowDriver;
using Values = std::vector<double>;
constexpr double U = CurveMarkers::unedited;
constexpr double enginePitch = 5.5;                      // about 245 Hz
const double engineVolume = 3.0 * std::log(10.0) / 20.0; // 3.00 dB

double decibelsToStored(double dB)
{
    return dB * std::log(10.0) / 20.0;
}

// The editor's dark strip background behind the panel, which paints only its curves.
struct Backdrop : juce::Component
{
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff202020)); }
};

struct CurvePanel : ::testing::Test, juce::ChangeListener
{
    CurvePanel()
    {
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        Config::getInstance().setDisplayModeOfNumericalValues(1);
        auto fake = std::make_unique<RecordingSingerEngine>();
        engine = fake->GetRecord();
        // The fake's song of one note ends two phoneme lengths in: 1000 cells at 120 BPM.
        engine->secondsPerPhoneme = 10000.0 / 1920.0 / 2.0;
        engine->generated[8303] = Values(1100, enginePitch);
        engine->generated[8302] = Values(1100, engineVolume);
        wrapper = std::make_unique<HVSingerWrapper>(log.pointer, juce::Identifier("SignerConfig"), &undo, nullptr,
                                                    nullptr, nullptr, std::move(fake));
        wrapper->SetRealtime(false);
        wrapper->AddVoiceListener(&events);
        const juce::ValueTree record = InstallVoice(folders.voices, "Test.voice", "1.0", "voice bytes");
        EXPECT_TRUE(wrapper->SetVoice(record));
        pumpUntil([this] { return events.finished; }, "the voice check");
        EXPECT_TRUE(
            wrapper->GetScore().GetNoteTrack().AddEvent(CreateNoteTree(1920, 960, "a", 60, 0, 0, 0, 0, 0, 0), nullptr));
        EXPECT_TRUE(wrapper->SetScoreToHVSinger());
        EXPECT_TRUE(wrapper->SetFrameParametersToHVSinger());
        view.viewStart = 0;
        view.viewEnd = 8000;
        view.top = -0.5;
        view.bottom = 0.5;
        undo.addChangeListener(this);
    }
    ~CurvePanel() override
    {
        undo.removeChangeListener(this);
        driver.reset();
        panel.reset();
        undo.clearUndoHistory();
        if (wrapper != nullptr)
            wrapper->RemoveVoiceListener(&events);
        wrapper.reset();
        Config::getInstance().setDisplayModeOfNumericalValues(1);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    // What the editor does on the wrapper's change message.
    void changeListenerCallback(juce::ChangeBroadcaster*) override
    {
        if (panel != nullptr)
        {
            panel->reload();
            panel->repaint();
        }
    }
    void open(int type, int tool)
    {
        control.editTool = tool;
        panel = std::make_unique<AcousticFeaturePanel>(wrapper.get(), &wrapper->GetScore(), true, &control, &view,
                                                       AcousticFeatureInfo::forType(type), nullptr);
        backdrop.setSize(800, 200);
        backdrop.addAndMakeVisible(*panel);
        panel->setBounds(0, 0, 800, 200);
        driver = std::make_unique<WindowDriver>(backdrop);
        editor_testing::pumpPosted();
        ASSERT_EQ(wrapper->GetEndPosition(), 1000);
    }
    juce::Point<float> at(float x, float y) const { return driver->toWindow(*panel, {x, y}); }
    // Presses at the first point, moves through the others and releases at the last, with `keys` held.
    void stroke(std::initializer_list<juce::Point<float>> points, juce::ModifierKeys keys = {})
    {
        driver->holdKeys(keys);
        const juce::Point<float>* last = nullptr;
        for (const auto& p : points)
        {
            if (last == nullptr)
                driver->press(at(p.x, p.y));
            else
                driver->moveTo(at(p.x, p.y));
            last = &p;
        }
        driver->release(at(last->x, last->y));
        driver->holdKeys({});
    }
    Values edited(int type)
    {
        Values out;
        wrapper->GetFrameParameter(type, out, false, 0, 1000, false);
        return out;
    }
    // The visible cells [0, 800), which the timer loads.
    void waitForEngineCurve()
    {
        pumpUntil(
            [this]
            {
                const Values& cache = panel->getValueCache();
                return cache.size() >= 800 && std::none_of(cache.begin(), cache.begin() + 800,
                                                           [](double v) { return v == CurveMarkers::notLoaded; });
            },
            "the engine curve to load");
    }
    int steps() const { return undo.getUndoDescriptions().size(); }
    float yOf(double value) { return static_cast<float>(panel->yOfValue(value)); }

    LookAndFeel_HV lookAndFeel{true};
    Backdrop backdrop;
    ScopedTrackFolders folders;
    BreadcrumbLog log;
    VoiceEvents events;
    juce::UndoManager undo{1000000, 200};
    std::shared_ptr<RecordingSingerEngine::Record> engine;
    std::unique_ptr<HVSingerWrapper> wrapper;
    ControlPanelStatus control;
    MainPanelStatus view;
    std::unique_ptr<AcousticFeaturePanel> panel;
    std::unique_ptr<WindowDriver> driver;
};

TEST_F(CurvePanel, PositionToPointSnapsTimeAndMapsTheValue)
{
    open(8, 2);
    const double r = 8.77271977008 - 2.995732273553991;
    EXPECT_NEAR(panel->getVerticalScale(), 200.0 / r, 1e-12);
    const struct
    {
        juce::Point<float> p;
        bool snap;
        double time, value;
    } cases[] = {
        {{-10.0f, -5.0f}, true, 0.0, 8.77271977008},
        {{900.0f, 250.0f}, false, 8000.0, 2.995732273553991},
        {{47.96f, 100.0f}, true, 480.0, 2.995732273553991 + r / 2},
        {{47.96f, 150.0f}, false, 479.6, 2.995732273553991 + r / 4},
    };
    for (const auto& c : cases)
    {
        const auto point = panel->positionToPoint(c.p, c.snap);
        EXPECT_NEAR(point.x, c.time, 1e-3) << c.p.x;
        EXPECT_NEAR(point.y, c.value, 1e-9) << c.p.y;
    }
    editor_testing::saveScreenshot(driver->snapshot());
    // A panel without width or a window of zero length: the mappings do nothing.
    view.viewEnd = 0;
    EXPECT_EQ(panel->cellAt(100.0f), -1);
    EXPECT_FALSE(panel->hitTestCurve({100.0f, 100.0f}).hit);
    EXPECT_EQ(panel->positionToPoint({100.0f, 100.0f}, true).x, 0.0);
    juce::Image image(juce::Image::ARGB, 800, 200, true);
    juce::Graphics g(image);
    panel->paint(g);
    EXPECT_EQ(editor_testing::fractionDiffering(image, {0, 0, 800, 200}, juce::Colours::transparentBlack), 0.0);
}

TEST_F(CurvePanel, TheLineToolDrawsOneStraightStepAndUndoes)
{
    open(8, 3);
    for (const bool level : {false, true})
    {
        const double t = panel->valueAtY(150.0);
        const double o = level ? t : panel->valueAtY(50.0);
        EXPECT_NEAR(t, 2.995732273553991 + 50.0 * (8.77271977008 - 2.995732273553991) / 200.0, 1e-12);
        driver->holdKeys(level ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys());
        driver->press(at(100, 150));
        driver->moveTo(at(200, 100));
        driver->moveTo(at(300, 50));
        // The read-out follows the pen while the stroke is open.
        const juce::Label& readout = panel->getReadoutLabel();
        EXPECT_TRUE(readout.isVisible());
        EXPECT_EQ(readout.getBounds(), juce::Rectangle<int>(300, 70, 100, 15));
        EXPECT_EQ(readout.getFont().getHeight(), 13.0f);
        EXPECT_EQ(readout.findColour(juce::Label::textColourId), juce::Colour(0xffffffff));
        EXPECT_EQ(readout.findColour(juce::Label::backgroundColourId).getAlpha(), 0);
        EXPECT_EQ(readout.getText(), juce::String(std::exp(o), 2) + "Hz");
        editor_testing::saveScreenshot(driver->snapshot(), level ? "level" : "line");
        driver->release(at(300, 50));
        driver->holdKeys({});
        EXPECT_FALSE(readout.isVisible());

        const Values cells = edited(8);
        for (int c = 0; c < 1000; ++c)
        {
            if (c >= 100 && c <= 300)
                EXPECT_NEAR(cells[size_t(c)], t + (c - 100) * (o - t) / 200.0, 1e-9) << c;
            else
                EXPECT_EQ(cells[size_t(c)], U) << c;
        }
        EXPECT_EQ(undo.getUndoDescription(), "Change Pitch");
        EXPECT_EQ(steps(), 1);
        undo.undo();
        EXPECT_EQ(edited(8), Values(1000, U));
        undo.redo();
        EXPECT_EQ(edited(8), cells);
        undo.undo();
        undo.clearUndoHistory();
    }
}

TEST_F(CurvePanel, OutOfRangeAndSingleCellDragsWriteNothing)
{
    open(7, 2);
    // Up to the top of the fixed scale (value >= 10) nothing is written; the next segment starts from
    // the last accepted point, here the press.
    const double from = panel->valueAtY(100.0), to = panel->valueAtY(120.0);
    stroke({{100, 100}, {150, -20}, {150, 0}, {200, 120}});
    Values cells = edited(7);
    for (int c = 0; c < 1000; ++c)
    {
        if (c >= 100 && c <= 200)
            EXPECT_NEAR(cells[size_t(c)], from + (c - 100) * (to - from) / 100.0, 1e-9) << c;
        else
            EXPECT_EQ(cells[size_t(c)], U) << c;
    }
    EXPECT_EQ(steps(), 1);
    undo.undo();
    // A drag within one cell, and a press without movement: no step.
    stroke({{400.2f, 100}, {400.7f, 90}});
    driver->click(at(500, 100));
    EXPECT_EQ(edited(7), Values(1000, U));
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(undo.canRedo());
    editor_testing::saveScreenshot(driver->snapshot());
}

TEST_F(CurvePanel, ShiftErasingSwitchesThePitchOffAndShowsTheEngineCurveInWhite)
{
    open(8, 3);
    stroke({{380, 60}, {470, 60}}); // a line to erase from
    control.editTool = 4;
    stroke({{400, 100}, {425, 100}, {450, 100}}, juce::ModifierKeys::shiftModifier);
    Values cells = edited(8);
    for (int c = 400; c <= 450; ++c)
        EXPECT_EQ(cells[size_t(c)], CurveMarkers::off) << c;
    EXPECT_TRUE(CurveMarkers::isReal(cells[399]));
    EXPECT_TRUE(CurveMarkers::isReal(cells[451]));
    waitForEngineCurve();
    const juce::Image image = driver->snapshot();
    editor_testing::saveScreenshot(image);
    const int y = juce::roundToInt(panel->yOfValue(enginePitch));
    const juce::Colour off = image.getPixelAt(425, y), elsewhere = image.getPixelAt(600, y);
    EXPECT_GT(off.getRed(), 0xe0);
    EXPECT_GT(off.getGreen(), 0xe0);
    EXPECT_GT(off.getBlue(), 0xe0);
    EXPECT_LT(elsewhere.getRed(), 0xe0); // the curve's own colour there
    // The white is 2.5 px wide: three pixels above it the dark background shows.
    EXPECT_LT(image.getPixelAt(425, y - 3).getBrightness(), 0.3f);

    // Without Shift the sweep gives the cells back to the engine.
    stroke({{410, 100}, {440, 100}});
    cells = edited(8);
    for (int c = 410; c <= 440; ++c)
        EXPECT_EQ(cells[size_t(c)], U) << c;
    EXPECT_EQ(cells[405], CurveMarkers::off);
    EXPECT_EQ(steps(), 3);
}

TEST_F(CurvePanel, DraggingTheCurveInsideASelectionShiftsThatStretch)
{
    ASSERT_TRUE(wrapper->ChangeFrameParameter(8, Values(11, 6.0), 250));
    undo.clearUndoHistory();
    open(8, 0);
    stroke({{200, 20}, {300, 20}, {390, 20}});
    EXPECT_EQ(panel->getSelectedRange(), juce::Range<int>(1920, 3840));
    EXPECT_EQ(view.secondRangeStart, 1920);
    EXPECT_EQ(view.secondRangeEnd, 3840);
    waitForEngineCurve();
    Values engineCells;
    wrapper->GetFrameParameter(8, engineCells, true, 0, 1000, false);
    const Values before = edited(8);
    const float y = yOf(enginePitch);
    const double rise = 20.0 / panel->getVerticalScale();
    stroke({{300, y}, {300, y - 10}, {300, y - 20}});
    const Values after = edited(8);
    for (int c = 0; c < 1000; ++c)
    {
        if (c < 192 || c >= 384)
            EXPECT_EQ(after[size_t(c)], before[size_t(c)]) << c;
        else if (CurveMarkers::isReal(before[size_t(c)]))
            EXPECT_NEAR(after[size_t(c)], before[size_t(c)] + rise, 1e-9) << c;
        else
            EXPECT_NEAR(after[size_t(c)], engineCells[size_t(c)] + rise, 1e-9) << c;
    }
    EXPECT_NEAR(after[255], 6.0 + rise, 1e-9);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(panel->getSelectedRange(), juce::Range<int>(1920, 3840));
    editor_testing::saveScreenshot(driver->snapshot());
}

TEST_F(CurvePanel, AltStrokesJoinTheExistingCurve)
{
    open(8, 2);
    waitForEngineCurve();
    const float below = yOf(enginePitch - 0.5), above = yOf(enginePitch + 0.5);
    // Crossing once: only the cells from the crossing to the end stay.
    driver->moveTo(at(50, 50));
    stroke({{100, below},
            {150, below + (above - below) / 4},
            {200, (above + below) / 2},
            {250, above - (above - below) / 4},
            {300, above}},
           juce::ModifierKeys::altModifier);
    Values cells = edited(8);
    int first = 100;
    while (first <= 300 && cells[size_t(first)] == U)
        ++first;
    EXPECT_GE(first, 195);
    EXPECT_LE(first, 205);
    for (int c = first; c <= 300; ++c)
        EXPECT_GT(cells[size_t(c)], enginePitch - 0.02) << c;
    EXPECT_EQ(cells[301], U);
    EXPECT_EQ(steps(), 1);

    // Never crossing: no change, no step.
    stroke({{500, below}, {600, below}, {700, below}}, juce::ModifierKeys::altModifier);
    EXPECT_EQ(edited(8), cells);
    EXPECT_EQ(steps(), 1);
    undo.clearUndoHistory();

    // Alt pressed in the middle of a stroke commits the part drawn so far: two steps.
    driver->press(at(500, below));
    driver->moveTo(at(550, below));
    driver->moveTo(at(600, below));
    driver->holdKeys(juce::ModifierKeys::altModifier);
    EXPECT_EQ(steps(), 1);
    driver->moveTo(at(650, above));
    driver->moveTo(at(700, above));
    editor_testing::saveScreenshot(driver->snapshot());
    driver->release(at(700, above));
    driver->holdKeys({});
    EXPECT_EQ(steps(), 2);
    // The second part starts on the first (a crossing), so it keeps its cells up to where it crosses
    // the engine's curve, about cell 625, and reverts the rest.
    cells = edited(8);
    EXPECT_TRUE(CurveMarkers::isReal(cells[550]));
    EXPECT_GT(cells[610], enginePitch - 0.5);
    EXPECT_LT(cells[610], enginePitch);
    EXPECT_EQ(cells[690], U);
}

TEST_F(CurvePanel, TheValueTextFollowsTheDisplayMode)
{
    ASSERT_TRUE(wrapper->ChangeFrameParameter(7, Values(201, decibelsToStored(4.5)), 400));
    ASSERT_TRUE(wrapper->ChangeFrameParameter(7, Values(101, engineVolume), 700));
    open(7, 2);
    waitForEngineCurve();
    const struct
    {
        int mode;
        float x;
        double shownDb;
        const char* text;
    } cases[] = {
        {2, 500, 4.5, "(+1.50)4.50dB"}, {1, 500, 4.5, "4.50dB"}, {3, 500, 4.5, "+1.50dB"},
        {3, 200, 3.0, "+0.00dB"},       {0, 500, 4.5, ""},       {2, 750, 3.0, "(0.00)3.00dB"},
        {1, 200, 3.0, "3.00dB"},
    };
    for (const auto& c : cases)
    {
        Config::getInstance().setDisplayModeOfNumericalValues(c.mode);
        panel->sendLookAndFeelChange();
        ASSERT_EQ(panel->getDisplayMode(), c.mode);
        // A new position each time, so that every case moves the mouse.
        driver->moveTo(at(c.x + static_cast<float>(&c - cases), yOf(decibelsToStored(c.shownDb)) + 5.0f));
        EXPECT_EQ(panel->getTooltip(), c.text) << "mode " << c.mode << " at " << c.x;
    }
    // Far from the curve there is no text.
    driver->moveTo(at(500, 5));
    EXPECT_EQ(panel->getTooltip(), "");
    // The text's rules for values the panel cannot hover over.
    Config::getInstance().setDisplayModeOfNumericalValues(2);
    panel->sendLookAndFeelChange();
    EXPECT_EQ(panel->formatValue(U, CurveMarkers::off), "");
    EXPECT_EQ(panel->formatValue(CurveMarkers::notLoaded, decibelsToStored(2.0)), "2.00dB");
    EXPECT_EQ(panel->formatValue(decibelsToStored(4.0), decibelsToStored(1.0)), "(-3.00)1.00dB");
    editor_testing::saveScreenshot(driver->snapshot());
}

TEST_F(CurvePanel, CopyAndPasteMoveTheEditedCellsWithinTheSong)
{
    Values ramp;
    for (int i = 0; i < 100; ++i)
        ramp.push_back(-1.0 + 0.01 * i);
    ASSERT_TRUE(wrapper->ChangeFrameParameter(7, ramp, 100));
    undo.clearUndoHistory();
    open(7, 0);
    stroke({{100, 20}, {150, 20}, {200, 20}}, juce::ModifierKeys::altModifier); // no snapping
    ASSERT_EQ(panel->getSelectedRange(), juce::Range<int>(1000, 2000));
    Clipboard clipboard;
    panel->copySelection(clipboard);
    ASSERT_TRUE(clipboard.IsSource(3));

    panel->pasteAt(clipboard, 0.5); // clock 960, cell 96
    Values cells = edited(7);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(cells[size_t(96 + i)], ramp[size_t(i)]) << i;
    EXPECT_EQ(cells[196], ramp[96]); // the rest of the copied stretch is left as it was
    EXPECT_EQ(undo.getUndoDescription(), "Change Volume");

    panel->pasteAt(clipboard, 9700.0 / 1920.0); // cell 970: 30 cells fit
    cells = edited(7);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(cells[size_t(970 + i)], ramp[size_t(i)]) << i;
    EXPECT_EQ(cells.size(), 1000u);
    EXPECT_EQ(steps(), 2);

    panel->pasteAt(clipboard, -1.0);
    EXPECT_EQ(steps(), 2);
    AcousticFeaturePanel pitch(wrapper.get(), &wrapper->GetScore(), true, &control, &view,
                               AcousticFeatureInfo::forType(8), nullptr);
    pitch.pasteAt(clipboard, 0.5);
    EXPECT_EQ(steps(), 2);
    EXPECT_EQ(edited(8), Values(1000, U));

    panel->deleteSelection();
    cells = edited(7);
    for (int c = 100; c < 200; ++c)
        EXPECT_EQ(cells[size_t(c)], U) << c;
    EXPECT_EQ(steps(), 3);
    panel->selectAll();
    EXPECT_EQ(panel->getSelectedRange(), juce::Range<int>(0, 10000));
    editor_testing::saveScreenshot(driver->snapshot());
}

TEST_F(CurvePanel, TheBulkSelectionToolSelectsThroughTheCollectiveStrip)
{
    open(8, 1);
    CollectiveSelectionPanel strip(wrapper.get(), &wrapper->GetScore(), true, 0.0, &control, &view, false);
    strip.setSize(800, 20);
    stroke({{100, 20}, {150, 20}}); // no strip yet: nothing
    EXPECT_EQ(view.GetCollectiveSelectedStart(), -1);
    panel->setCollectiveSelectionPanel(&strip);
    stroke({{240, 20}, {400, 20}, {600, 20}});
    EXPECT_EQ(view.GetCollectiveSelectedStart(), 1920); // the note's start
    EXPECT_EQ(view.GetCollectiveSelectedEnd(), 6000);
    EXPECT_EQ(panel->getSelectedRange(), juce::Range<int>(-1, -1));
    editor_testing::saveScreenshot(driver->snapshot());
}

TEST_F(CurvePanel, TheCursorFollowsTheToolsRole)
{
    open(8, 2);
    const struct
    {
        int tool;
        bool ctrl;
        juce::MouseCursor cursor;
    } cases[] = {
        {0, false, juce::MouseCursor::NormalCursor},
        {0, true, panel->pencilCursor},
        {1, false, juce::MouseCursor::NormalCursor},
        {2, false, panel->pencilCursor},
        {2, true, panel->eraserCursor},
        {3, false, juce::MouseCursor::CrosshairCursor},
        {3, true, panel->eraserCursor},
        {4, false, panel->eraserCursor},
        {4, true, juce::MouseCursor::NormalCursor},
        {5, true, panel->pencilCursor},
    };
    for (const auto& c : cases)
    {
        control.editTool = c.tool;
        // The live Ctrl state, as a modifier change over the panel reports it.
        driver->moveTo(at(100, 20));
        driver->holdKeys(c.ctrl ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys());
        EXPECT_TRUE(panel->getMouseCursor() == c.cursor) << "tool " << c.tool << " ctrl " << c.ctrl;
        driver->holdKeys({});
    }
    // Inside a selection, over the curve, the select role shows the up-down cursor.
    control.editTool = 0;
    panel->selectAll();
    waitForEngineCurve();
    driver->moveTo(at(300, yOf(enginePitch)));
    EXPECT_TRUE(panel->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::UpDownResizeCursor));
    editor_testing::saveScreenshot(driver->snapshot());
}

TEST_F(CurvePanel, ClosingTheEditorMidStrokeCommitsWhileTheWrapperLives)
{
    open(8, 2);
    driver->press(at(100, 100));
    driver->moveTo(at(200, 100));
    editor_testing::saveScreenshot(driver->snapshot());
    driver.reset();
    panel.reset();
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(undo.getUndoDescription(), "Change Pitch");
    EXPECT_TRUE(CurveMarkers::isReal(edited(8)[150]));
}

TEST_F(CurvePanel, ClosingTheEditorMidStrokeAfterTheWrapperDropsTheStroke)
{
    open(8, 2);
    driver->press(at(100, 100));
    driver->moveTo(at(200, 100));
    editor_testing::saveScreenshot(driver->snapshot());
    driver.reset();
    undo.clearUndoHistory();
    wrapper->RemoveVoiceListener(&events);
    wrapper.reset();
    panel.reset(); // under ASan: no call into the freed wrapper
}

} // namespace
