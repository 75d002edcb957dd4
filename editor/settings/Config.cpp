/*
 * Turns typed settings into JSON properties of a single file and back. The typed accessors funnel
 * through read and write, which hold the lock while load refreshes the in-memory root object;
 * write then changes one property and calls save. When loading fails, root keeps its last values,
 * so reads still answer from memory. A flag set by load tells save to move an unparsable file
 * aside before replacing it. The constructor may first fill an empty settings folder from the old
 * one.
 */
#include "editor/settings/Config.h"

#include "editor/settings/ConstantTables.h"

#include <cstdlib>

namespace
{

// A folder "holds settings" when it has at least one file directly in it (hidden ones too).
bool holdsFiles(const juce::File& folder)
{
    // Only files directly inside count, so a folder holding nothing but sub-folders is still
    // treated as having no settings. Symbolic links are not followed.
    return folder != juce::File() && folder.isDirectory() &&
           !folder.findChildFiles(juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).isEmpty();
}

// Files first, then sub-folders; stops at the first failure.
bool copyFolder(const juce::File& from, const juce::File& to)
{
    // createDirectory also succeeds when the folder already exists, so copying into an existing
    // empty settings folder works.
    if (!to.createDirectory())
        return false;
    for (const auto& file : from.findChildFiles(juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        if (!file.copyFileTo(to.getChildFile(file.getFileName())))
            return false;
    // Each sub-folder is copied by the same function, which creates the matching target folder
    // first. A failure deep down comes back through every level as false, and what was copied
    // before it stays.
    for (const auto& folder :
         from.findChildFiles(juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no))
        if (!copyFolder(folder, to.getChildFile(folder.getFileName())))
            return false;
    return true;
}

// True for a JSON object only; arrays, numbers, texts and the void value have no DynamicObject
// behind them.
bool holdsObject(const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

// Gives a void value for anything but an object, so callers need just one test. For example "[1,
// 2]" is valid JSON but is refused here, and so is an empty file.
juce::var parsedObject(const juce::String& text)
{
    juce::var value;
    if (juce::JSON::parse(text, value).failed() || !holdsObject(value))
        return {};
    return value;
}

// The text of each key is its name in the settings file, and getter and setter share the constant.
// Changing a text makes values already stored under the old one read as the fallback, while the
// old entry stays in the file.
const juce::Identifier appVersionIgnoringUpdate{"app_version_ignoring_update"};
const juce::Identifier needAutoScroll{"need_auto_scroll"};
const juce::Identifier autoScrollMode{"auto_scroll_mode"};
const juce::Identifier mouseWheelDirection{"mouse_wheel_direction"};
const juce::Identifier recentFiles{"recent_files"};
const juce::Identifier initialLyric{"initial_lyric"};
const juce::Identifier adjustBackgroundAndLyrics{"adjust_background_and_lyrics"};
const juce::Identifier sendReport{"send_report"};
const juce::Identifier inputNoteOnClick{"input_note_on_click"};
const juce::Identifier pianoKeySoundType{"piano_key_sound_type"};
const juce::Identifier windowState{"window_state"};
const juce::Identifier autoSplitEnglishLyrics{"auto_split_english_lyrics"};
const juce::Identifier playSoundWhenEditingNote{"play_sound_when_editing_note"};
const juce::Identifier generateLogFile{"generate_log_file"};
const juce::Identifier lastSelectedVoiceInfo{"last_selected_voice_info"};
const juce::Identifier adjustScreenBackgroundType{"adjust_screen_background_type"};
const juce::Identifier scoreEditScreenBackgroundType{"score_edit_screen_background_type"};
const juce::Identifier needToCreateLabFile{"need_to_create_lab_file"};
const juce::Identifier exportBitDepth{"export_bit_depth"};
const juce::Identifier lineDisplayOnAdjustScreen{"line_display_on_adjust_screen"};
const juce::Identifier displayStateLine{"display_state_line"};
const juce::Identifier alreadyReadNewsList{"already_read_news_list"};
const juce::Identifier returnToStartPosition{"return_to_start_position"};
const juce::Identifier needToQuantize{"need_to_quantize"};
const juce::Identifier displayMiddleC{"diplay_middle_c"}; // spelt so in every existing file
const juce::Identifier displayModeOfNumericalValues{"display_mode_of_numerical_values"};
const juce::Identifier defaultChooserDir{"default_chooser_dir"};
const juce::Identifier colorMode{"color_mode"};
const juce::Identifier displayLanguage{"display_language"};
const juce::Identifier vibratoEditMode{"vibrato_edit_mode"};
const juce::Identifier lyricEditSplitMode{"lyric_edit_split_mode"};

} // namespace

Config& Config::getInstance()
{
    // Built on the first call, and C++ guarantees that happens once even when several threads
    // arrive together. The layout and web addresses come from the constructor's default arguments.
    static Config instance(FolderLayout::process().SettingsFolder, FolderLayout::process().OldSettingsFolder);
    return instance;
}

// Root starts as an empty object rather than a void value, so a setter has something to add its
// property to even when no settings file exists yet. The old folder is copied only when the new
// one has no files, so existing settings are not overwritten.
Config::Config(const juce::File& settingsFolder_, const juce::File& oldSettingsFolder, const FolderLayout& layout_,
               const WebConfiguration& web_)
    : settingsFolder(settingsFolder_), layout(layout_), web(web_), root(new juce::DynamicObject())
{
    // The copy's result is ignored: a half copy still leaves the old folder in place.
    if (!holdsFiles(settingsFolder) && holdsFiles(oldSettingsFolder))
        copyFolder(oldSettingsFolder, settingsFolder);
}

// Nothing is saved here, since each setter has already written its change.
Config::~Config() = default;

bool Config::createSettingsFolder() const
{
    // With no folder given, load and save both return false and touch no disk; the settings then
    // live in memory only.
    if (settingsFolder == juce::File())
        return false;
    return settingsFolder.isDirectory() || settingsFolder.createDirectory().wasOk();
}

// False covers three cases: no usable folder, no file yet, or a file without an object. In all of
// them root is left as it was, which is why read and write can ignore the result.
bool Config::load()
{
    if (!createSettingsFolder())
        return false;
    const auto file = settingsFile();
    if (!file.existsAsFile())
        return false;

    // The accessors already hold this lock when they call load. Taking it again is fine because a
    // CriticalSection is re-entrant.
    const juce::ScopedLock scoped(lock);
    auto value = parsedObject(file.loadFileAsString());
    if (!holdsObject(value))
    {
        // Not settings: the values in memory stay, and the file's bytes are kept at the next save.
        damagedFileSeen = true;
        return false;
    }
    // The whole object is replaced, not merged, so a key that another instance removed from the
    // file disappears here too.
    root = std::move(value);
    damagedFileSeen = false;
    return true;
}

// Runs from save, under its lock, just before the new file is written. It moves the unreadable
// file instead of copying it, so the name is free for the replacement.
void Config::keepDamagedFile()
{
    const auto file = settingsFile();
    // Cleared before the checks, so each sighting of a damaged file is handled once; a later load
    // sets it again if needed.
    damagedFileSeen = false;
    // Another instance may have mended it meanwhile.
    if (!file.existsAsFile() || holdsObject(parsedObject(file.loadFileAsString())))
        return;
    const auto stamp = juce::Time::getCurrentTime().formatted("%Y%m%d-%H%M%S");
    const auto name = file.getFileName() + ".damaged-" + stamp;
    auto kept = file.getSiblingFile(name);
    // The stamp is only precise to a second. If the name is taken, "-2" is tried, then "-3" and so
    // on, so an earlier kept file is not overwritten.
    for (int suffix = 2; kept.exists(); ++suffix)
        kept = file.getSiblingFile(name + "-" + juce::String(suffix));
    file.moveFileTo(kept);
}

bool Config::save()
{
    if (!createSettingsFolder())
        return false;
    const juce::ScopedLock scoped(lock);
    auto* object = root.getDynamicObject();
    // An empty object is not written, so saving before anything was loaded or set cannot replace
    // the file with an empty one.
    if (object == nullptr || object->getProperties().isEmpty())
        return false;
    if (damagedFileSeen)
        keepDamagedFile();
    return writeJsonFile(settingsFile(), root);
}

// The target is replaced only after the complete text has reached the temporary file, so a failed
// write leaves the previous settings in place. On an early return the TemporaryFile destructor
// deletes its file.
bool Config::writeJsonFile(const juce::File& target, const juce::var& value)
{
    juce::TemporaryFile temporary(target, juce::TemporaryFile::useHiddenFile);
    {
        // This inner block closes the stream before the temporary file is moved over the target.
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk())
            return false;
        // Written over several lines, with at most 15 decimal places for floating-point numbers.
        juce::JSON::writeToStream(out, value, false, 15);
        out.flush();
        // Write errors such as a full disk show up in the stream's status, so it is checked after
        // the flush and before the move.
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

// The fallback is used only when the key is absent. A key stored with an empty text or a null is
// present and comes back as it is, which getDisplayLanguage has to allow for.
juce::var Config::read(const juce::Identifier& key, const juce::var& fallback)
{
    const juce::ScopedLock scoped(lock);
    load();
    if (auto* object = root.getDynamicObject(); object != nullptr && object->hasProperty(key))
        return object->getProperty(key);
    return fallback;
}

// Loading first matters: the save writes the whole object, so changes made by other instances and
// unknown keys must be in root before this one property is set.
void Config::write(const juce::Identifier& key, const juce::var& value)
{
    const juce::ScopedLock scoped(lock);
    load();
    if (auto* object = root.getDynamicObject())
        object->setProperty(key, value);
    save();
}

juce::String Config::getAppVersionIgnoringUpdate()
{
    return read(appVersionIgnoringUpdate, "").toString();
}
void Config::setAppVersionIgnoringUpdate(const juce::String& version)
{
    write(appVersionIgnoringUpdate, version);
}
bool Config::getNeedAutoScroll()
{
    return read(needAutoScroll, true);
}
void Config::setNeedAutoScroll(bool value)
{
    write(needAutoScroll, value);
}
// Stored numbers are not range-checked here, so a caller can receive any integer the file holds.
int Config::getAutoScrollMode()
{
    return read(autoScrollMode, 0);
}
void Config::setAutoScrollMode(int mode)
{
    write(autoScrollMode, mode);
}

void Config::getMouseWheelDirection(bool& reverseHorizontalScroll, bool& reverseHorizontalZoom,
                                    bool& reverseVerticalZoom)
{
    // The defaults go in first, so all three outputs are set whatever the file holds. A missing
    // value, a non-array or an array of fewer than three elements keeps all the defaults; elements
    // past the third are ignored.
    reverseHorizontalScroll = MouseWheelDirectionDefault[0];
    reverseHorizontalZoom = MouseWheelDirectionDefault[1];
    reverseVerticalZoom = MouseWheelDirectionDefault[2];
    const auto value = read(mouseWheelDirection, {});
    if (const auto* array = value.getArray(); array != nullptr && array->size() >= 3)
    {
        reverseHorizontalScroll = (*array)[0];
        reverseHorizontalZoom = (*array)[1];
        reverseVerticalZoom = (*array)[2];
    }
}

void Config::setMouseWheelDirection(bool reverseHorizontalScroll, bool reverseHorizontalZoom, bool reverseVerticalZoom)
{
    // The order is the contract with the getter: horizontal scroll, horizontal zoom, vertical
    // zoom.
    juce::Array<juce::var> array{reverseHorizontalScroll, reverseHorizontalZoom, reverseVerticalZoom};
    write(mouseWheelDirection, array);
}

juce::String Config::getRecentFiles()
{
    return read(recentFiles, "").toString();
}
void Config::setRecentFiles(const juce::String& files)
{
    write(recentFiles, files);
}
juce::String Config::getInitialLyric()
{
    return read(initialLyric, "").toString();
}
void Config::setInitialLyric(const juce::String& lyric)
{
    write(initialLyric, lyric);
}
bool Config::getAdjustBackgroundAndLyrics()
{
    return read(adjustBackgroundAndLyrics, true);
}
void Config::setAdjustBackgroundAndLyrics(bool value)
{
    write(adjustBackgroundAndLyrics, value);
}
bool Config::getSendReport()
{
    return read(sendReport, true);
}
void Config::setSendReport(bool value)
{
    write(sendReport, value);
}
bool Config::getInputNoteOnClick()
{
    return read(inputNoteOnClick, true);
}
void Config::setInputNoteOnClick(bool value)
{
    write(inputNoteOnClick, value);
}
int Config::getPianoKeySoundType()
{
    return read(pianoKeySoundType, 2);
}
void Config::setPianoKeySoundType(int type)
{
    write(pianoKeySoundType, type);
}
juce::String Config::getWindowState()
{
    return read(windowState, "").toString();
}
void Config::setWindowState(const juce::String& state)
{
    write(windowState, state);
}
bool Config::getAutoSplitEnglishLyrics()
{
    return read(autoSplitEnglishLyrics, true);
}
void Config::setAutoSplitEnglishLyrics(bool value)
{
    write(autoSplitEnglishLyrics, value);
}
bool Config::getPlaySoundWhenEditingNote()
{
    return read(playSoundWhenEditingNote, true);
}
void Config::setPlaySoundWhenEditingNote(bool value)
{
    write(playSoundWhenEditingNote, value);
}
bool Config::getGenerateLogFile()
{
    return read(generateLogFile, false);
}

// The voice tree's binary form in Base64: its "SpecialSymbol" properties are arrays of texts, which the
// XML form cannot hold. A value written as XML by an older build is still read; its expressions are
// rebuilt when the catalogue resolves the tree.
juce::ValueTree Config::getLastSelectedVoiceInfo()
{
    const auto text = read(lastSelectedVoiceInfo, "").toString().trim();
    // The Base64 form cannot begin with '<', so this one character tells the two forms apart.
    if (text.startsWithChar('<'))
    {
        if (auto xml = juce::parseXML(text))
            return juce::ValueTree::fromXml(*xml);
        return {};
    }
    juce::MemoryBlock data;
    // This is JUCE's own text form, with the byte count and a dot before the data, so text from an
    // ordinary Base64 encoder is not accepted.
    if (text.isEmpty() || !data.fromBase64Encoding(text))
        return {};
    return juce::ValueTree::readFromData(data.getData(), data.getSize());
}

void Config::setLastSelectedVoiceInfo(const juce::ValueTree& info)
{
    juce::String text;
    // An invalid tree is stored as an empty text, which the getter turns back into an invalid
    // tree; passing one therefore clears the selection.
    if (info.isValid())
    {
        juce::MemoryOutputStream stream;
        info.writeToStream(stream);
        text = stream.getMemoryBlock().toBase64Encoding();
    }
    write(lastSelectedVoiceInfo, text);
}

int Config::getAdjustScreenBackgroundType()
{
    return read(adjustScreenBackgroundType, 0);
}
void Config::setAdjustScreenBackgroundType(int type)
{
    write(adjustScreenBackgroundType, type);
}
int Config::getScoreEditScreenBackgroundType()
{
    return read(scoreEditScreenBackgroundType, 0);
}
void Config::setScoreEditScreenBackgroundType(int type)
{
    write(scoreEditScreenBackgroundType, type);
}
bool Config::getNeedToCreateLabFile()
{
    return read(needToCreateLabFile, false);
}
void Config::setNeedToCreateLabFile(bool value)
{
    write(needToCreateLabFile, value);
}

int Config::getExportBitDepth()
{
    const int bits = read(exportBitDepth, 16);
    // Checked on reading as well as on writing, because the file can be edited by hand. A stored
    // 24 gives 24, while 20 gives 16.
    return bits == 24 || bits == 32 ? bits : 16;
}

void Config::setExportBitDepth(int bits)
{
    write(exportBitDepth, bits == 24 || bits == 32 ? bits : 16);
}
bool Config::getLineDisplayOnAdjustScreen()
{
    return read(lineDisplayOnAdjustScreen, false);
}
void Config::setLineDisplayOnAdjustScreen(bool value)
{
    write(lineDisplayOnAdjustScreen, value);
}
bool Config::getDisplayStateLine()
{
    return read(displayStateLine, false);
}
void Config::setDisplayStateLine(bool value)
{
    write(displayStateLine, value);
}

juce::Array<int> Config::getAlreadyReadNewsList()
{
    juce::Array<int> ids;
    const auto value = read(alreadyReadNewsList, {});
    // A missing key or a value that is not an array gives an empty list. Order and duplicates are
    // kept as stored.
    if (const auto* array = value.getArray())
        for (const auto& element : *array)
            ids.add(element);
    return ids;
}

void Config::setAlreadyReadNewsList(const juce::Array<int>& ids)
{
    juce::Array<juce::var> array;
    for (int id : ids)
        array.add(id);
    write(alreadyReadNewsList, array);
}

bool Config::getReturnToStartPosition()
{
    return read(returnToStartPosition, false);
}
void Config::setReturnToStartPosition(bool value)
{
    write(returnToStartPosition, value);
}
bool Config::getNeedToQuantize()
{
    return read(needToQuantize, false);
}
void Config::setNeedToQuantize(bool value)
{
    write(needToQuantize, value);
}
int Config::getDisplayMiddleC()
{
    return read(displayMiddleC, 0);
}
void Config::setDisplayMiddleC(int value)
{
    write(displayMiddleC, value);
}
int Config::getDisplayModeOfNumericalValues()
{
    return read(displayModeOfNumericalValues, 1);
}
void Config::setDisplayModeOfNumericalValues(int mode)
{
    write(displayModeOfNumericalValues, mode);
}

juce::File Config::getDefaultChooserDir()
{
    // The documents folder is the answer only while the key is absent. Once an empty path has been
    // stored, the result is an empty File, not that folder.
    const auto path = read(defaultChooserDir, layout.DocumentsFolder.getFullPathName()).toString();
    // A relative path would be taken from the current folder.
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}

void Config::setDefaultChooserDir(const juce::File& folder)
{
    write(defaultChooserDir, folder.getFullPathName());
}
int Config::getColorMode()
{
    return read(colorMode, 0);
}
void Config::setColorMode(int mode)
{
    write(colorMode, mode);
}

juce::String Config::getDisplayLanguage()
{
    const auto stored = read(displayLanguage, "").toString();
    // An empty text counts as no choice, so storing one makes the language follow the locale
    // again.
    return stored.isNotEmpty() ? stored : localeLanguage();
}

void Config::setDisplayLanguage(const juce::String& language)
{
    write(displayLanguage, language);
}
int Config::getVibratoEditMode()
{
    return read(vibratoEditMode, 0);
}
void Config::setVibratoEditMode(int mode)
{
    write(vibratoEditMode, mode);
}
int Config::getLyricEditSplitMode()
{
    return read(lyricEditSplitMode, 0);
}
void Config::setLyricEditSplitMode(int mode)
{
    write(lyricEditSplitMode, mode);
}

juce::File Config::getDeliverableDocumentsFolder() const
{
    // HOME may be unset, in which case getenv returns null and an empty string is passed on.
    const char* home = std::getenv("HOME");
    return FolderLayout::deliverableDocumentsFolder(
        FolderBases::systemDocuments(), home != nullptr ? juce::String::fromUTF8(home) : juce::String(), layout.word);
}

juce::String Config::getTermsDocumentUrl()
{
    // Only "ja" selects the Japanese document; every other language, "zh" included, gets the
    // English one.
    return web.address(getDisplayLanguage() == "ja" ? "/static/pdf/ja/terms.pdf" : "/static/pdf/en/terms.pdf");
}

// Takes the leading lowercase letters of the variable and accepts them if there are two or three,
// followed by the end or a separator. "ja_JP.UTF-8" gives "ja"; "C.UTF-8" starts with no lowercase
// letter and gives "en"; "english" is too long and also gives "en".
juce::String Config::localeLanguage()
{
    // JUCE's SystemStats::getUserLanguage gives the language's English name, only for installed locales,
    // and switches the whole process's locale while it asks.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        // A variable set to an empty text counts as unset, and the next one is tried.
        if (value == nullptr || *value == '\0')
            continue;
        // language[_territory][.codeset][@modifier]; "C" and "POSIX" name no language.
        const auto text = juce::String::fromUTF8(value);
        const auto language = text.initialSectionContainingOnly("abcdefghijklmnopqrstuvwxyz");
        // When the letters fill the whole text, this index is its end and yields 0, which the test
        // below accepts.
        const auto next = text[language.length()];
        if ((language.length() == 2 || language.length() == 3) &&
            (next == 0 || next == '_' || next == '.' || next == '@'))
            return language;
        // The first variable with a value decides, even if it names no language: with LC_ALL set
        // to "C" and LANG to "ja_JP.UTF-8" the answer is "en".
        return "en";
    }
    return "en";
}
