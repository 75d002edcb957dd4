// The note layer over a real song track (a Singer over the recording engine, with an installed voice)
// in a real window: labels, phoneme labels and icons placed by the visible range, following every
// document change made through the track's operations, the phoneme colours, and the piano-roll scene
// with the keys, the background and another track's notes.
#include "editor/pianoroll/KeyRows.h"
#include "editor/pianoroll/NoteLabelSequence.h"
#include "editor/pianoroll/OtherTrackNotesPanel.h"
#include "editor/pianoroll/PianoKeys.h"
#include "editor/pianoroll/PianoRollBackground.h"

#include "document/EventTrees.h"
#include "document/Singer.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/settings/Config.h"
#include "editor/settings/ConstantTables.h"
#include "editor/testing/NoteStage.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using editor_testing::pumpUntil;
using editor_testing::WindowDriver;

// The tests rely on the positions. A bracket holds phonemes given by the user: those at 3 are
// valid, those at 10 are not, and 0 has none.
const char* const lyrics[] = {"さ", "く", "ら",     "か[k,a]", "ぜ", "に", "ゆ[y,u]", "れ",
                              "は", "な", "ら[zz]", "ひ",      "か", "り", "の",      "うた"};

// The plain juce::String constructor expects ASCII, so Japanese literals have to go through
// fromUTF8.
juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

// The caller owns the singer but not the undo manager, which two singers may share.
std::unique_ptr<Singer> makeSinger(SentryWrapper* const& sink, juce::UndoManager* undo)
{
    auto singer =
        std::make_unique<Singer>(sink, undo, nullptr, nullptr, nullptr, std::make_unique<RecordingSingerEngine>());
    singer->SetRealtime(false);
    return singer;
}

// The note layer of a track of 16 notes in F major from measure 2 over 1140 x 700 pixels.
struct NoteLayer : editor_testing::NoteStage
{
    // The document and the view are set up before createLayer, so the layer is built over a
    // finished song. The edits pass no undo manager and leave nothing to undo.
    NoteLayer() : NoteStage({.knownSettings = false})
    {
        auto& score = singer->GetScore();
        // The track is cleared first, so that the one flat at clock 0 is the only key in it.
        score.GetKeyTrack().Clear(nullptr);
        EXPECT_TRUE(score.GetKeyTrack().AddEvent(CreateKeyTree(0, 0, -1), nullptr));
        for (int i = 0; i < 16; ++i)
        {
            // The notes follow each other without gaps, and the numbers climb from 53 to 60 twice.
            // Note 5, for example, runs from 12480 to 13440 with number 58.
            auto note = CreateNoteTree(7680 + 960 * i, 960, lyrics[i], 53 + (i % 8), 0, 0, false, false, false, false);
            if (i == 2 || i == 5)
                note.setProperty("SpecialSymbolBreathy", true, nullptr);
            if (i == 5)
                note.setProperty("SpecialSymbolSoft", true, nullptr);
            if (i == 9)
                note.setProperty("SpecialSymbolWhisper", true, nullptr);
            EXPECT_TRUE(score.GetNoteTrack().AddEvent(note, nullptr)) << i;
        }
        setView(0, 11400, -0.5, 0.5);
        createLayer();
        // The voice is given Breathy alone, so Soft and Whisper on the notes above count as
        // invalid expressions.
        sequence->setSpecialSymbols({{"Breathy", {{"en", "", "A breathy voice."}, {"ja", "", utf8("息まじり")}}}});
        sequence->setBounds(0, 0, 1140, 700);
    }
    // The lyric shown for a note: up to a bracket pair.
    static juce::String shown(const juce::String& lyric)
    {
        // "か[k,a]" gives "か". Without a bracket indexOf returns -1 and the lyric stays whole, as
        // it does when the closing bracket comes first.
        const int open = lyric.indexOf("["), close = lyric.indexOf("]");
        return open >= 0 && close >= 1 && open < close ? lyric.substring(0, open) : lyric;
    }
    void expectInStep()
    {
        const auto notes = singer->GetScore().GetNoteTrack().GetTree();
        const size_t n = static_cast<size_t>(notes.getNumChildren());
        // The sizes are checked before the loop indexes the labels by note. A failed ASSERT leaves
        // just this helper; the calling test goes on.
        ASSERT_EQ(sequence->getNoteLabels().size(), n);
        ASSERT_EQ(sequence->getPhonemeLabels().size(), n);
        ASSERT_EQ(sequence->getExpressionIcons().size(), n);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(sequence->getNoteLabels()[i]->getText(),
                      shown(notes.getChild(static_cast<int>(i))["Lyric"].toString()))
                << i;
    }
};

