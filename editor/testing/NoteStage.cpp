/*
 * Puts a note layer over a real Singer and gives tests the means to drive and check it. The
 * constructor sets up settings, engine and voice; a test then calls createLayer, and show after
 * it, since show places the layer and makes the driver that at and screenshot use. The layer, the
 * host and the coordinate lookups work on the same view, so a scroll or setView changes it for all
 * of them. markStart has to come before undoAllAndCompare, which compares against the text it
 * stored.
 */
#include "editor/testing/NoteStage.h"

#include "editor/pianoroll/KeyRows.h"
#include "editor/settings/Config.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"

#include "document/EventTrees.h"
#include "document/SingerEngine.h"
#include "document/testing/RecordingSingerEngine.h"

#include <algorithm>

namespace editor_testing
{

void NoteStageHost::scrollBy(int clocks, double verticalFraction)
{
    // Noted even when no view is set, so a test can check the request alone.
    scrolls.push_back({clocks, verticalFraction});
    if (view == nullptr)
        return;
    // Both edges move by the same amount, so the zoom stays as it was.
    view->viewStart += clocks;
    view->viewEnd += clocks;
    view->top += verticalFraction;
    view->bottom += verticalFraction;
    if (layer != nullptr)
        layer->layoutLabels();
}

NoteStage::NoteStage(Options options)
    : folders(options.defaultVoice ? std::make_unique<DefaultVoiceFolders>() : std::make_unique<ScopedTrackFolders>()),
      undo(options.undoUnits, 200)
{
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    auto& config = Config::getInstance();
    // The configuration is shared by the whole process. All three values are saved whatever the
    // options say, so a test may change them, the click setting included, and the destructor puts
    // them back.
    previousLyric = config.getInitialLyric();
    previousAdjust = config.getAdjustBackgroundAndLyrics();
    previousOnClick = config.getInputNoteOnClick();
    if (options.knownSettings)
    {
        config.setInitialLyric({});
        config.setAdjustBackgroundAndLyrics(false);
    }
    std::unique_ptr<SingerEngine> own;
    if (options.defaultVoice)
        own = CreateSingerEngine();
    else
        own = std::make_unique<RecordingSingerEngine>();
    // Taken before the move below leaves own empty.
    engine = own.get();
    singer = std::make_unique<Singer>(log.pointer, &undo, nullptr, nullptr, nullptr, std::move(own));
    singer->SetRealtime(false);
    singer->AddVoiceListener(&events);
    if (options.defaultVoice)
    {
        // Each step runs only if the one before succeeded: a refused voice is not waited for, and
        // readiness is asked only once the check has finished.
        loaded = singer->SetVoice(DefaultVoiceRecord()) &&
                 pumpUntil([this] { return events.finished; }, "the default voice", juce::RelativeTime::seconds(120)) &&
                 singer->IsReady();
    }
    else
    {
        loaded = singer->SetVoice(InstallVoice(folders->voices, "Test.voice", "1.0", "voice bytes"));
        EXPECT_TRUE(loaded);
        pumpUntil([this] { return events.finished; }, "the voice check");
    }
}

NoteStage::~NoteStage()
{
    // Taken down from the outside in: the driver works on the host, the host points at the layer,
    // and the layer was given the singer and its score. The listener is removed while the singer
    // still exists.
    driver.reset();
    host.layer = nullptr;
    sequence.reset();
    undo.clearUndoHistory();
    singer->RemoveVoiceListener(&events);
    singer.reset();
    auto& config = Config::getInstance();
    config.setInitialLyric(previousLyric);
    config.setAdjustBackgroundAndLyrics(previousAdjust);
    config.setInputNoteOnClick(previousOnClick);
    // The default must stop pointing at lookAndFeel before that member is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

void NoteStage::addThreeNotes()
{
    auto& track = singer->GetScore().GetNoteTrack();
    const char* lyrics[] = {"さ", "く", "ら"};
    // Note numbers lie 12 below the keys: 52 is key 64, 53 is key 65 and 55 is key 67.
    const int numbers[] = {52, 53, 55};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(track.AddEvent(
            CreateNoteTree(4800 + 960 * i, 960, lyrics[i], numbers[i], 0, 0, false, false, false, false), nullptr));
    // One edit analyses the notes.
    auto shortened = note(0);
    // The first note goes to 959 and back to 960, so both calls are real changes and its length
    // ends as it began.
    shortened.setProperty("Duration", 959, nullptr);
    EXPECT_TRUE(singer->ChangeNotes({0}, {shortened}));
    shortened.setProperty("Duration", 960, nullptr);
    EXPECT_TRUE(singer->ChangeNotes({0}, {shortened}));
}

void NoteStage::setView(int begin, int end, int bottomKey)
{
    // 0.7 of the vertical range over 700 px: 70 keys.
    const double bottom = 0.5 - (bottomKey - 16) / 100.0;
    // One key is 0.01 of the range. For bottomKey 40, bottom is 0.5 - 0.24 = 0.26 and top is
    // -0.44.
    setView(begin, end, bottom - 0.7, bottom);
}

void NoteStage::setView(int begin, int end, double top, double bottom)
{
    view.viewStart = begin;
    view.viewEnd = end;
    view.top = top;
    view.bottom = bottom;
    // Before createLayer the values are only stored; the layer is given this same view when it is
    // made.
    if (sequence != nullptr)
        sequence->layoutLabels();
}

void NoteStage::createLayer()
{
    sequence = std::make_unique<NoteLabelSequence>(singer.get(), &singer->GetScore(), true, 0.0, &control, &view,
                                                   nullptr, &keyboard, false);
}

void NoteStage::show()
{
    host.setSize(width, height);
    sequence->setBounds(0, 0, width, height);
    host.addAndMakeVisible(*sequence);
    driver = std::make_unique<WindowDriver>(host);
}

void NoteStage::markStart()
{
    start = singer->GetScore().CreateSongTree().toXmlString();
}

juce::Point<float> NoteStage::local(double clock, double key) const
{
    // y grows downwards while keys grow upwards. With key 40 at the bottom and rows of 10 px, key
    // 64.5 lies at 700 - 24.5 * 10 = 455.
    const KeyRows rows(view, width, height);
    return {static_cast<float>(rows.xOf(clock)),
            static_cast<float>(height - (key - rows.bottomKey()) * rows.rowHeight())};
}

juce::Point<float> NoteStage::at(double clock, double key) const
{
    return driver->toWindow(*sequence, local(clock, key));
}

juce::ValueTree NoteStage::note(int index) const
{
    return singer->GetScore().GetNoteTrack().GetEvent(index);
}

int NoteStage::count() const
{
    return singer->GetScore().GetNoteTrack().GetTree().getNumChildren();
}

void NoteStage::settle()
{
    // The score's change message is posted (a change broadcaster's), the rebuild it starts too.
    pumpPosted();
}

std::vector<int> NoteStage::selected() const
{
    auto indices = sequence->getSelectedIndices();
    // Sorted so that checks do not depend on the order in which notes were selected.
    std::sort(indices.begin(), indices.end());
    return indices;
}

void NoteStage::undoAllAndCompare()
{
    // Runs until the history is empty, so steps made before markStart are undone as well.
    while (undo.canUndo())
        undo.undo();
    settle();
    EXPECT_EQ(singer->GetScore().CreateSongTree().toXmlString(), start);
}

void NoteStage::screenshot(const juce::String& variant)
{
    // Pending label rebuilds have to run first, or the picture would show the old notes.
    settle();
    saveScreenshot(driver->snapshot(), variant);
}

} // namespace editor_testing
