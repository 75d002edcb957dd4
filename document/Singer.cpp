/*
 * Loads whole scores into the song from MIDI events, MusicXML files and song-unit data, writes the
 * song out in the same three forms, and publishes its notes when it changes. The loads share one
 * shape: check readiness, invalidate the synthesized length, open the edit hook, perform a
 * before-action, bring in the new events through the undo manager, perform an after-action and
 * close the hook. A failed copy rolls back the transaction. BeginScoreLoad opens the undo part of
 * the three loads; FinishScoreLoad ends the MIDI and MusicXML ones, while the song-unit load ends
 * itself because it still has timing and frame parameters to apply.
 */
#include "document/Singer.h"

#include "document/EventTrees.h"
#include "document/LyricRules.h"
#include "document/ParameterSaveActions.h"
#include "document/ParameterTrees.h"
#include "document/ScoreTransfer.h"
#include "document/SongTreeIds.h"

#include "data/HVSingerData.h"

#include <cmath>
#include <limits>

namespace ids = SongTreeIds;

namespace
{

const char* const kMidiFailure = "Failed to load MIDI event.";
const char* const kZqxFailure = "Failed to load musical score and parameters from ZQX file.";
const char* const kNotValid = "Analyzer or voice is not valid";
// Bounds in beats per minute for tempos read from MIDI. A value outside them is clamped rather
// than dropped, so the tempo change keeps its place in the song.
constexpr double kLowestTempo = 20.0;
constexpr double kHighestTempo = 400.0;

// Compares the first four bytes with the signature that opens a zip archive's first entry. A file
// that cannot be opened or is shorter than four bytes counts as no zip. The answer selects the
// wording of a failure report in LoadFromMusicXML, not the way the file is read.
bool IsZipFile(const juce::File& file)
{
    juce::FileInputStream in(file);
    char head[4] = {};
    return in.openedOk() && in.read(head, 4) == 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4;
}

// The clock of a tick time on the 5-clock raster; false beyond the clock range.
bool TickToClock(double ticks, double scale, int& clock)
{
    // Rounds to the nearest multiple of 5. At 480 ticks per quarter note the scale is 2.0, so tick
    // 241 becomes 482, then 96.4, then 96, and the clock is 480.
    const double c = 5.0 * std::round(ticks * scale / 5.0);
    // The range is tested on the double, before the cast, because casting a double that does not
    // fit into an int is undefined behaviour. The negated form also turns away NaN, for which the
    // comparisons are false.
    if (!(c >= std::numeric_limits<int>::min() && c <= std::numeric_limits<int>::max()))
        return false;
    clock = static_cast<int>(c);
    return true;
}

} // namespace

// The base class is constructed first, so GetScore() can already be used to bind the builder. The
// listener is added in the body, once the members that the callback relies on exist.
Singer::Singer(SentryWrapper* const& sink, juce::UndoManager* undoManager, TempoTrack* tempo,
               TimeSignatureTrack* timeSignature, KeyTrack* key, std::unique_ptr<SingerEngine> engine)
    : HVSingerWrapper(sink, juce::Identifier("SignerConfig"), undoManager, tempo, timeSignature, key,
                      std::move(engine)),
      builder_(GetScore()), allTrackNotes_(AllTrackNotesMap::getSharedInstance())
{
    GetScore().addChangeListener(this);
}

// Listening stops before the track is withdrawn from the map, so no later change can publish it
// again. This has to happen here, while the base class and its score are still alive.
Singer::~Singer()
{
    GetScore().removeChangeListener(this);
    if (allTrackNotes_)
        allTrackNotes_->removeTrack(GetInstanceId());
    allTrackNotes_.reset();
}

void Singer::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source != &GetScore())
        return;
    PublishNotes();
    UpdatePlaybackAnswers();
}

