#include "editor/widgets/SpeakerSelectionBox.h"

#include "editor/settings/Config.h"
#include "editor/widgets/Artwork.h"
#include "editor/widgets/SpeakerItemComponent.h"
#include "editor/widgets/VoiceItemComponent.h"
#include "services/catalogue/CatalogueFolders.h"

#include <juce_audio_processors/juce_audio_processors.h>

SpeakerSelectionBox::SpeakerSelectionBox(ISpeakerControl* owner, std::vector<SpeakerInformation_V2> list,
                                         std::optional<VoiceInformation_V2> voice, juce::Font nameFont,
                                         std::optional<juce::File> folder)
    : client(owner), voicesFolder(folder ? *folder : Config::getInstance().getSingerVoicesFolder()),
      selectedVoice(std::move(voice)), font(std::move(nameFont))
{
    setTooltip(TRANS("Select Voice"));
    speakers = std::move(list);
    setSpeakerList(speakers);
    // The hint waits until the box first shows; a box that never shows wakes 20 times a second.
    if (!selectedVoice)
        startTimer(50);
}

SpeakerSelectionBox::~SpeakerSelectionBox()
{
    stopTimer();
    // An open list's actions and rows must not outlive the box's use.
    juce::PopupMenu::dismissAllActiveMenus();
}

bool SpeakerSelectionBox::isListed(const SpeakerInformation_V2& speaker) const
{
    return speaker.type == speakerKind;
}

bool SpeakerSelectionBox::isVoiceAllowed(const VoiceInformation_V2& voice) const
{
    return voice.isInstalled(speakerKind) && VoiceItemComponent::isVersionAllowed(voice.activeAfterThisVersion);
}

void SpeakerSelectionBox::dropPicture()
{
    speakerImage.reset();
    pictureUnreadable = false;
}

bool SpeakerSelectionBox::setSelectedVoice(std::optional<VoiceInformation_V2> voice)
{
    if (!voice)
    {
        selectedVoice.reset();
        dropPicture();
        repaint();
        return false;
    }
    if (!selectedVoice || !(*selectedVoice == *voice))
    {
        selectedVoice = std::move(voice);
        dropPicture();
        repaint();
    }
    return true;
}

void SpeakerSelectionBox::setSpeakerList(const std::vector<SpeakerInformation_V2>& list)
{
    juce::PopupMenu::dismissAllActiveMenus();
    if (&list != &speakers)
        speakers = list;
    dropPicture();
    if (client != nullptr)
    {
        const auto copy = speakers; // the owner may answer by replacing the list
        for (const auto& speaker : copy)
        {
            if (!isListed(speaker) || speaker.image.isEmpty())
                continue;
            const auto picture = CatalogueFolders::speakerPictureFile(speaker, voicesFolder);
            if (picture && !picture->existsAsFile())
                client->downloadSpeakerFile(juce::URL(speaker.image), speaker);
        }
    }
    repaint();
}

void SpeakerSelectionBox::updateSpeakerList(const std::vector<SpeakerInformation_V2>& list)
{
    juce::Component::SafePointer<SpeakerSelectionBox> safe(this);
    setSpeakerList(list);
    if (selectedVoice)
        return;
    // Only voices the list shows: never an invalid speaker's or a talker's.
    for (const auto& speaker : speakers)
    {
        if (!isListed(speaker))
            continue;
        for (const auto& voice : speaker.voices)
        {
            if (!isVoiceAllowed(voice))
                continue;
            selectedVoice = voice;
            const auto chosen = voice;
            const bool loaded = client != nullptr && client->selectVoice(chosen);
            if (safe == nullptr)
                return;
            if (!loaded)
            {
                dropPicture();
                selectedVoice.reset();
            }
            repaint();
            return;
        }
    }
    if (isShowing())
        showDownloadHint();
}

