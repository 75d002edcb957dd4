// The voice selection box of a song track and its list rows, in real windows: catalogue records built
// here, a voices folder under ${TMPDIR:-/tmp} with files made by the test, and a recording owner that
// checks what the box asks for. Menus are inspected as built and driven through the window.
#include "editor/testing/PanelStage.h"
#include "editor/testing/Pump.h"
#include "editor/testing/RecordingSpeakerControl.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/SpeakerItemComponent.h"
#include "editor/widgets/SpeakerSelectionBox.h"
#include "editor/widgets/VoiceItemComponent.h"
#include "services/catalogue/CatalogueFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

using editor_testing::pumpFor;
using editor_testing::pumpUntil;
using editor_testing::RecordingSpeakerControl;
using editor_testing::WindowDriver;

// A fresh "voices" folder under ${TMPDIR:-/tmp}, with a sentinel file beside it and one inside it.
struct VoicesFolder
{
    // Makes the folders and both sentinels, and registers itself as the folder for later records.
    // The checks are EXPECT because a fatal assertion returns from its function and cannot be used
    // in a constructor.
    VoicesFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        // An unset and an empty TMPDIR both fall back to /tmp. The random id in the name gives
        // each test a folder of its own.
        root = juce::File(tmp != nullptr && *tmp != 0 ? tmp : "/tmp")
                   .getChildFile("voxtrel-voicebox-" + juce::Uuid().toString());
        voices = root.getChildFile("voices");
        EXPECT_TRUE(voices.createDirectory());
        latest() = voices;
        EXPECT_TRUE(outsideSentinel().replaceWithText("keep"));
        EXPECT_TRUE(insideSentinel().replaceWithText("keep"));
    }
    ~VoicesFolder() { root.deleteRecursively(); }

    // The folder the records made by voice() carry: the newest one's.
    static juce::File& latest()
    {
        // One value for the whole process, replaced by each new VoicesFolder and not cleared when
        // that goes. A test therefore has to make its folder before it calls voice().
        static juce::File folder;
        return folder;
    }

    juce::File outsideSentinel() const { return root.getChildFile("sentinel.txt"); }
    juce::File insideSentinel() const { return voices.getChildFile("sentinel.txt"); }

    // Puts a file where the catalogue rules expect this voice. The folder has to exist before the
    // file can be written, hence the order within the condition. A record without a valid path
    // fails the test here, so hostile records are not passed in.
    void install(const VoiceInformation_V2& voice) const
    {
        const auto file = CatalogueFolders::voiceFile(voice, voices);
        ASSERT_TRUE(file.has_value()) << voice.name;
        ASSERT_TRUE(file->getParentDirectory().createDirectory() && file->replaceWithText("voice"));
    }
    // Only for records that have a valid path: the optional is used without a check.
    juce::String pathOf(const VoiceInformation_V2& voice) const
    {
        return CatalogueFolders::voiceFile(voice, voices)->getFullPathName();
    }

    juce::File root, voices;
};

// The hash joins name and version, so two versions of a voice carry different hashes. An empty
// "after" sets no demand on the program's version.
VoiceInformation_V2 voice(const juce::String& name, const juce::String& version, const juce::String& after = {})
{
    VoiceInformation_V2 v(VoiceFolders::forSingers(VoicesFolder::latest()));
    v.name = name;
    v.version = version;
    v.hash = name + version;
    v.activeAfterThisVersion = after;
    return v;
}

// Kind 1 is what the box lists; the tests use kind 2 for a speaker that it leaves out. When valid
// is false the kind is ignored.
SpeakerInformation_V2 speaker(const juce::String& name, std::vector<VoiceInformation_V2> voices, int kind = 1,
                              bool valid = true)
{
    SpeakerInformation_V2 s;
    s.name = name;
    // A record the reader could not use keeps the type 0.
    s.type = valid ? kind : 0;
    s.language = "Japanese";
    s.voices = std::move(voices);
    // The first name is not ASCII, and a juce::String made from a plain literal expects ASCII, so
    // the bytes are marked as UTF-8.
    s.descriptions = {{"ja", juce::CharPointer_UTF8("\xe8\x91\xb5"), "desc"}, {"en", "Aoi", "desc"}};
    return s;
}

// The box on a backdrop in the theme's colours.
struct Stage : editor_testing::Backdrop
{
    Stage(bool dark, ISpeakerControl& owner, std::vector<SpeakerInformation_V2> speakers,
          std::optional<VoiceInformation_V2> selected, const juce::File& voices, int width = 220, int height = 58)
        : theme(dark)
    {
        setLookAndFeel(&theme.lookAndFeel);
        box = std::make_unique<SpeakerSelectionBox>(&owner, std::move(speakers), std::move(selected),
                                                    juce::Font("Arial", 16.0f, juce::Font::plain), voices);
        addAndMakeVisible(*box);
        // The box gets fixed bounds. Tests that open lists inside the window enlarge the stage
        // afterwards to give them room.
        box->setBounds(10, 10, width, height);
        setSize(width + 20, height + 20);
    }
    ~Stage() override
    {
        // The box goes first, while its look-and-feel still stands, then the stage lets go of the
        // look before the theme is destroyed.
        box.reset();
        setLookAndFeel(nullptr);
    }

    editor_testing::ScopedTheme theme;
    std::unique_ptr<SpeakerSelectionBox> box;
};

