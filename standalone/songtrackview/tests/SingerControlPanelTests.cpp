// The song track's left column: its layout by height (margins, then captions), the texts at the play
// position, the tempo typed in place (a refused text records nothing), the time-signature chooser and the
// tuning command by double-click, only while stopped, and its part of the track's state tree.
#include "standalone/songtrackview/SingerControlPanel.h"

#include "document/EventTrees.h"
#include "editor/properties/TimeSignaturePopupComponent.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/PropertySong.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using editor_testing::pumpFor;
using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// The column as its panel controller holds it: registered with the Score and the grid, its commands
// reaching a target that records them and applies the edit tools.
struct Column : juce::Component, AbstractPanelController, juce::ApplicationCommandTarget
{
    explicit Column(bool dark = true, int width = 100, int height = 568) : theme(dark)
    {
        // Registration calls getAllCommands and getCommandInfo on this object at once, which works
        // here because all members already exist. With a first target set, commands come to the
        // fixture whatever has the keyboard focus.
        commands.registerAllCommandsForTarget(this);
        commands.setFirstCommandTarget(this);
        panel = std::make_unique<SingerControlPanel>(song.wrapper(), play, status, commands, this);
        panel->onTempoChanged = [this](const juce::ValueTree& mark) { changedTempos.push_back(mark); };
        song.score().addChangeListener(panel.get());
        status.addQuantizationListener(panel.get());
        addAndMakeVisible(*panel);
        setSize(width, height);
    }
    // The panel is taken out of both listener lists before it is destroyed; otherwise the score or
    // the status would keep a pointer to a dead listener. The command target is cleared last,
    // since the manager must not keep pointing at this object.
    ~Column() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        status.removeQuantizationListener(panel.get());
        song.score().removeChangeListener(panel.get());
        panel.reset();
        commands.setFirstCommandTarget(nullptr);
    }

    // Stands in for a transport notice: it stores the position, then calls the panel's two
    // refreshes itself, because the fixture forwards no transport changes to it.
    void playAt(double seconds, bool playing)
    {
        juce::AudioPlayHead::PositionInfo position;
        position.setTimeInSeconds(seconds);
        position.setIsPlaying(playing);
        play.Update(position);
        panel->updateTempoEditability();
        panel->refreshTempoAndBeat();
    }
    double tempoAtStart() { return song.score().GetTempoTrack().GetEvent(0)["Tempo"]; }

    void resized() override { panel->setBounds(getLocalBounds()); }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(15)); }

    void playPositionRequested(double) override {}
    // Counted so that the state test can tell how often restoreState reports a change.
    void viewChanged() override { ++viewChanges; }

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override
    {
        // Commands 34 to 39 stand for edit tools 0 to 5 in order; perform subtracts 34 to get the
        // tool, so 38 selects tool 4.
        for (juce::CommandID id = 34; id <= 39; ++id)
            ids.add(id);
        ids.add(SingerControlPanel::changeTuningPitchCommand);
    }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo("command " + juce::String(id), "", "", 0);
    }
    bool perform(const InvocationInfo& info) override
    {
        // Recorded before the range test, so commands that are not edit tools, such as the tuning
        // one, also appear in the list.
        invoked.push_back(info.commandID);
        if (info.commandID >= 34 && info.commandID <= 39)
        {
            status.editTool = info.commandID - 34;
            panel->getEditToolBar().setSelectedTool(static_cast<int>(status.editTool));
        }
        return true;
    }

    // Declared first, so it is built before the song and the panel and outlasts them; members are
    // destroyed in reverse order.
    editor_testing::ScopedTheme theme;
    editor_testing::PropertySong song;
    TransportPositionStatus play;
    ControlPanelStatus status;
    juce::ApplicationCommandManager commands;
    std::vector<juce::CommandID> invoked;
    std::vector<juce::ValueTree> changedTempos;
    int viewChanges = 0;
    // Made in the constructor from the song, play, status and commands members, so those must stay
    // declared above it.
    std::unique_ptr<SingerControlPanel> panel;
};

using R = juce::Rectangle<int>;

