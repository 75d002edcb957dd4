// Note bars in a real window: the lyric shown without its phonemes, the cursor of each edit tool as the mouse moves
// over the bar, the in-place editor around Tab, Return and Escape, and the bar's colours.
#include "editor/pianoroll/NoteLabel.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include <gtest/gtest.h>

namespace
{

using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// Builds a tree of type "Note", the type a bar keeps. The pitch is fixed at step 0 of octave 4
// because these tests vary just the time, the length and the text. The null undo manager means
// that setting the properties records no undo step.
juce::ValueTree note(int clock, int duration, const juce::String& lyric)
{
    juce::ValueTree tree("Note");
    tree.setProperty("Clock", clock, nullptr);
    tree.setProperty("Duration", duration, nullptr);
    tree.setProperty("PitchStep", 0, nullptr);
    tree.setProperty("PitchOctave", 4, nullptr);
    tree.setProperty("Lyric", lyric, nullptr);
    return tree;
}

// Collects the bar's reports in order of arrival, so that a test can check that a call came and
// also that no second one followed. The component pointers are kept for comparison and are not
// dereferenced here.
struct Edits : juce::Label::Listener, juce::FocusChangeListener
{
    void labelTextChanged(juce::Label* label) override { changed.push_back(label->getText()); }
    void globalFocusChanged(juce::Component* component) override { focused.push_back(component); }
    std::vector<juce::String> changed;
    std::vector<juce::Component*> focused;
};

// A strip of the piano roll: a focusable neighbour on the left (where Tab starts) and one note bar.
struct Strip : juce::Component
{
    // The bar spans clocks 960 to 1920, is editable (the `true`) and has language 0. It receives
    // the address of `status`, so tests change the edit tool or the grid through that member and
    // the bar sees it.
    explicit Strip(bool dark, const juce::String& lyric = juce::String::fromUTF8("さくら[s,a,k,u,r,a]"))
        : lookAndFeel(dark), bar(note(960, 960, lyric), true, &status, 0)
    {
        // Set as the default as well as on the strip, so that code asking for the default
        // look-and-feel gets the same theme as code that looks it up through the parent.
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        setLookAndFeel(&lookAndFeel);
        neighbour.setWantsKeyboardFocus(true);
        addAndMakeVisible(neighbour);
        addAndMakeVisible(bar);
        bar.addListener(&edits);
        bar.addFocusListener(&edits);
        // Comes last because a change of size calls resized(), which places both children; they
        // have to be added by then for the first layout to be the one shown.
        setSize(300, 40);
    }
    ~Strip() override
    {
        // Undoes the constructor's registrations while all members still exist. `edits` is
        // declared after `bar` and so is destroyed before it; without these two calls the bar
        // would hold pointers to a dead listener for a moment.
        bar.removeFocusListener(&edits);
        bar.removeListener(&edits);
        // Both references to the look-and-feel have to go before the member is destroyed, as JUCE
        // expects no component, and no default, to refer to it any more.
        setLookAndFeel(nullptr);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    void resized() override
    {
        // The neighbour ends at x = 20 and the bar starts at x = 40, whatever its width. The gap
        // between them gives the cursor test a place where the pointer is over neither child.
        neighbour.setBounds(0, 0, 20, 40);
        bar.setBounds(40, 10, barWidth, 20);
    }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(15)); }

    // The order of the members matters: the look-and-feel and the status are built before the bar
    // that uses them and destroyed after it, and `barWidth` has its value before the constructor
    // body triggers the first layout.
    LookAndFeel_HV lookAndFeel;
    ControlPanelStatus status;
    juce::Component neighbour;
    int barWidth = 100;
    NoteLabel bar;
    Edits edits;
};

// Paints the component with its children into a transparent image of its own size, without a
// window and without the strip's background. Pixel coordinates in the result are therefore the
// component's own.
juce::Image paintAlone(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    c.paintEntireComponent(g, false);
    return image;
}

// Names the picture by variant and theme, so that the two passes of a test do not share a name:
// "editing" in the dark pass gives "editing.dark", and no variant gives plain "dark".
void saveThemed(const juce::Image& image, bool dark, const juce::String& what = {})
{
    editor_testing::saveScreenshot(image, (what.isEmpty() ? juce::String() : what + ".") + (dark ? "dark" : "light"));
}