// A row as built. The item pointer leads into the menu itself, so the menu has to be kept in a
// variable for as long as its rows are used.
struct Row
{
    juce::String text;
    bool ticked, enabled;
    const juce::PopupMenu::Item* item;
};

// Lists one level only. The versions of a speaker are reached by calling this again with the
// item's submenu.
std::vector<Row> rowsOf(const juce::PopupMenu& menu)
{
    std::vector<Row> rows;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        rows.push_back({it.getItem().text, it.getItem().isTicked, it.getItem().isEnabled, &it.getItem()});
    return rows;
}

const char* themeName(bool dark)
{
    return dark ? "dark" : "light";
}

// The whole window, with the lists that open inside it.
juce::Image windowPicture(const WindowDriver& driver)
{
    return driver.window().createComponentSnapshot(driver.window().getLocalBounds(), true, 1.0f);
}

juce::Image paint(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds());
}

// Collects the matches as a side effect. The predicate answers false even for a match, so the
// search does not stop at the first one.
template <typename T>
std::vector<T*> showingOnDesktop()
{
    std::vector<T*> found;
    editor_testing::findOnDesktop<T>(
        [&found](T& c)
        {
            if (c.isShowing())
                found.push_back(&c);
            return false;
        });
    return found;
}

// Closes every open list and waits until its windows have gone, before a test's window goes.
void closeMenus()
{
    // Dismissing only starts the closing, so the rows are waited for until none of either kind is
    // left, hidden ones included. Otherwise a list could still be in the window when the test
    // destroys it.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpUntil(
        []
        {
            return editor_testing::findOnDesktop<VoiceItemComponent>() == nullptr &&
                   editor_testing::findOnDesktop<SpeakerItemComponent>() == nullptr;
        },
        "the lists to close");
    pumpFor(juce::RelativeTime::milliseconds(50));
}

} // namespace

TEST(SpeakerSelectionBox, VersionsAllowedUpToThisProgram)
{
    VoicesFolder folder;
    RecordingSpeakerControl owner(folder.voices);
    const struct
    {
        const char* after;
        bool allowed;
    } cases[]{{"", true}, {"1.12.2.1", true}, {"1.12", true}, {"1.11.9", true}, {"1.12.3", false}, {"2", false}};
    std::vector<VoiceInformation_V2> voices;
    for (const auto& c : cases)
    {
        // The required version is repeated in the voice's own version, so each row can be
        // recognised by its text: "1.12" becomes "v1.12".
        voices.push_back(voice("Aoi.voice", juce::String("v") + c.after, c.after));
        // All cases are installed, so a disabled row among them can only come from its version.
        folder.install(voices.back());
    }
    voices.push_back(voice("Aoi.voice", "missing")); // not installed
    Stage stage(true, owner, {speaker("Aoi", voices)}, voices.front(), folder.voices);
    auto menu = stage.box->buildVoiceList();
    const auto speakers = rowsOf(menu);
    ASSERT_EQ(speakers.size(), 1u);
    const auto versions = rowsOf(*speakers[0].item->subMenu);
    ASSERT_EQ(versions.size(), std::size(cases) + 1);
    // Newest catalogue entry first.
    EXPECT_EQ(versions.front().text, "missing");
    EXPECT_FALSE(versions.front().enabled);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].after);
        // The rows run opposite to the catalogue. With six cases and the missing voice there are
        // seven rows: case 0 is in row 6, case 5 in row 1, and the missing one, added last, in row
        // 0.
        const auto& row = versions[std::size(cases) - i];
        EXPECT_EQ(row.text, juce::String("v") + cases[i].after);
        EXPECT_EQ(row.enabled, cases[i].allowed);
        EXPECT_EQ(VoiceItemComponent::isVersionAllowed(cases[i].after), cases[i].allowed);
    }
    // Whatever its version, a voice that is not installed is never allowed.
    for (const auto& c : cases)
        EXPECT_FALSE(stage.box->isVoiceAllowed(voice("Kai.voice", "1", c.after))) << c.after;
}

TEST(SpeakerSelectionBox, ListShowsValidSingersNewestFirstWithTheSelectionTicked)
{
    VoicesFolder folder;
    RecordingSpeakerControl owner(folder.voices);
    const auto old = voice("Aoi.voice", "1.0.0");
    const auto newer = voice("Aoi.voice", "1.1.0");
    const auto other = voice("Ren.voice", "2.0.0");
    for (const auto& v : {old, newer, other})
        folder.install(v);
    // Four speakers of which two are listed: kind 2 and the record with type 0 drop out.
    const std::vector<SpeakerInformation_V2> list{
        speaker("Aoi", {old, newer}), speaker("Talker", {voice("T.voice", "1")}, 2),
        speaker("Hidden", {voice("H.voice", "1")}, 1, false), speaker("Ren", {other})};
    Stage stage(true, owner, list, old, folder.voices);
    auto menu = stage.box->buildVoiceList();
    const auto speakers = rowsOf(menu);
    ASSERT_EQ(speakers.size(), 2u);
    EXPECT_EQ(speakers[0].text, "Aoi");
    EXPECT_EQ(speakers[1].text, "Ren");
    // The speaker's tick follows from the voice: the selected version is one of Aoi's, so both her
    // row and that version's row are ticked.
    EXPECT_TRUE(speakers[0].ticked);
    EXPECT_FALSE(speakers[1].ticked);
    const auto aoi = rowsOf(*speakers[0].item->subMenu);
    ASSERT_EQ(aoi.size(), 2u);
    // Newest first means the catalogue's order reversed: the older version was given first and
    // comes out last.
    EXPECT_EQ(aoi[0].text, "1.1.0");
    EXPECT_EQ(aoi[1].text, "1.0.0");
    EXPECT_FALSE(aoi[0].ticked);
    EXPECT_TRUE(aoi[1].ticked);
    EXPECT_NE(dynamic_cast<SpeakerItemComponent*>(speakers[0].item->customComponent.get()), nullptr);
    EXPECT_NE(dynamic_cast<VoiceItemComponent*>(aoi[0].item->customComponent.get()), nullptr);

    // A pick asks the owner and keeps the selection until the owner reports the new voice.
    aoi[0].item->action();
    ASSERT_EQ(owner.selectedRequests.size(), 1u);
    EXPECT_TRUE(owner.selectedRequests[0] == newer);
    EXPECT_TRUE(*stage.box->getSelectedVoice() == old);
    // A failed pick clears it.
    owner.selectResult = false;
    aoi[0].item->action();
    EXPECT_FALSE(stage.box->getSelectedVoice().has_value());
    EXPECT_EQ(stage.box->getShownText(), "Select Voice");
}