TEST_F(NoteLayer, LabelsSitWhereTheVisibleRangePutsThem)
{
    // Note 0: clock 7680, 960 long, note number 53 (key 65). range -> note label, phoneme label top.
    struct Case
    {
        int start, end;
        // One unit of the vertical range is 100 keys, and bottom counts down from key 66. So -0.2
        // to 0.1 is 30 keys of 23.3 pixels, the lowest 66 - 10 = 56.
        double top, bottom;
        juce::Rectangle<int> label;
        int phonemeTop;
    };
    // The third case traced: x is (7680 - 7000) * 0.5 = 340, the width 960 * 0.5 = 480. Key 65 is
    // the tenth row from the bottom, so its top is 700 - 233.3 = 466.7, rounded to 467. The
    // phoneme label is one row higher at 443.3, so 443: it is rounded from the exact position and
    // not taken from the rounded 467.
    const std::vector<Case> cases{
        {0, 11400, -0.5, 0.5, {768, 350, 96, 7}, 343},     // 0.1 px a clock, 7 px a key
        {3840, 15240, -0.3, 0.3, {384, 350, 96, 12}, 338}, // 11.67 px a key from key 36
        {7000, 9280, -0.2, 0.1, {340, 467, 480, 23}, 443}, // 0.5 px a clock, 23.3 px a key from key 56
    };
    for (const auto& c : cases)
    {
        setView(c.start, c.end, c.top, c.bottom);
        EXPECT_EQ(sequence->getNoteLabels()[0]->getBounds(), c.label) << c.start;
        const auto phoneme = sequence->getPhonemeLabels()[0]->getBounds();
        // Setting both tops to 0 compares x, width and height alone; the top has its own check.
        EXPECT_EQ(phoneme.withY(0), c.label.withY(0)) << c.start;
        EXPECT_EQ(phoneme.getY(), c.phonemeTop) << c.start;
    }
}

