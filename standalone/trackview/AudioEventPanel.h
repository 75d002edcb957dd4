#pragma once
// The lane of an audio track: one block per audio event. Blocks are selected with a press (Shift or
// Ctrl adds to the selection), dragged to another time or audio track through the enclosing drag
// container, deleted through the "Delete" command, and new events come from a dropped audio file or
// the lane's "Import Audio File" menu item. Message thread only.

#include "standalone/trackview/AudioEventContent.h"
#include "standalone/trackview/TrackEventPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AudioEventPanel : public TrackEventPanel, public juce::FileDragAndDropTarget
{
public:
    // `commands` (may be null) supplies the "Delete" item of the lane's menu.
    AudioEventPanel(int trackIndex, ITrackControl& tracks, double offset, double scale,
                    juce::ApplicationCommandManager* commands);
    ~AudioEventPanel() override;

    void setOffset(double seconds) override;
    void setScale(double pixelsPerSecond) override;
    void refresh() override;
    bool hasSelectedEvents() const override;
    void removeSelectedEvents() override;
    // Deletes every block and creates one per event of the track.
    void rebuild();

    int getNumBlocks() const { return blocks.size(); }
    AudioEventContent* getBlock(int index) const { return blocks[index]; }
    bool isFileHovering() const { return fileHover; }

    // Whether a file of this name can become an audio event (its extension, ignoring case).
    static bool isAudioFileName(const juce::String& path);

    void resized() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragMove(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

private:
    void layoutBlocks();
    void showMenu(bool overBlock, double time);
    void importFile(double time);

    juce::ApplicationCommandManager* commands;
    bool fileHover = false;
    juce::OwnedArray<AudioEventContent> blocks;

    JUCE_DECLARE_WEAK_REFERENCEABLE(AudioEventPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AudioEventPanel)
};