// Publishes a tree with up to two children, the note track and the tempo track. A ValueTree is a
// handle to shared data and a node has one parent, so deep copies are attached: the song keeps its
// own tracks, and later edits do not reach the tree already published.
void Singer::PublishNotes()
{
    if (!allTrackNotes_)
        return;
    juce::ValueTree tree("OtherNotes");
    const juce::ValueTree notes = GetScore().GetNoteTrack().GetTree();
    if (notes.isValid())
        tree.appendChild(notes.createCopy(), nullptr);
    const juce::ValueTree tempo = GetScore().GetTempoTrack().GetTree();
    if (tempo.isValid())
        tree.appendChild(tempo.createCopy(), nullptr);
    allTrackNotes_->setTrackNotes(GetInstanceId(), tree);
}

// Guards the loads. It is called before the edit hooks and the undo manager are touched, so a
// refusal leaves nothing to close or undo.
bool Singer::CheckReady(const juce::String& text)
{
    if (IsReady())
        return true;
    ReportProblem(text, true);
    return false;
}

void Singer::NoteFirstMeasure()
{
    if (GetScore().HasNotesInFirstMeasure())
        AddBreadcrumb(SentryWrapper::Normal,
                      "The first measure holds notes; they are loaded as they are and not sung.");
}

// ---- MIDI ----

