#pragma once
// The contents of the export setting dialogs: a location row (the path label, editable by
// double-click, and a "..." browse button), one or more sections of choices, and OK and Cancel.
//   ExportSettingPanel                 their shared base: the location row, its chooser, OK, Cancel
//   WavExportSettingComponent          the mixdown: one WAV file, its range and format
//   WavPerTrackExportSettingComponent  one WAV file per ticked track into a folder, optional label files
//   MobileFileExportSettingComponent   a mobile-app project: one song track and at most one audio entry
//   TrackDataExportSettingComponent    one song track into a file (MusicXML, ZQXT or track file)
// The caller owns the content and reads the choices after the window has closed with 1 (OK); 0 is
// Cancel. OK asks before replacing an existing file unless that path came from the chooser, which
// asked already. The choosers and the question go through the DialogService given to the constructor
// (null: the process's own). Message thread.

#include "editor/settings/Config.h"
#include "editor/widgets/DialogService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace ExportSettings
{
constexpr int kRangeRadioGroup = 12345;
constexpr int kSongRadioGroup = 54321;

// The location row shared by every panel: the path label and its browse button.
struct LocationRow
{
    // Message thread.
    void attachTo(juce::Component& owner, const juce::String& path);
    juce::String getText() const { return label != nullptr ? label->getText() : juce::String(); }

    std::unique_ptr<juce::Button> browse;
    std::unique_ptr<juce::Label> label;
};

// The range toggles and the bit-depth, sample-rate and channel boxes of both WAV panels.
struct WavFormat
{
    // Message thread.
    // `bits`: the bit depth chosen first (the last export's).
    void attachTo(juce::Component& owner, double loopStart, double loopEnd, int bits);
    int getBitDepth() const;
    double getSampleRate() const;
    bool isMono() const { return channels.getSelectedId() == 1; }
    bool isBetweenLoop() const { return betweenLoop.getToggleState(); }
    // Lays out the "Export Range" and "Format" sections in the column starting at `columnX`, `columnWidth`
    // wide, from `y` (the range heading's top), with the boxes ending at `boxRight`; returns the y
    // under the last box.
    int layOut(int columnX, int columnWidth, int y, int boxRight,
               std::vector<std::pair<juce::String, juce::Rectangle<int>>>& headings);

    juce::ComboBox bitDepth, sampleRate, channels;
    juce::Label bitDepthLabel, sampleRateLabel, channelLabel;
    juce::ToggleButton betweenLoop, entireProject;
};
} // namespace ExportSettings

// What the four panels share: the location row with its chooser, OK and Cancel, and the result. A
// file panel asks before OK replaces an existing file, unless the chooser confirmed that path; a
// folder panel asks nothing.
class ExportSettingPanel : public juce::Component
{
public:
    // What the browse button asks for. A folder chooser has no extension rule.
    struct Chooser
    {
        juce::String title;
        juce::String patterns;
        int flags = 0;
        // The chosen file with the extension the panel writes; empty for a folder.
        std::function<juce::File(const juce::File&)> withExtension;
    };

    juce::String getFilePath() const { return location.getText(); }

    static void fillLaunchOptions(ExportSettingPanel& panel, juce::DialogWindow::LaunchOptions& options,
                                  const juce::String& title, juce::Component* centreAround);

    // Test access to the children.
    ExportSettings::LocationRow& getLocation() { return location; }
    juce::TextButton& getOkButton() { return ok; }
    juce::TextButton& getCancelButton() { return cancel; }
    // Runs after the final result is known, before the window's modal state ends.
    std::function<void(int)> onResult;

    void paint(juce::Graphics& g) override;

protected:
    ExportSettingPanel(Config& config, DialogService* dialogs, Chooser chooser);

    // The derived constructor adds these where its children's order puts them.
    void attachLocation(const juce::String& path);
    void attachOkAndCancel();
    void placeOkAndCancel();

    Config& config;
    DialogService& dialogs;
    ExportSettings::LocationRow location;
    juce::TextButton ok, cancel;
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> headings;

private:
    void chooseFile();
    void fileChosen(const juce::File& file);
    void closeDialog(int result);

    Chooser chooser;
    juce::String confirmedPath;
};

class WavExportSettingComponent : public ExportSettingPanel
{
public:
    WavExportSettingComponent(double loopStart, double loopEnd, Config& config = Config::getInstance(),
                              DialogService* dialogs = nullptr);

    int getBitDepth() const { return format.getBitDepth(); }
    double getSampleRate() const { return format.getSampleRate(); }
    bool isMono() const { return format.isMono(); }
    bool isBetweenLoop() const { return format.isBetweenLoop(); }

    ExportSettings::WavFormat& getFormat() { return format; }

    void resized() override;

private:
    ExportSettings::WavFormat format;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WavExportSettingComponent)
};

class WavPerTrackExportSettingComponent : public ExportSettingPanel
{
public:
    WavPerTrackExportSettingComponent(double loopStart, double loopEnd, const juce::StringArray& trackNames,
                                      Config& config = Config::getInstance(), DialogService* dialogs = nullptr);

    int getBitDepth() const { return format.getBitDepth(); }
    double getSampleRate() const { return format.getSampleRate(); }
    bool isMono() const { return format.isMono(); }
    bool isBetweenLoop() const { return format.isBetweenLoop(); }
    std::vector<int> getSelectedTrackIndices() const;
    bool isExportTimingData() const { return timingData.getToggleState(); }

    ExportSettings::WavFormat& getFormat() { return format; }
    juce::ToggleButton& getTrackToggle(int i) { return *trackToggles[i]; }
    juce::ToggleButton& getTimingDataToggle() { return timingData; }

    void resized() override;

private:
    void updateOkButton();

    juce::OwnedArray<juce::ToggleButton> trackToggles;
    ExportSettings::WavFormat format;
    juce::ToggleButton timingData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WavPerTrackExportSettingComponent)
};

class MobileFileExportSettingComponent : public ExportSettingPanel
{
public:
    MobileFileExportSettingComponent(const juce::StringArray& extensions, const juce::StringArray& songTrackNames,
                                     const juce::StringArray& audioNames, Config& config = Config::getInstance(),
                                     DialogService* dialogs = nullptr);

    int getSelectedSongTrackIndex() const;
    int getSelectedAudioIndex() const;

    juce::ToggleButton& getSongToggle(int i) { return *songToggles[i]; }
    juce::ToggleButton& getAudioToggle(int i) { return *audioToggles[i]; }
    int getNumAudioToggles() const { return audioToggles.size(); }

    void resized() override;

private:
    juce::OwnedArray<juce::ToggleButton> songToggles;
    juce::OwnedArray<juce::ToggleButton> audioToggles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MobileFileExportSettingComponent)
};

class TrackDataExportSettingComponent : public ExportSettingPanel
{
public:
    TrackDataExportSettingComponent(const juce::StringArray& extensions, const juce::StringArray& trackNames,
                                    Config& config = Config::getInstance(), DialogService* dialogs = nullptr);

    int getSelectedTrackIndex() const;

    juce::ToggleButton& getTrackToggle(int i) { return *trackToggles[i]; }

    void resized() override;

private:
    juce::OwnedArray<juce::ToggleButton> trackToggles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TrackDataExportSettingComponent)
};
