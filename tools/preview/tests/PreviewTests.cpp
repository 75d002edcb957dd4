// The preview tool run as a program: its exit status, its file, and where it drew the notes, checked
// against the note layer's geometry of the same view built here over the same song.
#include "tools/preview/PreviewView.h"

#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/pianoroll/KeyRows.h"
#include "editor/testing/Pump.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/widgets/CommandTable.h"

#include <gtest/gtest.h>

namespace
{
struct Owner : AbstractPanelController, juce::ApplicationCommandTarget
{
    void playPositionRequested(double) override {}
    void viewChanged() override {}
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override { getAllSongEditorCommands(ids); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        getSongEditorCommandInfo(id, info);
    }
    bool perform(const InvocationInfo&) override { return true; }
};

int runTool(const juce::StringArray& arguments)
{
    juce::StringArray command{VOXTREL_PREVIEW_TOOL};
    command.addArray(arguments);
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdErr))
        return -1;
    const auto errors = process.readAllProcessOutput();
    if (!process.waitForProcessToFinish(300000))
        return -2;
    const int code = static_cast<int>(process.getExitCode());
    if (code != 0)
        std::cerr << errors << std::endl;
    return code;
}

struct Output
{
    Output() { folder.createDirectory(); }
    ~Output() { folder.deleteRecursively(); }
    juce::File folder = TemporaryFolder().getChildFile("voxtrel-preview-test-" + juce::Uuid().toString());
};

// Dark colours 23 and 24, the two ends of the note bars' gradient.
bool onNoteGradient(juce::Colour c)
{
    const juce::Colour a(0xfff17100), b(0xffffa61b);
    auto between = [](int v, int x, int y) { return v >= std::min(x, y) && v <= std::max(x, y); };
    return between(c.getRed(), a.getRed(), b.getRed()) && between(c.getGreen(), a.getGreen(), b.getGreen()) &&
           between(c.getBlue(), a.getBlue(), b.getBlue());
}

double gradientShare(const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection(image.getBounds());
    if (area.isEmpty())
        return 0.0;
    int hits = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            hits += onNoteGradient(image.getPixelAt(x, y)) ? 1 : 0;
    return static_cast<double>(hits) / (area.getWidth() * area.getHeight());
}

TEST(PreviewTool, DrawsTheSongsNotesWhereTheNoteLayerPutsThem)
{
    Output output;
    const auto png = output.folder.getChildFile("sakura.png");
    ASSERT_EQ(runTool({VOXTREL_EXAMPLE_SONG, png.getFullPathName()}), 0);
    const auto image = juce::ImageFileFormat::loadFrom(png);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), preview::width);
    EXPECT_EQ(image.getHeight(), preview::height);

    // The same view over the same song, sung by a stand-in: the notes' places do not depend on the voice.
    editor_testing::ScopedTheme theme;
    ScopedTrackFolders folders;
    BreadcrumbLog log;
    juce::UndoManager undo;
    auto singer = std::make_unique<Singer>(log.pointer, &undo, nullptr, nullptr, nullptr,
                                           std::make_unique<RecordingSingerEngine>());
    singer->SetRealtime(false);
    VoiceEvents events;
    singer->AddVoiceListener(&events);
    ASSERT_TRUE(singer->SetVoice(InstallVoice(folders.voices, "Test.voice", "1.0", "voice bytes")));
    editor_testing::pumpUntil([&] { return events.finished; }, "the voice");
    singer->RemoveVoiceListener(&events);
    ASSERT_TRUE(singer->LoadFromMusicXML(juce::File(VOXTREL_EXAMPLE_SONG), false, false, false, {}, false));
    TransportPositionStatus transport;
    ControlPanelStatus control;
    juce::ApplicationCommandManager commands;
    Owner owner;
    commands.setFirstCommandTarget(&owner);
    Clipboard clipboard;
    {
        MainPanel panel(*singer, transport, control, commands, owner, clipboard, nullptr);
        panel.setSize(preview::width, preview::height);
        // What the layout posted (the status, the scroll ranges) has arrived before and after the scroll.
        editor_testing::pumpPosted();
        preview::showSongStart(panel, singer->GetScore());
        editor_testing::pumpPosted();

        const auto& roll = panel.getNoteLabelSequence();
        const KeyRows rows(panel.getStatus(), roll.getWidth(), roll.getHeight());
        ASSERT_TRUE(rows.valid());
        const auto& notes = singer->GetScore().GetNoteTrack();
        std::vector<juce::Rectangle<int>> bars;
        for (int i = 0; i < notes.GetNumEvents(); ++i)
        {
            const auto note = notes.GetEvent(i);
            const int clock = note["Clock"], duration = note["Duration"];
            const int key =
                displayKeyOf(static_cast<int>(note["PitchOctave"]) * 12 + static_cast<int>(note["PitchStep"]));
            const auto bar = juce::Rectangle<double>::leftTopRightBottom(
                                 rows.xOf(clock), rows.rowTop(key), rows.xOf(clock + duration), rows.rowBottom(key))
                                 .getSmallestIntegerContainer()
                                 .reduced(1)
                                 .translated(roll.getX(), roll.getY())
                                 .getIntersection(roll.getBounds());
            if (!bar.isEmpty())
                bars.push_back(bar);
        }
        ASSERT_GE(bars.size(), 10u);
        for (const auto& bar : bars)
        {
            SCOPED_TRACE(bar.toString());
            EXPECT_GE(gradientShare(image, bar), 0.5);
            const auto above = bar.translated(0, -2 * static_cast<int>(std::lround(rows.rowHeight())));
            bool free = true;
            for (const auto& other : bars)
                free = free && !other.intersects(above);
            if (free)
            {
                EXPECT_LE(gradientShare(image, above), 0.05);
            }
        }
    }
    commands.setFirstCommandTarget(nullptr);
    undo.clearUndoHistory();
}

TEST(PreviewTool, FailuresExitOneAndWriteNothing)
{
    Output output;
    const auto png = output.folder.getChildFile("none.png");
    EXPECT_EQ(runTool({output.folder.getChildFile("missing.musicxml").getFullPathName(), png.getFullPathName()}), 1);
    EXPECT_FALSE(png.exists());
    // An output in a folder that does not exist.
    const auto unwritable = output.folder.getChildFile("no-such-folder").getChildFile("out.png");
    EXPECT_EQ(runTool({VOXTREL_EXAMPLE_SONG, unwritable.getFullPathName()}), 1);
    EXPECT_FALSE(unwritable.exists());
    EXPECT_EQ(runTool({VOXTREL_EXAMPLE_SONG}), 1);
}
} // namespace