TEST(SpeakerSelectionBox, AutomaticSelectionPicksTheFirstAllowedVoiceOfAListedSinger)
{
    VoicesFolder folder;
    const auto talkers = voice("Talk.voice", "1");
    const auto invalid = voice("Gone.voice", "1");
    const auto tooNew = voice("Aoi.voice", "9", "9.0");
    const auto first = voice("Aoi.voice", "1");
    const auto second = voice("Ren.voice", "1");
    for (const auto& v : {talkers, invalid, tooNew, first, second})
        folder.install(v);
    // All five voices are installed, so that does not decide. Talker is passed over for its kind,
    // Gone for its type, and Aoi's first voice because it needs 9.0. That leaves Aoi's version 1,
    // ahead of Ren's.
    const std::vector<SpeakerInformation_V2> list{speaker("Talker", {talkers}, 2), speaker("Gone", {invalid}, 1, false),
                                                  speaker("Aoi", {tooNew, first}), speaker("Ren", {second})};
    for (bool loads : {true, false})
    {
        SCOPED_TRACE(loads);
        RecordingSpeakerControl owner(folder.voices);
        owner.selectResult = loads;
        // Starts with neither list nor voice, so the request counted below comes from
        // updateSpeakerList().
        Stage stage(true, owner, {}, std::nullopt, folder.voices);
        stage.box->updateSpeakerList(list);
        // One request in both rounds: when the voice does not load, the box stays without one and
        // does not go on to Ren's.
        ASSERT_EQ(owner.selectedRequests.size(), 1u);
        EXPECT_TRUE(owner.selectedRequests[0] == first);
        EXPECT_EQ(stage.box->getSelectedVoice().has_value(), loads);
        EXPECT_EQ(stage.box->getShownText(), loads ? "Aoi" : "Select Voice");
    }
}

TEST(SpeakerSelectionBox, HintShowsOnceWhenTheBoxFirstShowsWithoutAVoice)
{
    VoicesFolder folder;
    RecordingSpeakerControl owner(folder.voices);
    // The voice is deliberately not installed, so there is none the box could select by itself.
    const std::vector<SpeakerInformation_V2> list{speaker("Aoi", {voice("Aoi.voice", "1")})};
    Stage stage(true, owner, list, std::nullopt, folder.voices);
    // Without a window the box is not showing. Time alone must not bring the hint; the box only
    // notes that it is waiting.
    pumpFor(juce::RelativeTime::milliseconds(200));
    EXPECT_EQ(stage.box->getHintsShown(), 0);
    EXPECT_TRUE(stage.box->isWaitingToShow());

    WindowDriver driver(stage);
    ASSERT_TRUE(pumpUntil([&] { return stage.box->getHintsShown() > 0; }, "the hint"));
    EXPECT_FALSE(stage.box->isWaitingToShow());
    ASSERT_NE(stage.box->getHint(), nullptr);
    // The hint is a child of the window and not of the box, so it is not confined to the box's
    // bounds.
    EXPECT_EQ(stage.box->getHint()->getParentComponent(), stage.box->getTopLevelComponent());
    // Time for a repeated hint to appear, so that the count of 1 means once.
    pumpFor(juce::RelativeTime::milliseconds(300));
    EXPECT_EQ(stage.box->getHintsShown(), 1);
    editor_testing::saveScreenshot(driver.snapshot());

    // A list without an allowed voice shows it again, once, while the box shows.
    stage.box->updateSpeakerList(list);
    // Read without pumping: the hint is shown before updateSpeakerList() returns.
    EXPECT_EQ(stage.box->getHintsShown(), 2);
    EXPECT_TRUE(owner.selectedRequests.empty());

    // A box given a voice never hints.
    Stage selected(true, owner, list, list[0].voices[0], folder.voices);
    WindowDriver other(selected);
    pumpFor(juce::RelativeTime::milliseconds(200));
    EXPECT_FALSE(selected.box->isWaitingToShow());
    EXPECT_EQ(selected.box->getHintsShown(), 0);
    // The driver was declared after the stage and is destroyed before it, so the box is dropped by
    // hand while the window still stands.
    stage.box.reset(); // its hint lies in the window
}

