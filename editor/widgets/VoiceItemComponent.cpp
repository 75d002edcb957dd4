/*
 * Shows one voice as a menu row whose button follows the state of the menu item. The constructor
 * sets icons and click handlers but leaves the buttons hidden; paint calls updateButtons, which
 * picks one from the version check, the item's flags and the download state. While downloading is
 * true a timer repaints the row, and each paint asks the client for the current progress. The
 * client is called afresh on each use and its result tested for null, since the owner can be gone
 * by then.
 */
#include "editor/widgets/VoiceItemComponent.h"

#include "document/ParameterTrees.h"
#include "editor/settings/Config.h"
#include "editor/widgets/Artwork.h"

#include <voxtrel/BuildConstants.h>

namespace
{

// An unknown artwork name leaves the button without an image. setImages copies the drawable, so
// the local one may be freed on return.
void setIcon(juce::DrawableButton& button, const char* artwork)
{
    if (auto image = Artwork::createDrawable(artwork))
        button.setImages(image.get());
}

} // namespace

// Member order matters: versionAllowed reads voiceToShow before it is moved into voice, and
// installable reads voice after that move. Reordering the declarations in the class could break
// either.
VoiceItemComponent::VoiceItemComponent(ClientAccess clientAccess, bool isDownloading, bool isInUse,
                                       VoiceInformation_V2 voiceToShow, juce::String typeface)
    : juce::PopupMenu::CustomComponent(true), downloading(isDownloading),
      versionAllowed(isVersionAllowed(voiceToShow.activeAfterThisVersion)), client(std::move(clientAccess)),
      voice(std::move(voiceToShow)), typefaceName(std::move(typeface)), inUse(isInUse),
      // Names that would leave the voices folder are never downloaded.
      installable(voice.isInstallable(1) || voice.isInstallable(2))
{
    for (auto* button : {&downloadButton, &deleteButton, &webButton})
        addChildComponent(button);

    downloadButton.setTooltip(TRANS("Download Voice"));
    setIcon(downloadButton, "VoiceDownload.svg");
    if (downloading)
        startTimer(100);

    downloadButton.onClick = [this]
    {
        if (!installable)
            return;
        if (getItem() != nullptr)
            if (auto* owner = client ? client() : nullptr)
                owner->downloadVoice(voice);
        // Set at once, without waiting for the client to report progress. The updateButtons call
        // then hides the Download button, so a second click cannot start the download again.
        downloading = true;
        startTimer(100);
        updateButtons();
        repaint();
    };
    setIcon(deleteButton, "VoiceDelete.svg");
    deleteButton.onClick = [this]
    {
        if (auto* owner = client ? client() : nullptr)
            owner->deleteVoice(voice);
    };
    setIcon(webButton, "VoiceWebPage.png");
    webButton.onClick = []
    {
        if (const auto page = webPageToOpen(Config::getInstance().getDownloadUrl()))
            page->launchInDefaultBrowser();
    };
}

VoiceItemComponent::~VoiceItemComponent()
{
    stopTimer();
}

bool VoiceItemComponent::isVersionAllowed(const juce::String& activeAfterThisVersion)
{
    // A comparison result of 0 passes, so a voice that names exactly this version is allowed.
    return activeAfterThisVersion.isEmpty() ||
           CompareVersionStrings(voxtrel::build::editorVersion, activeAfterThisVersion.toStdString()) >= 0;
}

std::optional<juce::URL> VoiceItemComponent::webPageToOpen(const juce::String& address)
{
    const juce::URL url(address);
    if (address.isEmpty() || url.getScheme() != "https" || url.getDomain().isEmpty())
        return std::nullopt;
    return url;
}

float VoiceItemComponent::spinnerStartAngle(juce::int64 milliseconds)
{
    // The second modulo keeps the step within 0 to 9 for negative times too: -50 gives 950 and
    // step 9, while 1234 gives 234, step 2 and an angle of 0.4 pi. A full turn takes one second.
    const auto step = static_cast<int>(((milliseconds % 1000) + 1000) % 1000 / 100);
    return static_cast<float>(step) * juce::MathConstants<float>::twoPi / 10.0f;
}