bool Singer::LoadFromMIDI(const juce::MidiMessageSequence* notes, const juce::MidiMessageSequence& tempo,
                          const juce::MidiMessageSequence& timeSignatures, short timeFormat, double grid,
                          bool skipTempo, bool skipBeatAndKey, bool keyRelativeSolfege,
                          const juce::String& defaultLyric, bool nameTransaction)
{
    AddBreadcrumb(SentryWrapper::Normal, "LoadFromMIDI");
    // An absent or empty track ends the load before anything is changed, so the present song
    // stays.
    if (notes == nullptr || notes->getNumEvents() == 0)
    {
        AddBreadcrumb(SentryWrapper::Problem, "midi_track is no data.");
        return false;
    }
    if (!CheckReady(kNotValid))
        return false;
    InvalidateSynthesizedLength();
    if (onEditBegin)
        onEditBegin();
    // The events are gathered, quantised and checked in a separate score and reach the song
    // further down, inside the undo transaction.
    Score temporary;
    MidiScoreBuilder builder(temporary);
    builder.Reset(grid, keyRelativeSolfege, defaultLyric);
    // Brings ticks to 960 clocks per quarter note: 480 ticks per quarter give 2.0, and 960 give
    // 1.0. A time format of zero or less states no ticks per quarter, so such stamps are taken as
    // clocks unchanged.
    const double scale = timeFormat > 0 ? 960.0 / timeFormat : 1.0;
    const int language = GetAnalyzerLanguage();
    int skipped = 0;
    for (const auto* holder : *notes)
    {
        const juce::MidiMessage& message = holder->message;
        if (message.getRawDataSize() < 3)
            continue;
        const int status = message.getRawData()[0];
        // Keeps note-off (0x80 to 0x8F) and note-on (0x90 to 0x9F), whatever their channel. The
        // size check above makes sure that both data bytes can be read.
        if (status < 0x80 || status > 0x9F)
            continue;
        int clock = 0;
        if (!TickToClock(message.getTimeStamp(), scale, clock))
        {
            ++skipped;
            continue;
        }
        const int number = message.getRawData()[1];
        // In MIDI a note-on with velocity 0 means note-off, so it takes the same branch as a real
        // one. AddNote is therefore called at the end of a note, with the end clock, and NoteOn at
        // its start.
        if ((status & 0xF0) == 0x90 && message.getRawData()[2] > 0)
            builder.NoteOn(clock, number);
        else
            builder.AddNote(clock, number, language);
    }
    builder.QuantizeNotes();
    for (const auto* holder : tempo)
    {
        const juce::MidiMessage& message = holder->message;
        // Only a tempo event of exactly three data bytes says what it means.
        if (!message.isTempoMetaEvent() || message.getMetaEventLength() != 3)
            continue;
        int clock = 0;
        if (!TickToClock(message.getTimeStamp(), scale, clock))
        {
            ++skipped;
            continue;
        }
        const juce::uint8* data = message.getMetaEventData();
        // The bytes form a big-endian count of microseconds per quarter note: 07 A1 20 is 500000,
        // which is 0.5 seconds or 120 beats per minute. A count of zero would lead to a division
        // by zero, so it is read as 0.5 seconds.
        const int micros = (data[0] << 16) | (data[1] << 8) | data[2];
        const double seconds = micros == 0 ? 0.5 : micros / 1000000.0;
        // Rounding to two decimals removes the error that whole microseconds bring in: 461538
        // gives about 130.0001 and becomes 130.0.
        double bpm = std::round(60.0 / seconds * 100.0) / 100.0;
        if (bpm < kLowestTempo || bpm > kHighestTempo)
        {
            bpm = std::clamp(bpm, kLowestTempo, kHighestTempo);
            AddBreadcrumb(SentryWrapper::Problem, "The tempo at clock " + juce::String(clock) +
                                                      " lies outside 20-400 beats per minute and was clamped.");
        }
        builder.AddTempo(clock, bpm);
    }
    for (const auto* holder : timeSignatures)
    {
        const juce::MidiMessage& message = holder->message;
        if (!message.isTimeSignatureMetaEvent())
            continue;
        int clock = 0;
        if (!TickToClock(message.getTimeStamp(), scale, clock))
        {
            ++skipped;
            continue;
        }
        const juce::uint8* data = message.getMetaEventData();
        const int length = message.getMetaEventLength();
        // The second byte is an exponent of two, so 6/8 arrives as 6 and 3. Exponents up to 5 are
        // accepted, which allows denominators up to 32. The length is tested first so that neither
        // byte is read from an event too short to hold it.
        if (length < 2 || data[0] < 1 || data[0] > 99 || data[1] > 5)
        {
            AddBreadcrumb(SentryWrapper::Problem,
                          "The time signature at clock " + juce::String(clock) + " is not valid and was skipped.");
            continue;
        }
        builder.AddTimeSignature(clock, data[0], 1 << data[1]);
    }
    if (skipped > 0)
        AddBreadcrumb(SentryWrapper::Problem,
                      juce::String(skipped) + " MIDI events lie beyond the clock range and were skipped.");

    juce::UndoManager* undo = GetUndoManager();
    // The before-action and the after-action are given the same buffer. The before-action has to
    // be performed ahead of the first Clear, while the old score is still in place.
    BufferForParameterSaveAction::Ptr buffer = new BufferForParameterSaveAction(*this, 1, 1);
    BeginScoreLoad(nameTransaction ? "Load MIDI" : juce::String(),
                   new ParameterSaveActionBeforeScoreChange(*this, buffer), kMidiFailure, true);
    Score& score = GetScore();
    score.GetNoteTrack().Clear(undo);
    if (!skipTempo)
        score.GetTempoTrack().Clear(undo);
    if (!skipBeatAndKey)
    {
        score.GetTimeSignatureTrack().Clear(undo);
        score.GetKeyTrack().Clear(undo);
    }
    score.GetDynamicsTrack().Clear(undo);
    bool copied = true;
    const auto copyTrack = [&copied, undo](EventTrack& from, EventTrack& to)
    {
        // AddEvent stands to the left of &&, so the remaining events are still tried after one is
        // refused. A single refusal makes the result false, and FinishScoreLoad then undoes the
        // load. Copies are added because a node belongs to one parent.
        for (int i = 0; i < from.GetNumEvents(); ++i)
            copied = to.AddEvent(from.GetEvent(i).createCopy(), undo) && copied;
    };
    copyTrack(builder.GetNoteTrack(), score.GetNoteTrack());
    if (!skipTempo)
        copyTrack(builder.GetTempoTrack(), score.GetTempoTrack());
    if (!skipBeatAndKey)
        copyTrack(builder.GetTimeSignatureTrack(), score.GetTimeSignatureTrack());
    // The shared hook closes ahead of FinishScoreLoad, so the rollback of a failed copy comes
    // after it.
    if (onSharedEditEnd)
        onSharedEditEnd(*this);
    return FinishScoreLoad(copied, kMidiFailure, buffer);
}