TEST(SpeakerSelectionBox, ClosedLayoutAndTexts)
{
    VoicesFolder folder;
    RecordingSpeakerControl owner(folder.voices);
    Stage stage(true, owner, {}, std::nullopt, folder.voices);
    // Sizes on both sides of the limits: 37 is too low for a picture and 38 is enough, while 58
    // keeps the name margin within 4 and 59 lets it reach 10. At a width of 3 the margin may not
    // exceed the width.
    const struct
    {
        int w, h;
        bool picture;
        int maxMargin;
    } cases[]{{200, 37, false, 4}, {200, 38, true, 4}, {200, 58, true, 4}, {200, 59, true, 10}, {3, 40, true, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.w) + "x" + juce::String(c.h));
        const auto layout = stage.box->closedLayout(c.w, c.h);
        EXPECT_EQ(layout.showsPicture, c.picture);
        EXPECT_LE(layout.nameMargin, c.maxMargin);
        // Integer division: 200 by 58 gives 800 / 58 = 13, and 3 by 40 gives 12 / 40 = 0.
        EXPECT_EQ(layout.area.getX(), (4 * c.w) / c.h);
    }
    // A box of no height draws nothing and divides by nothing.
    EXPECT_TRUE(stage.box->closedLayout(200, 0).area.isEmpty());
    // The same through painting. The image is one pixel high because an image needs a positive
    // size.
    stage.box->setSize(200, 0);
    juce::Image image(juce::Image::ARGB, 200, 1, true);
    juce::Graphics g(image);
    stage.box->paintEntireComponent(g, false);

    // The text depends on two things: without speakers nothing is available, with speakers but no
    // voice it asks for one, and with a voice it names the singer.
    EXPECT_EQ(stage.box->getShownText(), "(Not available)");
    stage.box->setSpeakerList({speaker("Aoi", {voice("Aoi.voice", "1")})});
    EXPECT_EQ(stage.box->getShownText(), "Select Voice");
    // The voice has no file here and is accepted all the same: setting the selection does not ask
    // whether it is installed. The result says whether the box now has a voice.
    EXPECT_TRUE(stage.box->setSelectedVoice(voice("Aoi.voice", "1")));
    EXPECT_EQ(stage.box->getShownText(), "Aoi");
    EXPECT_FALSE(stage.box->setSelectedVoice(std::nullopt));
    EXPECT_EQ(stage.box->getShownText(), "Select Voice");
}

TEST(SpeakerSelectionBox, RightPressOrDisabledBoxOpensNothing)
{
    VoicesFolder folder;
    RecordingSpeakerControl owner(folder.voices);
    const auto v = voice("Aoi.voice", "1");
    folder.install(v);
    Stage stage(true, owner, {speaker("Aoi", {v})}, v, folder.voices);
    WindowDriver driver(stage);
    editor_testing::waitForSplash(driver);
    const auto centre = driver.centreOf(*stage.box);
    driver.rightClick(centre);
    // Nothing can be waited for when nothing should happen, so a fixed time is given to a list
    // that might open.
    pumpFor(juce::RelativeTime::milliseconds(150));
    EXPECT_TRUE(showingOnDesktop<SpeakerItemComponent>().empty());
    stage.setEnabled(false);
    driver.click(centre);
    pumpFor(juce::RelativeTime::milliseconds(150));
    EXPECT_TRUE(showingOnDesktop<SpeakerItemComponent>().empty());
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());

    stage.setEnabled(true);
    // The same click on the enabled box opens the list, which shows that the position was right in
    // the two cases above.
    driver.click(centre);
    EXPECT_TRUE(pumpUntil([] { return !showingOnDesktop<SpeakerItemComponent>().empty(); }, "the voice list"));
    // The list opens inside the window, as an editor's would.
    const auto rows = showingOnDesktop<SpeakerItemComponent>();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0]->getTopLevelComponent(), stage.box->getTopLevelComponent());
    closeMenus();
}

