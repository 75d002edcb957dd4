// The export setting panels: their first state, sizes and accessors, the chooser's extension rules, the
// question before replacing a file (and when it is not asked), the per-track OK rule, and pictures of
// the four panels in both themes.
#include "document/testing/WrapperTestSupport.h"
#include "editor/settings/Config.h"
#include "editor/testing/FakeDialogService.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/testing/Screenshots.h"
#include "standalone/app/ExportSettingComponents.h"

#include <gtest/gtest.h>

namespace
{

// Builds the export panels directly on a Config in a temporary folder of its own and reads their
// state through accessors, with no window on screen. The fixture makes the folder "out" the
// default chooser directory, and the panels derive their first paths from it. User actions are
// played by hand: a test queues a reply in the fake dialog service, calls a button's onClick, then
// looks at the recorded chooser or message box and at the panel's path or result. The reply has to
// be queued before the click that opens the dialog. Panels of one test share the Config, so a
// folder chosen in one is where the next one starts.
struct ExportPanels : ::testing::Test
{
    ExportPanels() : root(TemporaryFolder().getChildFile("voxtrel-export-panels-" + juce::Uuid().toString()))
    {
        root.createDirectory();
        // The second folder, "old", is never created by the fixture. A test that opens the
        // settings again has to pass this same pair of folders.
        config = std::make_unique<Config>(root.getChildFile("settings"), root.getChildFile("old"));
        out = root.getChildFile("out");
        out.createDirectory();
        config->setDefaultChooserDir(out);
    }
    ~ExportPanels() override { root.deleteRecursively(); }

    // Makes a small file in the output folder so that a path can collide with it. A failed write
    // is recorded with EXPECT because an ASSERT cannot be used in a function that returns a value.
    juce::File existing(const juce::String& name)
    {
        auto file = out.getChildFile(name);
        EXPECT_TRUE(file.replaceWithText("old"));
        return file;
    }