// ---- MusicXML ----

void Singer::FillDefaultLyrics(bool keyRelativeSolfege, const juce::String& defaultLyric)
{
    // Walks the notes in track order and fills in missing lyrics, with the caller's text if there
    // is one and otherwise with a solfege syllable for the pitch. The writes bypass the undo
    // manager, so they add no steps of their own to the history.
    Score& score = GetScore();
    juce::ValueTree notes = score.GetNoteTrack().GetTree();
    for (int i = 0; i < notes.getNumChildren(); ++i)
    {
        juce::ValueTree note = notes.getChild(i);
        if (note.getProperty(ids::Lyric).toString().isNotEmpty())
            continue;
        if (i > 0)
        {
            const juce::ValueTree previous = notes.getChild(i - 1);
            // A note without a lyric that starts exactly where the previous one ends is left
            // empty. After a note at clock 960 lasting 480, one at 1440 stays as it is, while one
            // at 1920 is filled. The sum is 64-bit because clock plus duration can exceed an int.
            const std::int64_t end =
                std::int64_t{EventTrack::ClockOf(previous)} + static_cast<int>(previous.getProperty(ids::Duration, 0));
            if (EventTrack::ClockOf(note) == end)
                continue;
        }
        if (defaultLyric.isNotEmpty())
        {
            note.setProperty(ids::Lyric, defaultLyric, nullptr);
            continue;
        }
        int offset = 0;
        bool preferLower = true;
        if (keyRelativeSolfege)
        {
            int index = -1;
            // The key found for the note's clock decides the offset and the spelling. With no key
            // there, or one that cannot be read, mode 0 and fifths 0 stand in.
            score.GetKeyTrack().GetEventAt(EventTrack::ClockOf(note), index);
            int clock = 0, mode = 0, fifths = 0;
            if (index < 0 || !score.GetKeyTrack().GetKey(index, clock, mode, fifths))
                mode = fifths = 0;
            offset = GetSolfegeKeyOffset(mode, fifths);
            preferLower = mode == 0;
        }
        note.setProperty(ids::DoReMi, true, nullptr);
        note.setProperty(ids::Lyric,
                         juce::String::fromUTF8(
                             GetSolfegeLyric(GetNoteNumber(note) + offset, preferLower, GetAnalyzerLanguage()).c_str()),
                         nullptr);
    }
}

bool Singer::LoadFromMusicXML(const juce::File& path, bool skipTempo, bool skipBeatAndKey, bool keyRelativeSolfege,
                              const juce::String& defaultLyric, bool nameTransaction)
{
    if (!CheckReady("Analyzer or voice is not valid."))
        return false;
    const juce::String failure = "Failed to load score from MusicXML file: " + path.getFullPathName();
    hvsinger2::HVScore read;
    // A compressed score inflates to at most 64 MiB: a song is far smaller, a zip bomb is not.
    constexpr std::uint64_t maxCompressedScoreBytes = std::uint64_t{64} << 20;
    // Reading into a separate object comes before the hooks and undo steps, so a file that is
    // unreadable or too large leaves the song as it was.
    if (read.ReadMusicXml(path.getFullPathName().toStdString(), 1, maxCompressedScoreBytes) != 0)
    {
        if (IsZipFile(path))
            ReportProblem("The compressed MusicXML file could not be read: " +
                              juce::String::fromUTF8(read.GetReadError().c_str()),
                          true);
        else
            ReportProblem(failure, true);
        return false;
    }
    InvalidateSynthesizedLength();
    if (onEditBegin)
        onEditBegin();
    BufferForParameterSaveAction::Ptr buffer = new BufferForParameterSaveAction(*this, 1, 1);
    // The shared hooks are left out only when both flags are set, because the import then keeps
    // away from the tempo, time signature and key tracks.
    const bool shared = !skipTempo || !skipBeatAndKey;
    BeginScoreLoad(nameTransaction ? "Load MusicXML" : juce::String(),
                   new ParameterSaveActionBeforeScoreChange(*this, buffer), failure, shared);
    const bool copied = CopyIntoScore(read, skipTempo, skipBeatAndKey);
    if (copied)
    {
        // Symbols are converted before the gaps are filled, so the caller's default lyric is
        // stored exactly as given.
        ConvertSpecialSymbolsInLyrics(nullptr);
        FillDefaultLyrics(keyRelativeSolfege, defaultLyric);
    }
    // This runs after a failed copy too, to match the onSharedEditBegin call made in
    // BeginScoreLoad.
    if (shared && onSharedEditEnd)
        onSharedEditEnd(*this);
    return FinishScoreLoad(copied, failure, buffer);
}