TEST(SpeakerSelectionBox, VoiceRowButtonsFollowTheVoiceState)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(themeName(dark));
        VoicesFolder folder;
        RecordingSpeakerControl owner(folder.voices);
        owner.progress = 42;
        // One voice for each state a row can be in. They share a name and differ in version, and
        // the version is also the row's text, by which the checks find it.
        const auto ticked = voice("Aoi.voice", "1.0.0");
        const auto usedElsewhere = voice("Aoi.voice", "1.0.1");
        const auto free = voice("Aoi.voice", "1.0.2");
        const auto missing = voice("Aoi.voice", "1.0.3");
        const auto loading = voice("Aoi.voice", "1.0.4");
        const auto newer = voice("Aoi.voice", "1.0.5", "1.13");
        const auto hostile = voice("Aoi.voice", ".."); // listed, never downloaded
        for (const auto& v : {ticked, usedElsewhere, free, newer})
            folder.install(v);
        // The new id stands for another track. The owner keeps the paths of selected voice files
        // and not their records, hence pathOf().
        owner.selectedVoices[juce::Uuid()] = folder.pathOf(usedElsewhere);
        owner.downloadingNames = {};
        Stage stage(dark, owner, {speaker("Aoi", {hostile, ticked, usedElsewhere, free, missing, loading, newer})},
                    ticked, folder.voices, 260, 58);
        // The list opens inside the window, so the stage has to be large enough for seven rows.
        stage.setSize(420, 320);
        WindowDriver driver(stage);
        editor_testing::waitForSplash(driver);

        // The submenu alone, opened in the window as the list opens it.
        auto menu = stage.box->buildVoiceList();
        auto submenu = *rowsOf(menu)[0].item->subMenu;
        submenu.showMenuAsync(
            juce::PopupMenu::Options().withParentComponent(&driver.window()).withTargetComponent(stage.box.get()));
        // Rows by version text, filled again on each attempt so that no pointer from an earlier
        // one remains. A row without an item is skipped, and the wait ends once all seven are
        // showing.
        std::map<juce::String, VoiceItemComponent*> rows;
        ASSERT_TRUE(pumpUntil(
            [&]
            {
                rows.clear();
                for (auto* row : showingOnDesktop<VoiceItemComponent>())
                    if (row->getItem() != nullptr)
                        rows[row->getItem()->text] = row;
                return rows.size() == 7;
            },
            "the voice rows"));
        pumpFor(juce::RelativeTime::milliseconds(200));

        // The visible buttons as letters: D for download, X for delete, W for the web page, and an
        // empty text for none. The lookup uses at(), which throws on an unknown version where []
        // would add a null row.
        const auto visible = [&](const char* version)
        {
            auto* row = rows.at(version);
            return juce::String(row->getDownloadButton().isVisible() ? "D" : "") +
                   (row->getDeleteButton().isVisible() ? "X" : "") + (row->getWebButton().isVisible() ? "W" : "");
        };
        // Installed voices offer deletion. The one ticked here and the one another track uses keep
        // the button but disabled, with a tooltip that gives the reason; only the free one can be
        // deleted.
        EXPECT_EQ(visible("1.0.0"), "X");
        EXPECT_FALSE(rows["1.0.0"]->getDeleteButton().isEnabled());
        EXPECT_EQ(rows["1.0.0"]->getDeleteButton().getTooltip(), "Selected voice cannot be deleted");
        EXPECT_EQ(visible("1.0.1"), "X");
        EXPECT_FALSE(rows["1.0.1"]->getDeleteButton().isEnabled());
        EXPECT_EQ(rows["1.0.1"]->getDeleteButton().getTooltip(), "Selected voice cannot be deleted");
        EXPECT_EQ(visible("1.0.2"), "X");
        EXPECT_TRUE(rows["1.0.2"]->getDeleteButton().isEnabled());
        EXPECT_EQ(rows["1.0.2"]->getDeleteButton().getTooltip(), "Delete Voice");
        EXPECT_EQ(visible("1.0.3"), "D");
        // This voice is installed but needs 1.13, so its row offers the download page in place of
        // deletion.
        EXPECT_EQ(visible("1.0.5"), "W");
        EXPECT_EQ(visible(".."), "");
        EXPECT_FALSE(rows[".."]->getItem()->isEnabled);
        EXPECT_EQ(rows["1.0.5"]->getWebButton().getTooltip(),
                  "To use this voice, click on the button to go to the download page and update your editor to "
                  "version 1.13 or higher.");

        // Download through the window: the button goes, the spinner turns, the owner was asked once.
        auto* missingRow = rows["1.0.3"];
        driver.moveTo(driver.centreOf(missingRow->getDownloadButton()));
        // The pointer rests on the button first, so the menu has dealt with its arrival before the
        // click comes.
        pumpFor(juce::RelativeTime::milliseconds(300));
        driver.click(driver.centreOf(missingRow->getDownloadButton()));
        ASSERT_TRUE(pumpUntil([&] { return !owner.downloadedVoices.empty(); }, "the download request"));
        // Further time after the first request, so that a second one would be seen in the count.
        // The list has to stay open as well: the row is still read below.
        pumpFor(juce::RelativeTime::milliseconds(250));
        EXPECT_EQ(owner.downloadedVoices.size(), 1u);
        EXPECT_TRUE(owner.downloadedVoices[0] == missing);
        EXPECT_TRUE(missingRow->isDownloading());
        EXPECT_EQ(visible("1.0.3"), "");
        editor_testing::saveScreenshot(windowPicture(driver), themeName(dark));

        // Delete through the window asks the owner, who refuses nothing here but the folder rules.
        driver.moveTo(driver.centreOf(rows["1.0.2"]->getDeleteButton()));
        pumpFor(juce::RelativeTime::milliseconds(300));
        driver.click(driver.centreOf(rows["1.0.2"]->getDeleteButton()));
        ASSERT_TRUE(pumpUntil([&] { return !owner.deletionRequests.empty(); }, "the deletion request"));
        EXPECT_TRUE(owner.deletionRequests[0] == free);
        closeMenus();
    }
}

