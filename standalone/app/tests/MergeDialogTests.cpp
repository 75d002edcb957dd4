// The merge dialog: song tracks whose marks disagree make the open ask whose marks the project takes;
// OK loads with those, Cancel leaves the project as it was; and the strip draws the marks to scale
// with work that follows what is shown.
#include "AppStage.h"

#include "document/EventTrees.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "standalone/app/MusicalSymbolMergeComponent.h"
#include "standalone/app/SolutionFile.h"

namespace
{

using app_testing::Stage;

// A copy of `root` in which the song of the track at `position` gets `edit`.
juce::ValueTree withSong(const juce::ValueTree& root, int position, const std::function<void(juce::ValueTree&)>& edit)
{
    // The copy is deep, so `root` stays as it was read and the next case starts again from the
    // unedited tree.
    auto copy = root.createCopy();
    auto track = copy.getChildWithName("Tracks").getChild(position);
    // The track keeps its state as encoded bytes, so the song can only be edited in a decoded
    // tree. `song` refers to a node inside `state`, and the edit reaches `copy` only when `state`
    // is encoded back into the property.
    auto state = AudioController::DecodeTrackState(*track["PluginData"].getBinaryData());
    auto song = state.getChildWithName("Song");
    edit(song);
    track.setProperty("PluginData", SolutionFile::Encode(state), nullptr);
    return copy;
}

void setTempo(juce::ValueTree& song)
{
    // All earlier tempo marks go, which leaves 150.0 at clock 0 as the only one.
    auto tempo = song.getChildWithName("Tempo");
    tempo.removeAllChildren(nullptr);
    tempo.appendChild(CreateTempoTree(0, 150.0), nullptr);
}

void addKey(juce::ValueTree& song)
{
    // The key mark is added beside whatever the score already holds; nothing is removed, unlike in
    // `setTempo`.
    song.getChildWithName("Score").appendChild(CreateKeyTree(3840, 0, 2), nullptr);
}

juce::MemoryBlock projectBytes(Stage& stage)
{
    // Encoding the whole solution lets one comparison of bytes notice a change anywhere in the
    // project tree.
    return SolutionFile::Encode(stage.main().CreateSolutionTree());
}

MusicalSymbolMergeComponent* openMerge(Stage& stage)
{
    // Gives null both when no merge dialog is open and when its content is of another type. The
    // pointer belongs to one opening of the dialog, so fetch it again after each `OpenSolution`.
    auto* window = stage.main().getMergeDialog();
    return window != nullptr ? dynamic_cast<MusicalSymbolMergeComponent*>(window->getContentComponent()) : nullptr;
}

// A ValueTree is a handle to shared data, so the by-value `tree` still changes the track it came
// from. An empty list just clears the track.
void setTrack(juce::ValueTree tree, std::initializer_list<juce::ValueTree> marks)
{
    tree.removeAllChildren(nullptr);
    for (const auto& mark : marks)
        tree.appendChild(mark, nullptr);
}

juce::Image paintStrip(MusicalSymbolViewportContent& strip)
{
    // Painting straight into an image runs at once, without a window or message loop, so the
    // strip's step count and measure lines can be read as soon as this returns.
    juce::Image image(juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);
    juce::Graphics g(image);
    strip.paint(g);
    return image;
}

} // namespace

