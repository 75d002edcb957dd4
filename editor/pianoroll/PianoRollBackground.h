#pragma once
// What lies behind the notes of the piano roll: a row per key coloured by its scale degree in the key
// in force, row separators, the grid lines and the measure and beat lines. The first measure, never
// sung, is neutral; rows outside the voice's recommended range fade towards neutral. Disabled, it has
// the parameter-adjustment screen's look (its own colours, lines only when "line_display_on_adjust_screen"
// is on). Message thread.

#include "document/ControlPanelStatus.h"
#include "document/MainPanelStatus.h"
#include "document/Score.h"

#include "editor/settings/ConstantTables.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PianoRollBackground : public juce::Component, public ControlPanelStatus::QuantizationListener
{
public:
    // Neither is owned; `grid` is the quantization step in clocks.
    PianoRollBackground(const Score* score, const MainPanelStatus* view, int grid);

    void setRecommendedRange(int low, int high);
    // Chooses the tables by the look-and-feel's scheme and the background settings, and reads the switches.
    void applyColourSettings();

    void quantizationChanged(ControlPanelStatus& status) override;
    void paint(juce::Graphics&) override;
    void lookAndFeelChanged() override;

    // The tables in use: key colours (A major, B minor), neutral (C major, D minor), disabled (E).
    struct Tables
    {
        PianoRollPalette keyMajor, keyMinor, neutralMajor, neutralMinor, disabled;
    };
    const Tables& tables() const { return colours; }

private:
    void drawKeyRows(juce::Graphics&, bool enabled);
    void drawQuantizationLines(juce::Graphics&);
    void drawMeasureAndBeatLines(juce::Graphics&);
    void drawRows(juce::Graphics&, double x0, double x1, int shift, bool minor, bool enabled, bool neutralOnly);

    const Score* score;
    const MainPanelStatus* view;
    int grid;
    Tables colours;
    bool lineSwitch = false;
    bool keySwitch = true;
    int recommendedLow = 0, recommendedHigh = 0;
};