TEST(SpeakerSelectionBox, RowStartedAsDownloadingShowsOnlyTheSpinner)
{
    VoicesFolder folder;
    RecordingSpeakerControl owner(folder.voices);
    const auto loading = voice("Aoi.voice", "1");
    // The owner knows running downloads by the voice's name, without its version. It is set before
    // the list is built, so the row starts out in this state.
    owner.downloadingNames = {loading.name};
    Stage stage(true, owner, {speaker("Aoi", {loading})}, std::nullopt, folder.voices);
    stage.setSize(320, 200);
    WindowDriver driver(stage);
    auto menu = stage.box->buildVoiceList();
    auto submenu = *rowsOf(menu)[0].item->subMenu;
    submenu.showMenuAsync(
        juce::PopupMenu::Options().withParentComponent(&driver.window()).withTargetComponent(stage.box.get()));
    VoiceItemComponent* row = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            const auto rows = showingOnDesktop<VoiceItemComponent>();
            row = rows.empty() ? nullptr : rows[0];
            return row != nullptr;
        },
        "the voice row"));
    pumpFor(juce::RelativeTime::milliseconds(200));
    EXPECT_TRUE(row->isDownloading());
    EXPECT_FALSE(row->getDownloadButton().isVisible());
    EXPECT_FALSE(row->getDeleteButton().isVisible());
    EXPECT_FALSE(row->getWebButton().isVisible());
    closeMenus();
    stage.box.reset(); // its hint lies in the window

    // The spinner steps every 100 ms of the wall clock.
    const float pi = juce::MathConstants<float>::pi;
    // Ten steps of 0.2 pi make one turn a second, and part of a step does not count. 1250 ms is
    // step 12, which is 2 in the second turn and gives 0.4 pi; 99 ms is still step 0; 987654999 ms
    // ends in step 9, which gives 1.8 pi.
    const struct
    {
        juce::int64 ms;
        float start;
    } steps[]{{1250, 0.4f * pi}, {0, 0.0f}, {99, 0.0f}, {100, 0.2f * pi}, {987654999, 1.8f * pi}};
    for (const auto& s : steps)
        EXPECT_NEAR(VoiceItemComponent::spinnerStartAngle(s.ms), s.start, 1e-5f) << s.ms;
}

