#pragma once
// The editor's fixed vocabulary: the names of keys, note lengths, dynamics, pitch classes and singing
// expressions with their icons, the English phoneme symbols, the frame- and global-parameter
// identifiers, the display-option and language lists, the drop targets' extension lists and the
// piano-roll palettes. (The folders are FolderLayout's, the colours ColourScheme's.)
//
// Each table is built on its first use under the language's thread-safe initialisation and only read
// afterwards, so none depends on the order in which files are initialised; any thread may read them.
// Tables the song document defines (key and dynamics names, the frame-parameter rows, the half-width
// marks of the full-width ones) are the document's own, reached from here.

#include "document/ParameterTrees.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

struct SpecialSymbolName
{
    juce::Identifier identifier; // the note property, such as "SpecialSymbolBreathy"
    juce::String displayName;    // English, such as "Breathy"
};
// The 14 singing expressions a voice may support, in the order lookups walk them.
const std::vector<SpecialSymbolName>& SpecialSymbolNames();

struct SpecialSymbolIcon
{
    juce::Identifier identifier;
    juce::String svg; // an SVG document, view box 0 0 40 40, drawn in white
};
// One icon per expression, in the order of SpecialSymbolNames().
const std::vector<SpecialSymbolIcon>& SpecialSymbolIcons();

// Index = Fifths + 7.
const juce::StringArray& MajorKeyNames();
const juce::StringArray& MinorKeyNames();
struct KeyListItem
{
    juce::String name;
    int mode;   // 0 major, 1 minor
    int fifths; // -7 to 7
};
// The key property page's 30 items: the major names, then the minor names.
const std::vector<KeyListItem>& KeyList();
// The allowed time-signature denominators.
const juce::StringArray& NoteLengthDenominators();
// Index = dynamics "Value" 0-10; "N" (5) is the default.
const juce::StringArray& DynamicsMarks();
// Index = note number modulo 12.
const juce::StringArray& PitchClassNames();
// The 43 phoneme symbols of the English voices, in palette order.
const juce::StringArray& EnglishPhonemeSymbols();
// Index-aligned with the song document's full-width marks: both "＄" and "※" become "$".
const juce::StringArray& HalfWidthMarks();
// Rows {type, data identifier, clock-data identifier}: types 7, 8, 9, 10, 6, 12.
const std::array<FrameParameterRow, kNumFrameParameters>& FrameParameterTable();
// In global-parameter index order: the property names and the display names.
const std::vector<juce::Identifier>& GlobalParameterIds();
const juce::StringArray& GlobalParameterNames();

// Display preference page; the index is the stored value of "display_mode_of_numerical_values",
// "score_edit_screen_background_type" and "adjust_screen_background_type".
const juce::StringArray& NumericalValueDisplayOptions();
const juce::StringArray& ScoreEditScreenBackgroundOptions();
const juce::StringArray& AdjustScreenBackgroundOptions();

// General preference page: language codes and names in the same order; the theme names by "color_mode".
const juce::StringArray& DisplayLanguageCodes();
const juce::StringArray& DisplayLanguageNames();
const juce::StringArray& ColourModeNames();

// "mouse_wheel_direction" when the settings file has none.
inline constexpr std::array<bool, 3> MouseWheelDirectionDefault{false, false, false};

// The song-track panel's drop target (no dot).
const juce::StringArray& ZqxExtensions();
const juce::StringArray& MusicXmlExtensions();
const juce::StringArray& MidiExtensions();
const juce::StringArray& TrackFileExtensions();
// The standalone track event panel's drop target (with the dot).
const juce::StringArray& ZqxProjectExtensions();
const juce::StringArray& ZqxTrackExtensions();
const juce::StringArray& DottedMusicXmlExtensions();
const juce::StringArray& DottedMidiExtensions();
const juce::StringArray& DottedTrackFileExtensions();