TEST_F(NoteLayer, IconsFillTheLabelAndTheFirstThatDoesNotFitIsMarked)
{
    // widths -> icons shown of three, and of six at 120 pixels.
    setView(15000, 26400, -0.5, 0.5);
    auto six = singer->GetScore().GetNoteTrack().GetEvent(15);
    // At 0.1 pixels a clock 1200 clocks are 120 pixels, room for exactly five icons of 24.
    six.setProperty("Duration", 1200, nullptr);
    for (const char* name : {"SpecialSymbolBreathy", "SpecialSymbolEdgeVoice", "SpecialSymbolExhale",
                             "SpecialSymbolFalsetto", "SpecialSymbolHeadFall", "SpecialSymbolRaspy"})
        six.setProperty(name, true, nullptr);
    ASSERT_TRUE(singer->ChangeNotes({15}, {six}));
    // The layer follows the document with a delay, so the icons are looked up once the sixth has
    // appeared.
    pumpUntil([this] { return sequence->getExpressionIcons()[15].size() == 6; }, "the rebuild");
    const auto& icons = sequence->getExpressionIcons()[15];
    const auto label = sequence->getNoteLabels()[15]->getBounds();
    ASSERT_EQ(label.getWidth(), 120);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(icons[i]->isVisible(), i < 5) << i;
        EXPECT_EQ(icons[i]->getY(), label.getY() - 16 - 22) << i;
        // Icons that do not all fit start at the label's left edge, 24 pixels apart. The sixth
        // keeps its place at 120, just past the label, but is hidden.
        EXPECT_EQ(icons[i]->getX(), label.getX() + 24 * static_cast<int>(std::min<size_t>(i, 5))) << i;
    }
    // Only Breathy is the voice's: valid, with the English description (display language English).
    EXPECT_TRUE(icons[0]->isValid());
    EXPECT_EQ(icons[0]->getTooltip(), "Breathy:\nA breathy voice.");
    EXPECT_FALSE(icons[1]->isValid());
    EXPECT_EQ(icons[1]->getTooltip(),
              "Edge voice:\nThis singing expression is invalid for the currently selected voice library.");
    // "..." in the sixth icon's place.
    auto image = sequence->createComponentSnapshot(sequence->getLocalBounds());
    // The hidden icon paints nothing itself, so anything in its bounds comes from the layer. The
    // snapshot starts out transparent, and a share of 2 percent is enough to show that the dots
    // were drawn.
    EXPECT_GT(editor_testing::fractionDiffering(image, icons[5]->getBounds(), juce::Colours::transparentBlack), 0.02);
    // Two icons centred over a 96-pixel note start 25 pixels in (note 5: Breathy and Soft).
    setView(0, 11400, -0.5, 0.5);
    const auto& two = sequence->getExpressionIcons()[5];
    ASSERT_EQ(two.size(), 2u);
    const auto fifth = sequence->getNoteLabels()[5]->getBounds();
    EXPECT_EQ(two[0]->getX(), fifth.getX() + 25);
    // The second icon follows one icon step of 24 after the first: 25 + 24 = 49.
    EXPECT_EQ(two[1]->getX(), fifth.getX() + 49);
}

TEST_F(NoteLayer, PhonemeLabelsShowForcedAnalysedAndInvalidPhonemes)
{
    const auto& labels = sequence->getPhonemeLabels();
    const auto text = lookAndFeel.findColour(juce::Label::textColourId);
    EXPECT_EQ(labels[3]->getText(), "k,a");
    EXPECT_EQ(labels[3]->textColour(), juce::Colour(0xff32cd32u));
    EXPECT_EQ(labels[10]->getText(), "zz");
    EXPECT_EQ(labels[10]->textColour(), juce::Colour(0xffff0000u));
    EXPECT_EQ(labels[10]->getTooltip(), "Phoneme invalid.");
    // A lyric without brackets is no user input for the phonemes, so the label keeps the ordinary
    // text colour.
    EXPECT_FALSE(labels[0]->showsUserPhonemes());
    EXPECT_EQ(labels[0]->textColour(), text);
    // A capital (devoiced) vowel is invalid here; a language of 4 makes every label invalid.
    PhonemeLabel devoiced(CreateNoteTree(3840, 960, "か[k,A]", 60, 0, 0, false, false, false, false), false, 0);
    EXPECT_FALSE(devoiced.isValid());
    devoiced.update(4);
    EXPECT_EQ(devoiced.getTooltip(), "Phoneme invalid.");

    // Disabled, the layer drops the green and the red as well: the plain, the forced and the
    // invalid label all take the text colour at half strength.
    sequence->setEnabled(false);
    for (int i : {0, 3, 10})
        EXPECT_EQ(labels[static_cast<size_t>(i)]->textColour(), text.withMultipliedAlpha(0.5f)) << i;
}