// The heights sit on both sides of each switch: 239 and 238 for the captions, 200 and 199 for the
// margins. The last case is smaller than the insets and the first row, where sizes must stop at
// zero.
TEST(SingerControlPanel, HeightChoosesMarginsThenCaptionsAndLaysOutTheRows)
{
    Column column;
    auto& panel = *column.panel;
    struct Case
    {
        // The rows are inset by 4 on each side: width 100 gives 92, 96 gives 88, and 5 gives 0,
        // not -3. The tool bar takes the height that is left, so at 239 it starts at 194 and is 45
        // high.
        int w, h;
        bool margins, captions;
        // tempoCaption is compared only when captions is true, so the other cases leave it empty.
        R tempo, beat, quantize, tools, tempoCaption;
    };
    // At width 96, K = 64: margins from 64 + 136 = 200, captions from 64 + 175 = 239.
    const Case cases[]{
        {100, 568, true, true, {4, 18, 92, 30}, {4, 64, 92, 30}, {4, 159, 92, 30}, {4, 194, 92, 374}, {4, 7, 92, 11}},
        {96, 239, true, true, {4, 18, 88, 30}, {4, 64, 88, 30}, {4, 159, 88, 30}, {4, 194, 88, 45}, {4, 7, 88, 11}},
        {96, 238, true, false, {4, 5, 88, 30}, {4, 38, 88, 30}, {4, 107, 88, 30}, {4, 144, 88, 94}, {}},
        {96, 220, true, false, {4, 5, 88, 30}, {4, 38, 88, 30}, {4, 107, 88, 30}, {4, 144, 88, 76}, {}},
        {96, 200, true, false, {4, 5, 88, 30}, {4, 38, 88, 30}, {4, 107, 88, 30}, {4, 144, 88, 56}, {}},
        {96, 199, false, false, {4, 0, 88, 30}, {4, 33, 88, 30}, {4, 102, 88, 30}, {4, 134, 88, 65}, {}},
        {5, 10, false, false, {4, 0, 0, 10}, {4, 10, 0, 0}, {4, 10, 0, 0}, {4, 10, 0, 0}, {}},
    };
    // One panel goes through all the cases, so captions shown at 239 must also disappear again at
    // 238.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.w) + " x " + juce::String(c.h));
        panel.setSize(c.w, c.h);
        EXPECT_EQ(panel.isMarginsMode(), c.margins);
        EXPECT_EQ(panel.isCaptionsMode(), c.captions);
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(panel.getCaption(row).isVisible(), c.captions) << row;
        EXPECT_EQ(panel.getTempoText().getBounds(), c.tempo);
        EXPECT_EQ(panel.getBeatText().getBounds(), c.beat);
        EXPECT_EQ(panel.getQuantizeBox().getBounds(), c.quantize);
        EXPECT_EQ(panel.getEditToolBar().getBounds(), c.tools);
        if (c.captions)
        {
            EXPECT_EQ(panel.getCaption(0).getBounds(), c.tempoCaption);
        }
        for (auto* child : panel.getChildren())
            EXPECT_TRUE(child->getWidth() >= 0 && child->getHeight() >= 0) << child->getName();

        // The fill behind the rows reaches 99 pixels down, 138 in captions mode.
        juce::Image image(juce::Image::ARGB, juce::jmax(c.w, 1), juce::jmax(c.h, 1), true);
        {
            // paint draws only the panel itself, not its children, so no text or caption can cover
            // the pixels sampled below. The Graphics object ends with its scope, before the image
            // is read.
            juce::Graphics g(image);
            panel.paint(g);
        }
        const auto fill = panel.findColour(16).getARGB();
        // Leaves out the 5 x 10 case, whose image doesn't contain the sampled points. Row 120 lies
        // between the two fill depths, 99 and 138, so it is filled in captions mode only; x = 2
        // lies in the side inset and must stay bare.
        if (c.w > 8 && c.h > 120)
        {
            EXPECT_EQ(image.getPixelAt(6, 98).getARGB(), fill);
            EXPECT_EQ(image.getPixelAt(6, 120).getARGB() == fill, c.captions);
            EXPECT_NE(image.getPixelAt(2, 50).getARGB(), fill);
        }
    }
}