// What the display says about a new window (its mapping, exposure and focus) is handled first.
void settle()
{
    editor_testing::pumpDisplayEvents();
}

} // namespace

// Checks the rule twice for each row, on a freshly built label and on one label that is reused
// through setNote(), so that text or language left over from the previous row would show up.
TEST(NoteLabel, ShowsTheLyricWithoutItsPhonemes)
{
    struct Case
    {
        const char* lyric;
        const char* shown;
    };
    // The text is cut at a "[" that has a "]" somewhere after it, and what follows the bracket
    // goes too: "ka[k,a]x" shows "ka". Without such a pair the lyric stays whole, as in "a]b[c",
    // where the brackets come in the wrong order. Empty brackets count as a pair, so "x[]" shows
    // "x".
    const Case cases[]{
        {"la[l a]", "la"}, {"[a]", ""}, {"a]b[c", "a]b[c"}, {"ka[k,a]x", "ka"}, {"do", "do"},      {"[a", "[a"},
        {"a]", "a]"},      {"", ""},    {"x[]", "x"},       {"-", "-"},         {"さ[s,a]", "さ"}, {"사랑", "사랑"},
    };
    ControlPanelStatus status;
    // Starts with a note that is not in the table, so even the first row has an old text to
    // replace.
    NoteLabel reused(note(0, 480, "first"), true, &status, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lyric);
        const auto lyric = juce::String::fromUTF8(c.lyric);
        NoteLabel label(note(3840, 480, lyric), true, &status, 1);
        EXPECT_EQ(label.getText(), juce::String::fromUTF8(c.shown));
        EXPECT_EQ(label.getLanguage(), 1);
        reused.setNote(note(3840, 480, lyric), 3);
        EXPECT_EQ(reused.getText(), juce::String::fromUTF8(c.shown));
        EXPECT_EQ(reused.getLanguage(), 3);
        EXPECT_EQ(reused.getFont().getHeight(), 16.0f);
    }
    // Only "Note" trees are kept.
    NoteLabel rest(juce::ValueTree("Rest").setProperty("Lyric", "la", nullptr), true, &status, 0);
    // The "Rest" tree carries the lyric "la", yet the label stays empty: the type of the tree
    // decides, not its properties. For `reused` below, a tree of another type also clears the note
    // it held before.
    EXPECT_FALSE(rest.getNote().isValid());
    EXPECT_EQ(rest.getText(), "");
    reused.setNote(juce::ValueTree("Sound"), 0);
    EXPECT_FALSE(reused.getNote().isValid());
    EXPECT_EQ(reused.getText(), "");

    // The default face at 16 px, which the look-and-feel makes the CJK face: Japanese, Korean and Chinese lyrics show
    // as glyphs.
    LookAndFeel_HV lookAndFeel(true);
    // The typeface cache is emptied after the look-and-feel is installed, because a face resolved
    // earlier under the default name would otherwise be handed out again and the new look-and-feel
    // would not be asked.
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    juce::Typeface::clearTypefaceCache();
    NoteLabel japanese(note(0, 480, juce::String::fromUTF8("さくら")), true, &status, 0);
    // The font keeps the placeholder name of the default sans-serif face; the real face appears
    // only in the resolved typeface, which is why the two names are checked separately.
    EXPECT_EQ(japanese.getFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FALSE(japanese.getFont().isBold());
    ASSERT_NE(japanese.getFont().getTypefacePtr(), nullptr);
    EXPECT_EQ(japanese.getFont().getTypefacePtr()->getName(), "Noto Sans CJK JP");
    // The bars of the table as the piano roll shows them.
    juce::Image bars(juce::Image::ARGB, 80 * 6, 24 * 2, true);
    {
        juce::Graphics g(bars);
        g.fillAll(lookAndFeel.findColour(15));
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            NoteLabel label(note(3840, 480, juce::String::fromUTF8(cases[i].lyric)), true, &status, 0);
            label.setSize(76, 20);
            // Lays the twelve rows out in cells of 80 by 24 pixels, six to a line. Row 7, for
            // example, goes to column 1 of the second line, at x = 80 and y = 26; the label's 76
            // by 20 pixels leave a gap around it.
            g.drawImageAt(label.createComponentSnapshot(label.getLocalBounds()), static_cast<int>(i % 6) * 80,
                          static_cast<int>(i / 6) * 24 + 2);
        }
    }
    editor_testing::saveScreenshot(bars);
    // Both resets come before the local look-and-feel goes out of scope, so that later tests get
    // neither a dangling default nor a typeface cached under it.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    juce::Typeface::clearTypefaceCache();
}