void Singer::BeginScoreLoad(const juce::String& transactionName, juce::UndoableAction* before,
                            const juce::String& failure, bool shared)
{
    juce::UndoManager* undo = GetUndoManager();
    // With an empty name the load joins the transaction that is already open, and a later rollback
    // then also covers what that transaction held before.
    if (transactionName.isNotEmpty())
        undo->beginNewTransaction(transactionName);
    // A refused before-action is logged and the load goes on.
    if (!undo->perform(before))
        AddBreadcrumb(SentryWrapper::Problem, failure);
    if (shared && onSharedEditBegin)
        onSharedEditBegin(*this);
}

bool Singer::CopyIntoScore(hvsinger2::HVScore& from, bool skipTempo, bool skipBeatAndKey)
{
    // The adapter is given the undo manager, which is what lets a partial copy be taken back by
    // undoing the current transaction.
    Score::ScoreForHVScore adapter(GetScore(), GetUndoManager(), skipTempo, skipBeatAndKey);
    return from.CopyTo(adapter) == 0;
}

bool Singer::FinishScoreLoad(bool copied, const juce::String& failure,
                             juce::ReferenceCountedObjectPtr<BufferForParameterSaveAction>& buffer)
{
    juce::UndoManager* undo = GetUndoManager();
    bool ok = true;
    if (!copied)
    {
        ReportProblem(failure, true);
        undo->undoCurrentTransactionOnly();
        ok = false;
    }
    else
    {
        NoteFirstMeasure();
        // If this action is refused, the result becomes false but the copied score stays.
        if (!undo->perform(new ParameterSaveActionAfterScoreChange(*this, buffer)))
        {
            ReportProblem(failure, true);
            ok = false;
        }
    }
    buffer = nullptr;
    if (onEditEnd)
        onEditEnd();
    return ok;
}

// ---- Song units ----