TEST(SingerControlPanel, TextsShowTheMarksInForceAtThePlayPosition)
{
    Column column;
    auto& score = column.song.score();
    // The null undo manager keeps these preparations out of the song's history.
    ASSERT_TRUE(score.GetTempoTrack().AddEvent(CreateTempoTree(3840, 133.333), nullptr));
    ASSERT_TRUE(score.GetTimeSignatureTrack().AddEvent(CreateTimeSignatureTree(3840, 6, 8), nullptr));
    auto& panel = *column.panel;

    // 3840 clocks at 120 BPM is 2 s.
    struct Case
    {
        double seconds;
        const char *tempo, *beat;
    };
    // 1.99 s is about clock 3821, still before the marks at 3840. 2.0 s falls exactly on them, and
    // a mark counts from its own clock on.
    for (const auto& c : {Case{0.0, "120.00", "4/4"}, Case{1.99, "120.00", "4/4"}, Case{2.0, "133.33", "6/8"}})
    {
        column.playAt(c.seconds, false);
        EXPECT_EQ(panel.getTempoText().getText(), c.tempo) << c.seconds;
        EXPECT_EQ(panel.getBeatText().getText(), c.beat) << c.seconds;
    }

    // A position without a time leaves both texts as they are.
    column.play.Update(juce::AudioPlayHead::PositionInfo{});
    // The first tempo becomes 90, so a refresh that took the missing time for 0 s would show
    // "90.00". The unchanged "133.33" proves that the refresh left the text alone.
    ASSERT_TRUE(score.GetTempoTrack().ChangeEvent(0, CreateTempoTree(0, 90.0), nullptr));
    panel.refreshTempoAndBeat();
    EXPECT_EQ(panel.getTempoText().getText(), "133.33");
    EXPECT_EQ(panel.getBeatText().getText(), "6/8");

    // The tuning, from the song's tuning pitch: also after an undoable change, through the undo manager.
    EXPECT_EQ(panel.getTuningText().getText(), "440.0 Hz");
    // The pitch is the natural logarithm of the ratio to 440 Hz: 0 is 440 Hz and ln(442 / 440),
    // about 0.00454, is 442 Hz. No refresh is called here, so the new text has to arrive through
    // the change message while the loop is pumped.
    ASSERT_TRUE(column.song.wrapper().ChangeTuningPitch(std::log(442.0 / 440.0)));
    pumpUntil([&] { return panel.getTuningText().getText() == "442.0 Hz"; }, "the tuning text");
    struct Tuning
    {
        double hz;
        const char* text;
    };
    // The text is rounded to one decimal, in both directions: 430.06 becomes 430.1 and 449.94
    // becomes 449.9. The direct refresh makes waiting unnecessary.
    for (const auto& t : {Tuning{440.0, "440.0 Hz"}, Tuning{430.06, "430.1 Hz"}, Tuning{449.94, "449.9 Hz"}})
    {
        ASSERT_TRUE(column.song.wrapper().ChangeTuningPitch(std::log(t.hz / 440.0)));
        panel.refreshTuning();
        EXPECT_EQ(panel.getTuningText().getText(), t.text) << t.hz;
    }
}

