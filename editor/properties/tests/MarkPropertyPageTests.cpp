// The mark property pages in the property panel, through a real window over a real song document:
// what each control shows, what a gesture commits (one undo step of the wrapper, or none), the range
// notice of the tempo page, refusals of the recording fake at level 1, and the panel's title and kept
// scroll position.
#include "editor/properties/DynamicsPropertyContent.h"
#include "editor/properties/KeySignaturePropertyContent.h"
#include "editor/properties/MultipleNotePropertyContent.h"
#include "editor/properties/ObjectPropertyPanel.h"
#include "editor/properties/TempoPropertyContent.h"
#include "editor/properties/TimeSignaturePropertyContent.h"
#include "editor/settings/ConstantTables.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/PropertySong.h"
#include "editor/testing/Pump.h"
#include "editor/testing/RecordingPanelParameters.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"

#include "document/EventTrees.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using editor_testing::PropertySong;
using editor_testing::pumpPosted;
using editor_testing::pumpUntil;
using editor_testing::StatusHost;
using editor_testing::WindowDriver;

// The property panel in a status-bar host, in a window.
struct Stage
{
    // The default width of 270 is the pages' own width, so the bounds expected in the tests hold
    // without scaling. The host gets its size and its panel before the driver puts it in a window.
    explicit Stage(int width = 270, int height = 200)
    {
        host.setSize(width, height);
        host.addAndMakeVisible(panel);
        panel.setBounds(host.getLocalBounds());
        driver = std::make_unique<WindowDriver>(host);
        editor_testing::waitForSplash(*driver);
    }
    // The driver lets go of the host's window first. The page is then removed while the objects it
    // was built on, declared before the stage in the tests, still exist.
    ~Stage()
    {
        driver.reset();
        panel.setContent(nullptr);
    }
    template <class Page>
    Page& show(std::unique_ptr<Page> page)
    {
        // The reference is taken before release() hands the page to the panel. Treat it as good
        // only until the next show() or setContent(), when the panel gives up this page.
        auto& shown = *page;
        // Counts on the stage and not per page, so tests that change pages compare against an
        // earlier count.
        shown.onBeforeChange = [this] { ++beforeChanges; };
        panel.setContent(page.release());
        pumpUntil([&] { return shown.isShowing(); }, "the page on screen");
        pumpPosted();
        return shown;
    }

    // Declared first and so destroyed last: the theme is still in place while the panel and the
    // host are torn down.
    editor_testing::ScopedTheme theme;
    StatusHost host;
    ObjectPropertyPanel panel;
    std::unique_ptr<WindowDriver> driver;
    int beforeChanges = 0;
};

// The pages receive a detached copy, so the document changes only through the interface that they
// are given.
juce::ValueTree markOf(EventTrack& track, int index = 0)
{
    return track.GetEvent(index).createCopy();
}

// Renders the same component in both themes without building a second stage. The const_cast is
// needed because setting a look and feel is not a const operation.
void saveThemed(const juce::Component& area, const juce::String& what)
{
    for (const bool dark : {true, false})
    {
        LookAndFeel_HV lookAndFeel(dark);
        auto& c = const_cast<juce::Component&>(area);
        c.setLookAndFeel(&lookAndFeel);
        editor_testing::saveScreenshot(c.createComponentSnapshot(c.getLocalBounds()),
                                       what + (dark ? ".dark" : ".light"));
        // The look and feel is local to the loop body, so the component has to drop it before the
        // iteration ends. Otherwise it would refer to a destroyed object.
        c.setLookAndFeel(nullptr);
    }
}

} // namespace

