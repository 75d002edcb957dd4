#pragma once
// The adjust tools: one row per choice of main display panel (note editing, then the timing, volume,
// pitch, vibrato, alpha and huskiness panels), in the order of the tabs, of the saved "SubPanel" bits,
// of the simplified bar's list and of the next- and previous-tab cycle. Built once, on first use, and
// only read afterwards. Also the eye button's two pictures.
//
// Message thread (the icons come from the embedded artwork).

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

struct AdjustToolInfo
{
    juce::String shortName;   // the tab text
    int colourId;             // the tool's colour, a program colour id
    juce::String icon;        // an SVG document, drawn in white
    int panelType;            // the panel's parameter type, -1 for note editing
    juce::CommandID command;  // selects the tool
    juce::String description; // tooltip and command name, English
    bool sidePanel;           // can be shown beside another main panel (its eye can be clicked)
    bool inputExcitation;     // stays usable while the voice's excitation comes from incoming audio
};

const std::vector<AdjustToolInfo>& adjustToolTable();

namespace AdjustToolPictures
{
// An eye in the default black fill.
const juce::String& eye();
// A black square outline, 60 units wide, in a transparent 100 by 100 frame.
const juce::String& emptySquare();
} // namespace AdjustToolPictures