TEST(SingerControlPanel, TypedTempoIsStoredOnceAndARefusedTextRecordsNothing)
{
    Column column(true, 100, 400);
    WindowDriver driver(column);
    editor_testing::waitForSplash(driver);
    column.playAt(0.0, false);
    auto& tempo = column.panel->getTempoText();

    auto typeTempo = [&](const juce::String& text)
    {
        driver.doubleClick(driver.centreOf(tempo));
        // A failed ASSERT inside the lambda leaves only the lambda; the test goes on with the
        // checks after the call.
        ASSERT_TRUE(pumpUntil([&] { return tempo.isBeingEdited(); }, "the tempo editor"));
        driver.type(text);
        driver.pressKey(juce::KeyPress(juce::KeyPress::returnKey));
        pumpUntil([&] { return !tempo.isBeingEdited(); }, "the end of the edit");
        // Gives messages posted by the end of the edit time to run, so that the checks for
        // "nothing recorded" don't pass merely because they came too early.
        pumpFor(juce::RelativeTime::milliseconds(100));
    };

    // Two numbers that are refused and one text that is no number. After each, the text must fall
    // back to the tempo in force.
    for (const char* refused : {"12", "400.5", "tempo"})
    {
        SCOPED_TRACE(refused);
        typeTempo(refused);
        EXPECT_TRUE(column.song.history().isEmpty());
        EXPECT_TRUE(column.changedTempos.empty());
        EXPECT_EQ(tempo.getText(), "120.00");
        EXPECT_DOUBLE_EQ(column.tempoAtStart(), 120.0);
    }

    typeTempo("133.3333");
    EXPECT_EQ(column.song.history().size(), 1);
    // 133.3333 is stored with three decimals and shown with two. The tolerance of 1e-9 is tight
    // enough to fail if the typed value were stored unrounded, which would differ by 0.0003.
    EXPECT_NEAR(column.tempoAtStart(), 133.333, 1e-9);
    EXPECT_EQ(tempo.getText(), "133.33");
    ASSERT_EQ(column.changedTempos.size(), 1u);
    EXPECT_NEAR(static_cast<double>(column.changedTempos[0]["Tempo"]), 133.333, 1e-9);

    // The tempo already in force is no change either.
    typeTempo("133.333");
    // The comparison is with the stored 133.333, not with the shown "133.33", so neither a second
    // undo step nor a second callback may appear.
    EXPECT_EQ(column.song.history().size(), 1);
    EXPECT_EQ(column.changedTempos.size(), 1u);
}

TEST(SingerControlPanel, DoubleClicksEditOnlyWhileStopped)
{
    Column column(true, 100, 400);
    WindowDriver driver(column);
    editor_testing::waitForSplash(driver);
    auto& panel = *column.panel;
    // Searches the desktop afresh at each call, so pumpUntil can poll it while the chooser is
    // opening.
    auto chooserOpen = [] { return editor_testing::findOnDesktop<TimeSignaturePopupComponent>() != nullptr; };

    column.playAt(1.0, true);
    driver.doubleClick(driver.centreOf(panel.getTempoText()));
    driver.doubleClick(driver.centreOf(panel.getBeatText()));
    // There is no event to wait for when nothing should happen, so a fixed time is allowed for an
    // editor or chooser to appear.
    pumpFor(juce::RelativeTime::milliseconds(300));
    EXPECT_FALSE(panel.getTempoText().isBeingEdited());
    EXPECT_FALSE(chooserOpen());

    // Stopped, the beat text opens the chooser over the mark in force, and picking 6/8 changes it.
    column.playAt(1.0, false);
    driver.doubleClick(driver.centreOf(panel.getBeatText()));
    ASSERT_TRUE(pumpUntil(chooserOpen, "the time-signature chooser"));
    auto* chooser = editor_testing::findOnDesktop<TimeSignaturePopupComponent>();
    // The button is found by its text, so the test doesn't depend on the order of the choices. If
    // none matches, -1 stops the test at the assertion before it is used as an index.
    int sixEight = -1;
    for (int i = 0; i < TimeSignaturePopupComponent::buttonCount; ++i)
        if (chooser->getButton(i).getButtonText() == "6/8")
            sixEight = i;
    ASSERT_GE(sixEight, 0);
    chooser->getButton(sixEight).triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return panel.getBeatText().getText() == "6/8"; }, "the beat text"));
    // The choice must be recorded as a single undo step.
    EXPECT_EQ(column.song.history().size(), 1);

    // The tuning text asks for the tuning dialog, playing or not.
    column.playAt(1.0, true);
    driver.doubleClick(driver.centreOf(panel.getTuningText()));
    pumpUntil([&] { return !column.invoked.empty(); }, "command 55");
    // Comparing the whole list also shows that the earlier double-clicks on the tempo and beat
    // texts sent no command.
    EXPECT_EQ(column.invoked, std::vector<juce::CommandID>{SingerControlPanel::changeTuningPitchCommand});
}

