/*
 * Wires the buttons to the play controller and the command manager, and lays out, colours and
 * labels the strip. Clicks go out through the handlers set in the constructor, while changes made
 * elsewhere come back through setPlayingState(), setLoopState() and setTime(), which notify
 * nobody, so the two directions cannot feed each other. The news starts as an empty list and is
 * replaced when the request answers. The unread dot is worked out again from that list and the ids
 * kept in Config whenever either changes here.
 */
#include "standalone/app/ControlPanel.h"

#include "editor/settings/Config.h"
#include "editor/shell/NewsComponent.h"
#include "editor/widgets/Artwork.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr juce::CommandID kUndo = juce::StandardApplicationCommandIDs::undo;
constexpr juce::CommandID kRedo = juce::StandardApplicationCommandIDs::redo;
// These four ids serve only to look up tooltips here; the clicks call the controller without going
// through a command.
constexpr juce::CommandID kPlay = 0x2005;
constexpr juce::CommandID kStop = 0x2006;
constexpr juce::CommandID kToStart = 0x2007;
constexpr juce::CommandID kLoop = 0x2009;

// Colour ids to look up in the look and feel, not colour values.
constexpr int kPanelColour = 15;
constexpr int kIconColour = 33;
constexpr int kTimeBlockWidth = 100;
constexpr int kNewsWidth = 400;
constexpr int kNewsTop = 40;

constexpr int kAllEdges = juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight |
                          juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom;

juce::String artworkText(const char* fileName)
{
    return Artwork::getData(fileName).toString();
}

// Returns null for text that is not XML or has another root, and callers then leave the button's
// images alone.
std::unique_ptr<juce::Drawable> parseIcon(const juce::String& svgText)
{
    const auto xml = juce::parseXML(svgText);
    if (xml == nullptr || xml->getTagName() != "svg")
        return nullptr;
    return juce::Drawable::createFromSVG(*xml);
}

} // namespace

ControlPanel::ControlPanel(IPlayControl& playControl, juce::ApplicationCommandManager* commands, Config& settings,
                           std::shared_ptr<NewsSource> news)
    : control(playControl), commandManager(commands), config(settings)
{
    JUCE_ASSERT_MESSAGE_THREAD
    for (auto [button, id] : {std::pair{&undoButton, kUndo}, std::pair{&redoButton, kRedo}})
    {
        button->setEdgeIndent(3);
        // The last argument lets the button make its own tooltip from the command, which is why
        // updateIcons() sets none for undo and redo.
        button->setCommandToTrigger(commandManager, id, true);
        button->setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button->setWantsKeyboardFocus(false);
        addAndMakeVisible(*button);
    }
    for (auto* button : {&playButton, &stopButton, &toStartButton, &loopButton})
    {
        button->setEdgeIndent(3);
        button->setConnectedEdges(kAllEdges);
        addAndMakeVisible(*button);
    }

    // JUCE flips the toggle before it calls onClick, so the handlers below read the state after
    // the click.
    for (auto* button : {&playButton, &stopButton, &loopButton})
        button->setClickingTogglesState(true);
    // In one radio group, turning either button on turns the other off, and clicking a button that
    // is already on leaves it on.
    playButton.setRadioGroupId(1, juce::dontSendNotification);
    stopButton.setRadioGroupId(1, juce::dontSendNotification);
    stopButton.setToggleState(true, juce::dontSendNotification);
    stopButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xff305ba6));
    playButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xff9acd32));
    loopButton.setToggleState(false, juce::dontSendNotification);
    loopButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xff305ba6));

    // The controller is told not to report back what the panel already shows.
    playButton.onClick = [this]
    {
        // A click on stop turns this button off and runs this handler too; only the button that
        // was turned on may act.
        if (playButton.getToggleState())
            control.TransportPlay(true, false);
    };
    stopButton.onClick = [this]
    {
        // Likewise, a click on play runs this handler with the toggle off, and going on would stop
        // what was just started.
        if (!stopButton.getToggleState())
            return;
        // The first press stops playback; a press while already stopped goes back to the start
        // position.
        if (control.IsPlaying())
            control.TransportPlay(false, false);
        else
            control.MoveToStartPosition();
    };
    toStartButton.onClick = [this] { control.MoveToStartPosition(); };
    loopButton.onClick = [this]
    {
        const auto range = control.GetLoopRange();
        // An empty range cannot be looped, so the button springs back and the call below passes
        // false.
        if (range.start == range.end)
            loopButton.setToggleState(false, juce::dontSendNotification);
        control.TransportLoop(loopButton.getToggleState(), false);
    };

    timeLabel.setText(TRANS("SECONDS"), juce::dontSendNotification);
    timeLabel.setFont(juce::Font(10.0f, juce::Font::plain));
    timeLabel.setJustificationType(juce::Justification::centredTop);
    timeText.setFont(juce::Font(18.0f, juce::Font::plain));
    timeText.setJustificationType(juce::Justification::centred);
    for (auto* label : {&timeLabel, &timeText})
    {
        label->setEditable(false, false, false);
        label->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible(*label);
    }

    addAndMakeVisible(newsButton);
    // Nothing waits for the service: the list and its badge come when the answer does.
    newsButton.setUnreadMark(newsList.hasUnread(config.getAlreadyReadNewsList()));
    newsButton.onClick = [this] { showNews(); };
    // The safe pointer turns null when the panel is destroyed, so a late answer is dropped.
    newsRequest =
        std::make_unique<NewsRequest>(std::move(news),
                                      [safe = juce::Component::SafePointer<ControlPanel>(this)](const NewsList& list)
                                      {
                                          if (auto* self = safe.getComponent())
                                              self->newsArrived(list);
                                      });

    setTime(0.0);
    updateIcons();
}