TEST_F(NoteLayer, FollowsTwoHundredDocumentChanges)
{
    // The standard fixes the numbers this generator gives for a seed, so each run makes the same
    // changes. Taking them with % keeps that true across libraries, which the standard
    // distributions would not.
    std::mt19937 random(53);
    for (int step = 0; step < 200; ++step)
    {
        auto& track = singer->GetScore().GetNoteTrack();
        const int n = track.GetNumEvents();
        // With fewer than four notes a note is added, so the changes and deletions below never
        // divide by zero or run out of notes.
        const int kind = n < 4 ? 0 : static_cast<int>(random() % 3);
        if (kind == 0)
        {
            // The clocks run from 7680 to 103440 in steps of 240 and can fall on existing notes.
            // The result of AddNote does not matter, because the labels are compared with what the
            // track holds afterwards.
            const int clock = 7680 + 240 * static_cast<int>(random() % 400);
            auto note = CreateNoteTree(clock, 240, step % 3 == 0 ? "あ[a]" : "い", 50 + static_cast<int>(random() % 20),
                                       0, 0, false, false, false, false);
            if (step % 5 == 0)
                note.setProperty("SpecialSymbolWhisper", true, nullptr);
            singer->AddNote(note);
        }
        else if (kind == 1)
        {
            const int index = static_cast<int>(random() % static_cast<unsigned>(n));
            auto note = track.GetEvent(index);
            note.setProperty("Lyric", utf8("る") + juce::String(step), nullptr);
            singer->ChangeNotes({index}, {note});
        }
        else
            singer->DeleteNote(static_cast<int>(random() % static_cast<unsigned>(n)));
        // Settling after each step pins a mismatch to the change that caused it.
        settle();
        expectInStep();
    }
}

TEST_F(NoteLayer, ADocumentChangeClosesThePhonemeEditorWithoutWriting)
{
    driver = std::make_unique<WindowDriver>(*sequence);
    sequence->startPhonemeEditing(sequence->getPhonemeLabels()[1].get());
    ASSERT_TRUE(sequence->isEditingPhonemes());
    EXPECT_TRUE(sequence->getPhonemePanel().isVisible());
    // This text is valid but not yet confirmed; had it been written, note 1 would read "く[k,u,u]".
    sequence->getPhonemeEditor().setText("k,u,u");
    auto other = singer->GetScore().GetNoteTrack().GetEvent(4);
    // The change is made to note 4 while note 1 is being edited: the editor closes although its
    // own note is untouched.
    other.setProperty("Lyric", utf8("ぞ"), nullptr);
    ASSERT_TRUE(singer->ChangeNotes({4}, {other}));
    pumpUntil([this] { return !sequence->isEditingPhonemes(); }, "the editor to close");
    EXPECT_EQ(singer->GetScore().GetNoteTrack().GetEvent(1)["Lyric"].toString(), utf8("く"));
    EXPECT_FALSE(sequence->getPhonemeEditor().isVisible());
}

TEST_F(NoteLayer, AReturnInThePhonemeEditorWritesTheBracketPart)
{
    driver = std::make_unique<WindowDriver>(*sequence);
    sequence->startPhonemeEditing(sequence->getPhonemeLabels()[3].get());
    sequence->getPhonemeEditor().setText("g,a");
    driver->pressKey(juce::KeyPress(juce::KeyPress::returnKey));
    // The part before the bracket is kept and only the phonemes in it are replaced, from k,a to
    // g,a.
    pumpUntil([this] { return singer->GetScore().GetNoteTrack().GetEvent(3)["Lyric"].toString() == utf8("か[g,a]"); },
              "the phonemes to be written");
    EXPECT_FALSE(sequence->isEditingPhonemes());
    // An invalid text writes nothing.
    sequence->startPhonemeEditing(sequence->getPhonemeLabels()[0].get());
    sequence->getPhonemeEditor().setText("qq");
    sequence->finishPhonemeEditing(false);
    // Waiting first gives a late write the chance to show; checked at once, the lyric could pass
    // too early.
    settle();
    EXPECT_EQ(singer->GetScore().GetNoteTrack().GetEvent(0)["Lyric"].toString(), utf8("さ"));
}

