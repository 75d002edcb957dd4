/*
 * Checks both directions between the text a user types for a tempo, time signature, key or
 * dynamics mark and the properties of its event tree. The setters parse the text, refuse it or
 * store a typed value, and return whether it was accepted; the getters turn stored properties into
 * text and give an empty string for values they cannot show. Each case builds a fresh event, so no
 * case depends on the one before it.
 */
#include "document/MarkTexts.h"
#include "document/EventTrees.h"
#include "document/SongTreeIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
namespace ids = SongTreeIds;

// Counts the property-change messages of one event.
struct ChangeCount : juce::ValueTree::Listener
{
    int changes = 0;
    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override { ++changes; }
};

TEST(MarkTexts, SettersAcceptOnlyWhatTheUserMayType)
{
    struct Case
    {
        // After the call, one property is compared with the expected value. For refused text that
        // is the value the event was created with, which shows that nothing was written to it.
        // Checking two properties takes two rows, as for Dbm.
        const char* text;
        std::function<bool(juce::ValueTree&, const juce::String&)> set;
        std::function<juce::ValueTree()> event;
        bool accepted;
        const juce::Identifier* property;
        juce::var stored; // of `property` afterwards
    };
    const auto tempo = [] { return CreateTempoTree(0, 100.0); };
    const auto signature = [] { return CreateTimeSignatureTree(0, 4, 4); };
    // A name whose signature would need more than seven accidentals is stored as its
    // equal-sounding key: A# becomes B flat with -2, and Dbm becomes C#m with 4. C# and Abm stay
    // at 7 and -7. Lower-case am is refused.
    const auto key = [] { return CreateKeyTree(0, 0, 0); };
    const auto dynamics = [] { return CreateDynamicsTree(0, 5); };
    // A tempo is rounded to thousandths before its range is tested: 400.0004 becomes 400 and
    // passes, 400.0006 becomes 400.001 and fails, as does 19.9994. Blanks in front and text behind
    // the number are tolerated. A time signature needs exactly two parts; letters after the beats
    // are ignored, but a blank before the beat type is not, and a number too large for int is
    // refused.
    const std::vector<Case> cases{
        {"120.0004", SetTempoValue, tempo, true, &ids::Tempo, 120.0},
        {"400.0004", SetTempoValue, tempo, true, &ids::Tempo, 400.0},
        {"  87.5 bpm", SetTempoValue, tempo, true, &ids::Tempo, 87.5},
        {"19.9994", SetTempoValue, tempo, false, &ids::Tempo, 100.0},
        {"400.0006", SetTempoValue, tempo, false, &ids::Tempo, 100.0},
        {"fast", SetTempoValue, tempo, false, &ids::Tempo, 100.0},
        {"7/8", SetTimeSignatureByText, signature, true, &ids::BeatType, 8},
        {" 12abc/16", SetTimeSignatureByText, signature, true, &ids::Beats, 12},
        {"3/3", SetTimeSignatureByText, signature, false, &ids::Beats, 4},
        {"100/4", SetTimeSignatureByText, signature, false, &ids::Beats, 4},
        {"0/4", SetTimeSignatureByText, signature, false, &ids::Beats, 4},
        {"3/4/", SetTimeSignatureByText, signature, false, &ids::Beats, 4},
        {"3", SetTimeSignatureByText, signature, false, &ids::Beats, 4},
        {"3/ 4", SetTimeSignatureByText, signature, false, &ids::Beats, 4},
        {"99999999999/4", SetTimeSignatureByText, signature, false, &ids::Beats, 4},
        {"A#", SetKeyByName, key, true, &ids::Fifths, -2},
        {"Dbm", SetKeyByName, key, true, &ids::Fifths, 4},
        {"Dbm", SetKeyByName, key, true, &ids::Mode, 1},
        {"C#", SetKeyByName, key, true, &ids::Fifths, 7},
        {"Abm", SetKeyByName, key, true, &ids::Fifths, -7},
        {"B#", SetKeyByName, key, true, &ids::Fifths, 0},
        {"H", SetKeyByName, key, false, &ids::Mode, 0},
        {"", SetKeyByName, key, false, &ids::Mode, 0},
        {"am", SetKeyByName, key, false, &ids::Mode, 0},
        {"ff ff", SetDynamicsByName, dynamics, true, &ids::Value, 10},
        {"pp pp", SetDynamicsByName, dynamics, true, &ids::Value, 0},
        {"mf", SetDynamicsByName, dynamics, true, &ids::Value, 6},
        {"MF", SetDynamicsByName, dynamics, false, &ids::Value, 5},
    };
    for (const Case& c : cases)
    {
        juce::ValueTree event = c.event();
        EXPECT_EQ(c.set(event, c.text), c.accepted) << c.text;
        const juce::var stored = event.getProperty(*c.property);
        // The type counts as well: a tempo stored as the int 120 would fail against 120.0.
        EXPECT_TRUE(stored.equalsWithSameType(c.stored)) << c.text << ": " << stored.toString();
    }
}