void VoiceItemComponent::updateButtons()
{
    const auto* item = getItem();
    if (item == nullptr)
    {
        for (auto* button : {&downloadButton, &deleteButton, &webButton})
            button->setVisible(false);
        return;
    }
    // The version check goes first, so a voice that needs a newer editor offers only the web page,
    // even when its item is enabled.
    if (!versionAllowed)
    {
        downloadButton.setVisible(false);
        deleteButton.setVisible(false);
        webButton.setVisible(true);
    }
    else
    {
        webButton.setVisible(false);
        if (item->isEnabled)
        {
            downloadButton.setVisible(false);
            deleteButton.setVisible(true);
            deleteButton.setEnabled(!item->isTicked && !inUse);
        }
        else
        {
            downloadButton.setVisible(!downloading && installable);
            deleteButton.setVisible(false);
        }
    }
    deleteButton.setTooltip(item->isTicked || inUse ? TRANS("Selected voice cannot be deleted")
                                                    : TRANS("Delete Voice"));
    // XXX is replaced after translation, so a translated text has to keep that marker.
    webButton.setTooltip(versionAllowed ? juce::String()
                                        : TRANS("To use this voice, click on the button to go to the download page "
                                                "and update your editor to version XXX or higher.")
                                              .replace("XXX", voice.activeAfterThisVersion));
}

void VoiceItemComponent::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (const auto* item = getItem())
    {
        g.fillAll(findColour(16));
        getLookAndFeel().drawPopupMenuItem(g, getLocalBounds(), item->isSeparator, item->isEnabled, isItemHighlighted(),
                                           item->isTicked, false, item->text, item->shortcutKeyDescription,
                                           item->image.get(), item->colour != juce::Colour() ? &item->colour : nullptr);
    }
    updateButtons();

    if (!downloading)
        return;
    // For a row 200 wide and 30 high the box starts at x 168 and measures 29 by 24. The arc covers
    // an eighth of a turn from the start angle.
    const int m = std::min(w, 35);
    const juce::Rectangle<float> box(static_cast<float>(w - m + 3), 3.0f, static_cast<float>(std::max(0, m - 6)),
                                     static_cast<float>(std::max(0, h - 6)));
    const float start = spinnerStartAngle(juce::Time::currentTimeMillis());
    juce::Path arc;
    arc.addCentredArc(box.getCentreX(), box.getCentreY(), box.getWidth() / 2.0f, box.getHeight() / 2.0f, 0.0f, start,
                      start + juce::MathConstants<float>::pi / 4.0f, true);
    g.setColour(findColour(0));
    g.strokePath(arc, juce::PathStrokeType(3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const int percent = [this]
    {
        auto* owner = client ? client() : nullptr;
        return owner != nullptr ? owner->getDownloadProgress(voice) : 0;
    }();
    auto font = getLookAndFeel().getPopupMenuFont();
    font.setTypefaceName(typefaceName);
    font.setHeight(juce::jlimit(0.1f, 10000.0f, font.getHeight() - 3.0f));
    font.setBold(true);
    g.setFont(font);
    g.drawText(juce::String(percent) + "%", box, juce::Justification::centred, true);
}

void VoiceItemComponent::resized()
{
    const int c = std::max(0, getWidth() - 10);
    const int s = std::min(c, 25);
    // For a width of 200 the slot runs from x 170 to 195. The three buttons can share it because
    // updateButtons shows at most one at a time.
    const juce::Rectangle<int> slot(c - s + 5, 5, s, std::max(0, getHeight() - 10));
    for (auto* button : {&downloadButton, &deleteButton, &webButton})
        button->setBounds(slot);
}

void VoiceItemComponent::getIdealSize(int& idealWidth, int& idealHeight)
{
    if (const auto* item = getItem())
        getLookAndFeel().getIdealPopupMenuItemSize(item->text, item->isSeparator, 35, idealWidth, idealHeight);
    idealWidth += 25;
}
