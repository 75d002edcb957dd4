/*
 * Turns the catalogue's parsed JSON into speaker, voice, vocoder and symbol records. Reading
 * starts at a speaker, which reads its voices, and each voice reads its vocoders and special
 * symbols. The helpers answer a missing or wrongly typed value with a void value, an untouched
 * field or a skipped element, so a malformed entry yields a partial or default record, not an
 * error. Names are copied without being checked as path parts; CatalogueFolders does that when a
 * path is needed.
 */
#include "services/catalogue/SpeakerInformation_V2.h"

#include "document/ParameterTrees.h"

#include <optional>

namespace
{

// The object V holds a property K that is not a method; nothing for a non-object.
bool Has(const juce::var& value, const juce::Identifier& key)
{
    const auto* object = value.getDynamicObject();
    // A key whose value is null counts as present, so this alone does not prove that there is
    // text.
    return object != nullptr && object->hasProperty(key) && !object->getProperty(key).isMethod();
}

// Gives a void value for a non-object or a missing key, so lookups can be chained without a test
// at each level.
juce::var Get(const juce::var& value, const juce::Identifier& key)
{
    const auto* object = value.getDynamicObject();
    return object != nullptr ? object->getProperty(key) : juce::var();
}

// Leaves `field` as it is unless the value is a string.
void ReadText(const juce::var& value, const juce::Identifier& key, juce::String& field)
{
    const juce::var text = Get(value, key);
    if (text.isString())
        field = text.toString();
}

// Only 32-bit integers: the parser gives larger ones as 64-bit and decimals as doubles.
std::optional<int> ReadInt(const juce::var& value, const juce::Identifier& key)
{
    const juce::var number = Get(value, key);
    // The number 60 passes, while 60.0, "60" and true give nothing.
    if (number.isInt())
        return static_cast<int>(number);
    return std::nullopt;
}

// Every piece, empty ones included; an empty text has none.
std::vector<juce::String> Split(const juce::String& text, juce::juce_wchar separator)
{
    std::vector<juce::String> pieces;
    if (text.isEmpty())
        return pieces;
    int start = 0;
    for (;;)
    {
        // With ',' the text "a,,b," gives "a", "", "b" and "". After a final separator the search
        // starts at the end of the text, finds nothing, and the last empty piece ends the loop.
        const int at = text.indexOfChar(start, separator);
        if (at < 0)
        {
            pieces.push_back(text.substring(start));
            return pieces;
        }
        pieces.push_back(text.substring(start, at));
        start = at + 1;
    }
}

juce::Range<int> ReadRange(const juce::var& value, const juce::Identifier& lower, const juce::Identifier& upper)
{
    const auto low = ReadInt(value, lower);
    const auto high = ReadInt(value, upper);
    // One missing bound discards the other as well and leaves the default, empty range.
    if (!low || !high)
        return {};
    // Reversed bounds are not swapped: 72 and 48 give an empty range at 72.
    return {*low, std::max(*low, *high)};
}

// Elements of a "speakerinformations" or "special_symbol_information" array that have all three texts.
void ReadDescriptions(const juce::var& list, std::vector<LanguageDescription>& descriptions)
{
    const auto* array = list.getArray();
    if (array == nullptr)
        return;
    for (const auto& element : *array)
    {
        const juce::var language = Get(element, "language");
        // Presence is what counts here, not type: a number is kept as its text and a null as an
        // empty text.
        if (!Has(language, "name") || !Has(element, "name") || !Has(element, "description"))
            continue;
        descriptions.push_back({Get(language, "name").toString(), Get(element, "name").toString(),
                                Get(element, "description").toString()});
    }
}

// The outcome of ChooseLibrary. All three texts empty means no library; a version or digest with
// an empty name marks one that cannot be used, and isInstallable tells the two apart.
struct Library
{
    juce::String name;
    juce::String version;
    juce::String hash;
};

// Tests presence only, so a name that is not text still passes and is left to ChooseLibrary to
// handle.
bool HasLibraryTexts(const juce::var& element)
{
    return Has(element, "name") && Has(element, "version") && Has(element, "hash");
}

// Voice libraries are loaded with dlopen: of a list, the first whole element whose name ends exactly in
// ".so"; a single object whatever its name. A name that is not text ends the walk with a digest and no
// name, which makes the voice unusable (VoiceInformation_V2::isInstallable).
Library ChooseLibrary(const juce::var& value)
{
    Library library;
    if (const auto* array = value.getArray())
    {
        for (const auto& element : *array)
        {
            if (!HasLibraryTexts(element))
                continue;
            const juce::var name = Get(element, "name");
            if (!name.isString())
            {
                ReadText(element, "version", library.version);
                ReadText(element, "hash", library.hash);
                return library;
            }
            const juce::String text = name.toString();
            // Case and position matter: "libx.so" is taken, while "libx.SO" and "libx.so.1" are
            // passed over.
            const juce::String extension = text.containsChar('.') ? text.fromLastOccurrenceOf(".", true, false) : "";
            if (extension == ".so")
            {
                library.name = text;
                ReadText(element, "version", library.version);
                ReadText(element, "hash", library.hash);
                return library;
            }
        }
        // A list without a match gives three empty texts, the same as a record that names no
        // library.
        return library;
    }
    if (HasLibraryTexts(value))
    {
        // A name that is not text stays empty here while the version and digest are still filled
        // in, as in the list case above.
        ReadText(value, "name", library.name);
        ReadText(value, "version", library.version);
        ReadText(value, "hash", library.hash);
    }
    return library;
}

// Adds one record per element, in order. An element that is not an object still gives a record,
// with its fields at their defaults.
template <typename Record, typename Read>
void ReadList(const juce::var& list, std::vector<Record>& records, Read read)
{
    if (const auto* array = list.getArray())
        for (const auto& element : *array)
            records.push_back(read(element));
}

} // namespace

