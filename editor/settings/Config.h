#pragma once
// The settings of a deliverable, kept in "config.json" in its settings folder: one typed getter and one
// setter per key. There is no cache: every getter re-reads the file and every setter rewrites it at once
// (through a temporary file moved over it), so every instance sharing the file sees the others' changes.
// Keys the program does not know stay in the file. A file that does not hold a JSON object is never
// taken for empty settings: the values in memory stay, and before the next save replaces it its bytes
// are kept beside it as "config.json.damaged-<yyyymmdd-hhmmss>".
//
// Getters and setters run on any thread but the audio thread (each parses the file), each holding the
// one recursive lock for its whole run. The folder and address accessors take no lock and read no file,
// except getDeliverableDocumentsFolder (asks the system each time) and getTermsDocumentUrl (reads
// "display_language").

#include "editor/settings/FolderLayout.h"
#include "editor/settings/WebConfiguration.h"

#include <juce_data_structures/juce_data_structures.h>

class Config
{
public:
    // The process's one settings object, over FolderLayout::process(). Any thread.
    static Config& getInstance();

    // A settings object over its own folders (tests); addresses and other folders come from `layout`
    // and `web`.
    Config(const juce::File& settingsFolder, const juce::File& oldSettingsFolder,
           const FolderLayout& layout = FolderLayout::process(),
           const WebConfiguration& web = WebConfiguration::process());
    virtual ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    juce::String getAppVersionIgnoringUpdate();
    void setAppVersionIgnoringUpdate(const juce::String& version);
    bool getNeedAutoScroll();
    void setNeedAutoScroll(bool value);
    int getAutoScrollMode();
    void setAutoScrollMode(int mode);
    void getMouseWheelDirection(bool& reverseHorizontalScroll, bool& reverseHorizontalZoom, bool& reverseVerticalZoom);
    void setMouseWheelDirection(bool reverseHorizontalScroll, bool reverseHorizontalZoom, bool reverseVerticalZoom);
    juce::String getRecentFiles();
    void setRecentFiles(const juce::String& files);
    juce::String getInitialLyric();
    void setInitialLyric(const juce::String& lyric);
    bool getAdjustBackgroundAndLyrics();
    void setAdjustBackgroundAndLyrics(bool value);
    bool getSendReport();
    void setSendReport(bool value);
    bool getInputNoteOnClick();
    void setInputNoteOnClick(bool value);
    int getPianoKeySoundType();
    void setPianoKeySoundType(int type);
    juce::String getWindowState();
    void setWindowState(const juce::String& state);
    bool getAutoSplitEnglishLyrics();
    void setAutoSplitEnglishLyrics(bool value);
    bool getPlaySoundWhenEditingNote();
    void setPlaySoundWhenEditingNote(bool value);
    // Set only by editing the file.
    bool getGenerateLogFile();
    // Stored in the tree's binary form as Base64 text (an older XML text is still read); an invalid tree
    // when none is stored or the text is neither.
    juce::ValueTree getLastSelectedVoiceInfo();
    void setLastSelectedVoiceInfo(const juce::ValueTree& info);
    int getAdjustScreenBackgroundType();
    void setAdjustScreenBackgroundType(int type);
    int getScoreEditScreenBackgroundType();
    void setScoreEditScreenBackgroundType(int type);
    bool getNeedToCreateLabFile();
    void setNeedToCreateLabFile(bool value);
    // The WAV export's last bit depth: 16, 24 or 32 (16 for anything else stored).
    int getExportBitDepth();
    void setExportBitDepth(int bits);
    bool getLineDisplayOnAdjustScreen();
    void setLineDisplayOnAdjustScreen(bool value);
    bool getDisplayStateLine();
    void setDisplayStateLine(bool value);
    juce::Array<int> getAlreadyReadNewsList();
    void setAlreadyReadNewsList(const juce::Array<int>& ids);
    bool getReturnToStartPosition();
    void setReturnToStartPosition(bool value);
    bool getNeedToQuantize();
    void setNeedToQuantize(bool value);
    int getDisplayMiddleC();
    void setDisplayMiddleC(int value);
    int getDisplayModeOfNumericalValues();
    void setDisplayModeOfNumericalValues(int mode);
    juce::File getDefaultChooserDir();
    void setDefaultChooserDir(const juce::File& folder);
    int getColorMode();
    void setColorMode(int mode);
    // The stored language, else the locale's ("en" when it names none).
    juce::String getDisplayLanguage();
    void setDisplayLanguage(const juce::String& language);
    int getVibratoEditMode();
    void setVibratoEditMode(int mode);
    int getLyricEditSplitMode();
    void setLyricEditSplitMode(int mode);

    juce::File getDocsFolder() const { return layout.ThirdPartyDocsFolder; }
    juce::File getReporterFolder() const { return layout.ReporterFolder; }
    juce::File getFontFile() const { return layout.UiFontFile; }
    juce::File getSingerDictionaryFolder() const { return layout.SingerDictionaryFolder; }
    juce::File getSingerVoicesFolder() const { return layout.SingerVoicesFolder; }
    juce::File getSingerVocoderFolder() const { return layout.SingerVocoderFolder; }
    juce::File getSettingsFolder() const { return settingsFolder; }
    juce::File getTalkerVoicesFolder() const { return layout.TalkerVoicesFolder; }
    juce::File getTalkerVocoderFolder() const { return layout.TalkerVocoderFolder; }
    juce::File getUserDocumentsFolder() const { return layout.DownloadFolder; }
    juce::File getFreezeFolder() const { return layout.FreezeFolder; }
    juce::File getDeliverableDocumentsFolder() const;
    juce::String getApiBaseUrl() const { return web.address("/api/v1"); }
    // The deployment's crash-report DSN for `deliverable`; empty: none is sent.
    juce::String getCrashReportDsn(CrashReportDeliverable deliverable) const { return web.crashReportDsn(deliverable); }
    juce::String getManualUrl() const { return web.address("/manual_song/"); }
    juce::String getDownloadUrl() const { return web.address("/download/"); }
    juce::String getTermsDocumentUrl();

    // The two-letter language of the POSIX locale variables (LC_ALL, LC_MESSAGES, LANG, the first set
    // one), or "en" when it names none (C, POSIX). Any thread.
    static juce::String localeLanguage();

protected:
    // Called by the accessors only, under the lock.
    virtual bool load();
    virtual bool save();

private:
    static bool writeJsonFile(const juce::File& target, const juce::var& value);
    bool createSettingsFolder() const;
    juce::File settingsFile() const { return settingsFolder.getChildFile("config.json"); }
    void keepDamagedFile();

    juce::var read(const juce::Identifier& key, const juce::var& fallback);
    void write(const juce::Identifier& key, const juce::var& value);

    const juce::File settingsFolder;
    const FolderLayout layout;
    const WebConfiguration web;
    juce::var root;
    juce::CriticalSection lock;
    // The last load found "config.json" holding no object: its bytes are set aside before the next save.
    bool damagedFileSeen = false;
};
