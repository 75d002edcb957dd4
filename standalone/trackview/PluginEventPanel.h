#pragma once
// The lane of a song track: an overview of the track's sung notes along the time axis, tinted when
// the track is selected; a press selects the track. A score or track file dropped on it, or chosen
// from its "Load File" menu, loads into the track (its kind by the exact extension). Message thread only.

#include "editor/widgets/ScoreImportDialogs.h"
#include "standalone/trackview/TrackEventPanel.h"

class PluginEventPanel : public TrackEventPanel, public juce::FileDragAndDropTarget
{
public:
    PluginEventPanel(int trackIndex, ITrackControl& tracks, double offset, double scale);
    // Closes an open import dialog with 0; its handler then loads nothing.
    ~PluginEventPanel() override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragMove(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // The "Load File" chooser; a chosen regular file loads.
    void chooseFileToLoad();
    // Runs the load of `path`'s kind; a missing file, a folder or an unknown extension is ignored.
    void loadFile(const juce::String& path);
    bool isFileHovering() const { return fileHover; }
    ScoreImportDialogs& getImportDialogs() { return importDialogs; }

    void setOffset(double seconds) override;
    void setScale(double pixelsPerSecond) override;
    void refresh() override;

    void paint(juce::Graphics& g) override;

protected:
    // True while files are dragged over the lane.
    bool fileHover = false;

private:
    void loadTrackFile(const juce::File& file);
    void loadMusicXml(const juce::File& file);

    ScoreImportDialogs importDialogs{*this, true};
    JUCE_DECLARE_WEAK_REFERENCEABLE(PluginEventPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginEventPanel)
};