TEST(MarkTexts, SettersAnnounceOnlyChangedValues)
{
    juce::ValueTree tempo = CreateTempoTree(0, 120.0);
    ChangeCount count;
    tempo.addListener(&count);
    // Returning true means that the text was accepted, not that anything changed. JUCE sends no
    // message when a property is set to an equal value of the same type.
    EXPECT_TRUE(SetTempoValue(tempo, "120"));
    EXPECT_EQ(count.changes, 0);
    EXPECT_TRUE(SetTempoValue(tempo, "121"));
    EXPECT_EQ(count.changes, 1);
    tempo.removeListener(&count);

    juce::ValueTree key = CreateKeyTree(0, 0, 0);
    key.addListener(&count);
    EXPECT_TRUE(SetKeyByName(key, "Am"));
    EXPECT_EQ(count.changes, 2); // only Mode changed
    key.removeListener(&count);
}

TEST(MarkTexts, TextsOfEvents)
{
    // These events hold a property of another type than usual. A tempo may be an int, but text is
    // not converted for tempo or beats, and a dynamics value of 5.0 gives no name although the int
    // 5 gives N.
    juce::ValueTree intTempo = CreateTempoTree(0, 0.0);
    intTempo.setProperty(ids::Tempo, 96, nullptr);
    juce::ValueTree textTempo = CreateTempoTree(0, 0.0);
    textTempo.setProperty(ids::Tempo, "96", nullptr);
    juce::ValueTree textBeats = CreateTimeSignatureTree(0, 3, 4);
    textBeats.setProperty(ids::Beats, "3", nullptr);
    juce::ValueTree doubleValue = CreateDynamicsTree(0, 5);
    doubleValue.setProperty(ids::Value, 5.0, nullptr);
    struct Case
    {
        juce::String text;
        const char* expected;
    };
    for (const Case& c : {
             Case{GetTempoText(CreateTempoTree(0, 120.5)), "120.5"},
             Case{GetTempoText(intTempo), "96"},
             Case{GetTempoText(textTempo), ""},
             Case{GetTimeSignatureText(CreateTimeSignatureTree(0, 3, 4)), "3/4"},
             Case{GetTimeSignatureText(textBeats), ""},
             Case{GetKeyName(CreateKeyTree(0, 0, 1)), "G"},
             Case{GetKeyName(CreateKeyTree(0, 1, -1)), "Dm"},
             Case{GetKeyName(CreateKeyTree(0, 0, 8)), ""},
             Case{GetKeyName(CreateKeyTree(0, 2, 0)), ""},
             Case{GetKeyNameFromFifths(1, 7), "A#m"},
             Case{GetKeyNameFromFifths(0, -7), "Cb"},
             Case{GetKeyNameFromFifths(0, -8), ""},
             Case{GetDynamicsName(CreateDynamicsTree(0, 5)), "N"},
             Case{GetDynamicsName(CreateDynamicsTree(0, 0)), "pppp"},
             Case{GetDynamicsName(CreateDynamicsTree(0, 11)), ""},
             Case{GetDynamicsName(CreateDynamicsTree(0, -1)), ""},
             Case{GetDynamicsName(doubleValue), ""},
         })
        EXPECT_EQ(c.text.toStdString(), c.expected);

    EXPECT_EQ(NormaliseKeyName("G#").toStdString(), "Ab");
    EXPECT_EQ(NormaliseKeyName("Gbm").toStdString(), "F#m");
    // A name that is not recognised comes back unchanged.
    EXPECT_EQ(NormaliseKeyName("a#").toStdString(), "a#");
}

} // namespace