bool Singer::LoadFromZQX(hvsynthesisdata::HVSingerData& data, bool skipTempo, bool skipBeatAndKey, bool nameTransaction)
{
    AddBreadcrumb(SentryWrapper::Normal, "LoadFromZQX");
    if (!CheckReady(kNotValid))
        return false;
    InvalidateSynthesizedLength();
    if (onEditBegin)
        onEditBegin();
    // kUneditedValue marks a setting that the unit leaves open. It is replaced by 1.0 for vibrato
    // amplitude and frequency, and by 0.0 for the tune, alpha, husky and log F0 shift.
    const auto orDefault = [](double value, double fallback) { return value == kUneditedValue ? fallback : value; };
    // The order must match the indices that SetSingerData passes to GetGlobalParameter: 0 tune, 1
    // vibrato amplitude, 2 vibrato frequency, 3 alpha, 4 husky.
    const std::array<double, 5> globals{orDefault(data.GetGlobalPitchTune(), 0.0),
                                        orDefault(data.GetGlobalVibratoAmplitude(), 1.0),
                                        orDefault(data.GetGlobalVibratoFrequency(), 1.0),
                                        orDefault(data.GetGlobalAlpha(), 0.0), orDefault(data.GetGlobalHusky(), 0.0)};
    std::vector<double> ratios;
    if (data.GetInterpolationRatio(ratios) != 0)
    {
        // The edit hook is already open, so this early return has to close it. No undo step has
        // been made yet.
        if (onEditEnd)
            onEditEnd();
        return false;
    }
    const double shift = orDefault(data.GetVocoderLogF0Shift(), 0.0);
    juce::UndoManager* undo = GetUndoManager();
    BufferForZQXLoadAction::Ptr buffer = new BufferForZQXLoadAction(*this, globals, ratios, shift);
    const bool shared = !skipTempo || !skipBeatAndKey;
    BeginScoreLoad(nameTransaction ? "Load ZQX File" : juce::String(),
                   new ParameterChangeActionBeforeZQXLoad(*this, buffer), kZqxFailure, shared);
    const bool copied = CopyIntoScore(data.GetScore(), skipTempo, skipBeatAndKey);
    // Holds the unit's own tempo track even when the flags keep it out of the song. The stored
    // times and frames belong to that tempo and are converted with it below.
    Score temporary;
    {
        Score::ScoreForHVScore adapter(temporary, nullptr, false, false);
        data.GetScore().CopyTo(adapter);
    }
    if (!copied)
    {
        // The order is the same as in the other loads: shared hook, report, undo, release of the
        // buffer, edit hook.
        if (shared && onSharedEditEnd)
            onSharedEditEnd(*this);
        ReportProblem(kZqxFailure, true);
        undo->undoCurrentTransactionOnly();
        buffer = nullptr;
        if (onEditEnd)
            onEditEnd();
        return false;
    }
    ConvertSpecialSymbolsInLyrics(undo);
    if (shared && onSharedEditEnd)
        onSharedEditEnd(*this);
    bool ok = true;
    // This action comes ahead of the timing and frame changes, which are then applied to the newly
    // loaded score. From here on a refusal turns the result to false, but the later steps still
    // run.
    if (!undo->perform(new ParameterChangeActionAfterZQXLoad(*this, buffer)))
    {
        ReportProblem(kZqxFailure, true);
        ok = false;
    }
    NoteFirstMeasure();

    std::vector<double> result;
    // Starts from the generated timing, so entries marked as unedited keep it. SetSingerData
    // writes that mark where the edited and generated times agree.
    GetElapsedTimeParameter(result, true);
    std::vector<double> imported;
    data.GetParameter(1, imported);
    if (skipBeatAndKey)
    {
        MapStoredTiming(imported, result, temporary, skipTempo);
    }
    else
    {
        // Entries are matched by index up to the end of the shorter list; surplus entries on
        // either side are ignored.
        for (size_t i = 0; i < result.size() && i < imported.size(); ++i)
        {
            if (imported[i] == kUneditedValue)
                continue;
            // When the song keeps its own tempo, a time is moved by its musical position: seconds
            // to clock in the unit's tempo, then clock to seconds in the song's. With 120 beats
            // per minute in the unit and 60 in the song, 1.0 second is clock 1920 and becomes 2.0
            // seconds.
            result[i] = skipTempo ? GetScore()
                                        .GetTempoTrack()
                                        .ClockToSeconds(temporary.GetTempoTrack().SecondsToClock(Seconds{imported[i]}))
                                        .value
                                  : imported[i];
        }
    }
    if (!undo->perform(new DurationParameterChange(*this, result, 0, false)))
    {
        AddBreadcrumb(SentryWrapper::Problem, kZqxFailure);
        ok = false;
    }
    for (const FrameParameterRow& row : kFrameParameterTable)
    {
        std::vector<double> series;
        data.GetParameter(static_cast<std::uint64_t>(row.type), series);
        const int first = TrimLeadingUnedited(series);
        std::vector<double> ticks;
        int firstTick = 0;
        if (!series.empty())
            FramesToTicks(temporary.GetTempoTrack(), series, first, ticks, firstTick);
        // The change is also made for a parameter without stored frames, with no ticks and a start
        // of 0. A negative first tick is raised to 0, since the cast to an unsigned type would
        // turn it into a huge position.
        if (!undo->perform(new FrameParameterChange(*this, row.type, std::move(ticks),
                                                    static_cast<std::uint64_t>(std::max(firstTick, 0)))))
        {
            AddBreadcrumb(SentryWrapper::Problem, kZqxFailure);
            ok = false;
        }
    }
    buffer = nullptr;
    if (onEditEnd)
        onEditEnd();
    return ok;
}