ControlPanel::~ControlPanel()
{
    JUCE_ASSERT_MESSAGE_THREAD
    undoButton.setCommandToTrigger(nullptr, kUndo, false);
    redoButton.setCommandToTrigger(nullptr, kRedo, false);
    // Ended explicitly, while the list, the button and the other members are all still there.
    newsRequest.reset();
}

void ControlPanel::setPlayingState(bool playing)
{
    playButton.setToggleState(playing, juce::dontSendNotification);
    // Both are set, because turning one radio button off does not turn the other on.
    stopButton.setToggleState(!playing, juce::dontSendNotification);
}

void ControlPanel::setLoopState(bool on)
{
    loopButton.setToggleState(on, juce::dontSendNotification);
}

juce::String ControlPanel::formatTime(double seconds)
{
    // Whole milliseconds first, so that 1.001 s (48048 samples at 48 kHz) shows its last millisecond;
    // the epsilon takes up the binary representation's shortfall. A position that is not a finite
    // non-negative time shows as zero.
    constexpr double kLongest = 9.0e15;
    double total = std::floor(seconds * 1000.0 + 1e-6);
    // Written as a negated test so that NaN, which fails any comparison, becomes zero as well.
    if (!(total >= 0.0))
        total = 0.0;
    // Keeps the value well inside the range of long long, where the cast below is defined.
    total = juce::jmin(total, kLongest);
    const auto ms = static_cast<long long>(total);
    // 3725250 ms gives 62 minutes, 5 seconds and 250 ms, shown as "62:05.250"; there is no hours
    // field.
    return juce::String::formatted("%02lld:%02lld.%03lld", ms / 60000, ms / 1000 % 60, ms % 1000);
}

void ControlPanel::setTime(double seconds)
{
    timeText.setText(formatTime(seconds), juce::dontSendNotification);
}

juce::String ControlPanel::tooltipFor(juce::CommandID commandId) const
{
    if (commandManager == nullptr)
        return {};
    const auto* info = commandManager->getCommandForID(commandId);
    if (info == nullptr)
        return {};
    // A command described as "Play" with the keys F5 and P gives "Play [F5] [P]". Without a
    // manager, or for a command it does not know, the tooltip is empty.
    auto text = info->description.isNotEmpty() ? info->description : info->shortName;
    if (auto* mappings = commandManager->getKeyMappings())
        for (const auto& key : mappings->getKeyPressesAssignedToCommand(commandId))
            text << " [" << key.getTextDescription() << "]";
    return text;
}

void ControlPanel::setUpTransportButton(juce::DrawableButton& button, juce::CommandID commandId,
                                        const juce::String& svgText)
{
    button.setTooltip(tooltipFor(commandId));
    button.setColour(juce::TextButton::buttonColourId, getLookAndFeel().findColour(kPanelColour));
    // Parsed twice because replaceColour() changes the drawing itself: the normal image takes the
    // theme's icon colour, while the one for the on state keeps the white of the SVG.
    auto normal = parseIcon(svgText);
    auto on = parseIcon(svgText);
    if (normal == nullptr || on == nullptr)
        return;
    normal->replaceColour(juce::Colours::white, getLookAndFeel().findColour(kIconColour));
    // The button makes its own copies, so both drawings may go at the end of this method.
    button.setImages(normal.get(), nullptr, nullptr, nullptr, on.get());
}

// The colours are fixed into the images here, so this has to run again whenever the look and feel
// changes.
void ControlPanel::updateIcons()
{
    setUpTransportButton(playButton, kPlay, artworkText("TransportPlay.svg"));
    setUpTransportButton(stopButton, kStop, artworkText("TransportStop.svg"));
    setUpTransportButton(toStartButton, kToStart, artworkText("TransportToStart.svg"));
    setUpTransportButton(loopButton, kLoop, artworkText("TransportLoop.svg"));
    for (auto [button, file] : {std::pair{&undoButton, "EditUndo.svg"}, std::pair{&redoButton, "EditRedo.svg"}})
    {
        if (auto icon = parseIcon(artworkText(file)))
        {
            icon->replaceColour(juce::Colours::white, getLookAndFeel().findColour(kIconColour));
            button->setImages(icon.get());
        }
        button->setColour(juce::TextButton::buttonColourId, getLookAndFeel().findColour(kPanelColour));
    }
}