// The Cancel rounds come first because they compare with the renamed project, which OK replaces.
// The tempo file they write is opened again for the OK round.
TEST(MergeDialog, DisagreeingMarksAskWhoseTheProjectTakes)
{
    Stage stage;
    stage.open();
    auto& controller = stage.controller();
    // Marks can only disagree between two song tracks, so one is added to the project; the dialog
    // later shows one toggle for each of the two.
    ASSERT_TRUE(controller.AddTrack(TrackRecord::SongTrack, -1, {}));
    stage.waitForSongTracks();
    const auto base = stage.root.getChildFile("base.hvsln");
    stage.dialogs.replyToNextFileChooser({base});
    stage.main().SaveSolution(true);
    // Read before the rename below, so the files made from this tree lack the name "Kept". A
    // Cancel that loaded one of them anyway would show in the compared bytes.
    const auto tree = SolutionFile::Read(base);
    ASSERT_TRUE(tree.isValid());
    controller.SetTrackName(1, "Kept");
    // A renamed track is an unsaved change: the title marks it.
    ASSERT_TRUE(editor_testing::pumpUntil([&stage] { return stage.window->getName() == "*base - Voxtrel"; },
                                          "the unsaved mark in the title"));
    // Taken only after the title has its mark, or the later comparison would hold the title
    // against an outdated one.
    const auto before = projectBytes(stage);
    const auto title = stage.window->getName();
    const auto recent = stage.main().getRecentFiles().getAllFilenames();

    struct Case
    {
        const char* name;
        void (*edit)(juce::ValueTree&);
    };
    for (const Case c : {Case{"tempo", setTempo}, Case{"key", addKey}})
    {
        const auto file = stage.root.getChildFile(juce::String(c.name) + ".hvsln");
        // Only the song at child 2 of "Tracks" is edited; the other tracks keep their marks, and
        // that is the disagreement.
        ASSERT_TRUE(SolutionFile::Write(file, withSong(tree, 2, c.edit)));

        // Cancel: the project, its file, its title, the recent list and the history stay.
        stage.main().OpenSolution(file.getFullPathName());
        // Nothing is pumped between the open and this lookup, so the dialog has to be up when
        // `OpenSolution` returns.
        auto* merge = openMerge(stage);
        ASSERT_NE(merge, nullptr) << c.name << ": no dialog";
        ASSERT_EQ(merge->getNumToggles(), 2);
        EXPECT_TRUE(merge->getToggle(0).getToggleState());
        // Toggles with the same radio group id untick each other, which the OK round relies on.
        EXPECT_EQ(merge->getToggle(1).getRadioGroupId(), 12288);
        auto driver = editor_testing::WindowDriver::forDesktopWindow(*stage.main().getMergeDialog());
        editor_testing::waitForSplash(*driver);
        driver->click(driver->centreOf(merge->getCancelButton()));
        ASSERT_TRUE(editor_testing::pumpUntil([&stage] { return stage.main().getMergeDialog() == nullptr; },
                                              "the dialog to close"));
        // The dialog this driver was made for has closed; the next opening gets a driver of its
        // own.
        driver.reset();
        EXPECT_TRUE(projectBytes(stage) == before) << c.name;
        EXPECT_EQ(stage.window->getName(), title) << c.name;
        EXPECT_EQ(stage.main().getCurrentPath(), base.getFullPathName()) << c.name;
        EXPECT_EQ(stage.main().getRecentFiles().getAllFilenames(), recent) << c.name;
        // The rename made before the loop must still be there to undo.
        EXPECT_TRUE(controller.GetUndoManager().canUndo()) << c.name;
    }

    // OK with the second ticked: the project takes the second track's tempo.
    stage.main().OpenSolution(stage.root.getChildFile("tempo.hvsln").getFullPathName());
    auto* merge = openMerge(stage);
    ASSERT_NE(merge, nullptr);
    auto driver = editor_testing::WindowDriver::forDesktopWindow(*stage.main().getMergeDialog());
    editor_testing::waitForSplash(*driver);
    driver->click(driver->centreOf(merge->getToggle(1)));
    EXPECT_TRUE(merge->getToggle(1).getToggleState());
    EXPECT_FALSE(merge->getToggle(0).getToggleState());
    EXPECT_TRUE(editor_testing::saveScreenshot(driver->snapshot()).existsAsFile());
    // Two clicks in quick succession would make a double click.
    driver->passDoubleClickTime();
    driver->click(driver->centreOf(merge->getOkButton()));
    ASSERT_TRUE(editor_testing::pumpUntil([&stage] { return stage.main().getMergeDialog() == nullptr; },
                                          "the dialog to close"));
    driver.reset();
    stage.waitForSongTracks();
    EXPECT_EQ(stage.window->getName(), "tempo - Voxtrel");
    // The history belonged to the replaced project, so the rename can no longer be undone.
    EXPECT_FALSE(controller.GetUndoManager().canUndo());
    EXPECT_FALSE(stage.main().HasUnsavedChanges());
    const auto tempo = controller.GetTempoTrack().GetTree();
    ASSERT_GT(tempo.getNumChildren(), 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(tempo.getChild(0)["Tempo"]), 150.0);
}