// ---- Exports ----

bool Singer::SaveToMIDI(juce::MidiMessageSequence& sequence)
{
    const Score& score = GetScore();
    const juce::ValueTree tempos = score.GetTempoTrack().GetTree();
    for (int i = 0; i < tempos.getNumChildren(); ++i)
    {
        const juce::ValueTree mark = tempos.getChild(i);
        if (!HasIntProperty(mark, ids::Clock) || !mark.getProperty(ids::Tempo).isDouble())
            continue;
        const double bpm = mark.getProperty(ids::Tempo);
        if (!std::isfinite(bpm) || bpm <= 0.0)
            continue;
        // A tempo event has 24 bits for the microseconds, hence the upper limit of 16777215, which
        // is about 3.58 beats per minute; slower tempos are written at that limit. 120 beats per
        // minute give 500000, written as 07 A1 20.
        const double micros = std::clamp(std::floor(60000000.0 / bpm), 1.0, 16777215.0);
        const int value = static_cast<int>(micros);
        const juce::uint8 bytes[] = {0xFF,
                                     0x51,
                                     0x03,
                                     static_cast<juce::uint8>(value >> 16),
                                     static_cast<juce::uint8>(value >> 8),
                                     static_cast<juce::uint8>(value)};
        sequence.addEvent(juce::MidiMessage(bytes, 6, EventTrack::ClockOf(mark)));
    }
    const juce::ValueTree signatures = score.GetTimeSignatureTrack().GetTree();
    for (int i = 0; i < signatures.getNumChildren(); ++i)
    {
        const juce::ValueTree mark = signatures.getChild(i);
        if (!HasIntProperty(mark, ids::Clock) || !HasIntProperty(mark, ids::Beats) ||
            !HasIntProperty(mark, ids::BeatType))
            continue;
        const int beatType = mark.getProperty(ids::BeatType);
        int p = 0;
        // Finds the smallest exponent whose power of two reaches the beat type: 8 gives 3, and 1
        // gives 0. The limit of 31 keeps the shift within an int.
        while (p < 31 && (1 << p) < beatType)
            ++p;
        const juce::uint8 bytes[] = {0xFF,
                                     0x58,
                                     0x04,
                                     static_cast<juce::uint8>(static_cast<int>(mark.getProperty(ids::Beats))),
                                     static_cast<juce::uint8>(p),
                                     1,
                                     96};
        sequence.addEvent(juce::MidiMessage(bytes, 7, EventTrack::ClockOf(mark)));
    }
    const juce::ValueTree notes = score.GetNoteTrack().GetTree();
    for (int i = 0; i < notes.getNumChildren(); ++i)
    {
        const juce::ValueTree note = notes.getChild(i);
        if (!HasIntProperty(note, ids::Clock) || !HasIntProperty(note, ids::Duration) ||
            !HasIntProperty(note, ids::PitchStep) || !HasIntProperty(note, ids::PitchOctave))
            continue;
        const int n = GetNoteNumber(note);
        // Exported numbers are 12 higher than the song's: 48 becomes 60 and 115 becomes 127.
        // Higher notes are held at 127 and negative results at 0. Testing against 115 first avoids
        // adding to a number near the int limit.
        const int number = std::clamp(n <= 115 ? n + 12 : 127, 0, 127);
        const int clock = EventTrack::ClockOf(note);
        // Added as doubles, so a late clock with a long duration cannot overflow an int.
        const double end = static_cast<double>(clock) + static_cast<int>(note.getProperty(ids::Duration));
        sequence.addEvent(juce::MidiMessage::noteOn(1, number, static_cast<juce::uint8>(127)).withTimeStamp(clock));
        // addEvent sorts by time and keeps equal times in the order they were added. For notes in
        // time order, the note-off of one therefore stands before the note-on of a next one
        // starting at the same clock, so a repeated pitch is not cut off.
        sequence.addEvent(juce::MidiMessage::noteOff(1, number, static_cast<juce::uint8>(0)).withTimeStamp(end));
    }
    int endClock = 0;
    // A length already known is used as it is; otherwise it is worked out now, and if that fails
    // the end clock stays 0.
    if (GetSynthesizedLength() > 0.0 || UpdateSynthesizedLength())
        endClock = score.GetTempoTrack().SecondsToClock(Seconds{GetSynthesizedLength()}).value;
    // The end is rounded to a multiple of 40 clocks, so 1930 becomes 1920.
    sequence.addEvent(juce::MidiMessage::endOfTrack().withTimeStamp(40.0 * std::round(endClock / 40.0)));
    return true;
}

