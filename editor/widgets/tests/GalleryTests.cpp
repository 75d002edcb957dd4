// The look-and-feel's widgets and the status bar in a real window, in both themes, as a screenshot for a
// person to look at.
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"
#include "editor/widgets/StatusBar.h"

#include <gtest/gtest.h>

namespace
{

// A tooltip as the look-and-feel draws it (a real one opens its own window after a delay).
struct TooltipSample : juce::Component
{
    void paint(juce::Graphics& g) override
    {
        getLookAndFeel().drawTooltip(g, juce::String::fromUTF8("ツールチップ Tooltip"), getWidth(), getHeight());
    }
};

// One widget of each kind in a fixed state, so that pictures from different runs can be compared.
struct Gallery : juce::Component
{
    Gallery()
    {
        toggleOn.setToggleState(true, juce::dontSendNotification);
        // Both radios share group 1, so turning A on leaves B off. The disabled one has group 2 to
        // itself and takes no part in that.
        for (auto* radio : {&radioA, &radioB})
            radio->setRadioGroupId(1);
        radioA.setToggleState(true, juce::dontSendNotification);
        disabledRadio.setRadioGroupId(2);
        disabledRadio.setEnabled(false);
        // Item numbers start at 1 because a JUCE combo box uses 0 for nothing selected.
        combo.addItemList({juce::String::fromUTF8("日本語"), "English", juce::String::fromUTF8("简体中文")}, 1);
        combo.setSelectedId(1, juce::dontSendNotification);
        slider.setRange(0.0, 100.0);
        slider.setValue(60.0);
        scrollBar.setRangeLimits(0.0, 100.0);
        // The second number is a length, not an end: the thumb covers 20 to 50 of 100.
        scrollBar.setCurrentRange(20.0, 30.0);
        for (auto* c : std::initializer_list<juce::Component*>{&toggle, &toggleOn, &radioA, &radioB, &disabledRadio,
                                                               &combo, &slider, &scrollBar, &tooltip, &status})
            addAndMakeVisible(c);
        // Calls resized, which places the children.
        setSize(420, 300);
    }
    void resized() override
    {
        toggle.setBounds(10, 10, 180, 24);
        toggleOn.setBounds(200, 10, 180, 24);
        radioA.setBounds(10, 40, 180, 24);
        radioB.setBounds(200, 40, 180, 24);
        disabledRadio.setBounds(10, 70, 180, 24);
        combo.setBounds(10, 100, 200, 26);
        slider.setBounds(10, 136, 400, 30);
        scrollBar.setBounds(10, 176, 400, 18);
        tooltip.setBounds(10, 204, 200, 32);
        // At a height of 300 the bar takes rows 277 to 299; the test samples row 290.
        status.setBounds(0, getHeight() - 23, getWidth(), 23);
    }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(15)); }

    juce::ToggleButton toggle{"Toggle"}, toggleOn{juce::String::fromUTF8("オン")};
    juce::ToggleButton radioA{juce::String::fromUTF8("ラジオ A")}, radioB{juce::String::fromUTF8("라디오 B")};
    juce::ToggleButton disabledRadio{"Disabled"};
    juce::ComboBox combo;
    juce::Slider slider;
    // False makes the bar horizontal.
    juce::ScrollBar scrollBar{false};
    TooltipSample tooltip;
    StatusBar status;
};

} // namespace

TEST(Gallery, WidgetsAndStatusBarInBothThemes)
{
    LookAndFeel_HV lookAndFeel(true);
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    // Cached typefaces may come from the look-and-feel that was the default before. Emptying the
    // cache makes the text ask this one.
    juce::Typeface::clearTypefaceCache();
    // Room for two galleries of 420 x 300 side by side.
    juce::Image both(juce::Image::RGB, 840, 300, true);
    for (bool dark : {true, false})
    {
        // The theme changes while no gallery exists, so each gallery is built and drawn wholly in
        // one theme.
        lookAndFeel.setDarkMode(dark);
        Gallery gallery;
        gallery.status.showMessage(1, "Failed to change notes.");
        editor_testing::WindowDriver driver(gallery);
        const auto image = driver.snapshot();
        ASSERT_EQ(image.getBounds(), gallery.getLocalBounds());
        // The first point lies in the status bar, whose background is dark red while this message
        // shows. The second lies right of the upper toggles, which end at x = 380, and so shows
        // the gallery's own background.
        EXPECT_EQ(image.getPixelAt(3, 290), juce::Colours::red.darker(0.4f));
        EXPECT_EQ(image.getPixelAt(415, 5), lookAndFeel.findColour(15));
        juce::Graphics g(both);
        // Dark goes in the left half and light in the right.
        g.drawImageAt(image, dark ? 0 : 420, 0);
    }
    editor_testing::saveScreenshot(both);
    // The look-and-feel is a local, so it must stop being the default before it is destroyed. The
    // cache is emptied again so that later tests don't get typefaces fetched through it.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    juce::Typeface::clearTypefaceCache();
}
