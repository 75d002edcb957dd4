// A song track's editor over a processor singing with the default voice: its size limits, the view it
// writes into the track state on closing and brings back on opening or when a state is applied, the
// processor's commands reaching the controller only while the editor lives, and the whole editor
// driven through its window.
#include "standalone/songtrackview/SingerEditor.h"

#include "document/EventTrees.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/properties/TuningPitchContent.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/PropertySong.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/CommandTable.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/songtrack/SingerProcessor.h"
#include "standalone/testing/gui/SingerTrackStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using editor_testing::pumpFor;
using editor_testing::pumpUntil;
using editor_testing::saveScreenshot;
using editor_testing::WindowDriver;
using Ctl = SingerPanelController;

// One song track with the default voice and a four-bar song (notes in bars 2-4).
struct EditorTrack : SingerTrackStage
{
    explicit EditorTrack(bool dark = true) : SingerTrackStage(dark, 12) {}
    // Closes as the shell does: the processor forgets it first.
    struct Closer
    {
        void operator()(SingerEditor* editor) const
        {
            editor->getAudioProcessor()->editorBeingDeleted(editor);
            delete editor;
        }
    };
    using Editor = std::unique_ptr<SingerEditor, Closer>;
    // As the shell opens it: the processor's active editor.
    Editor open()
    {
        auto* singerEditor = dynamic_cast<SingerEditor*>(processor->createEditorIfNeeded());
        EXPECT_NE(singerEditor, nullptr);
        return Editor(singerEditor);
    }
    juce::ValueTree state() { return processor->GetStateTree(); }
};

} // namespace

TEST(SingerEditor, OpensAtItsFirstSizeAndKeepsWithinItsLimits)
{
    EditorTrack track;
    EXPECT_TRUE(track.processor->hasEditor());
    auto editor = track.open();
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 1024, 576));
    EXPECT_EQ(editor->getPanelController().getBounds(), editor->getLocalBounds());
    EXPECT_TRUE(editor->isResizable());
    EXPECT_EQ(editor->resizableCorner, nullptr);

    struct Case
    {
        int w, h, expectedW, expectedH;
    };
    for (const auto& k : {Case{719, 400, 720, 400}, Case{720, 399, 720, 400}, Case{720, 400, 720, 400},
                          Case{40000, 40000, 32768, 32768}, Case{1300, 700, 1300, 700}})
    {
        editor->setBoundsConstrained({0, 0, k.w, k.h});
        EXPECT_EQ(editor->getWidth(), k.expectedW) << k.w << " x " << k.h;
        EXPECT_EQ(editor->getHeight(), k.expectedH) << k.w << " x " << k.h;
        EXPECT_EQ(editor->getPanelController().getBounds(), editor->getLocalBounds());
    }
}