// Moves a real pointer over the bar for each row and reads the cursor the bar has then. The
// closing checks call the static rule directly, with numbers that no bar in this window could
// have.
TEST(NoteLabel, CursorFollowsTheEditToolAndThePointer)
{
    enum Expect
    {
        resize,
        hand,
        parent,
        scissors,
        join
    };
    struct Case
    {
        const char* what;
        int tool;
        bool ctrl;
        int width;
        int x;
        Expect expected;
    };
    // The edge is a third of the width, but at most 15 px: 30 px gives 10 and 90 px still gives
    // 15. With 30 px, x = 9 is the start edge, 10 to 20 the body and 21 the end edge. The split
    // rows depend on time instead: 100 px for 960 clocks is 9.6 clocks a pixel, so x = 10 is clock
    // 1056, which snaps to the start at 960, and x = 90 is 1824, which snaps to the end at 1920.
    const Case cases[]{
        {"selection, 30 px bar: 10 px start edge", 0, false, 30, 9, resize},
        {"selection, 30 px bar: body from 10", 0, false, 30, 10, hand},
        {"selection, 30 px bar: body to 20", 0, false, 30, 20, hand},
        {"selection, 30 px bar: end edge after 20", 0, false, 30, 21, resize},
        {"selection, 45 px bar: 15 px edge", 0, false, 45, 14, resize},
        {"selection, 45 px bar: body from 15", 0, false, 45, 15, hand},
        {"selection, 90 px bar: still 15 px", 0, false, 90, 15, hand},
        {"selection, 90 px bar: end edge", 0, false, 90, 76, resize},
        {"draw uses the edges", 2, false, 100, 5, resize},
        {"line uses the edges", 3, false, 100, 50, hand},
        {"ctrl draw: the note layer's cursor", 2, true, 100, 5, parent},
        {"ctrl line: the note layer's cursor", 3, true, 100, 50, parent},
        {"bulk selection: the hand everywhere", 1, false, 100, 2, hand},
        {"ctrl bulk selection: the edges", 1, true, 100, 2, resize},
        {"eraser: the note layer's cursor", 4, false, 30, 9, parent},
        {"ctrl eraser: the edges", 4, true, 30, 9, resize},
        {"ctrl eraser: the body", 4, true, 30, 10, hand},
        {"split at the note's start joins", 5, false, 100, 10, join},
        {"split inside the note", 5, false, 100, 50, scissors},
        {"split at the note's end joins", 5, false, 100, 90, join},
        {"ctrl split: the edges", 5, true, 100, 5, resize},
    };
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Strip strip(dark);
        strip.status.SetQuantizationByIndex(5);
        // The split rows are worked out for a grid of 480 clocks. If index 5 came to mean another
        // grid, this stops the test here and not at a puzzling cursor.
        ASSERT_EQ(strip.status.GetQuantization().clocks, 480);
        WindowDriver driver(strip);
        settle();
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            strip.status.editTool = c.tool;
            strip.barWidth = c.width;
            // Called directly because the strip's own size does not change, so nothing else would
            // apply the new bar width.
            strip.resized();
            // The modifiers have to be set before the pointer moves, since the cursor is read
            // after the moves with no further event in between.
            driver.holdKeys(c.ctrl ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys());
            // From outside the bar, so that every case enters it afresh.
            driver.moveTo(driver.toWindow(strip, {30.0f, 5.0f}));
            // The first move enters the bar and the second, one pixel lower, moves within it, so
            // both kinds of event have been handled. The fractions keep the point inside pixel
            // column `x`, on the intended side of an edge.
            driver.moveTo(driver.toWindow(strip.bar, {static_cast<float>(c.x) + 0.25f, 10.0f}));
            driver.moveTo(driver.toWindow(strip.bar, {static_cast<float>(c.x) + 0.3f, 11.0f}));
            const auto cursor = strip.bar.getMouseCursor();
            switch (c.expected)
            {
            case resize:
                EXPECT_TRUE(cursor == juce::MouseCursor::LeftRightResizeCursor);
                break;
            case hand:
                EXPECT_TRUE(cursor == juce::MouseCursor::DraggingHandCursor);
                break;
            case parent:
                EXPECT_TRUE(cursor == juce::MouseCursor::ParentCursor);
                break;
            case scissors:
                // Cursors compare equal when they share one native handle, so a custom cursor has
                // to be compared with the bar's own member; one built here from the same picture
                // would differ.
                EXPECT_TRUE(cursor == strip.bar.scissorsCursor);
                break;
            case join:
                EXPECT_TRUE(cursor == strip.bar.joinCursor);
                break;
            }
        }
        // The last row held no key, but the checks below rely on plain moves whatever row the
        // table ends with.
        driver.holdKeys({});

        // A disabled bar, or one without a note, keeps the cursor it has.
        strip.status.editTool = 0;
        strip.barWidth = 100;
        strip.resized();
        driver.moveTo(driver.toWindow(strip.bar, {50.0f, 10.0f}));
        // The known starting point for the two checks below: they move to x = 2 and x = 3, on the
        // start edge, where an enabled bar with a note would change to the resize cursor.
        ASSERT_TRUE(strip.bar.getMouseCursor() == juce::MouseCursor::DraggingHandCursor);
        strip.bar.setEnabled(false);
        driver.moveTo(driver.toWindow(strip.bar, {2.0f, 10.0f}));
        EXPECT_TRUE(strip.bar.getMouseCursor() == juce::MouseCursor::DraggingHandCursor);
        strip.bar.setEnabled(true);
        strip.bar.setNote(juce::ValueTree(), 0);
        // One pixel beside the previous position, so that the pointer really moves again.
        driver.moveTo(driver.toWindow(strip.bar, {3.0f, 10.0f}));
        EXPECT_TRUE(strip.bar.getMouseCursor() == juce::MouseCursor::DraggingHandCursor);
        saveThemed(driver.snapshot(), dark);
    }

    // The rule itself, where a bar would be too large for the window: a note far into the song.
    EXPECT_EQ(NoteLabel::pointerAt(5, false, 500, 1000, 2000000000, 100000000, 480), NoteLabel::Pointer::split);
    // The first pixel is the note's own start, so it joins even without a grid. In the call above,
    // 500 times 100000000 is beyond 32 bits, so that product has to be formed in a wider type.
    EXPECT_EQ(NoteLabel::pointerAt(5, false, 0, 1000, 2000000000, 100000000, 0), NoteLabel::Pointer::join);
    // Without a grid the time is not snapped: 37 of 100 pixels is about 355 clocks into the note,
    // which is a split.
    EXPECT_EQ(NoteLabel::pointerAt(5, false, 37, 100, 960, 960, 0), NoteLabel::Pointer::split);
    // A third of 2 px is 0 in whole pixels, so such a narrow bar has no edges and can still be
    // dragged.
    EXPECT_EQ(NoteLabel::pointerAt(0, false, 0, 2, 0, 10, 1), NoteLabel::Pointer::hand);
}

