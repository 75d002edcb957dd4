// Damaged copies of a saved song project opened through the program's own open path: cut files and
// single changed bytes. Each open is refused with the project left as it was, or opens a project that
// is still a song, and either way it comes back promptly without a large allocation (the sanitizers
// of the debug build report any overflow).
#include "AppStage.h"

#include "document/StoredRanges.h"
#include "standalone/app/SolutionFile.h"

#include <fstream>
#include <string>

namespace
{

using app_testing::Stage;

juce::MemoryBlock projectBytes(Stage& stage)
{
    return SolutionFile::Encode(stage.main().CreateSolutionTree());
}

// The process's resident peak since the last reset, in bytes (0 where the system does not say).
std::int64_t peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::int64_t residentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

constexpr std::int64_t kOpenMemoryLimit = std::int64_t{200} << 20;
constexpr double kOpenSecondsLimit = 2.0;

} // namespace

TEST(DamagedProjects, CutAndChangedFilesAreRefusedOrOpenInBoundedTimeAndMemory)
{
    Stage stage;
    stage.open();
    stage.waitForSongTracks();
    stage.dialogs.replyToNextMessageBox(1);
    stage.main().ImportMusicXMLFile(VOXTREL_EXAMPLE_SONG);
    stage.waitForSongTracks();
    const auto good = stage.root.getChildFile("good.hvsln");
    stage.dialogs.replyToNextFileChooser({good});
    bool written = false;
    stage.main().SaveSolution(true, [&written](bool w) { written = w; });
    ASSERT_TRUE(written);
    juce::MemoryBlock goodBytes;
    ASSERT_TRUE(good.loadFileAsData(goodBytes));
    const auto size = goodBytes.getSize();
    const auto* data = static_cast<const unsigned char*>(goodBytes.getData());

    struct Case
    {
        juce::String name;
        juce::MemoryBlock bytes;
    };
    std::vector<Case> cases;
    for (size_t length = 0; length < size; length += 13)
        cases.push_back({"cut at " + juce::String(static_cast<juce::int64>(length)), juce::MemoryBlock(data, length)});
    juce::Random random(100);
    for (int k = 0; k < 200; ++k)
    {
        juce::MemoryBlock changed(goodBytes);
        const auto offset = static_cast<size_t>(random.nextInt(static_cast<int>(size)));
        const auto byte = static_cast<unsigned char>(1 + random.nextInt(255));
        static_cast<unsigned char*>(changed.getData())[offset] ^= byte;
        cases.push_back(
            {"byte " + juce::String(static_cast<juce::int64>(offset)) + " ^ " + juce::String(byte), changed});
    }

    // The debug build's sanitizers and a busy machine slow every open: a damaged file may take 2 s or three
    // times the slowest open of the good file (measured at each reopen), whichever is more; the freezes
    // this guards against took minutes.
    const auto damaged = stage.root.getChildFile("damaged.hvsln");
    const auto openTimed = [&stage](const juce::File& file)
    {
        const auto began = juce::Time::getMillisecondCounterHiRes();
        stage.main().OpenSolution(file.getFullPathName());
        // What the open posts for the message loop belongs to the open.
        editor_testing::pumpPosted();
        return (juce::Time::getMillisecondCounterHiRes() - began) / 1000.0;
    };
    double goodSeconds = openTimed(good);
    ASSERT_EQ(stage.main().getCurrentPath(), good.getFullPathName());
    const auto baseline = projectBytes(stage);
    const auto records = [&stage]
    {
        juce::StringArray rows;
        for (const auto& record : stage.controller().GetTrackRecords())
            rows.add(record.name + " " + juce::String(record.type) + " " + juce::String(record.state));
        return rows;
    };
    const auto baselineRecords = records();

    int accepted = 0;
    int refused = 0;
    for (const auto& c : cases)
    {
        // replaceWithData deletes the file for no bytes.
        if (c.bytes.isEmpty())
        {
            ASSERT_TRUE(damaged.deleteFile() && damaged.create().wasOk());
        }
        else
        {
            ASSERT_TRUE(damaged.replaceWithData(c.bytes.getData(), c.bytes.getSize()));
        }
        const bool valid = SolutionFile::Decode(c.bytes.getData(), c.bytes.getSize()).isValid();
        const auto undoSteps = stage.controller().GetUndoManager().getUndoDescriptions().size();

        stage.main().showStatusMessage(3, {});
        const auto start = residentBytes();
        resetPeakResident();
        const double seconds = openTimed(damaged);
        const auto grown = peakResidentBytes() - start;

        EXPECT_LT(seconds, juce::jmax(kOpenSecondsLimit, 3.0 * goodSeconds)) << c.name;
        EXPECT_LT(grown, kOpenMemoryLimit) << c.name;
        if (!valid)
        {
            EXPECT_EQ(stage.main().getCurrentPath(), good.getFullPathName()) << c.name;
            EXPECT_EQ(records(), baselineRecords) << c.name;
            EXPECT_EQ(stage.controller().GetUndoManager().getUndoDescriptions().size(), undoSteps) << c.name;
            // The whole project, byte for byte, at every changed byte and every 20th cut.
            if (c.name.startsWith("byte") || refused % 20 == 0)
            {
                EXPECT_TRUE(projectBytes(stage) == baseline) << c.name;
            }
            ++refused;
            const auto [level, text] = stage.main().getStatusBar()->getMessage();
            EXPECT_EQ(level, 1) << c.name;
            EXPECT_TRUE(text.startsWith("The file could not be opened.")) << c.name << ": " << text;
            continue;
        }
        ++accepted;
        EXPECT_EQ(stage.main().getCurrentPath(), damaged.getFullPathName()) << c.name;
        // Back to the good project for the next case.
        goodSeconds = juce::jmax(goodSeconds, openTimed(good));
        ASSERT_EQ(stage.main().getCurrentPath(), good.getFullPathName()) << c.name;
    }
    // The sweep must reach both outcomes to test anything.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

// The range check itself: one value out of its field's range refuses the whole track state.
TEST(DamagedProjects, AValueOutsideItsFieldsRangeRefusesTheTrackState)
{
    const auto note = [](int clock, int duration, int step, int octave)
    {
        juce::ValueTree n("Note");
        n.setProperty("Clock", clock, nullptr);
        n.setProperty("Duration", duration, nullptr);
        n.setProperty("PitchStep", step, nullptr);
        n.setProperty("PitchOctave", octave, nullptr);
        n.setProperty("Lyric", "a", nullptr);
        n.setProperty("Syllabic", 0, nullptr);
        return n;
    };
    const auto state = [](const juce::ValueTree& event, const juce::ValueTree& tempo = {})
    {
        juce::ValueTree song("Song");
        juce::ValueTree tempos("Tempo");
        juce::ValueTree mark("Sound");
        mark.setProperty("Clock", 0, nullptr);
        mark.setProperty("Tempo", 120.0, nullptr);
        tempos.appendChild(tempo.isValid() ? tempo : mark, nullptr);
        song.appendChild(tempos, nullptr);
        juce::ValueTree score("Score");
        score.appendChild(event, nullptr);
        song.appendChild(score, nullptr);
        juce::ValueTree root("StateInformation");
        root.appendChild(song, nullptr);
        return root;
    };
    const auto tempo = [](double bpm)
    {
        juce::ValueTree mark("Sound");
        mark.setProperty("Clock", 0, nullptr);
        mark.setProperty("Tempo", bpm, nullptr);
        return mark;
    };
    juce::ValueTree key("Key");
    key.setProperty("Clock", 0, nullptr);
    key.setProperty("Fifths", 9, nullptr);
    key.setProperty("Mode", 0, nullptr);

    struct Case
    {
        const char* name;
        juce::ValueTree state;
        bool inRange;
    };
    // At 120 beats per minute an hour is 6,912,000 clocks, two trailing 4/4 measures included.
    const Case cases[]{
        {"a plain note", state(note(3840, 960, 0, 4)), true},
        {"octave -2147483648", state(note(3840, 960, 0, std::numeric_limits<int>::min())), false},
        {"octave 11", state(note(3840, 960, 0, 11)), false},
        {"step 12", state(note(3840, 960, 12, 4)), false},
        {"clock negative", state(note(-1, 960, 0, 4)), false},
        {"an hour long", state(note(0, 6912000 - 7680, 0, 4)), true},
        {"past an hour", state(note(0, 6912000 - 7680 + 1, 0, 4)), false},
        {"clock 2^24", state(note(1 << 24, 960, 0, 4)), false},
        {"tempo 0", state(note(3840, 960, 0, 4), tempo(0.0)), false},
        {"tempo NaN", state(note(3840, 960, 0, 4), tempo(std::nan(""))), false},
        {"fifths 9", state(key), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredRanges::IsTrackStateInRange(c.state), c.inRange) << c.name;

    // A curve list longer than the longest song.
    auto withList = state(note(3840, 960, 0, 4));
    juce::ValueTree parameters("Parameter");
    juce::ValueTree list("LogF0CTick");
    list.setProperty("Length", 23040000, nullptr);
    parameters.appendChild(list, nullptr);
    withList.appendChild(parameters, nullptr);
    EXPECT_FALSE(StoredRanges::IsTrackStateInRange(withList));
    list.setProperty("Length", 10000, nullptr);
    EXPECT_TRUE(StoredRanges::IsTrackStateInRange(withList));
}
