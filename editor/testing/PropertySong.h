#pragma once
// A song track for the property pages' tests: the real wrapper and document over the document
// layer's recording engine, with a voice whose record holds an "EmotionList" (three emotions, two of
// them coloured) and its fourteen singing expressions ("SpecialSymbol"); and a host component that stands in for the
// status bar, recording every level and text reported to it.
//
// Message thread only.

#include "document/HVSingerWrapper.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/widgets/StatusBarContainer.h"
#include "services/catalogue/SpecialSymbolInformation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

namespace editor_testing
{

// Fills itself with colour 15 and records what its children report.
class StatusHost : public juce::Component, public StatusBarContainer
{
public:
    void showStatusMessage(int level, const juce::String& text) override { messages.emplace_back(level, text); }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(15)); }

    std::vector<std::pair<int, juce::String>> messages;
};

class PropertySong
{
public:
    // `language`: the voice's dictionary language ("ja_JP", "en_US", ...); without `withVoice` the
    // wrapper has none (not ready).
    explicit PropertySong(const juce::String& language = "ja_JP", bool withVoice = true);
    ~PropertySong();
    PropertySong(const PropertySong&) = delete;
    PropertySong& operator=(const PropertySong&) = delete;

    HVSingerWrapper& wrapper() { return *wrapper_; }
    Score& score() { return wrapper_->GetScore(); }
    juce::UndoManager& undo() { return undo_; }
    // The undo history, oldest first.
    juce::StringArray history() const;
    // Adds a note (480 clocks at `pitch`, octave x 12 + step) outside the undo history; returns its index.
    int addNote(int clock, int pitch, const juce::String& lyric);
    // Copies of the notes at the indices, as a selection hands them over.
    std::vector<juce::ValueTree> notes(const std::vector<int>& indices);

    // The emotions of the voice record: 0.5 "Normal" (no colour), 0.3 "Happy" ff8000, 0.2 "Sad" 0080ff.
    static juce::ValueTree emotionList();
    // `count` of the fourteen expressions by their display names, in table order.
    static std::vector<SpecialSymbolInformation> voiceSymbols(int count);

private:
    ScopedTrackFolders folders_;
    BreadcrumbLog log_;
    juce::UndoManager undo_{1000000, 200};
    std::unique_ptr<HVSingerWrapper> wrapper_;
};

} // namespace editor_testing
