/*
 * Ties each tool number to a table row, a button and a command id, and turns clicks and wheel
 * steps into that command. The buttons form one radio group, so turning one on turns off the one
 * before. The command's target is expected to answer through setSelectedTool, which changes the
 * toggles silently and so cannot start another command.
 */
#include "editor/widgets/EditToolBar.h"

#include "editor/widgets/Artwork.h"
#include "editor/widgets/CommandTable.h"

namespace
{

// A row's position in the table below is the tool number, so reordering rows also changes which
// command a button invokes.
struct Tool
{
    const char* name; // tooltip text and command name
    const char* componentName;
    const char* icon; // artwork file
};

constexpr std::array<Tool, EditToolBar::toolCount> tools{{
    {"Selection Tool", "selection tool button", "ToolSelection.svg"},
    {"Bulk Selection Tool", "bulk selection tool button", "ToolBulkSelection.svg"},
    {"Draw Tool", "draw tool button", "ToolDraw.svg"},
    {"Line Tool", "line tool button", "ToolLine.svg"},
    {"Eraser Tool", "eraser tool button", "ToolEraser.svg"},
    {"Split and Join Tool", "split tool button", "ToolSplitAndJoin.svg"},
}};

constexpr int drawTool = 2;
// Both ids are looked up with findColour, so the look-and-feel in use has to define them.
constexpr int panelBackgroundColourId = 15;
constexpr int iconColourId = 33;

} // namespace

EditToolBar::EditToolBar(juce::ApplicationCommandManager& manager) : commandManager(manager)
{
    setName("edit tool bar");
    for (int tool = 0; tool < toolCount; ++tool)
    {
        auto& button = buttons[static_cast<size_t>(tool)];
        button = std::make_unique<juce::DrawableButton>(tools[static_cast<size_t>(tool)].componentName,
                                                        juce::DrawableButton::ImageOnButtonBackground);
        addAndMakeVisible(*button);
        // JUCE looks for the group's other members among the parent's children, which is why the
        // button is added to the bar first.
        button->setRadioGroupId(1, juce::sendNotification);
        button->addListener(this);
        button->setClickingTogglesState(true);
        setUpButton(tool);
    }
    for (auto& button : buttons)
        button->setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    // Draw is shown as chosen until setSelectedTool says otherwise; no notification, so building
    // the bar invokes no command.
    buttons[drawTool]->setToggleState(true, juce::dontSendNotification);
}

EditToolBar::~EditToolBar()
{
    for (auto& button : buttons)
        button->removeListener(this);
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
        it->reset();
}

void EditToolBar::setSelectedTool(int tool)
{
    // A number such as -1 equals no index, which is how every button ends up off. Sending
    // notifications here would invoke the command again from its own target.
    for (int i = 0; i < toolCount; ++i)
        buttons[static_cast<size_t>(i)]->setToggleState(i == tool, juce::dontSendNotification);
}

// Runs at construction and again on each look-and-feel change, because the colours are copied into
// the button and its icon and would otherwise stay those of the old theme.
void EditToolBar::setUpButton(int tool)
{
    auto& button = *buttons[static_cast<size_t>(tool)];
    const auto& info = tools[static_cast<size_t>(tool)];
    const juce::CommandID command = SongEditorCommandIds::firstEditTool + tool;

    juce::String tooltip = juce::translate(info.name);
    // Appends one bracket per key: a Draw Tool mapped to D and F2 reads "Draw Tool [D] [F2]".
    if (auto* mappings = commandManager.getKeyMappings())
        for (const auto& press : mappings->getKeyPressesAssignedToCommand(command))
            tooltip << " [" << press.getTextDescription() << "]";
    button.setTooltip(tooltip);

    button.setColour(juce::TextButton::buttonColourId, findColour(panelBackgroundColourId));

    const auto svg = Artwork::getData(info.icon).toString();
    if (auto xml = juce::parseXML(svg); xml != nullptr && xml->hasTagName("svg"))
    {
        if (auto drawable = juce::Drawable::createFromSVG(*xml))
        {
            // Recolouring has to come before setImages, which makes its own copies of the
            // drawable; the local one is then free to go.
            drawable->replaceColour(juce::Colours::white, findColour(iconColourId));
            button.setImages(drawable.get());
            return;
        }
    }
    // Reached when the artwork is missing or is not SVG: the button loses any earlier icon but
    // still works.
    button.setImages(nullptr);
}

void EditToolBar::lookAndFeelChanged()
{
    for (int tool = 0; tool < toolCount; ++tool)
        setUpButton(tool);
}

void EditToolBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Two columns of three when the bar is at least 1.5 times as high as wide, otherwise three
    // columns of two. At 60 x 90 a side is 30 and tool 3 sits at (30, 30); at 90 x 60 the side is
    // again 30 but tool 3 sits at (0, 30).
    if (static_cast<double>(h) >= 1.5 * static_cast<double>(w))
    {
        const int s = w / 2;
        for (int tool = 0; tool < toolCount; ++tool)
            buttons[static_cast<size_t>(tool)]->setBounds((tool % 2) * s, (tool / 2) * s, s, s);
    }
    else
    {
        const int s = w / 3;
        for (int tool = 0; tool < toolCount; ++tool)
            buttons[static_cast<size_t>(tool)]->setBounds((tool % 3) * s, (tool / 3) * s, s, s);
    }
}

void EditToolBar::invokeTool(int tool)
{
    commandManager.invokeDirectly(SongEditorCommandIds::firstEditTool + tool, true);
}

void EditToolBar::buttonClicked(juce::Button* button)
{
    for (int tool = 0; tool < toolCount; ++tool)
    {
        if (button != buttons[static_cast<size_t>(tool)].get())
            continue;
        // The radio group sends a click from the button it turns off as well: only the one left on
        // names the chosen tool.
        if (button->getToggleState())
            invokeTool(tool);
        return;
    }
}

void EditToolBar::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Undoes the system's reversed scrolling, so the same wheel movement steps the same way under
    // either setting.
    const float d = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    int current = -1;
    for (int tool = 0; tool < toolCount && current < 0; ++tool)
        if (buttons[static_cast<size_t>(tool)]->getToggleState())
            current = tool;
    if (current < 0)
        return;
    // Wheel up goes to the previous tool and wraps: from 0, (0 + 5) % 6 gives 5. Adding toolCount
    // - 1 avoids the negative remainder that subtracting 1 would give there. Going down from 5
    // gives 6 % 6 = 0.
    const int next = d > 0.0f ? (current + toolCount - 1) % toolCount : (current + 1) % toolCount;
    invokeTool(next);
}