void ControlPanel::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(kPanelColour));
}

void ControlPanel::resized()
{
    // At 1000 by 40, undo and redo take x 0 and 40, the group starts at (1000 - 160 - 100) / 2 =
    // 370 and ends at 630, and news sits at 960. The time column is split into 10 pixels for the
    // label and 30 for the digits.
    const int w = getWidth();
    const int h = getHeight();
    const int s = juce::jmin(w, h);
    undoButton.setBounds(0, 0, s, h);
    // When the panel is narrower than two squares, redo gets only the width that undo leaves.
    redoButton.setBounds(s, 0, juce::jmin(w - s, h), h);
    // Centred as one group; a panel too narrow for it lets it run past the left edge.
    const int d = (w - 4 * h - kTimeBlockWidth) / 2;
    toStartButton.setBounds(d, 0, h, h);
    stopButton.setBounds(d + h, 0, h, h);
    playButton.setBounds(d + 2 * h, 0, h, h);
    loopButton.setBounds(d + 3 * h, 0, h, h);
    timeLabel.setBounds(d + 4 * h, 0, kTimeBlockWidth, h / 4);
    timeText.setBounds(d + 4 * h, h / 4, kTimeBlockWidth, 3 * h / 4);
    newsButton.setBounds(w - s, 0, s, h);
}

void ControlPanel::lookAndFeelChanged()
{
    updateIcons();
}

void ControlPanel::newsArrived(const NewsList& list)
{
    newsList = list;
    newsHasArrived = true;
    newsButton.setUnreadMark(newsList.hasUnread(config.getAlreadyReadNewsList()));
}

juce::Array<int> ControlPanel::mergeReadList(const juce::Array<int>& reported, const juce::Array<int>& stored,
                                             const NewsList& shown)
{
    // Entries the service no longer lists (or did not list this time) keep their mark, so that they do not
    // come back unread; the reported ones come first, so that the bound drops the oldest.
    auto merged = reported;
    // With reported 5, 6, stored 6, 3, 2 and shown 5, 6, 2, the result is 5, 6, 3. Id 3 is kept
    // because it is not listed, while 2 is listed but was not reported, so it counts as unread
    // again.
    for (const int id : stored)
    {
        const bool listed = std::any_of(shown.entries.begin(), shown.entries.end(),
                                        [id](const NewsInformation& entry) { return entry.id == id; });
        if (!listed && !merged.contains(id))
            merged.add(id);
    }
    // Cuts from the end: of 1003 ids the last 3 go.
    if (merged.size() > maxStoredReadIds)
        merged.removeRange(maxStoredReadIds, merged.size() - maxStoredReadIds);
    return merged;
}

void ControlPanel::newsRead(const juce::Array<int>& readIds)
{
    // Nothing fetched: the panel reported nothing worth keeping, and the stored list stays whole.
    if (newsList.entries.empty())
        return;
    const auto merged = mergeReadList(readIds, config.getAlreadyReadNewsList(), newsList);
    config.setAlreadyReadNewsList(merged);
    // Uses the list just stored, so the dot agrees with what the next opening will read.
    newsButton.setUnreadMark(newsList.hasUnread(merged));
}

void ControlPanel::showNews()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;
    const int pw = parent->getWidth();
    const int ph = parent->getHeight();
    // A parent 700 high leaves 660 below the strip; one shorter than 40 gives 0 rather than a
    // negative height.
    const int height = juce::jmax(0, ph - kNewsTop);
    auto news = std::make_unique<NewsComponent>(newsList, config.getAlreadyReadNewsList(), kNewsWidth, height, 31,
                                                juce::Font(15.0f, juce::Font::plain), config.getDisplayLanguage());
    news->setSize(kNewsWidth, height);
    // The box lives in the parent and can outlast this panel, hence the safe pointer.
    news->onReadListReported = [safe = juce::Component::SafePointer<ControlPanel>(this)](const juce::Array<int>& ids)
    {
        if (auto* self = safe.getComponent())
            self->newsRead(ids);
    };
    // The button's bounds are relative to this panel; adding the panel's position puts them in the
    // parent's coordinates, which the box uses.
    const auto target = newsButton.getBounds() + getPosition();
    auto& box = juce::CallOutBox::launchAsynchronously(std::move(news), target, parent);
    box.setArrowSize(0.0f);
    box.setDismissalMouseClicksAreAlwaysConsumed(true);
    // Launching fitted the box to the whole parent; this narrows the area to its right edge. A
    // parent 1000 wide gives x 600 and width 400, and one 300 wide gives x 0 and width 300.
    box.updatePosition(target, {pw - juce::jmin(pw, kNewsWidth), kNewsTop, juce::jmin(kNewsWidth, pw), height});
}
