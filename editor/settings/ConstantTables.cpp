/*
 * Answers the editor's lookups of fixed names, identifiers and file extensions with references to
 * tables that live until the process ends. Some are typed out here and go through strings(), while
 * key names, dynamics marks and half-width marks are generated from the document layer's functions
 * and arrays, so a change there shows up here without an edit. Derived tables call the tables they
 * need, so a first call of KeyList() also builds both key-name lists. Several lists are matched by
 * position alone, which makes the order of entries part of their meaning.
 */
#include "editor/settings/ConstantTables.h"

#include "document/LyricRules.h"
#include "document/MarkTexts.h"
#include "document/SongTreeIds.h"

#include <VoxtrelArtwork.h>

namespace
{

// Decodes each literal as UTF-8. juce::String's plain const char* constructor expects ASCII, which
// the Japanese and Chinese language names are not.
juce::StringArray strings(std::initializer_list<const char*> texts)
{
    juce::StringArray array;
    for (const char* text : texts)
        array.add(juce::String::fromUTF8(text));
    return array;
}

// The artwork file's text, empty when it is missing.
juce::String artworkText(const juce::String& fileName)
{
    // The generated resource arrays run in parallel: originalFilenames[i] is the file's name and
    // namedResourceList[i] the identifier that getNamedResource() takes, so a search by one yields
    // the other.
    for (int i = 0; i < VoxtrelArtwork::namedResourceListSize; ++i)
        if (fileName == VoxtrelArtwork::originalFilenames[i])
        {
            int size = 0;
            const char* data = VoxtrelArtwork::getNamedResource(VoxtrelArtwork::namedResourceList[i], size);
            // The byte count comes from getNamedResource(), so the end of the text does not depend
            // on a terminating zero.
            return juce::String::fromUTF8(data, size);
        }
    return {};
}

} // namespace

const std::vector<SpecialSymbolName>& SpecialSymbolNames()
{
    static const std::vector<SpecialSymbolName> table{
        {"SpecialSymbolBreathy", "Breathy"},    {"SpecialSymbolEdgeVoice", "Edge voice"},
        {"SpecialSymbolExhale", "Exhale"},      {"SpecialSymbolFalsetto", "Falsetto"},
        {"SpecialSymbolHeadFall", "Head fall"}, {"SpecialSymbolPitchFlipUp", "Pitch flip up"},
        {"SpecialSymbolRaspy", "Raspy"},        {"SpecialSymbolRolledRs", "Rolled Rs"},
        {"SpecialSymbolShakey", "Shakey"},      {"SpecialSymbolSoft", "Soft"},
        {"SpecialSymbolStrained", "Strained"},  {"SpecialSymbolTailFall", "Tail fall"},
        {"SpecialSymbolWeary", "Weary"},        {"SpecialSymbolWhisper", "Whisper"},
    };
    return table;
}

const std::vector<SpecialSymbolIcon>& SpecialSymbolIcons()
{
    static const std::vector<SpecialSymbolIcon> table = []
    {
        // Each icon is the artwork file named after its identifier.
        std::vector<SpecialSymbolIcon> icons;
        // A missing file still adds an entry, with an empty svg, so index i keeps meaning the same
        // expression in both tables.
        for (const auto& symbol : SpecialSymbolNames())
            icons.push_back({symbol.identifier, artworkText(symbol.identifier.toString() + ".svg")});
        return icons;
    }();
    return table;
}

const juce::StringArray& MajorKeyNames()
{
    static const juce::StringArray table = []
    {
        juce::StringArray names;
        // Counting up from -7 puts the key with n fifths at index n + 7: -7 lands at 0, 0 at 7 and
        // 7 at 14.
        for (int fifths = -7; fifths <= 7; ++fifths)
            names.add(GetKeyNameFromFifths(0, fifths));
        return names;
    }();
    return table;
}

const juce::StringArray& MinorKeyNames()
{
    static const juce::StringArray table = []
    {
        juce::StringArray names;
        // Same range as the major list, with mode 1; KeyList() relies on both starting at -7.
        for (int fifths = -7; fifths <= 7; ++fifths)
            names.add(GetKeyNameFromFifths(1, fifths));
        return names;
    }();
    return table;
}

const std::vector<KeyListItem>& KeyList()
{
    static const std::vector<KeyListItem> table = []
    {
        std::vector<KeyListItem> items;
        for (int mode = 0; mode <= 1; ++mode)
        {
            const auto& names = mode == 0 ? MajorKeyNames() : MinorKeyNames();
            // Undoes the offset of the name lists, since i - 7 gives back the fifths. An item sits
            // at mode * 15 + fifths + 7, so minor with 0 fifths is item 22.
            for (int i = 0; i < names.size(); ++i)
                items.push_back({names[i], mode, i - 7});
        }
        return items;
    }();
    return table;
}

const juce::StringArray& NoteLengthDenominators()
{
    static const juce::StringArray table = strings({"1", "2", "4", "8", "16", "32"});
    return table;
}