TEST(SpeakerSelectionBox, WebPageOpensOnlyHttpsAddresses)
{
    EXPECT_TRUE(VoiceItemComponent::webPageToOpen("https://example.com/download/").has_value());
    for (const char* address :
         {"", "http://example.com/download/", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/"})
        EXPECT_FALSE(VoiceItemComponent::webPageToOpen(address).has_value()) << address;
}

TEST(SpeakerSelectionBox, SpeakerRowEntryAndPictureBox)
{
    using Text = LanguageDescription;
    const std::vector<Text> one{{"ja", "Only", ""}};
    const std::vector<Text> two{{"ja", "Japanese name", ""}, {"en-US", "English name", ""}};
    // A single entry is shown for any language. With two, "en" finds "en-US", so the region need
    // not match, and an empty or unknown language falls back to the first entry.
    const struct
    {
        const std::vector<Text>* entries;
        const char* language;
        const char* shown;
    } cases[]{{&one, "en", "Only"},        {&one, "", "Only"},           {&one, "zh", "Only"},
              {&two, "", "Japanese name"}, {&two, "en", "English name"}, {&two, "ko", "Japanese name"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.language);
        const auto* entry = SpeakerItemComponent::chooseEntry(*c.entries, c.language);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, c.shown);
    }
    // No entries give a null pointer, which a caller has to expect.
    EXPECT_EQ(SpeakerItemComponent::chooseEntry({}, "en"), nullptr);

    editor_testing::ScopedTheme theme;
    SpeakerItemComponent row("Japanese", two, 100, 58);
    // Both results are 4 less than the smaller of the row's own width, 100, and the width given:
    // 100 gives 96 and 60 gives 56.
    EXPECT_EQ(row.pictureBoxWidth(200), 96);
    EXPECT_EQ(row.pictureBoxWidth(60), 56);

    // Names and entries may be Japanese, Chinese or Korean: the box's font and the rows' menu font
    // resolve to the look-and-feel's CJK face.
    const auto cjk = LookAndFeel_HV::cjkTypeface(false);
    ASSERT_NE(cjk, nullptr);
    for (const auto& font : {juce::Font("Arial", 16.0f, juce::Font::plain), theme.lookAndFeel.getPopupMenuFont()})
        EXPECT_EQ(theme.lookAndFeel.getTypefaceForFont(font)->getName(), cjk->getName()) << font.getTypefaceName();
}

TEST(SpeakerSelectionBox, HostileRecordsAreNeverInstalledShownOrDeleted)
{
    VoicesFolder folder;
    RecordingSpeakerControl owner(folder.voices);
    // Names and versions that would lead out of the voices folder, split into further folders or
    // leave a part of the path empty. The last version holds a single backslash.
    const struct
    {
        const char* name;
        const char* version;
    } cases[]{{"../x.voice", "1"}, {"a/b.voice", "1"}, {".voice", "1"},
              {"x.voice", ".."},   {"x.voice", ""},    {"x.voice", "1\\2"}};
    std::vector<VoiceInformation_V2> hostile;
    for (const auto& c : cases)
        hostile.push_back(voice(c.name, c.version));
    auto s = speaker("Hostile", hostile);
    // The picture's address is a usable one, so a refusal can only come from the name or version.
    s.image = "https://example.com/p.png";
    Stage stage(true, owner, {s}, std::nullopt, folder.voices);
    for (const auto& v : hostile)
    {
        SCOPED_TRACE(v.name + " / " + v.version);
        EXPECT_FALSE(v.isInstalled(1));
        EXPECT_FALSE(stage.box->isVoiceAllowed(v));
        // The speaker carries one voice at a time, so the answer depends on that voice and not on
        // another in the list.
        auto alone = s;
        alone.voices = {v};
        EXPECT_FALSE(CatalogueFolders::speakerPictureFile(alone, folder.voices).has_value());
        // Goes straight to the owner, past the box's own checks.
        owner.deleteVoice(v);
    }
    EXPECT_TRUE(owner.deletedFolders.empty());
    EXPECT_TRUE(owner.speakerDownloads.empty());
    // The sentinels show that neither the voices folder nor the one above it was emptied, which a
    // version of ".." could lead to.
    EXPECT_TRUE(folder.outsideSentinel().existsAsFile());
    EXPECT_TRUE(folder.insideSentinel().existsAsFile());
    EXPECT_TRUE(folder.voices.isDirectory());

    // The owner refuses a voice any track has selected and its own, and deletes a free one.
    const auto used = voice("Aoi.voice", "1");
    const auto own = voice("Aoi.voice", "2");
    const auto unused = voice("Aoi.voice", "3");
    for (const auto& v : {used, own, unused})
        folder.install(v);
    owner.selectedVoices[juce::Uuid()] = folder.pathOf(used);
    owner.ownVoice = own;
    owner.deleteVoice(used);
    owner.deleteVoice(own);
    EXPECT_TRUE(owner.deletedFolders.empty());
    owner.deleteVoice(unused);
    // The folder is the name without its extension, then the version. Only that version's folder
    // goes; the two others of the same singer stay installed.
    ASSERT_EQ(owner.deletedFolders.size(), 1u);
    EXPECT_FALSE(folder.voices.getChildFile("Aoi/3").exists());
    EXPECT_TRUE(used.isInstalled(1));
    EXPECT_TRUE(own.isInstalled(1));
    EXPECT_TRUE(folder.insideSentinel().existsAsFile());
}

TEST(SpeakerSelectionBox, PicturesDownloadOnlyToPlainFileNames)
{
    VoicesFolder folder;
    RecordingSpeakerControl owner(folder.voices);
    std::vector<SpeakerInformation_V2> list;
    // The last part of each address would become the file name: a step upwards, the same step
    // percent-encoded, an encoded slash, and an extension that is no picture's.
    for (const char* address : {"https://example.com/img/..", "https://example.com/img/%2e%2e",
                                "https://example.com/img/a%2Fb.png", "https://example.com/img/pic.exe"})
    {
        auto s = speaker("Aoi", {voice("Aoi.voice", "1")});
        s.image = address;
        list.push_back(s);
    }
    Stage stage(true, owner, list, std::nullopt, folder.voices);
    EXPECT_TRUE(owner.speakerDownloads.empty());

    auto good = speaker("Ren", {voice("Ren.voice", "1")});
    // The query does not belong to the file name: the picture is expected as ren.png.
    good.image = "https://example.com/img/ren.png?sig=abc";
    list.push_back(good);
    stage.box->setSpeakerList(list);
    // The four refused speakers are still in the list, so the single request is Ren's alone.
    ASSERT_EQ(owner.speakerDownloads.size(), 1u);
    EXPECT_EQ(owner.speakerDownloads[0].second, "Ren");
    // Once the picture is there, nothing is asked again.
    ASSERT_TRUE(folder.voices.getChildFile("Ren/ren.png").create());
    stage.box->setSpeakerList(list);
    EXPECT_EQ(owner.speakerDownloads.size(), 1u);
}

TEST(SpeakerSelectionBox, DestroyedBoxLeavesTheOpenListHarmless)
{
    VoicesFolder folder;
    RecordingSpeakerControl owner(folder.voices);
    const auto v = voice("Aoi.voice", "1");
    folder.install(v);
    Stage stage(true, owner, {speaker("Aoi", {v})}, std::nullopt, folder.voices);
    WindowDriver driver(stage);
    // A second menu, never opened, kept so that its actions can be run once the box has gone.
    auto kept = stage.box->buildVoiceList();
    stage.box->showVoiceList();
    ASSERT_TRUE(pumpUntil([] { return !showingOnDesktop<SpeakerItemComponent>().empty(); }, "the voice list"));
    // Whatever was asked while the box lived is dropped, so the check below sees only later
    // requests.
    owner.selectedRequests.clear();
    // The box goes while its list is open; the list has to close by itself within the time given.
    stage.box.reset();
    pumpFor(juce::RelativeTime::milliseconds(200));
    EXPECT_TRUE(showingOnDesktop<SpeakerItemComponent>().empty());
    auto rows = rowsOf(*rowsOf(kept)[0].item->subMenu);
    ASSERT_EQ(rows.size(), 1u);
    // The action outlives its box. It has to find that out and do nothing, without reaching for
    // the box or the owner.
    rows[0].item->action();
    EXPECT_TRUE(owner.selectedRequests.empty());
    // A row whose box has gone reaches no owner either.
    auto* row = dynamic_cast<VoiceItemComponent*>(rows[0].item->customComponent.get());
    ASSERT_NE(row, nullptr);
    // Called directly, as this row was never on screen to be clicked.
    row->getDeleteButton().onClick();
    EXPECT_TRUE(owner.deletionRequests.empty());
}

TEST(SpeakerSelectionBox, UnreadablePictureIsReadOncePerSelection)
{
    VoicesFolder folder;
    RecordingSpeakerControl owner(folder.voices);
    const auto v = voice("Aoi.voice", "1");
    const auto w = voice("Aoi.voice", "2");
    folder.install(v);
    folder.install(w);
    auto s = speaker("Aoi", {v, w});
    s.image = "https://example.com/aoi.png";
    ASSERT_TRUE(folder.voices.getChildFile("Aoi").createDirectory());
    // The name is that of a picture but the content is not, so reading succeeds in finding the
    // file and fails in decoding it.
    ASSERT_TRUE(folder.voices.getChildFile("Aoi/aoi.png").replaceWithText("not a picture"));
    Stage stage(true, owner, {s}, v, folder.voices);
    for (int i = 0; i < 20; ++i)
        paint(*stage.box);
    // Twenty paintings and one read: the failure is remembered, or a bad file would be read again
    // at each repaint.
    EXPECT_EQ(stage.box->getPictureReads(), 1);
    // Another version of the same singer uses the same picture file, yet a new selection allows
    // one more attempt.
    stage.box->setSelectedVoice(w);
    for (int i = 0; i < 20; ++i)
        paint(*stage.box);
    EXPECT_EQ(stage.box->getPictureReads(), 2);

    // Larger than the limit: never decoded.
    juce::MemoryBlock big(static_cast<size_t>(SpeakerSelectionBox::maxPictureBytes) + 1, true);
    ASSERT_TRUE(folder.voices.getChildFile("Aoi/aoi.png").replaceWithData(big.getData(), big.getSize()));
    // A new selection would allow a third read, so the count staying at 2 comes from the file's
    // size.
    stage.box->setSelectedVoice(v);
    for (int i = 0; i < 5; ++i)
        paint(*stage.box);
    EXPECT_EQ(stage.box->getPictureReads(), 2);
}

TEST(SpeakerSelectionBox, Screenshots)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(themeName(dark));
        VoicesFolder folder;
        RecordingSpeakerControl owner(folder.voices);
        owner.progress = 37;
        const auto aoi1 = voice("Aoi.voice", "1.0.0");
        const auto aoi2 = voice("Aoi.voice", "1.1.0");
        const auto aoiMissing = voice("Aoi.voice", "1.2.0");
        const auto aoiLoading = voice("Aoi.voice", "1.3.0");
        const auto aoiNew = voice("Aoi.voice", "2.0.0", "1.13");
        const auto ren = voice("Ren.voice", "1.0.0");
        for (const auto& v : {aoi1, aoi2, ren})
            folder.install(v);
        owner.downloadingNames = {};
        owner.selectedVoices[juce::Uuid()] = folder.pathOf(aoi2);
        auto aoi = speaker("Aoi", {aoi1, aoi2, aoiMissing, aoiLoading, aoiNew});
        aoi.image = "https://example.com/aoi.png";
        // A downloaded picture, drawn here.
        {
            // Drawn in a block of its own so that the stream is closed, and the file complete,
            // before a box reads it. The folder comes first because the stream does not create it.
            juce::Image image(juce::Image::ARGB, 200, 114, true);
            juce::Graphics g(image);
            g.fillAll(juce::Colour(0xff3a78c2));
            g.setColour(juce::Colours::white);
            g.fillEllipse(70.0f, 12.0f, 60.0f, 60.0f);
            g.fillEllipse(40.0f, 80.0f, 120.0f, 80.0f);
            juce::PNGImageFormat png;
            ASSERT_TRUE(folder.voices.getChildFile("Aoi").createDirectory());
            juce::FileOutputStream out(folder.voices.getChildFile("Aoi/aoi.png"));
            ASSERT_TRUE(out.openedOk() && png.writeImageToStream(image, out));
        }
        auto renSpeaker = speaker("Ren", {ren});
        // Ren has no picture address and a single Chinese entry, which makes the placeholder
        // picture below.
        renSpeaker.descriptions = {{"zh", juce::CharPointer_UTF8("\xe4\xbb\x81"), ""}};
        renSpeaker.language = "Chinese";
        const std::vector<SpeakerInformation_V2> list{aoi, renSpeaker};

        // The three faces of the closed box: with a picture, with a placeholder and with no voice.
        const struct
        {
            const char* name;
            std::optional<VoiceInformation_V2> selected;
        } boxes[]{{"picture", aoi1}, {"placeholder", ren}, {"unselected", std::nullopt}};
        for (const auto& b : boxes)
        {
            Stage stage(dark, owner, list, b.selected, folder.voices, 220, 58);
            WindowDriver driver(stage);
            pumpFor(juce::RelativeTime::milliseconds(100));
            editor_testing::saveScreenshot(driver.snapshot(), juce::String(b.name) + "-" + themeName(dark));
            stage.box.reset(); // an unselected box's hint lies in the window
        }

        // The open list's speaker rows (the version rows in each button state are in the
        // VoiceRowButtonsFollowTheVoiceState pictures).
        owner.downloadingNames = {};
        Stage stage(dark, owner, list, aoi1, folder.voices, 220, 58);
        stage.setSize(640, 420);
        WindowDriver driver(stage);
        editor_testing::waitForSplash(driver);
        driver.click(driver.centreOf(*stage.box));
        // Waits for both speakers and not just the first, so the picture shows the whole list.
        ASSERT_TRUE(pumpUntil([] { return showingOnDesktop<SpeakerItemComponent>().size() == 2; }, "the voice list"));
        pumpFor(juce::RelativeTime::milliseconds(200));
        editor_testing::saveScreenshot(windowPicture(driver), juce::String("list-") + themeName(dark));
        closeMenus();
    }
}
