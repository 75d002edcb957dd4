#pragma once
// The start-up colour table: every colour the look-and-feel sets, in the order it sets them, each with
// its dark and light value (32-bit ARGB). Ids below 34 are the program's own colour numbers, which
// components look up with findColour like JUCE's ids; the others are JUCE colour ids. "color_mode" 0
// picks the dark column, any other value the light one. Values derived from others (half-transparent
// accents, brightened and darkened greys, the blended link colour) are stored as computed.

#include <juce_core/juce_core.h>

#include <array>

struct ColourRecord
{
    int id;
    juce::uint32 dark;
    juce::uint32 light;
};

inline constexpr std::array<ColourRecord, 81> ColourScheme{{
    {0, 0xffeb7f00, 0xfff8960a}, // accent; resizer bars
    {1, 0xffeb7f00, 0xfff8960a},         {2, 0xffda2a2a, 0xffda2a2a},
    {3, 0xffc048c0, 0xffc048c0},         {4, 0xff7a40ff, 0xff7a40ff},
    {5, 0xff3a56ff, 0xff3a56ff},         {6, 0xff1dc0c0, 0xff1dc0c0},
    {7, 0xff2c8be0, 0xff2c8be0},         {8, 0xff21d57d, 0xff21d57d},
    {9, 0xff9ee228, 0xff9ee228},         {10, 0xff5b4c7c, 0xff947bca},
    {11, 0xff4a527c, 0xff7b84ca},        {12, 0xff436c6c, 0xff6fafb0},
    {13, 0xff44715b, 0xff71b796},        {14, 0xff647546, 0xffa3bc74},
    {0x1001300, 0xffeb7f00, 0xfff8960a}, // Slider::thumbColourId
    {0x1001310, 0x80eb7f00, 0x80f8960a}, // Slider::trackColourId
    {0x1001200, 0xff505050, 0xffa6a3a6}, // Slider::backgroundColourId
    {0x1001500, 0xff282830, 0xfffafafa}, // Slider::textBoxBackgroundColourId
    {0x1001600, 0xffeb7f00, 0xfff8960a}, // Slider::textBoxHighlightColourId
    {0x1001400, 0xffffffff, 0xff000000}, // Slider::textBoxTextColourId
    {0x1000400, 0xffeb7f00, 0xfff8960a}, // ScrollBar::thumbColourId
    {15, 0xff282830, 0xfffafafa},        // panel background; status bar
    {16, 0xff02020a, 0xffc7cdde},        // deepest background; menu bar
    {17, 0xff6b6b70, 0xff9ea2aa},        {18, 0xff505050, 0xffa6a3a6},
    {19, 0xff303038, 0xffdee3ef},        {20, 0xff606060, 0xff5e6a8c},
    {21, 0xff505050, 0xff818daf},        {22, 0xff393939, 0xffabb3c9},
    {0x1000101, 0xffeb7f00, 0xfff8960a}, // TextButton::buttonOnColourId
    {0x1000100, 0xff505050, 0xffa6a3a6}, // TextButton::buttonColourId
    {0x1000102, 0xffffffff, 0xff000000}, // TextButton::textColourOffId
    {0x1000103, 0xffffffff, 0xff000000}, // TextButton::textColourOnId
    {0x1000b00, 0xff505050, 0xffbfbdbf}, // ComboBox::backgroundColourId
    {0x1000a00, 0xffffffff, 0xff000000}, // ComboBox::textColourId
    {0x1000e00, 0xffffffff, 0xff000000}, // ComboBox::arrowColourId
    {0x1000c00, 0x00000000, 0x00000000}, // ComboBox::outlineColourId
    {0x1000700, 0xff282830, 0xfffafafa}, // PopupMenu::backgroundColourId
    {0x1000900, 0xffeb7f00, 0xfff8960a}, // PopupMenu::highlightedBackgroundColourId
    {0x1000600, 0xffffffff, 0xff000000}, // PopupMenu::textColourId
    {0x1000800, 0xffffffff, 0xff000000}, // PopupMenu::highlightedTextColourId
    {0x1000601, 0xffffffff, 0xff000000}, // PopupMenu::headerTextColourId
    {0x1005800, 0xff282830, 0xfffafafa}, // TabbedComponent::backgroundColourId
    {23, 0xfff17100, 0xfff8960a},        {24, 0xffffa61b, 0xffffbd20},
    {25, 0xffffd400, 0xffffd400},        {26, 0xffffff00, 0xffffff00},
    {27, 0xffb6b6b6, 0xfffafafa},        {28, 0xffa81417, 0xfffd0b0b},
    {29, 0xff663d7f, 0xffefa2c2},        {30, 0xffbfb511, 0xffeb6202},
    {31, 0xffb8540f, 0xfff19d11},        {32, 0xf2ffffff, 0xcc000000},
    {0x1000281, 0xffffffff, 0xff000000},                                      // Label::textColourId
    {0x1000284, 0xffffffff, 0xff000000},                                      // Label::textWhenEditingColourId
    {0x1001b00, 0xff282830, 0xfffafafa},                                      // TooltipWindow::backgroundColourId
    {0x1001c00, 0xffffffff, 0xff000000},                                      // TooltipWindow::textColourId
    {0x1001c10, 0x00ffffff, 0x00000000},                                      // TooltipWindow::outlineColourId
    {33, 0xffffffff, 0xff505050},        {0x1005700, 0xff282830, 0xfffafafa}, // ResizableWindow::backgroundColourId
    {0x1005701, 0xffffffff, 0xff000000},                                      // DocumentWindow::textColourId
    {0x1000200, 0xff303038, 0xffdee3ef},                                      // TextEditor::backgroundColourId
    {0x1000202, 0xffeb7f00, 0xfff8960a},                                      // TextEditor::highlightColourId
    {0x1000203, 0xff000000, 0xffffffff},                                      // TextEditor::highlightedTextColourId
    {0x1000201, 0xffffffff, 0xff000000},                                      // TextEditor::textColourId
    {0x1000af0, 0xff282830, 0xfffafafa},                                      // BubbleComponent::backgroundColourId
    {0x1001800, 0xff282830, 0xfffafafa},                                      // AlertWindow::backgroundColourId
    {0x1001810, 0xffffffff, 0xff000000},                                      // AlertWindow::textColourId
    {0x1001820, 0xff606060, 0xff5e6a8c},                                      // AlertWindow::outlineColourId
    {0x1006501, 0xffffffff, 0xff000000},                                      // ToggleButton::textColourId
    {0x1006502, 0xffffffff, 0xff000000},                                      // ToggleButton::tickColourId
    {0x1006503, 0x80ffffff, 0x80000000},                                      // ToggleButton::tickDisabledColourId
    {0x1001900, 0xff282830, 0xfffafafa},                                      // ProgressBar::backgroundColourId
    {0x1001a00, 0x80eb7f00, 0x80f8960a},                                      // ProgressBar::foregroundColourId
    {0x1000503, 0x80eb7f00, 0x80f8960a}, // TreeView::selectedItemBackgroundColourId
    {0x1000505, 0x0dffffff, 0x0d000000}, // TreeView::evenItemsColourId
    {0x1001f00, 0xff9999ff, 0xff000065}, // HyperlinkButton::textColourId
    {0x1002800, 0xff505050, 0xffbfbdbf}, // ListBox::backgroundColourId
    {0x1002820, 0xffffffff, 0xff000000}, // ListBox::textColourId
    {0x1002810, 0xff606060, 0xff5e6a8c}, // ListBox::outlineColourId
}};

// The look-and-feel's widget background (its V4 scheme's widgetBackground) in each theme.
inline constexpr juce::uint32 widgetBackgroundDark = 0xff02020a;
inline constexpr juce::uint32 widgetBackgroundLight = 0xffc7cdde;

// "color_mode" 0 is the dark theme, any other value the light one.
inline constexpr bool isDarkColourMode(int colourMode)
{
    return colourMode == 0;
}