// Compares a height of 130 with one of 131, the two sides of the limit at which the header
// appears.
TEST(ObjectPropertyPanel, TitleAndSeparatorShowOnlyAbove130Pixels)
{
    editor_testing::ScopedTheme theme;
    ObjectPropertyPanel panel;
    const auto background = theme.lookAndFeel.findColour(15);
    panel.setBounds(0, 0, 270, 130);
    EXPECT_EQ(panel.getViewport().getBounds(), juce::Rectangle<int>(0, 0, 270, 130));
    auto image = panel.createComponentSnapshot(panel.getLocalBounds());
    // Zero differing pixels means that the title area shows plain background, with no title text
    // or separator drawn there.
    EXPECT_EQ(editor_testing::fractionDiffering(image, {5, 5, 260, 35}, background), 0.0);

    panel.setBounds(0, 0, 270, 131);
    // The header takes 40 px as soon as it appears, so a panel one pixel taller has a much smaller
    // viewport: 131 - 40 = 91.
    EXPECT_EQ(panel.getViewport().getBounds(), juce::Rectangle<int>(0, 40, 270, 91));
    image = panel.createComponentSnapshot(panel.getLocalBounds());
    EXPECT_GT(editor_testing::fractionDiffering(image, {5, 5, 260, 30}, background), 0.01);
    // The separator is the last row of the header, y = 39. The row above it is still background,
    // which fixes its thickness at one pixel.
    EXPECT_EQ(image.getPixelAt(100, 39), theme.lookAndFeel.findColour(21));
    EXPECT_EQ(image.getPixelAt(100, 38), background);
    EXPECT_EQ(image.getPixelAt(0, 100), theme.lookAndFeel.findColour(21));
}

// Scrolls a page that is too tall, then replaces it directly and also after a time with no page.
// Both times the new page must appear at the old position.
TEST(ObjectPropertyPanel, AReplacedPageKeepsTheScrollPositionAlsoAcrossAnEmptyPeriod)
{
    PropertySong song;
    const int a = song.addNote(0, 60, "a"), b = song.addNote(480, 62, "b");
    // Builds a new page on each call, since the panel takes ownership and a page can't be shown
    // twice.
    auto page = [&]
    {
        return std::make_unique<MultipleNotePropertyContent>(song.wrapper(), song.notes({a, b}), std::vector<int>{a, b},
                                                             PropertySong::voiceSymbols(14));
    };
    Stage stage(290, 300);
    auto& first = stage.show(page());
    // 417 high in a viewport of 260: it scrolls, and leaves the scroll bar its 12 pixels.
    EXPECT_EQ(first.getWidth(), 290 - 12);
    stage.driver->wheel(stage.driver->centreOf(first), 0.0f, -1.0f);
    pumpUntil([&] { return stage.panel.getViewport().getViewPositionY() > 0; }, "the scroll");
    pumpPosted();
    // The distance is read and not written out, because it depends on how far one turn of the
    // wheel scrolls. The later checks need only the same value again.
    const int scrolled = stage.panel.getViewport().getViewPositionY();
    EXPECT_GT(scrolled, 0);

    stage.show(page());
    EXPECT_EQ(stage.panel.getViewport().getViewPositionY(), scrolled);
    stage.panel.setContent(nullptr);
    // The panel was empty in between, so the position can't have come from a page that was still
    // there.
    stage.show(page());
    EXPECT_EQ(stage.panel.getViewport().getViewPositionY(), scrolled);
    // A short page needs no scroll bar: the full width.
    stage.panel.setContent(nullptr);
    auto& tempo = stage.show(
        std::make_unique<TempoPropertyContent>(&song.wrapper(), markOf(song.score().GetTempoTrack()), 0, 0, 0));
    // The width has to follow the content: after a page that needed the scroll bar, the 12 px it
    // took are given back.
    EXPECT_EQ(tempo.getWidth(), 290);
}

