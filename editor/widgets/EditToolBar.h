#pragma once
// The six edit-tool buttons of a song track's control strip (Selection, Bulk Selection, Draw, Line,
// Eraser, Split and Join). The bar keeps no tool of its own: a click or a wheel step invokes the tool's
// command (34 + tool) asynchronously, and the command's target stores the tool and sets the toggles back
// here with setSelectedTool. Tooltips show the tool's name and every key mapped to its command; icons
// are white artwork recoloured to colour 33.
//
// Message thread. The command manager must outlive the bar.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class EditToolBar : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int toolCount = 6;

    explicit EditToolBar(juce::ApplicationCommandManager& commandManager);
    ~EditToolBar() override;

    // Turns button `tool` on and the others off, without notification; a value outside 0-5 turns
    // every button off.
    void setSelectedTool(int tool);

    juce::DrawableButton& getButton(int tool) const { return *buttons[static_cast<size_t>(tool)]; }

    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void lookAndFeelChanged() override;
    void paint(juce::Graphics&) override {}
    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    void setUpButton(int tool);
    void invokeTool(int tool);

    juce::ApplicationCommandManager& commandManager;
    std::array<std::unique_ptr<juce::DrawableButton>, toolCount> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EditToolBar)
};