    // Declared first so that the theme is in place before the other members are made and outlives
    // them. Panels are locals of the test bodies, so they are gone before it too.
    editor_testing::ScopedTheme theme;
    juce::File root, out;
    std::unique_ptr<Config> config;
    editor_testing::FakeDialogService dialogs;
};

TEST_F(ExportPanels, TheRangeOpensOnTheLoopOnlyWhenItHasALength)
{
    struct Case
    {
        double start, end;
        bool betweenLoop, betweenLoopEnabled;
    };
    for (const auto& c : {Case{2.0, 6.0, true, true}, Case{3.0, 3.0, false, false}, Case{0.0, 0.0, false, false}})
    {
        WavExportSettingComponent mixdown(c.start, c.end, *config);
        WavPerTrackExportSettingComponent perTrack(c.start, c.end, {"Lead"}, *config);
        // Both panels expose the same format section, so one list of pointers lets a single set of
        // checks run on each.
        for (auto* format : {&mixdown.getFormat(), &perTrack.getFormat()})
        {
            EXPECT_EQ(format->betweenLoop.getToggleState(), c.betweenLoop) << c.start << " " << c.end;
            // Exactly one of the two choices is on: 2.0 to 6.0 has a length and selects the loop,
            // while 3.0 to 3.0 has none and selects the entire project.
            EXPECT_EQ(format->entireProject.getToggleState(), !c.betweenLoop);
            EXPECT_EQ(format->betweenLoop.isEnabled(), c.betweenLoopEnabled);
            EXPECT_EQ(format->betweenLoop.getRadioGroupId(), 12345);
        }
        EXPECT_EQ(mixdown.isBetweenLoop(), c.betweenLoop);
    }
}

TEST_F(ExportPanels, TheWavPanelsStartAtSixteenBitsFortyEightKilohertzStereo)
{
    // Set before any panel is made, because the per-track panel takes the first state of its
    // timing data tick from it, as checked further down.
    config->setNeedToCreateLabFile(true);
    WavExportSettingComponent mixdown(0.0, 0.0, *config);
    EXPECT_EQ(mixdown.getBitDepth(), 16);
    EXPECT_EQ(mixdown.getSampleRate(), 48000.0);
    EXPECT_FALSE(mixdown.isMono());
    EXPECT_EQ(mixdown.getFilePath(), out.getChildFile("export.wav").getFullPathName());
    EXPECT_EQ(mixdown.getBounds(), juce::Rectangle<int>(0, 0, 400, 400));

    // Nothing selected falls back to the same values.
    mixdown.getFormat().bitDepth.setSelectedId(0);
    // In a combo box the id 0 means that nothing is selected, so the getters have no item to read
    // here.
    mixdown.getFormat().sampleRate.setSelectedId(0);
    EXPECT_EQ(mixdown.getBitDepth(), 16);
    EXPECT_EQ(mixdown.getSampleRate(), 48000.0);
    mixdown.getFormat().channels.setSelectedId(1);
    EXPECT_TRUE(mixdown.isMono());

    WavPerTrackExportSettingComponent perTrack(0.0, 0.0, {"Lead", "Back"}, *config);
    EXPECT_EQ(perTrack.getFilePath(), out.getFullPathName());
    EXPECT_TRUE(perTrack.isExportTimingData());
    // Only the first track is ticked at the start, although two were given. A caller that wants
    // more has to tick them.
    EXPECT_EQ(perTrack.getSelectedTrackIndices(), std::vector<int>{0});
    auto& label = *perTrack.getLocation().label;
    EXPECT_EQ(label.getName(), "FilePathLabel");
    // A path field: typed into at a single click, and at a double click as before.
    EXPECT_TRUE(label.isEditableOnSingleClick());
    EXPECT_TRUE(label.isEditableOnDoubleClick());
    EXPECT_FALSE(label.doesLossOfFocusDiscardChanges());
    EXPECT_EQ(label.getMinimumHorizontalScale(), 1.0f);
    // Compared with the colour of the current theme rather than a fixed value, so the check
    // follows the theme if its colours change.
    EXPECT_EQ(label.findColour(juce::Label::backgroundColourId), theme.lookAndFeel.findColour(16));
}

// The bit depth of the last export comes back in both WAV panels, from the settings file; a stored
// value that is no choice of the panel gives 16.
TEST_F(ExportPanels, TheWavPanelsStartAtTheLastExportsBitDepth)
{
    for (const int stored : {24, 32, 16, 20, -1})
    {
        config->setExportBitDepth(stored);
        // A second Config reads the same folders while the first is still alive, so a value held
        // only in the first one's memory, or written only when it is destroyed, would not be found
        // here.
        Config reread(root.getChildFile("settings"), root.getChildFile("old"));
        // 24 and 32 come back as they are. 20 and -1 are not among the choices and give 16, which
        // is also what a stored 16 gives.
        const int expected = stored == 24 || stored == 32 ? stored : 16;
        WavExportSettingComponent mixdown(0.0, 0.0, reread);
        WavPerTrackExportSettingComponent perTrack(0.0, 0.0, {"Lead"}, reread);
        EXPECT_EQ(mixdown.getBitDepth(), expected) << stored;
        EXPECT_EQ(perTrack.getBitDepth(), expected) << stored;
    }
}

TEST_F(ExportPanels, ThePerTrackOkNeedsATickedTrackAndTheSizeFollowsTheTracks)
{
    // With no tracks there is nothing to tick, so OK is disabled from the start. The height stays
    // at 400 here, against 450 for the twelve tracks below.
    WavPerTrackExportSettingComponent none(0.0, 0.0, {}, *config);
    EXPECT_FALSE(none.getOkButton().isEnabled());
    EXPECT_EQ(none.getHeight(), 400);

    juce::StringArray twelve;
    for (int i = 0; i < 12; ++i)
        twelve.add("Track" + juce::String(i));
    WavPerTrackExportSettingComponent panel(0.0, 0.0, twelve, *config);
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 600, 450));
    EXPECT_TRUE(panel.getOkButton().isEnabled());
    // Plays a click in two steps: the state is flipped without notification, then onClick is
    // called by hand. Without the second step the panel would not hear of the change and OK would
    // keep its old state.
    auto click = [&panel](int i)
    {
        auto& toggle = panel.getTrackToggle(i);
        toggle.setToggleState(!toggle.getToggleState(), juce::dontSendNotification);
        toggle.onClick();
    };
    // Track 0 was the only one ticked, so this click leaves none. The clicks on 5 and 11 then
    // enable OK again.
    click(0);
    EXPECT_FALSE(panel.getOkButton().isEnabled());
    click(5);
    click(11);
    EXPECT_TRUE(panel.getOkButton().isEnabled());
    EXPECT_EQ(panel.getSelectedTrackIndices(), (std::vector<int>{5, 11}));
}

