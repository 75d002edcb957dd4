/*
 * Converts between the typed texts of marks and the numbers stored in their events. Parsing and
 * display share the same name tables, so a name that was accepted reads back in the tables'
 * spelling. The setters finish their checks before the first setProperty, so a refused text cannot
 * leave half a mark behind. The getters check the stored type and range before they use a value as
 * a table index.
 */
#include "document/MarkTexts.h"

#include "document/EventTrack.h"
#include "document/SongTreeIds.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace ids = SongTreeIds;

namespace
{
// Ordered by fifths from -7 to 7, so the index is fifths + 7: "C" is at 7 for 0, "F#" at 13 for 6.
// Reordering would change the meaning of stored keys.
constexpr std::array<const char*, 15> kMajorKeys{"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                                 "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
// The relative minor stands at the same index as its major: "Am" at 7, like "C".
constexpr std::array<const char*, 15> kMinorKeys{"Abm", "Ebm", "Bbm", "Fm",  "Cm",  "Gm",  "Dm", "Am",
                                                 "Em",  "Bm",  "F#m", "C#m", "G#m", "D#m", "A#m"};
// The index itself is the stored value: "pppp" is 0, "N" 5, "ffff" 10.
constexpr std::array<const char*, 11> kDynamics{"pppp", "ppp", "pp", "p", "mp", "N", "mf", "f", "ff", "fff", "ffff"};
constexpr std::array<int, 6> kBeatTypes{1, 2, 4, 8, 16, 32};

template <size_t N>
int IndexOf(const std::array<const char*, N>& names, const juce::String& name)
{
    for (size_t i = 0; i < N; ++i)
        if (name == names[i])
            return static_cast<int>(i);
    return -1;
}

} // namespace

bool SetTempoValue(juce::ValueTree& tempoEvent, const juce::String& text)
{
    const double value = text.getDoubleValue();
    // Rounding comes before the range check, so "19.9996" becomes 20.0 and is accepted.
    const double rounded = std::round(value * 1000.0) / 1000.0;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(rounded >= 20.0 && rounded <= 400.0))
        return false;
    tempoEvent.setProperty(ids::Tempo, rounded, nullptr);
    return true;
}

bool SetTimeSignatureByText(juce::ValueTree& timeSignatureEvent, const juce::String& text)
{
    const juce::StringArray tokens = juce::StringArray::fromTokens(text, "/", "");
    if (tokens.size() != 2)
        return false;
    // atoi's reading: leading blanks, an optional sign, digits up to the first other character.
    const long beats = std::strtol(tokens[0].toRawUTF8(), nullptr, 10);
    // Text without digits reads as 0 and an overflowing number as the largest long; both fall
    // outside the range. "4x/4" still passes as 4 beats.
    if (beats < 1 || beats > 99)
        return false;
    for (int beatType : kBeatTypes)
    {
        // The beat type is compared as text, not as a number, so "04" is refused where "4"
        // matches.
        if (tokens[1] == juce::String(beatType))
        {
            timeSignatureEvent.setProperty(ids::Beats, static_cast<int>(beats), nullptr);
            timeSignatureEvent.setProperty(ids::BeatType, beatType, nullptr);
            return true;
        }
    }
    return false;
}

juce::String NormaliseKeyName(const juce::String& name)
{
    static const std::array<std::pair<const char*, const char*>, 6> kSpellings{
        {{"A#", "Bb"}, {"D#", "Eb"}, {"G#", "Ab"}, {"Dbm", "C#m"}, {"Gbm", "F#m"}, {"B#", "C"}}};
    // Whole names are compared, case included: "A#" changes, but "A#m" stays because the minor
    // table has it. Unknown names pass through unchanged and are left for the table lookup to
    // refuse.
    for (const auto& [from, to] : kSpellings)
        if (name == from)
            return to;
    return name;
}

bool SetKeyByName(juce::ValueTree& keyEvent, const juce::String& name)
{
    if (name.isEmpty())
        return false;
    const juce::String normal = NormaliseKeyName(name);
    int mode = 0;
    int index = IndexOf(kMajorKeys, normal);
    // Major is tried first and minor second. "Dbm" arrives here as "C#m", is found at minor index
    // 11 and is stored as mode 1, fifths 4.
    if (index < 0)
    {
        mode = 1;
        index = IndexOf(kMinorKeys, normal);
    }
    if (index < 0)
        return false;
    keyEvent.setProperty(ids::Fifths, index - 7, nullptr);
    keyEvent.setProperty(ids::Mode, mode, nullptr);
    return true;
}

bool SetDynamicsByName(juce::ValueTree& dynamicsEvent, const juce::String& name)
{
    const juce::String spelled = name == "ff ff" ? juce::String("ffff") : name == "pp pp" ? juce::String("pppp") : name;
    const int index = IndexOf(kDynamics, spelled);
    if (index < 0)
        return false;
    dynamicsEvent.setProperty(ids::Value, index, nullptr);
    return true;
}

juce::String GetTempoText(const juce::ValueTree& tempoEvent)
{
    const juce::var* tempo = tempoEvent.getPropertyPointer(ids::Tempo);
    // A tempo held as a string counts as missing, even when it looks like a number.
    if (tempo == nullptr || !(tempo->isDouble() || tempo->isInt() || tempo->isInt64()))
        return {};
    return tempo->toString();
}

juce::String GetTimeSignatureText(const juce::ValueTree& timeSignatureEvent)
{
    if (!HasIntProperty(timeSignatureEvent, ids::Beats) || !HasIntProperty(timeSignatureEvent, ids::BeatType))
        return {};
    return juce::String(static_cast<int>(timeSignatureEvent.getProperty(ids::Beats))) + "/" +
           juce::String(static_cast<int>(timeSignatureEvent.getProperty(ids::BeatType)));
}

juce::String GetKeyNameFromFifths(int mode, int fifths)
{
    // This must precede the casts below: a negative sum turned into size_t would become a huge
    // index.
    if (fifths < -7 || fifths > 7)
        return {};
    if (mode == 0)
        return kMajorKeys[static_cast<size_t>(fifths + 7)];
    if (mode == 1)
        return kMinorKeys[static_cast<size_t>(fifths + 7)];
    return {};
}

juce::String GetKeyName(const juce::ValueTree& keyEvent)
{
    if (!HasIntProperty(keyEvent, ids::Mode) || !HasIntProperty(keyEvent, ids::Fifths))
        return {};
    return GetKeyNameFromFifths(keyEvent.getProperty(ids::Mode), keyEvent.getProperty(ids::Fifths));
}

juce::String GetDynamicsName(const juce::ValueTree& dynamicsEvent)
{
    if (!HasIntProperty(dynamicsEvent, ids::Value))
        return {};
    const int value = dynamicsEvent.getProperty(ids::Value);
    if (value < 0 || value > 10)
        return {};
    return kDynamics[static_cast<size_t>(value)];
}
