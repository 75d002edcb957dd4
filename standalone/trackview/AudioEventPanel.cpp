/*
 * Shows a track's audio events as blocks and turns mouse gestures, menu choices and file drops
 * into calls on the track control. The panel listens to the mouse on its blocks, so its handlers
 * get events from the bare lane and from blocks alike and tell them apart by the event's
 * component. Adding or removing an event goes to the track control and leaves the blocks as they
 * are until rebuild runs. Layout reads the event times afresh on each pass.
 */
#include "standalone/trackview/AudioEventPanel.h"

#include "editor/widgets/DialogService.h"
#include "standalone/trackview/ViewGeometry.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{

constexpr int deleteCommand = 4098;

// A fresh manager each time: a static one would outlive JUCE's leak checks.
struct BasicFormats
{
    BasicFormats() { manager.registerBasicFormats(); }
    juce::AudioFormatManager manager;
};

bool isUsableFile(const juce::String& path)
{
    // The absolute path test comes first because juce::File expects an absolute path and asserts
    // on others in debug builds.
    return path.isNotEmpty() && juce::File::isAbsolutePath(path) && juce::File(path).existsAsFile();
}

} // namespace

AudioEventPanel::AudioEventPanel(int index, ITrackControl& trackControl, double startOffset, double startScale,
                                 juce::ApplicationCommandManager* commandManager)
    : TrackEventPanel(index, trackControl, startOffset, startScale), commands(commandManager)
{
    readSelection();
    rebuild();
}

AudioEventPanel::~AudioEventPanel()
{
    // The blocks are members and outlive this body, so the panel takes itself off their listener
    // lists while both still exist.
    for (auto* block : blocks)
        block->removeMouseListener(this);
}

void AudioEventPanel::rebuild()
{
    for (auto* block : blocks)
        block->removeMouseListener(this);
    blocks.clear();
    const int count = tracks.GetNumEvents(trackIndex);
    for (int i = 0; i < count; ++i)
    {
        // The array owns the block. Its event index is fixed for life, so after events are added
        // or removed the indices hold again only once rebuild has run.
        auto* block = blocks.add(std::make_unique<AudioEventContent>(trackIndex, i, tracks, offset, scale));
        addAndMakeVisible(block);
        block->addMouseListener(this, false);
    }
    layoutBlocks();
}

void AudioEventPanel::setOffset(double seconds)
{
    offset = seconds;
    for (auto* block : blocks)
        block->setOffset(seconds);
    layoutBlocks();
    repaint();
}

void AudioEventPanel::setScale(double pixelsPerSecond)
{
    scale = pixelsPerSecond;
    for (auto* block : blocks)
        block->setScale(pixelsPerSecond);
    layoutBlocks();
    repaint();
}

void AudioEventPanel::refresh()
{
    readSelection();
    // Block selection does not outlive the lane's own selection. A lane that is still selected
    // keeps its selected blocks.
    if (!selected)
        for (auto* block : blocks)
            block->setSelected(false);
    layoutBlocks();
    repaint();
}

bool AudioEventPanel::hasSelectedEvents() const
{
    for (auto* block : blocks)
        if (block->isSelected())
            return true;
    return false;
}

void AudioEventPanel::removeSelectedEvents()
{
    // The indices are collected first and handed over in one call, so that no removal shifts an
    // index still to be read.
    juce::Array<int> indices;
    for (auto* block : blocks)
        if (block->isSelected())
            indices.add(block->getEventIndex());
    tracks.RemoveEvents(trackIndex, indices);
}

void AudioEventPanel::resized()
{
    layoutBlocks();
}

void AudioEventPanel::layoutBlocks()
{
    for (auto* block : blocks)
    {
        AudioEventInfo info;
        if (!tracks.GetEventInfo(trackIndex, block->getEventIndex(), info))
        {
            // An event that can't be read leaves its block with empty bounds, so it is not seen or
            // hit, yet the block stays in the array.
            block->setBounds({});
            continue;
        }
        const int x = toX(info.offset);
        // A block that starts left of the lane loses the hidden part of its width. With x at -50
        // and 200 pixels of length it spans 0 to 150. An event that ended before the view gives a
        // negative width, which setBounds turns into 0. Starting at 0 also keeps the waveform
        // right, as the block works out its times from its own x.
        const int w = trackview::clampedPixel(scale * info.length) + juce::jmin(x, 0);
        block->setBounds(juce::jmax(x, 0), 0, juce::jmin(getWidth(), w), getHeight());
    }
}

void AudioEventPanel::paint(juce::Graphics& g)
{
    paintLaneBackground(g);
}

void AudioEventPanel::paintOverChildren(juce::Graphics& g)
{
    if (fileHover)
        paintHoverOutline(g);
}