// One strip goes through the whole sequence, so the recorded calls add up: the counts near the end
// of the pass cover the Tab, the Escape and both double-clicks.
TEST(NoteLabel, TabOpensTheEditorAndReturnOrEscapeKeepTheFocusOnTheNote)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Strip strip(dark);
        WindowDriver driver(strip);
        settle();
        EXPECT_TRUE(strip.bar.getWantsKeyboardFocus());
        EXPECT_FALSE(strip.bar.isEditableOnSingleClick());
        EXPECT_TRUE(strip.bar.isEditableOnDoubleClick());
        // Losing the focus commits the text being edited; Escape is the way to discard it.
        EXPECT_FALSE(strip.bar.doesLossOfFocusDiscardChanges());
        EXPECT_EQ(strip.bar.getText(), juce::String::fromUTF8("さくら"));
        saveThemed(driver.snapshot(), dark);

        // Tab from the neighbour: the focus listeners hear of the label, then the editor opens over the bar.
        strip.neighbour.grabKeyboardFocus();
        // Focus arrives through the window's events, so the test waits for it. A Tab sent earlier
        // might start from somewhere else.
        ASSERT_TRUE(pumpUntil([&] { return strip.neighbour.hasKeyboardFocus(false); }, "the neighbour's focus"));
        driver.pressKey(juce::KeyPress(juce::KeyPress::tabKey));
        ASSERT_TRUE(pumpUntil([&] { return strip.bar.isBeingEdited(); }, "the editor"));
        // Exactly one entry: the listener is registered with the bar, so the neighbour's focus is
        // not reported, and opening the editor adds no second call.
        EXPECT_EQ(strip.edits.focused, std::vector<juce::Component*>{&strip.bar});
        ASSERT_NE(strip.bar.getCurrentTextEditor(), nullptr);
        EXPECT_EQ(strip.bar.getCurrentTextEditor()->getBounds(), strip.bar.getLocalBounds());
        saveThemed(driver.snapshot(), dark, "editing");

        // Escape puts the lyric back and leaves the focus on the label.
        driver.type("ra");
        driver.pressKey(juce::KeyPress(juce::KeyPress::escapeKey));
        ASSERT_TRUE(pumpUntil([&] { return !strip.bar.isBeingEdited(); }, "the editor to close"));
        EXPECT_EQ(strip.bar.getText(), juce::String::fromUTF8("さくら"));
        // The typed "ra" was discarded inside the editor, so no listener hears of it.
        EXPECT_TRUE(strip.edits.changed.empty());
        EXPECT_TRUE(pumpUntil([&] { return strip.bar.hasKeyboardFocus(false); }, "the label's focus"));

        // A double-click opens it too; Return with the same text tells nobody, with a new text once.
        driver.doubleClick(driver.centreOf(strip.bar));
        ASSERT_TRUE(pumpUntil([&] { return strip.bar.isBeingEdited(); }, "the editor"));
        driver.pressKey(juce::KeyPress(juce::KeyPress::returnKey));
        ASSERT_TRUE(pumpUntil([&] { return !strip.bar.isBeingEdited(); }, "the editor to close"));
        EXPECT_TRUE(strip.edits.changed.empty());
        EXPECT_TRUE(pumpUntil([&] { return strip.bar.hasKeyboardFocus(false); }, "the label's focus"));

        // A double-click of its own, not the third click of the one before.
        driver.passDoubleClickTime();
        driver.doubleClick(driver.centreOf(strip.bar));
        ASSERT_TRUE(pumpUntil([&] { return strip.bar.isBeingEdited(); }, "the editor"));
        driver.type("ra");
        driver.pressKey(juce::KeyPress(juce::KeyPress::returnKey));
        ASSERT_TRUE(pumpUntil([&] { return !strip.bar.isBeingEdited(); }, "the editor to close"));
        // The editor opens with its text selected, so typing replaces the old lyric: the result is
        // "ra" and not "さくら" followed by "ra".
        EXPECT_EQ(strip.edits.changed, std::vector<juce::String>{"ra"});
        EXPECT_EQ(strip.bar.getText(), "ra");
        EXPECT_TRUE(pumpUntil([&] { return strip.bar.hasKeyboardFocus(false); }, "the label's focus"));
        // The focus came back directly, not by Tab: no second call, no new editor.
        editor_testing::pumpDisplayEvents();
        // Still the single entry from the Tab. Opening the editor again whenever focus returns
        // would trap the user in it after Return.
        EXPECT_EQ(strip.edits.focused.size(), 1u);
        EXPECT_FALSE(strip.bar.isBeingEdited());
    }

    // A label that is not editable neither takes the focus nor opens an editor.
    ControlPanelStatus status;
    NoteLabel fixed(note(0, 480, "la"), false, &status, 0);
    EXPECT_FALSE(fixed.getWantsKeyboardFocus());
    EXPECT_FALSE(fixed.isEditableOnDoubleClick());
}

