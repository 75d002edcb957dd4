#pragma once
// The document layer's settings answered by a Config: its singer voices, dictionary and freeze folders
// and its "generate_log_file". Any thread but the audio thread (the log switch reads the file).

#include "document/DocumentSettings.h"
#include "editor/settings/Config.h"

class ConfigDocumentSettings : public DocumentSettings
{
public:
    explicit ConfigDocumentSettings(Config& config) : config(config) {}

    // Installs the adapter of Config::getInstance() for the document layer. Any thread.
    static void installForProcess();

    juce::File getVoicesFolder() const override { return config.getSingerVoicesFolder(); }
    juce::File getDictionaryFolder() const override { return config.getSingerDictionaryFolder(); }
    juce::File getFreezeFolder() const override { return config.getFreezeFolder(); }
    bool getGenerateLogFile() const override { return config.getGenerateLogFile(); }

private:
    Config& config;
};
