/*
 * Puts a wrapper over a recording engine and, if asked, gives it a voice and pumps messages until
 * the voice check has finished. The undo history is emptied after that, and addNote bypasses it,
 * so history() starts out blank for the test. The static helpers supply the same emotions and
 * symbol names that the voice record is built from.
 */
#include "editor/testing/PropertySong.h"

#include "editor/testing/Pump.h"

#include "document/EventTrees.h"
#include "document/testing/RecordingSingerEngine.h"
#include "services/catalogue/SpecialSymbolTable.h"

#include <gtest/gtest.h>

namespace editor_testing
{

PropertySong::PropertySong(const juce::String& language, bool withVoice)
{
    wrapper_ = std::make_unique<HVSingerWrapper>(log_.pointer, juce::Identifier("SignerConfig"), &undo_, nullptr,
                                                 nullptr, nullptr, std::make_unique<RecordingSingerEngine>());
    wrapper_->SetRealtime(false);
    if (!withVoice)
        return;
    VoiceEvents events;
    // Registered before SetVoice so that the end of the check can't be missed. The listener is a
    // local, so it has to be removed again before the constructor returns.
    wrapper_->AddVoiceListener(&events);
    juce::ValueTree record = InstallVoice(folders_.voices, "Test.voice", "1.0", "voice bytes", language);
    record.appendChild(emotionList(), nullptr);
    // The voice's singing expressions as its record lists them: the note flag and the lyric texts.
    juce::ValueTree symbols("SpecialSymbol");
    // Each symbol id becomes a property whose value is an array with one name. The record is
    // completed before SetVoice receives it.
    for (const auto& [id, name] : getSpecialSymbolTable())
        symbols.setProperty(id, juce::Array<juce::var>{juce::var(name)}, nullptr);
    record.appendChild(symbols, nullptr);
    EXPECT_TRUE(wrapper_->SetVoice(record));
    pumpUntil([&] { return events.finished; }, "the voice check");
    wrapper_->RemoveVoiceListener(&events);
    EXPECT_TRUE(wrapper_->IsReady());
    undo_.clearUndoHistory();
}

PropertySong::~PropertySong()
{
    // Drops the recorded actions while the score they may refer to still exists.
    undo_.clearUndoHistory();
    wrapper_.reset();
}

juce::StringArray PropertySong::history() const
{
    juce::StringArray names = undo_.getUndoDescriptions();
    // Newest first there.
    juce::StringArray oldestFirst;
    // Counts down from the last index to 0; an empty history adds nothing.
    for (int i = names.size(); --i >= 0;)
        oldestFirst.add(names[i]);
    return oldestFirst;
}

int PropertySong::addNote(int clock, int pitch, const juce::String& lyric)
{
    auto& track = score().GetNoteTrack();
    EXPECT_TRUE(track.AddEvent(CreateNoteTree(clock, 480, lyric.toStdString(), pitch, 0, 0, false, false, false, false),
                               nullptr));
    // The index is looked up by clock, not assumed to be the last one. With two notes on the same
    // clock the first is returned, and -1 means none was found.
    for (int i = 0; i < track.GetNumEvents(); ++i)
        if (static_cast<int>(track.GetEvent(i)["Clock"]) == clock)
            return i;
    return -1;
}

std::vector<juce::ValueTree> PropertySong::notes(const std::vector<int>& indices)
{
    std::vector<juce::ValueTree> copies;
    // Changing a copy leaves the note in the score as it was.
    for (int index : indices)
        copies.push_back(score().GetNoteTrack().GetEvent(index).createCopy());
    return copies;
}

juce::ValueTree PropertySong::emotionList()
{
    juce::ValueTree list("EmotionList");
    auto add = [&](double ratio, const char* label, const char* colour)
    {
        juce::ValueTree emotion("Emotion");
        emotion.setProperty("Ratio", ratio, nullptr);
        emotion.setProperty("Label", label, nullptr);
        if (colour != nullptr)
            emotion.setProperty("Color", colour, nullptr);
        list.appendChild(emotion, nullptr);
    };
    // The three ratios add up to 1.0.
    add(0.5, "Normal", nullptr);
    add(0.3, "Happy", "ff8000");
    add(0.2, "Sad", "0080ff");
    return list;
}

std::vector<SpecialSymbolInformation> PropertySong::voiceSymbols(int count)
{
    std::vector<SpecialSymbolInformation> symbols;
    // A count above the table's size gives the whole table; zero or less gives an empty list.
    for (const auto& [id, name] : getSpecialSymbolTable())
        if (static_cast<int>(symbols.size()) < count)
            symbols.push_back({name, {}});
    return symbols;
}

} // namespace editor_testing
