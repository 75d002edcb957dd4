// One settings getter on a settings file of 30 keys: every getter reads and parses the whole file,
// so this is the cost of reading a setting anywhere in the editor.
#include "editor/settings/Config.h"
#include "engine/testing/TempFolder.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_ConfigGetterOn30Keys(benchmark::State& state)
{
    const hvsinger2::test::TempFolder temp("config-bench");
    const juce::File folder(temp.Path());
    const auto layout = FolderLayout::make({}, SettingsWord::host);
    {
        Config writer(folder, juce::File(), layout, WebConfiguration{});
        writer.setAppVersionIgnoringUpdate("1.12.2.1");
        writer.setNeedAutoScroll(false);
        writer.setAutoScrollMode(1);
        writer.setMouseWheelDirection(true, false, true);
        writer.setRecentFiles("/home/user/Documents/Halvern/song-one.hvsln\n/home/user/song-two.hvsln");
        writer.setInitialLyric(juce::String::fromUTF8("ら"));
        writer.setAdjustBackgroundAndLyrics(false);
        writer.setSendReport(false);
        writer.setInputNoteOnClick(false);
        writer.setPianoKeySoundType(1);
        writer.setWindowState("120 80 1280 800");
        writer.setAutoSplitEnglishLyrics(false);
        writer.setPlaySoundWhenEditingNote(false);
        juce::ValueTree voice("VoiceInformation");
        voice.setProperty("VoiceHash", "0123456789abcdef0123456789abcdef", nullptr);
        voice.setProperty("Name", "Default", nullptr);
        writer.setLastSelectedVoiceInfo(voice);
        writer.setAdjustScreenBackgroundType(1);
        writer.setScoreEditScreenBackgroundType(1);
        writer.setNeedToCreateLabFile(true);
        writer.setLineDisplayOnAdjustScreen(true);
        writer.setDisplayStateLine(true);
        writer.setAlreadyReadNewsList({101, 102, 103, 104, 105, 106, 107, 108});
        writer.setReturnToStartPosition(true);
        writer.setNeedToQuantize(true);
        writer.setDisplayMiddleC(-1);
        writer.setDisplayModeOfNumericalValues(2);
        writer.setDefaultChooserDir(folder);
        writer.setColorMode(1);
        writer.setDisplayLanguage("ja");
        writer.setVibratoEditMode(1);
        writer.setLyricEditSplitMode(1);
    }
    // The 30th key: "generate_log_file" has no setter.
    auto file = folder.getChildFile("config.json");
    auto text =
        file.loadFileAsString().trimEnd().dropLastCharacters(1).trimEnd() + ",\n  \"generate_log_file\": true\n}";
    file.replaceWithText(text);

    Config config(folder, juce::File(), layout, WebConfiguration{});
    if (config.getColorMode() != 1 || !config.getGenerateLogFile())
        state.SkipWithError("the settings file was not written");
    for (auto _ : state)
        benchmark::DoNotOptimize(config.getColorMode());
    state.counters["file_bytes"] = static_cast<double>(file.getSize());
}
BENCHMARK(BM_ConfigGetterOn30Keys)->Unit(benchmark::kMicrosecond);

} // namespace