TEST(MergeDialog, ItsSizeAndResultFollowTheCandidates)
{
    editor_testing::ScopedTheme theme;
    // Read after the theme is set, since a viewport's default scroll bar thickness comes from the
    // look and feel.
    const int thickness = juce::Viewport().getScrollBarThickness();
    for (const int n : {1, 2, 8})
    {
        juce::StringArray names;
        std::vector<std::unique_ptr<Score>> scores;
        for (int k = 0; k < n; ++k)
        {
            names.add("Track " + juce::String(k));
            scores.push_back(std::make_unique<Score>());
            auto tempo = scores.back()->GetTempoTrack().GetTree();
            // The marks lie at different clocks, 0, 960, 1920 and so on, so that the scores can
            // differ in length and the strip's width tells which one is shown.
            setTrack(tempo, {CreateTempoTree(960 * k, 100.0 + k)});
        }
        // Moving the vector moves the owning pointers and not the scores, so this address stays
        // good while `merge` holds them.
        const Score* last = scores.back().get();
        MusicalSymbolMergeComponent merge(names, std::move(scores));
        EXPECT_EQ(merge.getWidth(), 500);
        // The taller of the toggle column and the strip with its scroll bar decides. One or two
        // toggles need 30 or 60, less than the strip's 90; eight need 240, which gives 345 in all
        // for a scroll bar thinner than 150.
        EXPECT_EQ(merge.getHeight(), juce::jmax(30 * n, thickness + 90) + 105) << n;
        EXPECT_EQ(merge.getResult(), 1);
        // The synchronous notification runs the toggle's handlers before the checks below. The
        // result counts from 1, so toggle `n - 1` gives `n`.
        merge.getToggle(n - 1).setToggleState(true, juce::sendNotificationSync);
        EXPECT_EQ(merge.getResult(), n);
        ASSERT_NE(merge.getContent().getStrip(), nullptr);
        // The strip now shows the ticked candidate's score: its width follows that score's end.
        EXPECT_EQ(merge.getContent().getStrip()->getWidth(), ((last->GetEndClock() + 1920) / 960) * 24);
    }
}

// A tempo mark at 0, a key mark at 3840, 3/4 then 4/4 at 5760.
TEST(MergeDialog, TheStripDrawsMarksToScale)
{
    editor_testing::ScopedTheme theme;
    Score score;
    setTrack(score.GetTempoTrack().GetTree(), {CreateTempoTree(0, 120.0)});
    setTrack(score.GetTimeSignatureTrack().GetTree(),
             {CreateTimeSignatureTree(0, 3, 4), CreateTimeSignatureTree(5760, 4, 4)});
    setTrack(score.GetKeyTrack().GetTree(), {CreateKeyTree(3840, 0, 2)});
    MusicalSymbolViewportContent strip(&score);
    // Here 7680 / 960 is 8 beats, so 192 px. At 24 px for 960 clocks a pixel is 40 clocks, which
    // puts the key mark at x 96 and the change to 4/4 at x 144.
    ASSERT_EQ(strip.getWidth(), (5760 + 1920) / 960 * 24);
    ASSERT_EQ(strip.getHeight(), 90);
    const auto image = paintStrip(strip);
    EXPECT_TRUE(
        editor_testing::saveScreenshot(image.rescaled(image.getWidth() * 3, image.getHeight() * 3)).existsAsFile());

    const auto box = theme.lookAndFeel.findColour(18);
    const auto background = theme.lookAndFeel.findColour(16);
    struct Pixel
    {
        int x, y;
        bool boxed;
    };
    // The tempo box spans (1, 21)-(39, 39), the key box (97, 69)-(135, 87); their edges inside, and
    // just outside.
    for (const Pixel p : {Pixel{20, 21, true}, Pixel{38, 30, true}, Pixel{0, 30, false}, Pixel{39, 30, false},
                          Pixel{20, 20, false}, Pixel{115, 69, true}, Pixel{134, 78, true}, Pixel{96, 78, false},
                          Pixel{135, 78, false}, Pixel{115, 68, false}})
        EXPECT_EQ(image.getPixelAt(p.x, p.y) == box, p.boxed) << p.x << ", " << p.y;

    // Measure lines at 0, 2880 and 5760 numbered 1, 2, 3; beats between them only tick.
    const std::vector<std::pair<double, std::int64_t>> lines{{0.0, 1}, {2880.0, 2}, {5760.0, 3}};
    // A 3/4 measure is 3 * 960 = 2880 clocks. From 5760 on a 4/4 measure takes 3840, so the next
    // line would be at 9600, past the strip's end at 7680.
    EXPECT_EQ(strip.getLastMeasureLines(), lines);
    // 2880 / 40 is x 72 and 5760 / 40 is x 144. The beat tested below at x 48 is clock 1920,
    // inside the first measure.
    EXPECT_NE(image.getPixelAt(72, 50), background) << "the line of measure 2";
    EXPECT_NE(image.getPixelAt(144, 50), background) << "the line of measure 3";
    EXPECT_EQ(image.getPixelAt(48, 50), background) << "a beat is no line";
    EXPECT_NE(image.getPixelAt(48, 39), background) << "a beat ticks at the row's foot";

    Score empty;
    for (EventTrack* track : std::initializer_list<EventTrack*>{&empty.GetTempoTrack(), &empty.GetTimeSignatureTrack(),
                                                                &empty.GetKeyTrack(), &empty.GetDynamicsTrack()})
        setTrack(track->GetTree(), {});
    // With no marks at all the strip is one beat wide, not the 48 px that an end clock of 0 would
    // give in the formula above.
    EXPECT_EQ(MusicalSymbolViewportContent(&empty).getWidth(), 24);
}