SpecialSymbolInformation SpecialSymbolInformation::readFromJson(const juce::var& entry)
{
    SpecialSymbolInformation symbol;
    ReadText(entry, "name", symbol.name);
    const juce::var group = Get(entry, "symbol_group");
    if (Has(group, "symbols") && Get(group, "symbols").isString())
    {
        // The defaults are cleared only once a text has been found. An empty text therefore leaves
        // no symbols, while a missing one keeps the defaults.
        symbol.symbols.clear();
        for (const auto& piece : Split(Get(group, "symbols").toString(), ','))
            symbol.symbols.add(piece);
    }
    ReadDescriptions(Get(entry, "special_symbol_information"), symbol.descriptions);
    return symbol;
}

VocoderInformation_V2 VocoderInformation_V2::readFromJson(const juce::var& entry)
{
    VocoderInformation_V2 vocoder;
    ReadText(entry, "name", vocoder.name);
    ReadText(entry, "version", vocoder.version);
    ReadText(entry, "hash", vocoder.hash);
    ReadText(entry, "label", vocoder.label);
    // Vocoder libraries follow the same choice as voice libraries, including the version or digest
    // without a name that makes the owning voice not installable.
    const Library library = ChooseLibrary(Get(entry, "vocoderlibraries"));
    vocoder.libraryName = library.name;
    vocoder.libraryVersion = library.version;
    vocoder.libraryHash = library.hash;
    return vocoder;
}

VoiceInformation_V2 VoiceInformation_V2::readFromJson(const juce::var& entry, const VoiceFolders& folders)
{
    // The folders go in at construction because isInstallable(kind) and isInstalled(kind) later
    // look up the base folder through them.
    VoiceInformation_V2 voice(folders);
    ReadText(entry, "name", voice.name);
    ReadText(entry, "version", voice.version);
    ReadText(entry, "hash", voice.hash);
    // Empty pieces are kept so that positions hold: "a;;b" leaves "b" at index 2. Emotions and
    // colours are split independently, so the two lists can differ in length.
    if (const juce::var emotions = Get(entry, "emotions"); emotions.isString())
        for (auto& piece : Split(emotions.toString(), ';'))
            voice.emotions.push_back(std::move(piece));
    if (const juce::var colours = Get(entry, "emotion_colors"); colours.isString())
        for (auto& piece : Split(colours.toString(), ';'))
            voice.emotionColours.push_back(std::move(piece));
    ReadText(entry, "active_after_this_version", voice.activeAfterThisVersion);
    const Library library = ChooseLibrary(Get(entry, "voicelibraries"));
    voice.libraryName = library.name;
    voice.libraryVersion = library.version;
    voice.libraryHash = library.hash;
    ReadList(Get(entry, "vocoderfiles"), voice.vocoders, VocoderInformation_V2::readFromJson);
    ReadList(Get(entry, "special_symbols"), voice.specialSymbols, SpecialSymbolInformation::readFromJson);
    return voice;
}

SpeakerInformation_V2 SpeakerInformation_V2::readFromJson(const juce::var& entry, const VoiceFolders& folders)
{
    SpeakerInformation_V2 speaker;
    const juce::var voices = Get(entry, "voices");
    // Despite its key, "voices" is a single object that describes the speaker; the list of voices
    // is its "voicefiles". A JSON null arrives as void and ends here too.
    if (voices.isVoid() || voices.isUndefined())
        return speaker;
    const juce::var person = Get(voices, "speaker");
    // Without a speaker name the record stays at its defaults, even if voice files are listed.
    if (!Has(person, "name"))
        return speaker;
    ReadText(person, "name", speaker.name);
    ReadDescriptions(Get(person, "speakerinformations"), speaker.descriptions);
    speaker.noteRange = ReadRange(voices, "lower_note_number", "upper_note_number");
    speaker.tempoRange = ReadRange(voices, "lower_bpm", "upper_bpm");
    ReadText(voices, "image", speaker.image);
    if (const juce::var language = Get(voices, "language"); Has(language, "name"))
        ReadText(language, "name", speaker.language);
    // An id that is missing or not a 32-bit integer leaves the type at its default.
    if (const juce::var type = Get(voices, "type"); Has(type, "id"))
        if (const auto id = ReadInt(type, "id"))
            speaker.type = *id;
    // The order of the list is kept, and speakerFolder depends on it because it takes the last
    // voice. The reference capture is fine because ReadList calls the function before it returns.
    ReadList(Get(voices, "voicefiles"), speaker.voices,
             [&folders](const juce::var& element) { return VoiceInformation_V2::readFromJson(element, folders); });
    return speaker;
}

// Emotions, colours, vocoders, special symbols and folders are left out, so two records that
// differ only in those are equal.
bool VoiceInformation_V2::operator==(const VoiceInformation_V2& other) const
{
    return name == other.name && version == other.version && hash == other.hash &&
           activeAfterThisVersion == other.activeAfterThisVersion && libraryName == other.libraryName &&
           libraryVersion == other.libraryVersion && libraryHash == other.libraryHash;
}

bool VoiceInformation_V2::isActive(const juce::String& programVersion) const
{
    // Without a given version the voice is active for every program version; otherwise a program
    // version equal to the given one is enough.
    return activeAfterThisVersion.isEmpty() ||
           CompareVersionStrings(programVersion.toStdString(), activeAfterThisVersion.toStdString()) >= 0;
}