TEST(SingerEditor, ViewSurvivesClosingAndReopeningAndFollowsAnAppliedState)
{
    EditorTrack track;
    auto editor = track.open();
    auto* c = &editor->getPanelController();
    auto& main = c->getMainPanel();
    // Changed from how the controller is built: two rows, two side panels, the grid, the tool, zoom
    // and scroll.
    for (auto which : {Ctl::tempoButton, Ctl::beatButton, Ctl::lyricButton, Ctl::propertyButton})
        c->getButton(which).triggerClick();
    pumpFor(juce::RelativeTime::milliseconds(50));
    c->getControlPanelStatus().SetQuantizationByIndex(3);
    c->getControlPanel().getEditToolBar().getButton(0).triggerClick();
    pumpFor(juce::RelativeTime::milliseconds(50));
    main.getZoomSlider(MainPanel::Axis::horizontal)
        .setValue(main.getZoomSlider(MainPanel::Axis::horizontal).getMaximum(), juce::sendNotificationSync);
    main.getScrollBar(MainPanel::Axis::horizontal).setCurrentRangeStart(600.0, juce::sendNotificationSync);
    auto& vertical = main.getScrollBar(MainPanel::Axis::vertical);
    vertical.setCurrentRangeStart(vertical.getMaximumRangeLimit() / 3.0, juce::sendNotificationSync);

    struct View
    {
        std::array<bool, Ctl::buttonCount> buttons{};
        std::array<bool, 3> sidePanels{};
        double zoomX, scrollX, scrollY;
        int quantization;
        std::int64_t tool;
        bool operator==(const View&) const = default;
    };
    auto viewOf = [](Ctl& ctl)
    {
        View v{};
        for (int i = 0; i < Ctl::buttonCount; ++i)
            v.buttons[static_cast<size_t>(i)] = ctl.getButton(static_cast<Ctl::Button>(i)).getToggleState();
        v.sidePanels = {ctl.getLyricEditor().isVisible(), ctl.getGlobalParameterPanel().isVisible(),
                        ctl.getPropertyPanel().isVisible()};
        auto& m = ctl.getMainPanel();
        v.zoomX = m.getZoomSlider(MainPanel::Axis::horizontal).getValue();
        v.scrollX = m.getScrollBar(MainPanel::Axis::horizontal).getCurrentRangeStart();
        v.scrollY = m.getScrollBar(MainPanel::Axis::vertical).getCurrentRangeStart();
        v.quantization = ctl.getControlPanelStatus().GetQuantization().id;
        v.tool = ctl.getControlPanelStatus().editTool;
        return v;
    };
    const View changed = viewOf(*c);
    editor.reset();

    auto written = track.state().getChildWithName("SongEditor");
    ASSERT_TRUE(written.isValid());
    EXPECT_EQ(static_cast<int>(written["EditorWidth"]), 1024);
    EXPECT_EQ(static_cast<int>(written["EditorHeight"]), 576);
    written.setProperty("EditorWidth", 900, nullptr);

    // The size is the host's; everything else comes back.
    editor = track.open();
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 1024, 576));
    EXPECT_EQ(viewOf(editor->getPanelController()), changed);
    editor.reset();

    // A state without "SongEditor" leaves the panels as built, though the controller's children are there.
    auto state = track.state();
    state.removeChild(state.getChildWithName("SongEditor"), nullptr);
    ASSERT_TRUE(state.getChildWithName("PanelControllerStatus").isValid());
    editor = track.open();
    c = &editor->getPanelController();
    const View constructed = viewOf(*c);
    EXPECT_NE(constructed, changed);
    EXPECT_TRUE(constructed.buttons[Ctl::tempoButton]);
    EXPECT_FALSE(constructed.buttons[Ctl::lyricButton]);

    // An applied state (command 3) is read again while the editor is open.
    juce::ValueTree saved = state.createCopy();
    editor->saveViewState(saved);
    saved.getChildWithName("PanelControllerStatus").setProperty("LyricPanel", true, nullptr);
    state.copyPropertiesAndChildrenFrom(saved, nullptr);
    track.processor->broadcastProcessorCommandID(SingerProcessor::kStateApplied);
    EXPECT_TRUE(pumpUntil([&] { return c->getButton(Ctl::lyricButton).getToggleState(); }, "the applied state"));
    EXPECT_TRUE(c->getLyricEditor().isVisible());

    // While it is open, saving the track writes the editor's view too.
    editor->setSize(800, 450);
    juce::MemoryBlock bytes;
    track.processor->getStateInformation(bytes);
    EXPECT_EQ(static_cast<int>(track.state().getChildWithName("SongEditor")["EditorWidth"]), 800);
}

TEST(SingerEditor, CommandsReachTheControllerOnlyWhileTheEditorLives)
{
    EditorTrack track;
    editor_testing::StatusHost host;
    host.setSize(1024, 576);
    auto editor = track.open();
    host.addAndMakeVisible(*editor);
    EXPECT_EQ(track.processor->getNumProcessorCommandIDListeners(), 1);

    // From another thread, as the audio thread raises it.
    std::thread([&] { track.processor->broadcastProcessorCommandID(SingerProcessor::kSynthesisFailed); }).join();
    ASSERT_TRUE(pumpUntil([&] { return !host.messages.empty(); }, "the failure message"));
    EXPECT_EQ(host.messages, (std::vector<std::pair<int, juce::String>>{{1, "Failed to synthesize."}}));

    // Raised just before the editor goes: dropped, and nothing touches the deleted editor.
    host.messages.clear();
    track.processor->broadcastProcessorCommandID(SingerProcessor::kSynthesisFailed);
    track.processor->broadcastProcessorCommandID(SingerProcessor::kStateApplied);
    track.processor->broadcastProcessorCommandID(SingerProcessor::kPositionChanged);
    editor.reset();
    EXPECT_EQ(track.processor->getNumProcessorCommandIDListeners(), 0);
    pumpFor(juce::RelativeTime::milliseconds(150));
    EXPECT_TRUE(host.messages.empty());
}