// A beat or measure of no length would never end a segment; a long score paints only what shows.
TEST(MergeDialog, PaintingEndsAndFollowsWhatIsShown)
{
    editor_testing::ScopedTheme theme;
    Score odd;
    setTrack(odd.GetTempoTrack().GetTree(), {CreateTempoTree(0, 120.0), CreateTempoTree(100000, 90.0)});
    // At 4/8192 a beat is 3840 / 8192, less than one clock, and at 0/4 a measure has no length.
    // The tempo mark at 100000 leaves plenty of room after both, yet neither may add a step or a
    // line.
    setTrack(odd.GetTimeSignatureTrack().GetTree(),
             {CreateTimeSignatureTree(0, 4, 8192), CreateTimeSignatureTree(1920, 0, 4)});
    MusicalSymbolViewportContent oddStrip(&odd);
    paintStrip(oddStrip);
    EXPECT_EQ(oddStrip.getLastPaintSteps(), 0);
    EXPECT_TRUE(oddStrip.getLastMeasureLines().empty());

    Score longScore;
    setTrack(longScore.GetTempoTrack().GetTree(), {CreateTempoTree(0, 120.0), CreateTempoTree(1000000, 90.0)});
    setTrack(longScore.GetTimeSignatureTrack().GetTree(), {CreateTimeSignatureTree(0, 4, 4)});
    MusicalSymbolViewportContent longStrip(&longScore);
    // `paintStrip` would make an image of the full width, over 25000 px here; this one is as small
    // as a visible part, so its bounds clip the painting.
    juce::Image image(juce::Image::ARGB, 500, 90, true);
    juce::Graphics g(image);
    // Shifts strip x 12000 to the image's left edge, which is clock 12000 * 40 = 480000.
    g.setOrigin({-12000, 0});
    longStrip.paint(g);
    // 500 px are about 21 beats; the whole score has over a thousand.
    EXPECT_GT(longStrip.getLastPaintSteps(), 15);
    EXPECT_LT(longStrip.getLastPaintSteps(), 40);
    // The first line reported lies one measure left of the visible part: 476160 / 40 is x 11904,
    // 96 px before the edge.
    ASSERT_FALSE(longStrip.getLastMeasureLines().empty());
    // Numbers count the measures before the clip: clock 480000 starts measure 126.
    EXPECT_EQ(longStrip.getLastMeasureLines().front(), (std::pair<double, std::int64_t>{480000.0 - 3840.0, 125}));
}