TEST_F(ExportPanels, TheMobileAndTrackPanelsListTheirRowsAndFallBackWhenNothingIsTicked)
{
    MobileFileExportSettingComponent noAudio({"hvmsln"}, {"Lead", "Back"}, {}, *config);
    ASSERT_EQ(noAudio.getNumAudioToggles(), 1);
    EXPECT_EQ(noAudio.getAudioToggle(0).getButtonText(), "None");
    EXPECT_TRUE(noAudio.getAudioToggle(0).getToggleState());
    EXPECT_EQ(noAudio.getSelectedAudioIndex(), -1);
    EXPECT_EQ(noAudio.getFilePath(), out.getChildFile("Lead.hvmsln").getFullPathName());
    EXPECT_EQ(noAudio.getBounds(), juce::Rectangle<int>(0, 0, 400, 3 * 30 + 225));
    EXPECT_EQ(noAudio.getSongToggle(0).getRadioGroupId(), 54321);

    MobileFileExportSettingComponent withAudio({"hvmsln"}, {"Lead"}, {"Audio1 - a.wav", "Audio1 - b.wav"}, *config);
    EXPECT_EQ(withAudio.getSelectedAudioIndex(), 0);
    withAudio.getAudioToggle(1).setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(withAudio.getSelectedAudioIndex(), 1);
    // With both ticks cleared the two getters fall back differently: no audio is a valid answer
    // and gives -1, while a song track is needed and gives the first, 0.
    withAudio.getAudioToggle(1).setToggleState(false, juce::dontSendNotification);
    withAudio.getSongToggle(0).setToggleState(false, juce::dontSendNotification);
    EXPECT_EQ(withAudio.getSelectedAudioIndex(), -1);
    EXPECT_EQ(withAudio.getSelectedSongTrackIndex(), 0);

    TrackDataExportSettingComponent track({"xml", "musicxml"}, {"Lead", "Back"}, *config);
    EXPECT_EQ(track.getFilePath(), out.getChildFile("Lead.xml").getFullPathName());
    EXPECT_EQ(track.getBounds(), juce::Rectangle<int>(0, 0, 400, 8 * 30));
    track.getTrackToggle(1).setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(track.getSelectedTrackIndex(), 1);
    track.getTrackToggle(1).setToggleState(false, juce::dontSendNotification);
    EXPECT_EQ(track.getSelectedTrackIndex(), 0);

    // Without a track to name the file after, the path uses "export" with the first extension.
    TrackDataExportSettingComponent noTrack({"zqxt"}, {}, *config);
    EXPECT_EQ(noTrack.getFilePath(), out.getChildFile("export.zqxt").getFullPathName());
}