// Piano-roll row colours (ARGB), index = pitch class from C. The pairs differ at C (the one ending in
// C brightens it) and A (the one ending in A brightens it); the background copies them by value.
using PianoRollPalette = std::array<juce::uint32, 12>;
namespace PianoRollPalettes
{
inline constexpr PianoRollPalette RowsDarkC{0xff484854, 0xff19191f, 0xff303038, 0xff19191f, 0xff303038, 0xff303038,
                                            0xff19191f, 0xff303038, 0xff19191f, 0xff303038, 0xff19191f, 0xff303038};
inline constexpr PianoRollPalette RowsDarkA{0xff303038, 0xff19191f, 0xff303038, 0xff19191f, 0xff303038, 0xff303038,
                                            0xff19191f, 0xff303038, 0xff19191f, 0xff484854, 0xff19191f, 0xff303038};
inline constexpr PianoRollPalette RowsLightC{0xfffafafa, 0xffa6a9b4, 0xffdee3ef, 0xffa6a9b4, 0xffdee3ef, 0xffdee3ef,
                                             0xffa6a9b4, 0xffdee3ef, 0xffa6a9b4, 0xffdee3ef, 0xffa6a9b4, 0xffdee3ef};
inline constexpr PianoRollPalette RowsLightA{0xffdee3ef, 0xffa6a9b4, 0xffdee3ef, 0xffa6a9b4, 0xffdee3ef, 0xffdee3ef,
                                             0xffa6a9b4, 0xffdee3ef, 0xffa6a9b4, 0xfffafafa, 0xffa6a9b4, 0xffdee3ef};
inline constexpr PianoRollPalette RainbowDarkC{0xff7b615a, 0xff382e34, 0xff5b3949, 0xff372f3c, 0xff523f5e, 0xff473c5d,
                                               0xff2f2e3e, 0xff3e3c64, 0xff2d303f, 0xff365261, 0xff2e373c, 0xff4c5d44};
inline constexpr PianoRollPalette RainbowDarkA{0xff5f4639, 0xff382e34, 0xff5b3949, 0xff372f3c, 0xff523f5e, 0xff473c5d,
                                               0xff2f2e3e, 0xff3e3c64, 0xff2d303f, 0xff537080, 0xff2e373c, 0xff4c5d44};
inline constexpr PianoRollPalette RainbowLightC{0xfff7efe5, 0xffa78c90, 0xffdcb5c9, 0xffa48ea8, 0xffd1bce3, 0xffc3b9e2,
                                                0xff8f8dae, 0xffb8b9ea, 0xff8893b3, 0xffaed4e7, 0xff8aa7a7, 0xffc9e2c3};
inline constexpr PianoRollPalette RainbowLightA{0xffe1c6b4, 0xffa78c90, 0xffdcb5c9, 0xffa48ea8, 0xffd1bce3, 0xffc3b9e2,
                                                0xff8f8dae, 0xffb8b9ea, 0xff8893b3, 0xffd8f4f9, 0xff8aa7a7, 0xffc9e2c3};
inline constexpr PianoRollPalette GrayC{0xffd0d0d0, 0xffb3b3b3, 0xffc2c2c2, 0xffb3b3b3, 0xffc2c2c2, 0xffc2c2c2,
                                        0xffb3b3b3, 0xffc2c2c2, 0xffb3b3b3, 0xffc2c2c2, 0xffb3b3b3, 0xffc2c2c2};
inline constexpr PianoRollPalette GrayA{0xffc2c2c2, 0xffb3b3b3, 0xffc2c2c2, 0xffb3b3b3, 0xffc2c2c2, 0xffc2c2c2,
                                        0xffb3b3b3, 0xffc2c2c2, 0xffb3b3b3, 0xffbbbbbb, 0xffb3b3b3, 0xffc2c2c2};
inline constexpr PianoRollPalette AdjustDark{0xff303038, 0xff19191f, 0xff303038, 0xff19191f, 0xff303038, 0xff303038,
                                             0xff19191f, 0xff303038, 0xff19191f, 0xff303038, 0xff19191f, 0xff303038};
inline constexpr PianoRollPalette AdjustLight{0xffdee3ef, 0xffa6a9b4, 0xffdee3ef, 0xffa6a9b4, 0xffdee3ef, 0xffdee3ef,
                                              0xffa6a9b4, 0xffdee3ef, 0xffa6a9b4, 0xffdee3ef, 0xffa6a9b4, 0xffdee3ef};
inline constexpr PianoRollPalette AdjustGray{0xffc2c2c2, 0xffb3b3b3, 0xffc2c2c2, 0xffb3b3b3, 0xffc2c2c2, 0xffc2c2c2,
                                             0xffb3b3b3, 0xffc2c2c2, 0xffb3b3b3, 0xffc2c2c2, 0xffb3b3b3, 0xffc2c2c2};

// All thirteen: the C/A pairs (rows dark and light, rainbow dark and light, gray), then the three
// adjust palettes.
inline constexpr std::array<const PianoRollPalette*, 13> all{
    &RowsDarkC,     &RowsDarkA, &RowsLightC, &RowsLightA, &RainbowDarkC, &RainbowDarkA, &RainbowLightC,
    &RainbowLightA, &GrayC,     &GrayA,      &AdjustDark, &AdjustLight,  &AdjustGray};
} // namespace PianoRollPalettes