int Singer::SaveScoreToFile(const juce::File& path)
{
    hvsinger2::HVScore out;
    if (!GetScore().CopyToHVScore(out, GetVoiceInformation().getChildWithName("SpecialSymbol"), false, false))
    {
        ReportProblem("Failed to copy score.", true);
        return 0;
    }
    if (out.WriteMusicXml(path.getFullPathName().toStdString()) != 0)
    {
        ReportProblem("Failed to save score.", true);
        return 0;
    }
    return 1;
}

bool Singer::SetSingerData(hvsynthesisdata::HVSingerData& data)
{
    // The export stops at the first refusal. What was set before it stays in `data`, so after a
    // false result the object may be partly filled.
    const auto fail = [this](const char* text)
    {
        AddBreadcrumb(SentryWrapper::Problem, text);
        return false;
    };
    hvsinger2::HVScore score;
    if (!GetScore().CopyToHVScore(score, GetVoiceInformation().getChildWithName("SpecialSymbol"), false, false))
        return fail("Failed to copy score.");
    if (data.SetScore(score) != 0)
        return fail("Failed to set score.");
    std::vector<double> edited, generated;
    GetElapsedTimeParameter(edited, false);
    GetElapsedTimeParameter(generated, true);
    // Times equal to the generated ones are stored as unedited, so that LoadFromZQX falls back to
    // the timing generated there. Edited times 0.5 and 1.2 against generated 0.5 and 1.0 are
    // stored as unedited and 1.2.
    for (size_t i = 0; i < edited.size() && i < generated.size(); ++i)
        if (edited[i] == generated[i])
            edited[i] = kUneditedValue;
    if (data.SetParameter(1, edited) != 0)
        return fail("Failed to set duration parameter.");
    for (const FrameParameterRow& row : kFrameParameterTable)
    {
        std::vector<double> series;
        GetEngineParameter(row.type, series, false, kNoValue, kNoValue, false);
        // An empty series is passed over rather than set; the interpolation ratios below are
        // treated in the same way.
        if (!series.empty() && data.SetParameter(static_cast<std::uint64_t>(row.type), series) != 0)
            return fail("Failed to set frame parameter.");
    }
    if (data.SetGlobalPitchTune(GetGlobalParameter(0)) != 0)
        return fail("Failed to set global tune parameter.");
    if (data.SetGlobalVibratoAmplitude(GetGlobalParameter(1)) != 0)
        return fail("Failed to set global via parameter.");
    if (data.SetGlobalVibratoFrequency(GetGlobalParameter(2)) != 0)
        return fail("Failed to set global vif parameter.");
    if (data.SetGlobalAlpha(GetGlobalParameter(3)) != 0)
        return fail("Failed to set global alpha parameter.");
    if (data.SetGlobalHusky(GetGlobalParameter(4)) != 0)
        return fail("Failed to set global husky parameter.");
    std::vector<double> ratios;
    GetGlobalInterpolationRatio(ratios);
    if (!ratios.empty() && data.SetInterpolationRatio(ratios) != 0)
        return fail("Failed to set global interpolation ratio.");
    if (data.SetVocoderLogF0Shift(GetTuningPitch()) != 0)
        return fail("Failed to set vocoder LogF0 shift.");
    return true;
}