// The whole editor in a window, driven as a person does: each button, two tabs, two tools, the
// tempo typed and the tuning chosen.
TEST(SingerEditor, DrivenThroughItsWindow)
{
    for (bool dark : {true, false})
    {
        const juce::String theme = dark ? "-dark" : "-light";
        SCOPED_TRACE(theme);
        EditorTrack track(dark);
        auto editor = track.open();
        auto& c = editor->getPanelController();
        track.commands.setFirstCommandTarget(&c);
        WindowDriver driver(*editor);
        editor_testing::waitForSplash(driver);
        saveScreenshot(driver.snapshot(), "editor" + theme);

        // Each button flips, and its panel or row follows; the score is untouched. The lyric entry
        // holds the mouse while it is open, so its button comes last and a click beside it lets go.
        for (auto which : {Ctl::globalParameterButton, Ctl::propertyButton, Ctl::tempoButton, Ctl::beatButton,
                           Ctl::keyButton, Ctl::dynamicsButton, Ctl::lyricButton})
        {
            auto& button = c.getButton(which);
            const bool before = button.getToggleState();
            driver.click(driver.centreOf(button));
            EXPECT_TRUE(pumpUntil([&] { return button.getToggleState() != before; }, "the button flipped")) << which;
        }
        driver.click(driver.toWindow(c.getControlPanel(), {50.0f, 500.0f}));
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
        EXPECT_TRUE(c.getLyricEditor().isVisible());
        EXPECT_TRUE(c.getGlobalParameterPanel().isVisible());
        EXPECT_TRUE(c.getPropertyPanel().isVisible());
        EXPECT_EQ(c.getMainPanel().getSymbolPanel().countVisibleRows(), 1);
        saveScreenshot(driver.snapshot(), "three-side-panels" + theme);
        EXPECT_TRUE(track.undo.getUndoDescriptions().isEmpty());

        // Two tabs of the adjust bar make their panels the main one. The lyric entry's closing moves the
        // focus after the click that closed it, and a button that loses the focus mid-press reads the
        // display's pointer: each click is made with the pointer on it.
        auto& status = c.getControlPanelStatus();
        auto& bar = c.getAdjustToolBar();
        for (int row : {2, 0})
        {
            driver.click(driver.centreOf(*bar.getToolButton(row)));
            EXPECT_TRUE(pumpUntil([&] { return status.GetMainDisplayPanel() == adjustToolTable()[row].panelType; },
                                  "the tab's panel"))
                << row;
        }
        // Two edit tools.
        auto& tools = c.getControlPanel().getEditToolBar();
        for (int tool : {0, 2})
        {
            driver.click(driver.centreOf(tools.getButton(tool)));
            EXPECT_TRUE(pumpUntil([&] { return status.editTool == tool; }, "the tool")) << tool;
        }

        // The tempo typed in the column: one undo step, the tempo stored to three decimals.
        auto& tempoText = c.getControlPanel().getTempoText();
        driver.doubleClick(driver.centreOf(tempoText));
        ASSERT_TRUE(pumpUntil([&] { return tempoText.isBeingEdited(); }, "the tempo editor"));
        driver.type("133.3333");
        driver.pressKey(juce::KeyPress(juce::KeyPress::returnKey));
        ASSERT_TRUE(pumpUntil([&] { return !tempoText.isBeingEdited(); }, "the end of the edit"));
        pumpFor(juce::RelativeTime::milliseconds(100));
        EXPECT_NEAR(static_cast<double>(track.singer().GetScore().GetTempoTrack().GetEvent(0)["Tempo"]), 133.333, 1e-9);
        EXPECT_EQ(track.undo.getUndoDescriptions().size(), 1);
        EXPECT_EQ(tempoText.getText(), "133.33");

        // The tuning: its dialog opens over the editor, 442 is chosen and stored as one step.
        driver.doubleClick(driver.centreOf(c.getControlPanel().getTuningText()));
        ASSERT_TRUE(pumpUntil([&] { return c.getOpenDialog() != nullptr && c.getOpenDialog()->isShowing(); },
                              "the tuning dialog"));
        auto* content = c.getTuningPitchContent();
        ASSERT_NE(content, nullptr);
        EXPECT_DOUBLE_EQ(content->getFrequency(), 440.0);
        content->getSlider().setValue(442.0, juce::sendNotificationSync);
        // Settled on screen before the click, as a person would see it.
        ASSERT_TRUE(pumpUntil(
            [&]
            {
                return c.getOpenDialog()->getPeer() != nullptr && content->getChangeButton().isShowing() &&
                       juce::Component::getCurrentlyModalComponent() == c.getOpenDialog();
            },
            "the dialog on screen"));
        pumpFor(juce::RelativeTime::milliseconds(300));
        {
            auto dialog = WindowDriver::forDesktopWindow(*c.getOpenDialog());
            dialog->click(dialog->centreOf(content->getChangeButton()));
        }
        ASSERT_TRUE(pumpUntil([&] { return c.getOpenDialog() == nullptr; }, "the dialog to close"));
        EXPECT_NEAR(track.singer().GetTuningPitch(), std::log(442.0 / 440.0), 1e-12);
        EXPECT_EQ(track.undo.getUndoDescriptions().size(), 2);
        ASSERT_TRUE(
            pumpUntil([&] { return c.getControlPanel().getTuningText().getText() == "442.0 Hz"; }, "the tuning text"));

        // The spinner over the whole editor.
        c.getSpinner().setVisible(true);
        pumpFor(juce::RelativeTime::milliseconds(120));
        saveScreenshot(driver.snapshot(), "spinner" + theme);
        c.getSpinner().setVisible(false);
    }
}