// Covers the three ways a tempo is entered or refused: a drag, typed text with and without a
// notice, and a change that the track turns down.
TEST(TempoPropertyContent, DragsInWholeBpmTypesToAThousandthAndWarnsOutsideTheRange)
{
    PropertySong song;
    Stage stage;
    auto& page = stage.show(
        std::make_unique<TempoPropertyContent>(&song.wrapper(), markOf(song.score().GetTempoTrack()), 0, 90, 140));
    EXPECT_EQ(page.getBounds().getHeight(), 90);
    EXPECT_EQ(page.getSlider().getBounds(), juce::Rectangle<int>(10, 50, 250, 35));
    EXPECT_EQ(page.getTitleLabel().getBounds(), juce::Rectangle<int>(5, 5, 260, 20));
    EXPECT_EQ(page.getRangeText(), " (Recommended Tempo: 90 - 140 BPM)");
    saveThemed(stage.host, "page");

    // A drag moves in whole BPM and commits once, at its end.
    std::vector<double> seen;
    // Collects the values during the drag, so that the whole gesture can be checked and not only
    // the result.
    page.getSlider().onValueChange = [&] { seen.push_back(page.getSlider().getValue()); };
    auto& slider = page.getSlider();
    const auto track = slider.getLookAndFeel().getSliderLayout(slider).sliderBounds.toFloat();
    // The start and end are fractions of a pixel into the track, so whole values in the list come
    // from the slider's steps and not from convenient positions.
    stage.driver->drag(stage.driver->toWindow(slider, {track.getX() + 37.3f, track.getCentreY()}),
                       stage.driver->toWindow(slider, {track.getX() + 111.7f, track.getCentreY()}), 9);
    ASSERT_FALSE(seen.empty());
    for (double v : seen)
        EXPECT_EQ(v, std::round(v));
    // The drag has nine steps but leaves one entry in the history. The document must match the
    // last value seen, and the owner is told once.
    EXPECT_EQ(song.history(), juce::StringArray({"Change Tempo"}));
    EXPECT_EQ(static_cast<double>(song.score().GetTempoTrack().GetEvent(0)["Tempo"]), seen.back());
    EXPECT_EQ(stage.beforeChanges, 1);

    struct Case
    {
        const char* typed;
        double committed;
        int lower, upper;
        bool notice;
    };
    // The notice goes by the rounded tempo: 140.4 counts as 140 and 89.5 as 90, both inside, while
    // 140.6 counts as 141 and 89.4 as 89. Typed values are limited to 20 and 400 before they are
    // stored, and limits of 0 and 0 turn the notice off.
    const Case cases[]{
        {"123.4567", 123.457, 90, 140, false}, {"500", 400.0, 90, 140, true},   {"10", 20.0, 90, 140, true},
        {"140.4", 140.4, 90, 140, false},      {"140.6", 140.6, 90, 140, true}, {"89.5", 89.5, 90, 140, false},
        {"89.4", 89.4, 90, 140, true},         {"150", 150.0, 0, 0, false},     {"20", 20.0, 0, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        auto& typedPage = stage.show(std::make_unique<TempoPropertyContent>(
            &song.wrapper(), markOf(song.score().GetTempoTrack()), 0, c.lower, c.upper));
        // Cleared after the page is shown, so only messages caused by the typed value are counted.
        stage.host.messages.clear();
        stage.driver->typeInto(typedPage.getSlider(), c.typed);
        EXPECT_NEAR(static_cast<double>(song.score().GetTempoTrack().GetEvent(0)["Tempo"]), c.committed, 1e-9);
        ASSERT_EQ(stage.host.messages.size(), c.notice ? 1u : 0u);
        if (c.notice)
        {
            // The notice uses level 2, which sets it apart from the failures at level 1 further
            // down.
            EXPECT_EQ(stage.host.messages[0].first, 2);
            EXPECT_TRUE(stage.host.messages[0].second.endsWith("(90 - 140 BPM)")) << stage.host.messages[0].second;
        }
    }

    // The track refuses: a failure at level 1, not translated; no notice.
    editor_testing::RecordingPanelParameters fake;
    fake.markResult = false;
    auto& refused =
        stage.show(std::make_unique<TempoPropertyContent>(&fake, markOf(song.score().GetTempoTrack()), 0, 90, 140));
    stage.host.messages.clear();
    stage.driver->typeInto(refused.getSlider(), "300");
    // 300 lies outside 90 - 140, yet there is one message and not two: the notice is given only
    // for a tempo that was accepted.
    ASSERT_EQ(stage.host.messages.size(), 1u);
    EXPECT_EQ(stage.host.messages[0], std::make_pair(1, juce::String("Failed to change tempo mark.")));
    EXPECT_EQ(fake.count("ChangeMark 0 Sound"), 1);
    // The page refers to the fake, which is declared after the stage and so is destroyed before
    // it. Removing the page here keeps it from outliving the fake.
    stage.panel.setContent(nullptr);
}

// The numerator is typed and the denominator chosen from a box. The history grows only when the
// stored mark really differs.
TEST(TimeSignaturePropertyContent, NumeratorIsClampedTheDenominatorShowsItsTableAndAnEqualChoiceAddsNoStep)
{
    PropertySong song;
    Stage stage;
    auto& page = stage.show(std::make_unique<TimeSignaturePropertyContent>(
        &song.wrapper(), markOf(song.score().GetTimeSignatureTrack()), 0));
    EXPECT_EQ(page.getNumeratorSlider().getBounds(), juce::Rectangle<int>(10, 25, 100, 50));
    EXPECT_EQ(page.getFractionBar().getBounds(), juce::Rectangle<int>(110, 25, 50, 50));
    EXPECT_EQ(page.getDenominatorBox().getBounds(), juce::Rectangle<int>(160, 25, 100, 20));
    EXPECT_EQ(page.getFractionBar().getText(), "/");
    saveThemed(stage.host, "page");

    // 0 is raised to 1 and 150 lowered to 99. Together with 7 these are three different values in
    // a row, starting from 4, so three undo steps follow.
    for (const auto& [typed, beats] : {std::pair{"0", 1}, std::pair{"150", 99}, std::pair{"7", 7}})
    {
        stage.driver->typeInto(page.getNumeratorSlider(), typed);
        EXPECT_EQ(static_cast<int>(song.score().GetTimeSignatureTrack().GetEvent(0)["Beats"]), beats) << typed;
    }
    EXPECT_EQ(song.history().size(), 3);

    // The current denominator chosen again: the owner hears of it, the document finds nothing new.
    const int before = stage.beforeChanges;
    // Called directly, because a ComboBox sends no notification when the selected id is selected
    // again.
    page.getDenominatorBox().onChange();
    EXPECT_EQ(stage.beforeChanges, before + 1);
    EXPECT_EQ(song.history().size(), 3);
    // Ids are positions in the list, counted from 1, and not denominators: id 5 stands for 16.
    page.getDenominatorBox().setSelectedId(5, juce::sendNotificationSync);
    EXPECT_EQ(static_cast<int>(song.score().GetTimeSignatureTrack().GetEvent(0)["BeatType"]), 16);
    EXPECT_EQ(song.history().size(), 4);

    auto odd = markOf(song.score().GetTimeSignatureTrack());
    // The change is made on a copy, so the document keeps its 16. As 64 is not among the box's
    // choices, the page shows "1".
    odd.setProperty("BeatType", 64, nullptr);
    auto& oddPage = stage.show(std::make_unique<TimeSignaturePropertyContent>(&song.wrapper(), odd, 0));
    EXPECT_EQ(oddPage.getDenominatorBox().getText(), "1");

    editor_testing::RecordingPanelParameters fake;
    fake.markResult = false;
    auto& refused = stage.show(
        std::make_unique<TimeSignaturePropertyContent>(&fake, markOf(song.score().GetTimeSignatureTrack()), 0));
    stage.host.messages.clear();
    // The document still holds 16, which is id 5. Id 3 is therefore a real change and makes the
    // box send its notification.
    refused.getDenominatorBox().setSelectedId(3, juce::sendNotificationSync);
    ASSERT_EQ(stage.host.messages.size(), 1u);
    EXPECT_EQ(stage.host.messages[0], std::make_pair(1, juce::String("Failed to change beat mark.")));
    stage.panel.setContent(nullptr);
}

// Checks the texts and ids of the key box, the layout of its open list, and the mode and fifths
// that a chosen id writes.
TEST(KeySignaturePropertyContent, ThirtyKeysInTwoColumnsAndAChoiceWritesModeAndFifths)
{
    PropertySong song;
    Stage stage(270, 400);
    auto& page = stage.show(
        std::make_unique<KeySignaturePropertyContent>(&song.wrapper(), markOf(song.score().GetKeyTrack()), 0));
    auto& box = page.getKeyBox();
    EXPECT_EQ(box.getBounds(), juce::Rectangle<int>(10, 25, 250, 25));
    // The order carries the meaning: fifteen majors from 7 flats to 7 sharps, then the minors
    // likewise. C Major is index 7 and so has id 8, the selection expected below for the song's
    // first key.
    const char* const texts[]{
        "Cb Major (b x 7)", "Gb Major (b x 6)", "Db Major (b x 5)", "Ab Major (b x 4)", "Eb Major (b x 3)",
        "Bb Major (b x 2)", "F Major (b x 1)",  "C Major",          "G Major (# x 1)",  "D Major (# x 2)",
        "A Major (# x 3)",  "E Major (# x 4)",  "B Major (# x 5)",  "F# Major (# x 6)", "C# Major (# x 7)",
        "Ab minor (b x 7)", "Eb minor (b x 6)", "Bb minor (b x 5)", "F minor (b x 4)",  "C minor (b x 3)",
        "G minor (b x 2)",  "D minor (b x 1)",  "A minor",          "E minor (# x 1)",  "B minor (# x 2)",
        "F# minor (# x 3)", "C# minor (# x 4)", "G# minor (# x 5)", "D# minor (# x 6)", "A# minor (# x 7)",
    };
    ASSERT_EQ(box.getNumItems(), 30);
    for (int i = 0; i < 30; ++i)
    {
        EXPECT_EQ(box.getItemId(i), i + 1);
        EXPECT_EQ(box.getItemText(i), texts[i]);
    }
    EXPECT_EQ(box.getSelectedId(), 8);
    saveThemed(stage.host, "page");

    // The open list: majors in one column, minors in the next.
    stage.driver->click(stage.driver->centreOf(box));
    editor_testing::pumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; },
                              "the key list");
    juce::Component* menu = nullptr;
    pumpUntil(
        [&]
        {
            // The list is a desktop window of its own, so it is found as a showing desktop
            // component other than the stage's window. The search is repeated by pumpUntil, as the
            // window may appear after the modal state does.
            for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
                if (auto* c = juce::Desktop::getInstance().getComponent(i);
                    c != &stage.driver->window() && c->isShowing())
                    menu = c;
            return menu != nullptr;
        },
        "the key list on screen");
    editor_testing::pumpDisplayEvents();
    ASSERT_NE(menu, nullptr);
    // Two columns of fifteen: half as tall as one of thirty.
    EXPECT_LT(menu->getHeight(), 20 * box.getHeight());
    EXPECT_GE(menu->getWidth(), box.getWidth());
    editor_testing::saveScreenshot(menu->createComponentSnapshot(menu->getLocalBounds()), "list");
    // Closes the list without choosing, so the history still holds nothing when the ids are set
    // below.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; },
              "the key list to close");
    pumpPosted();

    struct Case
    {
        int id, mode, fifths;
    };
    // With i = id - 1, the mode is i / 15 and the fifths are i % 15 - 7. Id 17 gives i = 16, so
    // mode 1 and 1 - 7 = -6; id 30 gives i = 29, so mode 1 and 14 - 7 = 7.
    for (const auto& [id, mode, fifths] : {Case{17, 1, -6}, Case{1, 0, -7}, Case{30, 1, 7}, Case{9, 0, 1}})
    {
        box.setSelectedId(id, juce::sendNotificationSync);
        // The starting values of m and f are outside the valid range, so a GetKey that filled in
        // nothing would fail the checks.
        int clock = 0, m = -1, f = -99;
        song.score().GetKeyTrack().GetKey(0, clock, m, f);
        EXPECT_EQ(m, mode) << id;
        EXPECT_EQ(f, fifths) << id;
    }
    EXPECT_EQ(song.history(), juce::StringArray({"Change Key Signature", "Change Key Signature", "Change Key Signature",
                                                 "Change Key Signature"}));

    auto odd = markOf(song.score().GetKeyTrack());
    odd.setProperty("Fifths", 9, nullptr);
    auto& oddPage = stage.show(std::make_unique<KeySignaturePropertyContent>(&song.wrapper(), odd, 0));
    // Nine sharps lie outside the table of -7 to 7. Id 0 is how a ComboBox reports that nothing is
    // selected, so the page must not fall back to some other key.
    EXPECT_EQ(oddPage.getKeyBox().getSelectedId(), 0);
    EXPECT_TRUE(oddPage.getKeyBox().getText().isEmpty());
    stage.panel.setContent(nullptr);
}

