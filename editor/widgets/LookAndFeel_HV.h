#pragma once
// The program's one look-and-feel: JUCE's V4 with the dark or light colours of the start-up colour
// table (program colours 0 to 33 and JUCE's ids), radio-style toggle buttons, a slim combo-box chevron,
// a flat menu bar, square-backed tooltips, borderless call-outs, accent resizer bars, scroll bars
// with arrow buttons, message boxes whose icon lies whole inside the box, and progress bars that fill
// as a bar from 0 %. Fonts of the default sans-serif family and "Arial" (which panels name and Linux
// lacks) resolve to the installed "Noto Sans CJK JP", so Japanese, Korean and Chinese text shows as
// glyphs rather than boxes; that needs it to be the default look-and-feel, as JUCE asks the default one
// for typefaces. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class LookAndFeel_HV : public juce::LookAndFeel_V4
{
public:
    // dark: "color_mode" is 0.
    explicit LookAndFeel_HV(bool dark);

    virtual void setDarkMode(bool dark);
    bool isDarkMode() const { return dark; }

    // Sets every colour of the table for the current theme, then the V4 scheme's widget background.
    void applyColourScheme();

    bool areScrollbarButtonsVisible() override { return true; }
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;
    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                      int buttonH, juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    void drawMenuBarBackground(juce::Graphics&, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent&) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;
    int getCallOutBoxBorderSize(const juce::CallOutBox&) override { return 0; }
    float getCallOutBoxCornerSize(const juce::CallOutBox&) override { return 0.0f; }
    void drawStretchableLayoutResizerBar(juce::Graphics&, int w, int h, bool isVerticalBar, bool isMouseOver,
                                         bool isMouseDragging) override;
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font&) override;
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    void drawProgressBar(juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                         const juce::String& textToShow) override;

    // The CJK face of the installation's font files (regular or bold collection), loaded once; nullptr
    // when the file is missing or unreadable.
    static juce::Typeface::Ptr cjkTypeface(bool bold);

private:
    bool dark;
};