juce::PopupMenu SpeakerSelectionBox::buildVoiceList()
{
    const auto usedVoices = client != nullptr ? client->getSelectedVoices() : std::map<juce::Uuid, juce::String>();
    juce::Component::SafePointer<SpeakerSelectionBox> safe(this);
    const VoiceItemComponent::ClientAccess access = [safe]() -> ISpeakerControl*
    { return safe != nullptr ? safe->client : nullptr; };
    const auto typefaceName = font.getTypefaceName();

    juce::PopupMenu menu;
    for (const auto& speaker : speakers)
    {
        if (!isListed(speaker))
            continue;
        juce::PopupMenu submenu;
        bool holdsSelection = false;
        for (auto v = speaker.voices.rbegin(); v != speaker.voices.rend(); ++v)
        {
            const auto& voice = *v;
            const bool ticked = selectedVoice && *selectedVoice == voice;
            holdsSelection = holdsSelection || ticked;
            bool inUse = false;
            if (const auto file = CatalogueFolders::voiceFile(voice, voicesFolder))
                for (const auto& [id, path] : usedVoices)
                    inUse = inUse || path == file->getFullPathName();
            const bool downloading = client != nullptr && client->isVoiceDownloading(voice);

            juce::PopupMenu::Item item(voice.version);
            item.itemID = -1;
            item.isTicked = ticked;
            item.isEnabled = isVoiceAllowed(voice);
            item.customComponent = new VoiceItemComponent(access, downloading, inUse, voice, typefaceName);
            item.action = [safe, voice]
            {
                if (safe != nullptr)
                    safe->pick(voice);
            };
            submenu.addItem(std::move(item));
        }

        juce::PopupMenu::Item item(speaker.name);
        item.itemID = 0;
        item.subMenu = std::make_unique<juce::PopupMenu>(std::move(submenu));
        item.isEnabled = true;
        item.isTicked = holdsSelection;
        if (const auto picture = CatalogueFolders::speakerPictureFile(speaker, voicesFolder);
            picture && picture->existsAsFile() && picture->getSize() <= maxPictureBytes)
            item.image = juce::Drawable::createFromImageFile(*picture);
        item.customComponent =
            new SpeakerItemComponent(speaker.language, speaker.descriptions, speakerImageWidth, speakerRowHeight);
        menu.addItem(std::move(item));
    }
    return menu;
}

juce::Component* SpeakerSelectionBox::hostComponent()
{
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        return editor;
    return getTopLevelComponent();
}

void SpeakerSelectionBox::showVoiceList()
{
    juce::PopupMenu::dismissAllActiveMenus();
    auto menu = buildVoiceList();
    auto* parent = hostComponent();
    menu.showMenuAsync(
        juce::PopupMenu::Options().withParentComponent(parent == this ? nullptr : parent).withTargetComponent(this));
}

void SpeakerSelectionBox::pick(const VoiceInformation_V2& voice)
{
    juce::PopupMenu::dismissAllActiveMenus();
    if (client == nullptr)
        return;
    juce::Component::SafePointer<SpeakerSelectionBox> safe(this);
    const bool loaded = client->selectVoice(voice);
    if (safe == nullptr || loaded)
        return;
    selectedVoice.reset();
    dropPicture();
    repaint();
}

void SpeakerSelectionBox::showDownloadHint()
{
    hint = std::make_unique<juce::BubbleMessageComponent>(150);
    auto* host = hostComponent();
    host->addChildComponent(*hint);

    juce::AttributedString text;
    text.setJustification(juce::Justification::centredLeft);
    text.append(TRANS("Press the Download button in the list of voice libraries to download the voice library.") +
                    "\n" +
                    TRANS("If the downloaded voice library fails to load, press the Delete button to delete the "
                          "voice library and then try downloading it again."),
                juce::Font(15.0f), findColour(juce::TextButton::textColourOffId));
    hint->showAt(this, text, 0, true, false);
    ++hintsShown;
}

void SpeakerSelectionBox::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || !isEnabled())
        return;
    if (event.eventComponent == this)
        showVoiceList();
}

void SpeakerSelectionBox::lookAndFeelChanged()
{
    setTooltip(TRANS("Select Voice"));
}

void SpeakerSelectionBox::timerCallback()
{
    if (!isShowing())
        return;
    stopTimer();
    if (!selectedVoice)
        showDownloadHint();
}

SpeakerSelectionBox::ClosedLayout SpeakerSelectionBox::closedLayout(int w, int h) const
{
    ClosedLayout layout;
    if (h <= 0)
        return layout;
    const int inset = (4 * w) / h;
    layout.area = {inset, 4, std::max(0, w - 2 * inset), std::max(0, h - 8)};
    layout.showsPicture = h > speakerRowHeight / 2 + 8;
    const int aw = layout.area.getWidth();
    layout.nameMargin = h > speakerRowHeight ? std::min(aw, 10) : std::min(aw, 4);
    return layout;
}