TEST_F(NoteLayer, NothingIsPlacedBeforeTheMainPanelSetsARange)
{
    // Start and end are equal in both directions, so any scale worked out by dividing by the range
    // would divide by zero. The layer below is built under this range, unlike the fixture's own.
    setView(0, 0, 0.0, 0.0);
    NoteLabelSequence fresh(singer.get(), &singer->GetScore(), true, 0.0, &control, &view, nullptr, &keyboard, false);
    fresh.setBounds(0, 0, 1140, 700);
    for (const auto& label : fresh.getNoteLabels())
        EXPECT_TRUE(label->getBounds().isEmpty());
    // A NaN is not equal to itself, so this fails if the scale came out as 0/0.
    EXPECT_EQ(fresh.getVerticalScale(), fresh.getVerticalScale()); // computed without a trap
    auto image = fresh.createComponentSnapshot(fresh.getLocalBounds());
    PianoKeys keys(true, &view);
    keys.setSize(60, 700);
    // There is nothing to compare here or for the other track's panel: painting with an empty
    // range just has to finish.
    keys.createComponentSnapshot(keys.getLocalBounds());
    auto map = AllTrackNotesMap::getSharedInstance();
    OtherTrackNotesPanel others(*map, &view, singer->GetInstanceId());
    others.setSize(1140, 700);
    others.createComponentSnapshot(others.getLocalBounds());
}

TEST_F(NoteLayer, AuditionSendsOnlyTheChannelsTheSynthesiserAnswers)
{
    // sound type -> channel that sounds (0 none); velocity for channel 2 encodes F major.
    for (const auto& [type, channel] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {0, 0}, {3, 0}, {17, 0}})
    {
        Config::getInstance().setPianoKeySoundType(type);
        // The setting changes while the layer exists; the look-and-feel change is sent after it
        // and before the note is played.
        sequence->sendLookAndFeelChange();
        // Channel 0 stands for all channels here. The note-offs are then flushed into the buffer,
        // where the search for note-ons passes over them.
        keyboard.allNotesOff(0);
        juce::MidiBuffer heard;
        keyboard.processNextMidiBuffer(heard, 0, 16, true);
        sequence->auditionNote(singer->GetScore().GetNoteTrack().GetEvent(0));
        keyboard.processNextMidiBuffer(heard, 0, 16, true);
        int found = 0;
        for (const auto metadata : heard)
            if (metadata.getMessage().isNoteOn())
            {
                found = metadata.getMessage().getChannel();
                // Number 53 of the track is MIDI 65.
                EXPECT_EQ(metadata.getMessage().getNoteNumber(), 65);
                if (found == 2)
                {
                    // F major has one flat, counted as -1, which gives 7/127. The tolerance is
                    // about half of 1/127, so a neighbouring key's value of 6 or 8 would fail.
                    EXPECT_NEAR(metadata.getMessage().getFloatVelocity(), (-1 + 7 + 1) / 127.0f, 0.004f);
                }
            }
        // Types 0, 3 and 17 must leave found at 0, meaning that no note-on was sent on any
        // channel.
        EXPECT_EQ(found, channel) << "type " << type;
    }
    // The configuration is one shared object, so the value left here is what later tests in the
    // same run find.
    Config::getInstance().setPianoKeySoundType(2);
}

// The piano roll as the editor shows it: keys at the left, then the background, the other track's
// bars and the note layer, 1200 x 700.
struct Roll : juce::Component
{
    // The layers all get the same area of 1140 pixels beside the keys, so that a clock has the
    // same x in each. keys must be set before the first resize, since it is used without a check.
    void resized() override
    {
        auto area = getLocalBounds();
        keys->setBounds(area.removeFromLeft(60));
        for (auto* c : layers)
            c->setBounds(area);
    }
    PianoKeys* keys = nullptr;
    // Not owned. The scene adds them in this order, and a later child is painted over the earlier
    // ones.
    std::vector<juce::Component*> layers;
};