// Starts from the lowest, a middle and the highest value and expects a double-click to bring back
// 5, shown as "N". An Alt-click and a refusing target follow.
TEST(DynamicsPropertyContent, ShowsTheMarkNameAndADoubleClickFromAnyValueCommitsN)
{
    PropertySong song;
    Stage stage;
    auto& dynamics = song.score().GetDynamicsTrack();
    auto& page = stage.show(std::make_unique<DynamicsPropertyContent>(&song.wrapper(), markOf(dynamics), 0));
    EXPECT_EQ(page.getSlider().getBounds(), juce::Rectangle<int>(10, 25, 250, 50));
    EXPECT_EQ(page.getSlider().getTextFromValue(page.getSlider().getValue()), "N");
    saveThemed(stage.host, "page");

    for (const int start : {0, 8, 10})
    {
        SCOPED_TRACE(start);
        // Written without an undo manager, as this is setup and not a gesture. The page holds a
        // copy of the mark, so a new page is needed to show the new value.
        ASSERT_TRUE(dynamics.ChangeEvent(0, CreateDynamicsTree(0, start), nullptr));
        auto& shown = stage.show(std::make_unique<DynamicsPropertyContent>(&song.wrapper(), markOf(dynamics), 0));
        EXPECT_EQ(shown.getSlider().getTextFromValue(shown.getSlider().getValue()), DynamicsMarks()[start]);
        // Removes the step left by the previous pass, so the history checked below belongs to this
        // double-click alone.
        song.undo().clearUndoHistory();
        stage.driver->doubleClick(stage.driver->centreOf(shown.getSlider()).translated(0.0f, 10.0f));
        pumpUntil([&] { return static_cast<int>(dynamics.GetEvent(0)["Value"]) == 5; }, "the value's commit");
        pumpPosted();
        EXPECT_EQ(static_cast<int>(dynamics.GetEvent(0)["Value"]), 5);
        // The two presses and the reset must together leave a single undo step, although they are
        // several mouse events.
        EXPECT_EQ(song.history(), juce::StringArray({"Change Dynamic"}));
    }

    // An Alt-click returns it too.
    ASSERT_TRUE(dynamics.ChangeEvent(0, CreateDynamicsTree(0, 2), nullptr));
    auto& alt = stage.show(std::make_unique<DynamicsPropertyContent>(&song.wrapper(), markOf(dynamics), 0));
    // The click is 60 px to the right of the slider's centre, and the value must still become 5
    // and not follow the position.
    stage.driver->click(stage.driver->centreOf(alt.getSlider()).translated(60.0f, 10.0f),
                        juce::ModifierKeys::altModifier);
    EXPECT_EQ(static_cast<int>(dynamics.GetEvent(0)["Value"]), 5);

    editor_testing::RecordingPanelParameters fake;
    fake.markResult = false;
    auto& refused = stage.show(std::make_unique<DynamicsPropertyContent>(&fake, markOf(dynamics), 0));
    stage.host.messages.clear();
    stage.driver->doubleClick(stage.driver->centreOf(refused.getSlider()).translated(0.0f, 10.0f));
    // Each of the two presses ends a gesture of its own before the double-click returns the value.
    ASSERT_EQ(stage.host.messages.size(), 3u);
    for (const auto& message : stage.host.messages)
        EXPECT_EQ(message, std::make_pair(1, juce::String("Failed to change dynamics mark.")));
    stage.panel.setContent(nullptr);
}