TEST_F(ExportPanels, TheChooserAddsTheExtensionByEachPanelsRule)
{
    struct Case
    {
        const char* chosen;
        const char* expected;
    };
    // The mixdown panel compares the extension with case: "x.WAV" does not count as ending in
    // ".wav" and gets a second extension.
    for (const auto& c : {Case{"x.WAV", "x.WAV.wav"}, Case{"x", "x.wav"}, Case{"x.wav", "x.wav"}})
    {
        WavExportSettingComponent mixdown(0.0, 0.0, *config);
        dialogs.replyToNextFileChooser({out.getChildFile("sub").getChildFile(c.chosen)});
        mixdown.getLocation().browse->onClick();
        EXPECT_EQ(mixdown.getFilePath(), out.getChildFile("sub").getChildFile(c.expected).getFullPathName());
        // The parent of the chosen file becomes the default folder, so panels made later from this
        // Config start there.
        EXPECT_EQ(config->getDefaultChooserDir(), out.getChildFile("sub"));
        // Must stop the test here, since back() on an empty list is undefined. The later uses of
        // back() rely on this too.
        ASSERT_FALSE(dialogs.fileChoosers.empty());
        EXPECT_EQ(dialogs.fileChoosers.back().title, "Choose a export file");
        EXPECT_EQ(dialogs.fileChoosers.back().patterns, "*.wav");
        EXPECT_TRUE(dialogs.fileChoosers.back().flags & juce::FileBrowserComponent::warnAboutOverwriting);
    }
    // The track data panel ignores case: "x.HVSPRJ" already has its extension and keeps its
    // capitals, and only a bare "x" gets one added.
    for (const auto& c : {Case{"x.HVSPRJ", "x.HVSPRJ"}, Case{"x", "x.hvsprj"}, Case{"x.hvsprj", "x.hvsprj"}})
    {
        TrackDataExportSettingComponent track({"hvsprj"}, {"Lead"}, *config);
        dialogs.replyToNextFileChooser({out.getChildFile(c.chosen)});
        track.getLocation().browse->onClick();
        EXPECT_EQ(track.getFilePath(), out.getChildFile(c.expected).getFullPathName());
        EXPECT_EQ(dialogs.fileChoosers.back().patterns, "*.hvsprj");
    }
    // A cancelled chooser changes nothing.
    MobileFileExportSettingComponent mobile({"hvmsln"}, {"Lead"}, {}, *config);
    const auto before = mobile.getFilePath();
    dialogs.replyToNextFileChooser({});
    mobile.getLocation().browse->onClick();
    EXPECT_EQ(mobile.getFilePath(), before);

    WavPerTrackExportSettingComponent perTrack(0.0, 0.0, {"Lead"}, *config);
    dialogs.replyToNextFileChooser({out.getChildFile("folder")});
    perTrack.getLocation().browse->onClick();
    // The folder is taken exactly as chosen, since the per-track panel adds no extension.
    EXPECT_EQ(perTrack.getFilePath(), out.getChildFile("folder").getFullPathName());
    EXPECT_EQ(dialogs.fileChoosers.back().title, "Choose a export directory");
    EXPECT_TRUE(dialogs.fileChoosers.back().flags & juce::FileBrowserComponent::canSelectDirectories);
}