TEST(SingerControlPanel, StateRoundTripsAndAppliesOnlyValuesOfTheirType)
{
    Column column;
    auto& panel = *column.panel;
    auto& status = column.status;
    // Index and id differ: index 3 is the quantization with id 4, and it is the id that is saved
    // and compared below.
    status.SetQuantizationByIndex(3);
    status.recordNotes = false;
    status.editTool = 4;
    juce::ValueTree state("StateInformation");
    // The child is there before saving, so the count of one child shows that saveState fills the
    // existing child and doesn't add a second.
    state.appendChild(juce::ValueTree("ControlPanelStatus"), nullptr);
    panel.saveState(state);
    ASSERT_EQ(state.getNumChildren(), 1);
    const auto saved = state.getChildWithName("ControlPanelStatus");
    // The stored types are checked as well as the values, because restoreState ignores a property
    // whose type doesn't match.
    EXPECT_TRUE(saved["Quantization"].isInt());
    EXPECT_EQ(static_cast<int>(saved["Quantization"]), 4);
    EXPECT_TRUE(saved["RecordNote"].isBool());
    EXPECT_FALSE(static_cast<bool>(saved["RecordNote"]));
    EXPECT_TRUE(static_cast<bool>(saved["RecordTempo"]));
    EXPECT_EQ(static_cast<int>(saved["EditTool"]), 4);

    Column other;
    // Set to zero so that only the notices caused by restoreState are counted.
    other.viewChanges = 0;
    other.panel->restoreState(state);
    EXPECT_EQ(other.status.GetQuantization().id, 4);
    EXPECT_EQ(other.viewChanges, 1);
    EXPECT_FALSE(other.status.recordNotes);
    EXPECT_TRUE(other.status.recordTempo);
    EXPECT_EQ(other.status.editTool, 4);
    for (int tool = 0; tool < EditToolBar::toolCount; ++tool)
        EXPECT_EQ(other.panel->getEditToolBar().getButton(tool).getToggleState(), tool == 4) << tool;

    // Values of another type, or no tool, change nothing.
    juce::ValueTree odd("StateInformation");
    juce::ValueTree child("ControlPanelStatus");
    // Each value would show if it were converted or accepted: the quantization would become 2,
    // note recording would turn on and tempo recording off. The edit tool 9 has the right type but
    // isn't a tool.
    child.setProperty("Quantization", "2", nullptr);
    child.setProperty("RecordNote", 1, nullptr);
    child.setProperty("RecordTempo", "false", nullptr);
    child.setProperty("EditTool", 9, nullptr);
    odd.appendChild(child, nullptr);
    other.panel->restoreState(odd);
    // A state without the ControlPanelStatus child must be accepted and change nothing.
    other.panel->restoreState(juce::ValueTree("StateInformation"));
    EXPECT_EQ(other.status.GetQuantization().id, 4);
    EXPECT_FALSE(other.status.recordNotes);
    EXPECT_TRUE(other.status.recordTempo);
    EXPECT_EQ(other.status.editTool, 4);
    EXPECT_TRUE(other.panel->getEditToolBar().getButton(4).getToggleState());
    // Still 1 from the first restore: a state from which nothing is applied sends no notice.
    EXPECT_EQ(other.viewChanges, 1);
}

// For a person to look at: the column in captions mode and in margins mode, in both themes.
TEST(SingerControlPanel, Screenshots)
{
    for (bool dark : {true, false})
    {
        struct Mode
        {
            int height;
            const char* name;
        };
        for (const auto& mode : {Mode{568, "captions"}, Mode{230, "margins"}})
        {
            Column column(dark, 100, mode.height);
            column.playAt(0.0, false);
            WindowDriver driver(column);
            editor_testing::pumpPosted();
            // Ties each height to its mode, so an image can't be saved under the wrong mode's name
            // if the layout limits move.
            EXPECT_EQ(column.panel->isCaptionsMode(), mode.height == 568);
            EXPECT_TRUE(column.panel->isMarginsMode());
            const auto image = driver.snapshot();
            // Text and icons show on the fill.
            EXPECT_GT(editor_testing::fractionDiffering(image, {4, 0, 92, 99}, column.panel->findColour(16)), 0.02);
            editor_testing::saveScreenshot(image, juce::String(mode.name) + (dark ? "-dark" : "-light"));
        }
    }
}

} // namespace