void AudioEventPanel::mouseDown(const juce::MouseEvent& e)
{
    // Read before the base handler runs, as that may change it. A right press on a lane already
    // selected keeps the block selection, so the menu's Delete can apply to several blocks.
    const bool wasSelected = selected;
    TrackEventPanel::mouseDown(e);
    if (e.mods.isRightButtonDown() && wasSelected)
        return;
    auto* pressed = dynamic_cast<AudioEventContent*>(e.eventComponent);
    if (pressed == nullptr || !blocks.contains(pressed))
        return;
    pressed->setSelected(true);
    // A plain press on one of several selected blocks leaves just that one, so dragging a group
    // needs Shift or Ctrl held at the press.
    if (!e.mods.isShiftDown() && !e.mods.isCtrlDown())
        for (auto* block : blocks)
            if (block != pressed)
                block->setSelected(false);
}

void AudioEventPanel::mouseDrag(const juce::MouseEvent& e)
{
    if (!e.mouseWasDraggedSinceMouseDown())
        return;
    auto* pressed = dynamic_cast<AudioEventContent*>(e.eventComponent);
    if (pressed == nullptr || !blocks.contains(pressed))
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    // Drag events keep coming while the mouse moves, so a drag already under way must not be
    // started again.
    if (container == nullptr || container->isDragAndDropActive())
        return;
    const auto press = e.getEventRelativeTo(this).getMouseDownPosition();
    // The order is fixed: the time at the press, the track index, then the selected event indices.
    // A press at 2.5 s on track 1 with events 0 and 3 selected gives 2.5, 1, 0, 3. Two entries or
    // fewer mean there is no event to drag.
    juce::Array<juce::var> description;
    description.add(toTime(juce::roundToInt(press.x)));
    description.add(trackIndex);
    for (auto* block : blocks)
        if (block->isSelected())
            description.add(block->getEventIndex());
    if (description.size() <= 2)
        return;
    // A transparent pixel serves as the drag image, because JUCE would make a snapshot of the
    // block if given none.
    juce::Image blank(juce::Image::ARGB, 1, 1, true);
    container->startDragging(juce::var(description), pressed, juce::ScaledImage(blank, 1.0), false);
}

void AudioEventPanel::mouseUp(const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
        return;
    const bool overBlock = dynamic_cast<AudioEventContent*>(e.eventComponent) != nullptr;
    // The event may come from a block, so its position is converted to lane coordinates before it
    // becomes a time.
    showMenu(overBlock, toTime(e.getEventRelativeTo(this).getPosition().x));
}

void AudioEventPanel::showMenu(bool overBlock, double time)
{
    juce::PopupMenu menu;
    if (overBlock && commands != nullptr)
        menu.addCommandItem(commands, deleteCommand, TRANS("Delete"));
    constexpr int importItem = 1;
    menu.addItem(importItem, TRANS("Import Audio File"));
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                       [safe = juce::WeakReference<AudioEventPanel>(this), time](int result)
                       {
                           if (safe != nullptr && result == importItem)
                               safe->importFile(time);
                       });
}

void AudioEventPanel::importFile(double time)
{
    DialogService::FileRequest request;
    request.title = TRANS("Import Audio File");
    request.patterns = BasicFormats().manager.getWildcardForAllFormats();
    DialogService::get().chooseFiles(request,
                                     [safe = juce::WeakReference<AudioEventPanel>(this), time](const auto& files)
                                     {
                                         if (safe == nullptr || files.isEmpty())
                                             return;
                                         const auto path = files[0].getFullPathName();
                                         if (path.isNotEmpty() && !files[0].isDirectory())
                                             safe->tracks.AddEvent(safe->trackIndex, path, time);
                                     });
}

bool AudioEventPanel::isAudioFileName(const juce::String& path)
{
    // The dot is looked for in the last path part alone: "/v1.2/readme" has no extension, while
    // "/v1.2/take.wav" gives ".wav".
    const auto name = path.fromLastOccurrenceOf("/", false, false);
    if (!name.containsChar('.'))
        return false;
    const auto extension = name.fromLastOccurrenceOf(".", true, false);
    return BasicFormats().manager.findFormatForFileExtension(extension) != nullptr;
}

bool AudioEventPanel::isInterestedInFileDrag(const juce::StringArray& files)
{
    return !files.isEmpty() && isAudioFileName(files[0]);
}

void AudioEventPanel::fileDragEnter(const juce::StringArray&, int, int)
{
    fileHover = true;
    repaint();
}

void AudioEventPanel::fileDragMove(const juce::StringArray&, int, int)
{
    if (fileHover)
        return;
    fileHover = true;
    repaint();
}

void AudioEventPanel::fileDragExit(const juce::StringArray&)
{
    fileHover = false;
    repaint();
}

void AudioEventPanel::filesDropped(const juce::StringArray& files, int x, int)
{
    // Cleared before the file is checked, so that a rejected drop removes the outline too.
    fileHover = false;
    repaint();
    if (files.isEmpty() || !isUsableFile(files[0]))
        return;
    tracks.AddEvent(trackIndex, files[0], toTime(x));
}