// Builds the pages without a panel or a window. An invalid tree leaves a page with no children and
// no width, while a tree with only its type set is filled with defaults.
TEST(MarkPropertyPages, AnInvalidTreeGivesAnEmptyPageAndANewMarkTakesTheDefaults)
{
    editor_testing::ScopedTheme theme;
    editor_testing::RecordingPanelParameters fake;
    TempoPropertyContent empty(&fake, {}, 0, 0, 0);
    EXPECT_EQ(empty.getNumChildComponents(), 0);
    EXPECT_EQ(empty.getWidth(), 0);

    // The tree has a type but no properties, and the index is -1 since the mark is not in a track
    // yet. The page itself has to supply the 120.
    TempoPropertyContent tempo(&fake, juce::ValueTree("Sound"), -1, 0, 0);
    EXPECT_EQ(static_cast<double>(tempo.getMark()["Tempo"]), 120.0);
    TimeSignaturePropertyContent time(&fake, juce::ValueTree("Time"), -1);
    EXPECT_EQ(static_cast<int>(time.getMark()["Beats"]), 4);
    EXPECT_EQ(static_cast<int>(time.getMark()["BeatType"]), 4);
    KeySignaturePropertyContent key(&fake, juce::ValueTree("Key"), -1);
    // Id 8 is C Major, so a key tree with neither mode nor fifths is read as 0 and 0.
    EXPECT_EQ(key.getKeyBox().getSelectedId(), 8);
    DynamicsPropertyContent dynamics(&fake, juce::ValueTree("Dynamics"), -1);
    EXPECT_EQ(static_cast<int>(dynamics.getMark()["Value"]), 5);
    // No panel has laid this page out, so the size comes from its constructor.
    EXPECT_EQ(dynamics.getWidth(), 270);
    EXPECT_EQ(dynamics.getHeight(), 90);
}
