#pragma once
// What the engine wrapper's tests share: a temporary settings object with voices, dictionary and
// freeze folders under ${TMPDIR:-/tmp}, a breadcrumb log read back line by line, installed voice
// files with their "VoiceInformation" records, and a voice listener that records its calls.
//
// Message thread only, except VoiceEvents, which any thread may read.

#include "document/HVSingerWrapper.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// ${TMPDIR:-/tmp}.
juce::File TemporaryFolder();

// Installs settings for its lifetime over a fresh folder; puts the previous settings back after.
class ScopedTrackFolders
{
public:
    // An empty dictionary folder leaves the installed settings' dictionary folder empty.
    explicit ScopedTrackFolders(const juce::File& dictionaryFolder = {}, const juce::File& voicesFolder = {});
    ~ScopedTrackFolders();
    ScopedTrackFolders(const ScopedTrackFolders&) = delete;
    ScopedTrackFolders& operator=(const ScopedTrackFolders&) = delete;

    juce::File root, voices, freeze;

private:
    std::shared_ptr<const class DocumentSettings> previous_;
};

// The build tree's installed voices folder, with the project's default voice in it.
juce::File InstalledVoicesFolder();
// The default voice's "VoiceInformation" record as the build installed it.
juce::ValueTree DefaultVoiceRecord();

// Track folders over the installed dictionaries and voices, for tests that sing with the default voice.
class DefaultVoiceFolders : public ScopedTrackFolders
{
public:
    DefaultVoiceFolders();
};

// One cent in natural-log hertz.
inline constexpr double kCentInLogHz = 0.000578;

// A SentryWrapper over a log file of its own.
class BreadcrumbLog
{
public:
    BreadcrumbLog();
    ~BreadcrumbLog();
    // Every line written so far ("Normal : SetVoice", ...).
    std::vector<std::string> Lines() const;
    // The lines from the first one equal to `from` on (all when empty), without "Normal" ones.
    std::vector<std::string> Problems() const;

    juce::File file;
    std::unique_ptr<SentryWrapper> sentry;
    SentryWrapper* pointer = nullptr;
};

// Writes `bytes` as voices / stem / version / fileName and returns its record (with the MD5).
juce::ValueTree InstallVoice(const juce::File& voices, const juce::String& fileName, const juce::String& version,
                             const std::string& bytes, const juce::String& language = "ja_JP");

class VoiceEvents : public HVSingerWrapper::VoiceListener
{
public:
    void voiceChanged(const juce::ValueTree& information, const juce::ValueTree& emotions) override;
    void voiceCheckStarted() override;
    void voiceCheckFinished(bool ok) override;
    void emotionListChanged(const juce::ValueTree&) override {}

    std::vector<std::string> calls;
    juce::ValueTree lastEmotions;
    bool finished = false;
};
