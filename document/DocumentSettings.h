#pragma once
// The few settings the document layer reads: the voices folder, the dictionary folder, the folder of
// frozen tracks and the log switch ("generate_log_file"). The editor's settings object implements it
// and installs itself at start-up; tests install their own. With none installed every folder is the
// empty juce::File(), so whatever needs one fails as for a missing folder, and the log is off.
//
// install() and get() run on any thread: the process-wide pointer is swapped under a lock, and a caller
// keeps what get() gave it alive for as long as it holds it. Implementations answer on any thread.

#include <juce_core/juce_core.h>

#include <memory>

class DocumentSettings
{
public:
    virtual ~DocumentSettings() = default;

    virtual juce::File getVoicesFolder() const = 0;
    virtual juce::File getDictionaryFolder() const = 0;
    virtual juce::File getFreezeFolder() const = 0;
    virtual bool getGenerateLogFile() const = 0;

    // Makes `settings` the process's settings (nullptr: none) and returns the one it replaces.
    static std::shared_ptr<const DocumentSettings> install(std::shared_ptr<const DocumentSettings> settings);
    // The installed settings, or the empty ones; never nullptr.
    static std::shared_ptr<const DocumentSettings> get();
};

// Settings fixed at construction: the empty ones, and what tests install.
class FixedDocumentSettings : public DocumentSettings
{
public:
    FixedDocumentSettings() = default;
    FixedDocumentSettings(juce::File voices, juce::File dictionary, juce::File freeze, bool generateLogFile)
        : voices(std::move(voices)), dictionary(std::move(dictionary)), freeze(std::move(freeze)),
          generateLogFile(generateLogFile)
    {
    }

    juce::File getVoicesFolder() const override { return voices; }
    juce::File getDictionaryFolder() const override { return dictionary; }
    juce::File getFreezeFolder() const override { return freeze; }
    bool getGenerateLogFile() const override { return generateLogFile; }

private:
    juce::File voices, dictionary, freeze;
    bool generateLogFile = false;
};