TEST_F(ExportPanels, OkAsksBeforeReplacingAFileThatTheChooserDidNotConfirm)
{
    const auto first = existing("export.wav");
    const auto second = existing("other.wav");
    existing("typed");

    WavExportSettingComponent panel(0.0, 0.0, *config);
    std::vector<int> results;
    // Collects each result in order: 1 when the export goes ahead, 0 when it is given up. The
    // per-track panel at the end adds to the same list.
    panel.onResult = [&results](int r) { results.push_back(r); };

    // The default path names an existing file: asked, and Cancel there cancels the whole dialog.
    dialogs.replyToNextMessageBox(0);
    // The queued reply is a result code and not a button index: 0 stands for Cancel, though Cancel
    // is button 1 of the box.
    panel.getOkButton().onClick();
    ASSERT_EQ(dialogs.messageBoxes.size(), 1u);
    EXPECT_EQ(dialogs.messageBoxes[0].getTitle(), "Confirm Save As");
    EXPECT_EQ(dialogs.messageBoxes[0].getMessage(), "export.wav already exists.\nDo you want to replace it?");
    EXPECT_EQ(dialogs.messageBoxes[0].getButtonText(0), "OK");
    EXPECT_EQ(dialogs.messageBoxes[0].getButtonText(1), "Cancel");
    EXPECT_EQ(results, std::vector<int>{0});

    // From the chooser: not asked again.
    dialogs.replyToNextFileChooser({first});
    // The chooser was opened with the overwrite warning, so its answer already covers the
    // replacement of this file.
    panel.getLocation().browse->onClick();
    panel.getOkButton().onClick();
    EXPECT_EQ(dialogs.messageBoxes.size(), 1u);
    EXPECT_EQ(results.back(), 1);

    // Edited by hand to another existing file afterwards: asked.
    panel.getLocation().label->setText(second.getFullPathName(), juce::sendNotification);
    // The label was changed with a notification, so the panel learns that its path is no longer
    // the one the chooser confirmed.
    dialogs.replyToNextMessageBox(1);
    panel.getOkButton().onClick();
    EXPECT_EQ(dialogs.messageBoxes.size(), 2u);
    EXPECT_EQ(results.back(), 1);

    // A typed path without extension is tested as typed; a new file is not asked about; Cancel never.
    panel.getLocation().label->setText(out.getChildFile("typed").getFullPathName(), juce::sendNotification);
    // "typed" exists but "typed.wav" does not. If the extension were added before the test for an
    // existing file, no box would appear.
    dialogs.replyToNextMessageBox(1);
    panel.getOkButton().onClick();
    EXPECT_EQ(dialogs.messageBoxes.size(), 3u);
    panel.getLocation().label->setText(out.getChildFile("new.wav").getFullPathName(), juce::sendNotification);
    panel.getOkButton().onClick();
    panel.getCancelButton().onClick();
    EXPECT_EQ(dialogs.messageBoxes.size(), 3u);
    // In order: cancelled at the box, confirmed by the chooser, replaced after the question,
    // "typed" accepted, the new file accepted, and the Cancel button.
    EXPECT_EQ(results, (std::vector<int>{0, 1, 1, 1, 1, 0}));

    // The per-track panel never asks.
    WavPerTrackExportSettingComponent perTrack(0.0, 0.0, {"Lead"}, *config);
    // Even the path of an existing file brings no question here.
    perTrack.getLocation().label->setText(first.getFullPathName(), juce::sendNotification);
    perTrack.onResult = [&results](int r) { results.push_back(r); };
    perTrack.getOkButton().onClick();
    EXPECT_EQ(dialogs.messageBoxes.size(), 3u);
    EXPECT_EQ(results.back(), 1);
}

TEST_F(ExportPanels, PicturesOfTheFourPanelsInBothThemes)
{
    for (const bool dark : {true, false})
    {
        // Made before the panels of this pass and destroyed after them, so that they are built,
        // laid out and painted in one theme.
        editor_testing::ScopedTheme look(dark);
        const juce::String variant = dark ? "dark" : "light";
        WavExportSettingComponent mixdown(2.0, 6.0, *config);
        WavPerTrackExportSettingComponent perTrack(2.0, 6.0, {"Lead", "Back", "Audio1"}, *config);
        MobileFileExportSettingComponent mobile({"hvmsln"}, {"Lead", "Harmony"}, {"Audio1 - take.wav"}, *config);
        TrackDataExportSettingComponent track({"xml", "musicxml"}, {"Lead", "Harmony"}, *config);
        const std::pair<juce::Component*, const char*> panels[]{
            {&mixdown, "mixdown"}, {&perTrack, "pertrack"}, {&mobile, "mobile"}, {&track, "track"}};
        for (const auto& [panel, name] : panels)
        {
            // Lays the children out by hand before painting, so the picture does not depend on an
            // earlier resize.
            panel->resized();
            juce::Image image(juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);
            {
                // The inner scope ends the Graphics before the image is saved and measured, so
                // that its drawing has reached the pixels.
                juce::Graphics g(image);
                // The same colour is the background in the measurement below, so pixels that the
                // panel leaves untouched do not count as drawn.
                g.fillAll(look.lookAndFeel.findColour(15));
                panel->paintEntireComponent(g, true);
            }
            editor_testing::saveScreenshot(image, variant + "-" + name);
            // The headings and rows are drawn: much of the panel differs from its background.
            EXPECT_GT(editor_testing::fractionDiffering(image, image.getBounds(), look.lookAndFeel.findColour(15)),
                      0.02)
                << name;
        }
    }
}

} // namespace