const juce::StringArray& DynamicsMarks()
{
    static const juce::StringArray table = []
    {
        juce::StringArray names;
        // GetDynamicsName() takes a tree, so each value is wrapped in a temporary Dynamics node;
        // the nullptr means that no undo manager records the change.
        for (int value = 0; value <= 10; ++value)
            names.add(GetDynamicsName(
                juce::ValueTree(SongTreeIds::Dynamics).setProperty(SongTreeIds::Value, value, nullptr)));
        return names;
    }();
    return table;
}

const juce::StringArray& PitchClassNames()
{
    // Sharps and flats are mixed, with one spelling per pitch class: note number 63 gives 63 % 12
    // = 3, hence "Eb".
    static const juce::StringArray table = strings({"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"});
    return table;
}

const juce::StringArray& EnglishPhonemeSymbols()
{
    static const juce::StringArray table =
        strings({"aa", "ae", "ax", "axr", "ah", "ao", "aw", "ay", "b", "ch", "d",  "dh", "eh", "ey", "f",
                 "g",  "hh", "ih", "iy",  "jh", "k",  "l",  "m",  "n", "ng", "ow", "oy", "p",  "r",  "s",
                 "sh", "t",  "th", "uh",  "uw", "v",  "w",  "y",  "z", "zh", "tt", "dd", "cl"});
    return table;
}

const juce::StringArray& HalfWidthMarks()
{
    static const juce::StringArray table = []
    {
        juce::StringArray marks;
        // Repeated marks are kept, as dropping one would shift the later entries against the
        // full-width list.
        for (const auto& mark : kAsciiSpecialSymbols)
            marks.add(juce::String::fromUTF8(mark.c_str()));
        return marks;
    }();
    return table;
}

const std::array<FrameParameterRow, kNumFrameParameters>& FrameParameterTable()
{
    // Already a constant of the document layer, so it is returned directly and needs no local
    // static.
    return kFrameParameterTable;
}

const std::vector<juce::Identifier>& GlobalParameterIds()
{
    // Paired by index with GlobalParameterNames(): entry 2, "GlobalVibFrq", is shown as "Global
    // Vibrato Frequency". Add or move entries in both lists together.
    static const std::vector<juce::Identifier> table{"GlobalTune", "GlobalVibAmp", "GlobalVibFrq", "GlobalAlpha",
                                                     "GlobalHusky"};
    return table;
}

const juce::StringArray& GlobalParameterNames()
{
    static const juce::StringArray table =
        strings({"Global Tune", "Global Vibrato Amplitude", "Global Vibrato Frequency", "Global Alpha Details",
                 "Global Huskiness"});
    return table;
}

const juce::StringArray& NumericalValueDisplayOptions()
{
    // Saved settings hold the position, so 1 means "Current value only"; inserting an option
    // before the end would change what stored values select.
    static const juce::StringArray table =
        strings({"Hide", "Current value only", "Current value + Difference", "Only difference"});
    return table;
}

const juce::StringArray& ScoreEditScreenBackgroundOptions()
{
    static const juce::StringArray table = strings({"Rainbow", "Gray"});
    return table;
}

const juce::StringArray& AdjustScreenBackgroundOptions()
{
    static const juce::StringArray table = strings({"Default", "Gray"});
    return table;
}

const juce::StringArray& DisplayLanguageCodes()
{
    // Position i here belongs to position i of DisplayLanguageNames(). setDisplayLanguage()
    // compares with "ja" and "zh" exactly, and "en" reaches English as its remaining case.
    static const juce::StringArray table = strings({"ja", "en", "zh"});
    return table;
}

const juce::StringArray& DisplayLanguageNames()
{
    static const juce::StringArray table = strings({"日本語", "English", "简体中文"});
    return table;
}

const juce::StringArray& ColourModeNames()
{
    static const juce::StringArray table = strings({"Dark Mode", "Light Mode"});
    return table;
}

const juce::StringArray& ZqxExtensions()
{
    // Without dots, unlike ZqxProjectExtensions() and ZqxTrackExtensions(), which split these same
    // two types into separate lists.
    static const juce::StringArray table = strings({"zqx", "zqxt"});
    return table;
}

const juce::StringArray& MusicXmlExtensions()
{
    static const juce::StringArray table = strings({"xml", "musicxml"});
    return table;
}

const juce::StringArray& MidiExtensions()
{
    static const juce::StringArray table = strings({"mid", "midi"});
    return table;
}

const juce::StringArray& TrackFileExtensions()
{
    static const juce::StringArray table = strings({"hvsprj"});
    return table;
}

const juce::StringArray& ZqxProjectExtensions()
{
    // The dot is part of the entry, so the dotted and dotless lists can't stand in for each other
    // in a comparison.
    static const juce::StringArray table = strings({".zqx"});
    return table;
}

const juce::StringArray& ZqxTrackExtensions()
{
    static const juce::StringArray table = strings({".zqxt"});
    return table;
}

const juce::StringArray& DottedMusicXmlExtensions()
{
    static const juce::StringArray table = strings({".xml", ".musicxml"});
    return table;
}

const juce::StringArray& DottedMidiExtensions()
{
    static const juce::StringArray table = strings({".mid", ".midi"});
    return table;
}

const juce::StringArray& DottedTrackFileExtensions()
{
    static const juce::StringArray table = strings({".hvsprj"});
    return table;
}