void SpeakerSelectionBox::drawArrow(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour main,
                                    juce::Colour outline) const
{
    const float s = std::min(area.getHeight(), 15.0f);
    const float q = std::min(area.getWidth(), 15.0f);
    const float left = area.getRight() - q;
    const float cy = area.getBottom() - s / 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath(left + 3.0f, cy - 2.0f);
    chevron.lineTo(left + q / 2.0f, cy + 3.0f);
    chevron.lineTo(left + q - 3.0f, cy - 2.0f);
    const float alpha = isEnabled() ? 0.9f : 0.2f;
    if (outline.getAlpha() != 0)
    {
        g.setColour(outline.withAlpha(alpha));
        g.strokePath(chevron, juce::PathStrokeType(3.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }
    g.setColour(main.withAlpha(alpha));
    g.strokePath(chevron, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

const SpeakerInformation_V2* SpeakerSelectionBox::findSelectedSpeaker() const
{
    if (!selectedVoice)
        return nullptr;
    for (const auto& speaker : speakers)
        for (const auto& voice : speaker.voices)
            if (voice == *selectedVoice)
                return &speaker;
    return nullptr;
}

juce::String SpeakerSelectionBox::getShownText() const
{
    if (const auto* speaker = findSelectedSpeaker())
        return speaker->name;
    return speakers.empty() ? TRANS("(Not available)") : TRANS("Select Voice");
}

void SpeakerSelectionBox::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (h <= 0 || w <= 0)
        return;
    g.setColour(findColour(juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 2.0f);

    const auto* found = findSelectedSpeaker();
    if (found == nullptr)
    {
        const juce::Rectangle<int> inner(4, 4, std::max(0, w - 8), std::max(0, h - 8));
        g.setColour(findColour(juce::ComboBox::backgroundColourId));
        g.fillRect(inner);
        drawArrow(g, inner.toFloat(), findColour(juce::ComboBox::arrowColourId), juce::Colours::transparentBlack);
        g.setColour(findColour(juce::ComboBox::textColourId));
        g.setFont(font);
        g.drawFittedText(getShownText(), inner, juce::Justification::centred, 3);
        return;
    }

    const auto layout = closedLayout(w, h);
    const auto area = layout.area;
    const int aw = area.getWidth();
    const int ah = area.getHeight();
    g.setColour(juce::Colours::white);
    g.fillRect(juce::Rectangle<float>(static_cast<float>(area.getX()) + 0.5f, 4.5f,
                                      static_cast<float>(std::max(0, aw - 1)),
                                      static_cast<float>(std::max(0, ah - 1))));
    if (layout.showsPicture)
    {
        if (speakerImage == nullptr && !pictureUnreadable)
        {
            const auto file = CatalogueFolders::speakerPictureFile(*found, voicesFolder);
            if (file && file->existsAsFile())
            {
                // A damaged download is read once per list or selection, and a huge one not at all.
                pictureUnreadable = true;
                if (file->getSize() <= maxPictureBytes)
                {
                    ++pictureReads;
                    juce::MemoryBlock data;
                    if (juce::FileInputStream stream(*file); stream.openedOk())
                        stream.readIntoMemoryBlock(data);
                    if (data.getSize() > 0)
                        speakerImage = juce::Drawable::createFromImageData(data.getData(), data.getSize());
                    pictureUnreadable = speakerImage == nullptr;
                }
            }
        }
        const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;
        if (speakerImage != nullptr)
            speakerImage->drawWithin(g, area.toFloat(), placement, 1.0f);
        else if (placeholder != nullptr || (placeholder = Artwork::createDrawable("SpeakerPlaceholder.png")))
            placeholder->drawWithin(g, area.toFloat(), placement, 1.0f);
    }

    const int pad = layout.nameMargin;
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText(font, found->name, static_cast<float>(area.getX() + pad), 4.0f,
                         static_cast<float>((aw - pad) - std::min(aw - pad, 15)), static_cast<float>(ah),
                         juce::Justification::bottomLeft, 1, 0.8f);
    juce::Path name;
    glyphs.createPath(name);
    g.setColour(juce::Colours::white);
    g.strokePath(name, juce::PathStrokeType(3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour(juce::Colours::black);
    g.fillPath(name);
    drawArrow(g, area.toFloat(), juce::Colours::black, juce::Colours::white);
}