TEST(NoteLabel, BarColoursBySelectionAndEnablement)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Solid squares in a large font make sure that some pixels are wholly covered by a glyph;
        // thin strokes would be antialiased and never reach the text's full colour.
        Strip strip(dark, juce::String::fromUTF8("■■■■"));
        strip.bar.setFont(juce::Font(30.0f));
        strip.barWidth = 200;
        strip.setSize(300, 60);
        // Has to follow the strip's setSize(), because resized() gives the bar a height of 20 and
        // would overwrite the 40 set here.
        strip.bar.setSize(200, 40);
        auto& laf = strip.lookAndFeel;

        // Bottom and top of the gradient, away from the text.
        const auto ends = [&](const juce::Image& image)
        { return std::make_pair(image.getPixelAt(195, 37), image.getPixelAt(195, 4)); };
        const auto near = [](juce::Colour a, juce::Colour b, int tolerance)
        {
            return std::abs(a.getRed() - b.getRed()) <= tolerance &&
                   std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
                   std::abs(a.getBlue() - b.getBlue()) <= tolerance;
        };
        struct Gradient
        {
            bool selected;
            int bottom, top;
        };
        // The colours are read 3 to 4 px inside the bar, where the gradient has already moved a
        // little from its end colours, hence the tolerance of 16. The last check of the loop makes
        // a flat fill fail.
        for (const auto& gradient : {Gradient{false, 23, 24}, Gradient{true, 25, 26}})
        {
            SCOPED_TRACE(gradient.selected ? "selected" : "not selected");
            strip.bar.setSelected(gradient.selected);
            const auto [low, high] = ends(paintAlone(strip.bar));
            EXPECT_TRUE(near(low, laf.findColour(gradient.bottom), 16));
            EXPECT_TRUE(near(high, laf.findColour(gradient.top), 16));
            EXPECT_FALSE(near(low, high, 2));
        }

        // Disabled: colour 27, or white with the light background; the text at 80 % of its alpha (opaque black drawn
        // over white gives 51 where a glyph covers a whole pixel).
        strip.bar.setSelected(true);
        // Disables the parent and not the bar: a component counts as enabled only while all its
        // ancestors are. The bar is still selected, so this also shows that the disabled colour
        // takes precedence over the selection.
        strip.setEnabled(false);
        struct Background
        {
            bool light;
            juce::Colour colour;
        };
        for (const auto& background : {Background{false, laf.findColour(27)}, Background{true, juce::Colours::white}})
        {
            SCOPED_TRACE(background.light ? "light background" : "colour 27");
            strip.bar.setLightBackground(background.light);
            const auto image = paintAlone(strip.bar);
            EXPECT_EQ(image.getPixelAt(195, 20), background.colour);
            int darkest = 255;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    darkest = std::min(darkest, static_cast<int>(image.getPixelAt(x, y).getRed()));
            // Black at 80 % leaves a fifth of the background, and 51 / 255 is that fifth: white
            // gives 51. The tolerance of 3 allows for rounding in the blend.
            EXPECT_NEAR(darkest, background.colour.getRed() * 51 / 255, 3);
        }
        // Both settings go back before the next picture, which expects an enabled bar with its
        // usual background.
        strip.setEnabled(true);
        strip.bar.setLightBackground(false);

        // Enabled, the text is opaque black.
        const auto enabled = paintAlone(strip.bar);
        int darkest = 255;
        for (int y = 0; y < enabled.getHeight(); ++y)
            for (int x = 0; x < enabled.getWidth(); ++x)
                darkest = std::min(darkest, static_cast<int>(enabled.getPixelAt(x, y).getGreen()));
        EXPECT_LE(darkest, 3);

        // Three bars as the note layer shows them: plain, selected, disabled.
        WindowDriver driver(strip);
        settle();
        saveThemed(driver.snapshot(), dark, "selected");
        strip.bar.setSelected(false);
        strip.bar.setEnabled(false);
        // Lets messages posted by the two changes be handled, so that the picture shows the new
        // state.
        editor_testing::pumpPosted();
        saveThemed(driver.snapshot(), dark, "disabled");
    }
}