TEST_F(NoteLayer, SceneWithKeysBackgroundAndAnotherTracksNotes)
{
    auto map = AllTrackNotesMap::getSharedInstance();
    auto other = makeSinger(log.pointer, &undo);
    // The other track at 60 beats a minute: its clock 960 sounds at this track's clock 1920.
    other->GetScore().GetTempoTrack().ChangeEvent(0, CreateTempoTree(0, 60.0), nullptr);
    for (int i = 0; i < 8; ++i)
        other->AddNote(CreateNoteTree(3840 + 480 * i, 480, "ら", 60 + i, 0, 0, false, false, false, false));
    // This note starts at 23040, where the sixteenth ends. The view set below stops at 20000, so
    // it is not in the picture.
    singer->AddNote(CreateNoteTree(7680 + 960 * 16, 960, "お", 60, 0, 0, false, false, false, false));
    settle();
    const auto entries = map->GetAll();
    // Both entries must exist before at() is used on them, as it throws for a missing key.
    ASSERT_EQ(entries.count(other->GetInstanceId()), 1u);
    ASSERT_EQ(entries.count(singer->GetInstanceId()), 1u);
    const auto otherTempo = entries.at(other->GetInstanceId()).getChildWithName("Tempo");
    const auto ownTempo = entries.at(singer->GetInstanceId()).getChildWithName("Tempo");
    // Half the tempo makes each clock last twice as long, so 960 becomes 1920 on this track.
    EXPECT_EQ(OtherTrackNotesPanel::toOwnClock(960, otherTempo, ownTempo), 1920);

    PianoKeys keys(true, &view);
    keys.setRecommendedRange(48, 72);
    PianoRollBackground background(&singer->GetScore(), &view, 240);
    background.setRecommendedRange(48, 72);
    OtherTrackNotesPanel others(*map, &view, singer->GetInstanceId());
    // The map keeps a plain pointer to the panel, so the panel has to be removed again before it
    // goes out of scope.
    map->addListener(&others);
    Roll roll;
    roll.keys = &keys;
    roll.layers = {&background, &others, sequence.get()};
    roll.addAndMakeVisible(keys);
    for (auto* c : roll.layers)
        roll.addAndMakeVisible(c);
    // -0.1 to 0.25 is 35 keys of 20 pixels, from key 41 at the bottom to key 75 at the top.
    setView(7000, 20000, -0.1, 0.25);
    roll.setSize(1200, 700);
    driver = std::make_unique<WindowDriver>(roll);
    driver->moveTo(driver->toWindow(keys, {40.0f, static_cast<float>(KeyRows(view, 60, 700).rowTop(65) + 3)}));
    // The mouse move has to be handled before the snapshot, so that the picture shows the
    // pointer's effect on the keys.
    editor_testing::pumpDisplayEvents();
    // The lyrics are Japanese: without the program's CJK face (linked into the build's installation
    // folder when the build is configured) they would show as boxes.
    ASSERT_EQ(lookAndFeel.getTypefaceForFont(sequence->getNoteLabels()[0]->getFont())->getName(), "Noto Sans CJK JP");
    const auto image = driver->snapshot();
    editor_testing::saveScreenshot(image);
    // The other track's first bar: clock 3840 at 60 BPM is this track's 7680, key 72.
    const KeyRows rows(view, 1140, 700);
    // 780 clocks into a view of 13000 over 1140 pixels is 68, plus 60 gives 128. Key 72 is the
    // fourth row, so y is 60 + 10 = 70. This track's own note at that clock is on key 65 and does
    // not cover the point.
    const int x = 60 + static_cast<int>(rows.xOf(7680 + 100));
    const int y = static_cast<int>(rows.rowTop(72) + rows.rowHeight() / 2);
    const auto trackColour = lookAndFeel.findColour(3); // the other entry's position colour, 2 or 3
    const auto bar = image.getPixelAt(x, y);
    EXPECT_TRUE(bar == trackColour || bar == lookAndFeel.findColour(2)) << bar.toDisplayString(true);
    map->removeListener(&others);
    // The driver belongs to the fixture and would outlive the local roll it shows, so it is
    // released here first.
    driver.reset();
    // Both singers record into this undo manager, so its history is emptied before the other
    // singer and its document are gone.
    undo.clearUndoHistory();
    other.reset();
}
} // namespace
