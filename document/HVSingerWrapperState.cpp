// The track's state tree, project and voice loads, and the freeze of a track into a WAV file.

#include "document/DocumentSettings.h"
#include "document/FreezeDigestCache.h"
#include "document/HVSingerWrapper.h"
#include "document/LyricRules.h"
#include "document/ParameterSaveActions.h"
#include "document/ParameterTrees.h"
#include "document/RealtimeProbe.h"
#include "document/SongTreeIds.h"

#include <algorithm>
#include <cmath>

namespace ids = SongTreeIds;

namespace
{

// Moves a singing track between its live members and the value tree a project stores, and manages
// the WAV render that can stand in for live synthesis. Saving copies the voice, globals, score and
// edited parameters into child trees. Loading writes them back, as undoable actions in LoadProject
// or directly in the Set...FromTree methods, and parameters that arrive before the voice is ready
// wait in pendingParameters_ until FinishVoiceLoad. A freeze goes from StartFreeze through
// CompleteFreeze to state 2, where GetFrozenSamples serves audio and the state tree taken at that
// moment shows later edits. freezeMutex_ guards the reader and its read-ahead ring, which are
// always swapped or dropped together.
const juce::Identifier kVoiceInformation{"VoiceInformation"};
const juce::Identifier kGlobalParameters{"GlobalParameters"};
const juce::Identifier kSong{"Song"};
const juce::Identifier kParameter{"Parameter"};
const juce::Identifier kVocoderLogF0{"VocoderLogF0"};
const juce::Identifier kTiming{"Timing"};
const juce::Identifier kSnapShot{"SnapShot"};
const juce::Identifier kStateAtFreeze{"StateAtFreeze"};
const juce::Identifier kNeuralVocoderList{"NeuralVocoderList"};
const juce::Identifier kSpecialSymbol{"SpecialSymbol"};
const juce::Identifier kCharacterName{"CharacterName"};
const juce::Identifier kVoiceFileName{"VoiceFileName"};

// The position in this array is the index StoreGlobalParameter takes and the order in which
// LoadProject fills its globals, so reordering the names would store values under the wrong
// property.
const std::array<const char*, 5> kGlobalNames{"GlobalTune", "GlobalVibAmp", "GlobalVibFrq", "GlobalAlpha",
                                              "GlobalHusky"};
const char* const kProjectFailure = "Failed to load musical score and parameters from project file.";

// Replaces the child of the same type, or adds it, and always puts it last, so the order of calls
// decides the order of children. An invalid child leaves the destination untouched.
void PutChild(juce::ValueTree& destination, const juce::ValueTree& child)
{
    if (!child.isValid())
        return;
    const juce::ValueTree existing = destination.getChildWithName(child.getType());
    if (existing.isValid())
        destination.removeChild(existing, nullptr);
    // A copy is needed because a ValueTree can have only one parent: appending the original would
    // tie the saved state to the live tree.
    destination.appendChild(child.createCopy(), nullptr);
}

// Same type, the same properties with equal values in any order, children pairwise in order.
bool Equivalent(const juce::ValueTree& a, const juce::ValueTree& b)
{
    // Property names are unique within a tree, so with equal counts it is enough to look up each
    // name of a in b. No second pass from b to a is needed.
    if (a.getType() != b.getType() || a.getNumProperties() != b.getNumProperties() ||
        a.getNumChildren() != b.getNumChildren())
        return false;
    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const juce::Identifier name = a.getPropertyName(i);
        if (!b.hasProperty(name) || b.getProperty(name) != a.getProperty(name))
            return false;
    }
    for (int i = 0; i < a.getNumChildren(); ++i)
        if (!Equivalent(a.getChild(i), b.getChild(i)))
            return false;
    return true;
}

} // namespace

// ---- State tree ----

void HVSingerWrapper::WriteStateTree(juce::ValueTree& destination, bool withSnapshot)
{
    // All removals and moves below act on this copy, so the live voiceInformation_ keeps its
    // hashes and its order. Without a voice the copy is invalid and PutChild skips it.
    juce::ValueTree copy = voiceInformation_.isValid() ? voiceInformation_.createCopy() : juce::ValueTree();
    if (copy.isValid())
    {
        // Hashes and library names are left out of the saved state, here for the voice and below
        // for each of its vocoders, so they play no part in the comparison made by
        // IsChangedSinceFreeze either.
        for (const char* name : {"VoiceHash", "VoiceLibFileName", "VoiceLibHash"})
            if (copy.hasProperty(name))
                copy.removeProperty(name, nullptr);
        juce::ValueTree vocoders = copy.getChildWithName(kNeuralVocoderList);
        for (int i = 0; i < vocoders.getNumChildren(); ++i)
        {
            juce::ValueTree vocoder = vocoders.getChild(i);
            for (const char* name : {"NVHash", "NVLibFileName", "NVLibHash"})
                if (vocoder.hasProperty(name))
                    vocoder.removeProperty(name, nullptr);
        }
        // Resolving a voice tree appends its vocoders and expressions after its other children: written
        // in that order, a state read back and written again gives the same bytes.
        for (const char* type : {"NeuralVocoderList", "SpecialSymbol"})
            if (const juce::ValueTree child = copy.getChildWithName(type); child.isValid())
                copy.moveChild(copy.indexOf(child), copy.getNumChildren() - 1, nullptr);
    }
    PutChild(destination, copy);
    PutChild(destination, globalParameters_.createCopy());
    PutChild(destination, score_.CreateSongTree());
    PutChild(destination, CreateParameterTree());
    juce::ValueTree config(stateType_);
    // The freeze digest is written only on request. The trees compared by IsChangedSinceFreeze are
    // both written without it, because the digest says which file is in use and not what the track
    // contains.
    if (withSnapshot && freezeHash_.isNotEmpty())
        config.setProperty(kSnapShot, freezeHash_, nullptr);
    PutChild(destination, config);
}

// Gathers the tuning pitch, the timing and one edited curve per row into a single struct. The
// tempo track goes along with them into CreateParameterStateTree.
juce::ValueTree HVSingerWrapper::CreateParameterTree()
{
    EditedParameters parameters;
    parameters.vocoderLogF0 = GetTuningPitch();
    parameters.timing = WriteTimingTree(generatedTiming_, sentTiming_);
    for (size_t row = 0; row < parameters.ticks.size(); ++row)
        parameters.ticks[row] = editedFrames_[row];
    return CreateParameterStateTree(score_.GetTempoTrack(), parameters);
}

// Makes the live tree's properties equal to those of the given tree by editing it in place, so
// other handles to globalParameters_ stay attached. No undo step is recorded. Returns false for a
// tree of another type or for the very same tree object, since == on a ValueTree compares identity
// and not content.
bool HVSingerWrapper::SetGlobalParametersFromTree(const juce::ValueTree& tree)
{
    if (tree.getType() != kGlobalParameters || tree == globalParameters_)
        return false;
    // Walks backwards because removing a property shifts the later ones down, and a forward walk
    // would skip the one after each removal.
    for (int i = globalParameters_.getNumProperties(); --i >= 0;)
    {
        const juce::Identifier name = globalParameters_.getPropertyName(i);
        if (!tree.hasProperty(name))
            globalParameters_.removeProperty(name, nullptr);
    }
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const juce::Identifier name = tree.getPropertyName(i);
        globalParameters_.setProperty(name, tree.getProperty(name), nullptr);
    }
    return true;
}

// Loads the score without undo, tempo, beat and key included. A root without a song keeps the
// present score, which is still sent to the engine if the voice is ready.
bool HVSingerWrapper::SetSongFromTree(const juce::ValueTree& root)
{
    Breadcrumb(SentryWrapper::Normal, "SetSongFromTree");
    const juce::ValueTree song = root.getChildWithName(kSong);
    if (song.isValid())
        score_.SetSongTree(song, nullptr, false, false);
    bool ok = true;
    if (IsReady() && !SetScoreToHVSinger())
    {
        Breadcrumb(SentryWrapper::Problem, "Failed to set score.");
        ok = false;
    }
    // The notes are tidied between two sends: the second one gives the engine the score as it
    // stands after the removal. Only the first send decides the return value.
    RemoveRedundantPastAnalyzedPhonemes();
    if (IsReady())
        SetScoreToHVSinger();
    return ok;
}

// Drops the remembered phoneme of a note when its text equals the default phoneme, as it then adds
// nothing. The change is not undoable.
void HVSingerWrapper::RemoveRedundantPastAnalyzedPhonemes()
{
    juce::ValueTree notes = score_.GetNoteTrack().GetTree();
    for (int i = 0; i < notes.getNumChildren(); ++i)
    {
        juce::ValueTree note = notes.getChild(i);
        if (note.hasProperty(ids::PastAnalyzedPhoneme) &&
            note.getProperty(ids::PastAnalyzedPhoneme).toString() == note.getProperty(ids::DefaultPhoneme).toString())
            note.removeProperty(ids::PastAnalyzedPhoneme, nullptr);
    }
}

// Applies stored tuning pitch, timing and frame curves without undo. A step that fails is logged
// and makes the result false, but the later steps still run, so as much as possible is restored.
// An invalid tree counts as nothing to do and gives true.
bool HVSingerWrapper::SetParametersFromTree(const juce::ValueTree& tree)
{
    Breadcrumb(SentryWrapper::Normal, "SetParametersFromTree");
    InvalidateLength();
    if (!tree.isValid())
        return true;
    if (!IsReady())
    {
        // Nothing can be sent to an engine without a voice, so a copy is kept and FinishVoiceLoad
        // calls this method again with it. A second call before that replaces the first copy.
        pendingParameters_ = tree.createCopy();
        return true;
    }
    bool ok = true;
    if (tree.hasProperty(kVocoderLogF0))
        SetVocoderLogF0Shift(static_cast<double>(tree.getProperty(kVocoderLogF0)));
    const juce::ValueTree timing = tree.getChildWithName(kTiming);
    if (timing.isValid())
    {
        // Reading the timing tree needs the generated times to work from, so they are fetched
        // first if none are there yet.
        if (generatedTiming_.empty() && !ResetTimingParameter())
        {
            Breadcrumb(SentryWrapper::Problem, "Failed to get timing parameter.");
            ok = false;
        }
        // Works on a copy of the sent times. The merged list then goes to the engine in one call.
        std::vector<double> sent = sentTiming_;
        ReadTimingTree(timing, generatedTiming_, sent);
        if (!SetElapsedTimeParameterToHVSinger(sent))
        {
            Breadcrumb(SentryWrapper::Problem, "Failed to set timing parameter.");
            ok = false;
        }
    }
    // Every row of the table is read first, and the curves are then sent together by the single
    // call below.
    for (size_t row = 0; row < kFrameParameterTable.size(); ++row)
        ReadCurveTicks(tree, kFrameParameterTable[row], score_.GetTempoTrack(), editedFrames_[row]);
    if (!SetFrameParametersToHVSinger())
    {
        Breadcrumb(SentryWrapper::Problem, "Failed to set frame parameters.");
        ok = false;
    }
    return ok;
}

// Takes a snapshot of two answers. An edit to a track made later does not show in modifiedAnswer_
// until this is called again.
void HVSingerWrapper::UpdatePlaybackAnswers()
{
    modifiedAnswer_ = IsModified();
    voiceRecordValid_ = voiceInformation_.isValid();
}

// True as soon as one of the five score tracks reports a change. Voice, globals, timing and frame
// curves are not asked.
bool HVSingerWrapper::IsModified() const
{
    return score_.GetTempoTrack().IsModified() || score_.GetTimeSignatureTrack().IsModified() ||
           score_.GetKeyTrack().IsModified() || score_.GetDynamicsTrack().IsModified() ||
           score_.GetNoteTrack().IsModified();
}

// ---- Voices ----

void HVSingerWrapper::KeepTuningPitchForVoiceLoad(double shift)
{
    // Only stores the pitch and raises the flag; nothing is sent to the engine from here.
    vocoderLogF0Shift_ = shift;
    resendAfterLoad_ = true;
}

void HVSingerWrapper::StoreGlobalParameter(int index, double value)
{
    // An index outside 0 to 4 is ignored without notice. Index 3, for example, writes GlobalAlpha.
    if (index >= 0 && index < 5)
        globalParameters_.setProperty(kGlobalNames[static_cast<size_t>(index)], value, nullptr);
}

// Takes over a new description of the voice that is already loaded, without loading it again.
// Returns false with nothing changed when no voice is ready or when the description is of a
// different voice.
bool HVSingerWrapper::AdoptSameVoice(const juce::ValueTree& voiceInformation)
{
    if (!IsReady() || !voiceInformation.isValid() || !voiceInformation_.isValid())
        return false;
    // The values are compared as text, and a missing property reads as empty text, so one that is
    // absent on both sides counts as equal.
    for (const char* name :
         {"VoiceFileName", "VoiceVersion", "VoiceLibFileName", "Language", "VoiceHash", "VoiceLibHash"})
        if (voiceInformation.getProperty(name).toString() != voiceInformation_.getProperty(name).toString())
            return false;
    voiceInformation_ = voiceInformation.createCopy();
    voiceRecordValid_ = voiceInformation_.isValid();
    ApplyEmotionList();
    const juce::ValueTree emotions = voiceInformation_.getChildWithName("EmotionList").createCopy();
    voiceListeners_.call([this, &emotions](VoiceListener& l) { l.voiceChanged(voiceInformation_, emotions); });
    return true;
}

// Loads a voice in one of two ways. The first voice is set directly and leaves no undo step; a
// later one replaces the present voice as a single undoable transaction. Trees of the wrong type,
// or without a character or file name, are refused before onEditBegin, so the begin and end
// callbacks stay paired.
bool HVSingerWrapper::LoadVoice(const juce::ValueTree& voiceInformation)
{
    if (voiceInformation.getType() != kVoiceInformation || !voiceInformation.hasProperty(kCharacterName) ||
        !voiceInformation.hasProperty(kVoiceFileName))
        return false;
    if (onEditBegin)
        onEditBegin();
    InvalidateLength();
    bool result = true;
    if (!voiceInformation_.isValid())
    {
        // The score, pending parameters and curves follow once the voice's digest check has passed.
        if (!SetVoice(voiceInformation.createCopy()))
        {
            ReportProblem("Failed to set voice.", true);
            result = false;
        }
        else
        {
            // Tells FinishVoiceLoad that the score and parameters still have to be sent for this
            // first voice.
            finishFirstVoiceLoad_ = true;
        }
    }
    else if (!analyzerValid_)
    {
        ReportProblem("Analyzer is not valid", true);
        result = false;
    }
    else
    {
        // The actions before and after the voice change share this buffer, which is how the
        // parameters are carried across it. The undo manager owns the actions it is given.
        BufferForParameterSaveAction::Ptr buffer = new BufferForParameterSaveAction(*this, 0, 0);
        undoManager_->beginNewTransaction("Load Voice");
        // The && chain stops at the first action that fails, so the closing action never runs
        // after a voice change that did not succeed.
        result = undoManager_->perform(new ParameterSaveActionBeforeScoreChange(*this, buffer)) &&
                 undoManager_->perform(new VoiceChange(*this, voiceInformation)) &&
                 undoManager_->perform(new ParameterSaveActionAfterScoreChange(*this, buffer));
        if (!result)
            Breadcrumb(SentryWrapper::Problem,
                       "Failed to load voice: " + voiceInformation.getProperty(kVoiceFileName).toString());
    }
    if (onEditEnd)
        onEditEnd();
    return result;
}

// Second half of a first voice load: sends the score if that has not been done, then the waiting
// parameters, then the frame curves. Returns true at once when there is nothing left to finish.
bool HVSingerWrapper::FinishVoiceLoad()
{
    if (!finishFirstVoiceLoad_ && !pendingParameters_.isValid())
        return true;
    finishFirstVoiceLoad_ = false;
    if (!scoreSet_ && !SetScoreToHVSinger())
        return false;
    bool ok = true;
    if (pendingParameters_.isValid())
    {
        const juce::ValueTree pending = pendingParameters_;
        // The member is cleared before the call because SetParametersFromTree may store into it
        // again if the voice is not ready; clearing it afterwards would lose that copy.
        pendingParameters_ = juce::ValueTree();
        ok = SetParametersFromTree(pending);
    }
    if (!SetFrameParametersToHVSinger())
    {
        Breadcrumb(SentryWrapper::Problem, "Failed to set frame parameters.");
        return false;
    }
    // Both the score's and the undo manager's listeners are told only after the engine has taken
    // the curves.
    score_.sendChangeMessage();
    undoManager_->sendChangeMessage();
    return ok;
}

// ---- Project load ----

bool HVSingerWrapper::LoadProject(juce::ValueTree& root, const juce::ValueTree& voiceInformation, bool skipTempo,
                                  bool skipBeatAndKey, bool newTransaction)
{
    Breadcrumb(SentryWrapper::Normal, "LoadProject");
    if (!root.isValid())
        return false;
    if (onEditBegin)
        onEditBegin();
    InvalidateLength();
    bool ok = true;
    // A refused action is logged and turns the result false, but loading goes on with the
    // remaining parts.
    const auto refused = [this, &ok]
    {
        Breadcrumb(SentryWrapper::Problem, kProjectFailure);
        ok = false;
    };
    const juce::ValueTree storedGlobals = root.getChildWithName(kGlobalParameters);
    std::array<double, 5> globals{};
    // A global missing from the project, or a project with no globals at all, gives 0.0.
    for (size_t i = 0; i < globals.size(); ++i)
        globals[i] = static_cast<double>(storedGlobals.getProperty(kGlobalNames[i], 0.0));
    BufferForProjectLoadAction::Ptr buffer = new BufferForProjectLoadAction(*this, globals, GetTuningPitch());
    if (newTransaction)
        undoManager_->beginNewTransaction("Load Project");
    if (!undoManager_->perform(new ParameterChangeActionBeforeProjectLoad(*this, buffer)))
        refused();
    // Tempo, beat and key concern more than this track, so the shared callbacks run when at least
    // one group is loaded. With skipTempo true and skipBeatAndKey false the result is true; only
    // when both are skipped is it false.
    const bool shared = !(skipTempo && skipBeatAndKey);
    if (shared && onSharedEditBegin)
        onSharedEditBegin(*this);
    // Holds the project's song with its own tempo, beat and key, whatever is skipped in score_.
    // Stored times and curves were made against that tempo and must be read with it.
    Score stored;
    const juce::ValueTree song = root.getChildWithName(kSong);
    if (song.isValid())
    {
        score_.SetSongTree(song, undoManager_, skipTempo, skipBeatAndKey);
        stored.SetSongTree(song, nullptr, false, false);
    }
    juce::ValueTree config = root.getChildWithName(stateType_);
    if (!undoManager_->perform(new VoiceChange(*this, voiceInformation)))
        refused();
    if (shared && onSharedEditEnd)
        onSharedEditEnd(*this);
    if (!undoManager_->perform(new ParameterChangeActionAfterProjectLoad(*this, buffer)))
        refused();
    // Same send, tidy and send again as in SetSongFromTree, and it must come before the timing
    // below is requested and applied.
    if (IsReady())
    {
        SetScoreToHVSinger();
        RemoveRedundantPastAnalyzedPhonemes();
        SetScoreToHVSinger();
    }
    const juce::ValueTree parameters = root.getChildWithName(kParameter);
    if (parameters.isValid() && !IsReady())
    {
        // The voice is still being checked: its first load applies the stored parameters.
        pendingParameters_ = parameters.createCopy();
    }
    else if (parameters.isValid())
    {
        // The action gets the old and the new pitch, so it can go either way when undone or
        // redone.
        if (parameters.hasProperty(kVocoderLogF0) &&
            !undoManager_->perform(new VocoderLogF0ShiftChange(
                *this, GetTuningPitch(), static_cast<double>(parameters.getProperty(kVocoderLogF0)))))
            refused();
        const juce::ValueTree timing = parameters.getChildWithName(kTiming);
        if (timing.isValid())
        {
            std::vector<double> values;
            if (skipBeatAndKey)
            {
                // Starts with every entry marked unedited, so that after the overlay only the
                // entries the project really stores differ from the mark. A negative length is
                // taken as zero.
                std::vector<double> storedTiming(static_cast<size_t>(std::max(GetParameterTreeLength(timing), 0)),
                                                 kUneditedValue);
                OverlayTimingTree(timing, storedTiming);
                // The generated times of the present score are the starting point; MapStoredTiming
                // overwrites only those with a stored edit.
                GetElapsedTimeParameter(values, true);
                MapStoredTiming(storedTiming, values, stored, skipTempo);
            }
            else
            {
                std::vector<double> generated;
                GetElapsedTimeParameter(generated, true);
                // The unedited mark is passed in place of the generated times, so the loop below
                // can tell stored entries from the rest. Passing the generated times would make
                // both look alike, and those would wrongly be converted between tempos.
                ReadTimingTree(timing, std::vector<double>(generated.size(), kUneditedValue), values);
                for (size_t i = 0; i < generated.size() && i < values.size(); ++i)
                {
                    if (values[i] == kUneditedValue)
                        values[i] = generated[i];
                    else if (skipTempo)
                        values[i] = score_.GetTempoTrack()
                                        .ClockToSeconds(stored.GetTempoTrack().SecondsToClock(Seconds{values[i]}))
                                        .value;
                }
            }
            if (!undoManager_->perform(new DurationParameterChange(*this, values, 0, false)))
                refused();
        }
        for (size_t row = 0; row < kFrameParameterTable.size(); ++row)
        {
            const FrameParameterRow& entry = kFrameParameterTable[row];
            std::vector<double> values;
            // The curve is read against the project's own tempo track, not the present one.
            ReadCurveTicks(parameters, entry, stored.GetTempoTrack(), values);
            const int start = TrimLeadingUnedited(values);
            if (!undoManager_->perform(
                    new FrameParameterChange(*this, entry.type, std::move(values), static_cast<std::uint64_t>(start))))
                refused();
        }
    }
    if (config.isValid() && config.hasProperty(kSnapShot))
    {
        freezeHash_ = config.getProperty(kSnapShot).toString();
        juce::File found;
        if (FindFreezeFile(freezeHash_, found))
        {
            // A copy of the digest is held while the reader is exchanged and is put back once the
            // new one is open.
            const juce::String hash = freezeHash_;
            CloseFreezeReader();
            freezeFile_ = found;
            // Marks the file as found, not rendered here, so ReleaseFreeze will not delete it.
            freezeRendered_ = false;
            if (OpenFreezeReader(found))
            {
                freezeHash_ = hash;
                freezeStateTree_ = juce::ValueTree(kStateAtFreeze);
                // Taken at the end of the load, so the state compared later already holds the
                // loaded score, voice and parameters.
                WriteStateTree(freezeStateTree_, false);
                renderState_ = 2;
            }
            else
            {
                ReleaseFreeze();
                // config shares its data with root, so the caller's tree loses the reference as
                // well.
                config.removeProperty(kSnapShot, nullptr);
                ok = false;
            }
        }
    }
    if (onEditEnd)
        onEditEnd();
    return ok;
}

// Carries edited times from the project's song to the present one when their beat or key differ.
// Both songs are cut into timing spans, which are paired by position. If either song yields no
// spans, the loop does not run and values keeps its generated times.
void HVSingerWrapper::MapStoredTiming(const std::vector<double>& storedTiming, std::vector<double>& values,
                                      Score& stored, bool convertTempo)
{
    std::vector<TimingSpan> storedSpans, currentSpans;
    hvsinger2::HVScore sung;
    SingerEngine::Analysis analysed;
    // The track's own analyser is the one a fresh analyser of its language would be; Analyze installs
    // nothing.
    if (stored.CopyToHVScore(sung, voiceInformation_.getChildWithName(kSpecialSymbol), true, false) &&
        engine_->Analyze(sung, analysed) == 0)
    {
        stored.WriteAnalysedPhonemes(analysed.phonemes, analysed.flags, ids::Phoneme);
        if (!BuildTimingSpans(analysed.phonemes, stored, states_, storedSpans))
            storedSpans.clear();
    }
    if (!BuildTimingSpans(analysedPhonemes_, score_, states_, currentSpans))
        currentSpans.clear();
    // Spans that start before this clock are passed over on each side separately. The larger of
    // the two songs' measure starts is used, so the limit holds for both.
    const int m = std::max(stored.GetTimeSignatureTrack().MeasureToClock(MeasureNumber{1}).value,
                           score_.GetTimeSignatureTrack().MeasureToClock(MeasureNumber{1}).value);
    // Copies one stored entry to one current entry, converting through the clock when the tempo
    // was kept. Indices out of range and unedited entries are ignored, so the generated time
    // stays.
    const auto carry = [&](int s, int c)
    {
        if (s < 0 || c < 0 || static_cast<size_t>(s) >= storedTiming.size() || static_cast<size_t>(c) >= values.size())
            return;
        const double value = storedTiming[static_cast<size_t>(s)];
        if (value == kUneditedValue)
            return;
        values[static_cast<size_t>(c)] =
            convertTempo
                ? score_.GetTempoTrack().ClockToSeconds(stored.GetTempoTrack().SecondsToClock(Seconds{value})).value
                : value;
    };
    size_t si = 0, ci = 0;
    while (ci < currentSpans.size() && si < storedSpans.size())
    {
        const TimingSpan& a = storedSpans[si];
        const TimingSpan& b = currentSpans[ci];
        // A span without entries has nothing to carry, but it still uses up its partner, so both
        // sides advance.
        if (a.firstEntry == a.endEntry || b.firstEntry == b.endEntry)
        {
            ++si;
            ++ci;
            continue;
        }
        if (a.startClock < m)
        {
            ++si;
            continue;
        }
        if (b.startClock < m)
        {
            ++ci;
            continue;
        }
        // Spans of equal size are carried entry by entry: stored 4 to 6 go to current 6 to 8. If
        // the current span had only two entries, just the first would be carried, 4 to 6, since
        // the inner entries no longer correspond.
        if (a.endEntry - a.firstEntry == b.endEntry - b.firstEntry)
            for (int k = 0; k < a.endEntry - a.firstEntry; ++k)
                carry(a.firstEntry + k, b.firstEntry + k);
        else
            carry(a.firstEntry, b.firstEntry);
        ++si;
        ++ci;
    }
}

// Turns symbol texts in the lyrics into properties of the note. For each symbol of the voice, the
// first of its texts found in the lyric is removed wherever it occurs, and the note gets a true
// property under the symbol's name. Notes with an empty lyric are left alone.
void HVSingerWrapper::ConvertSpecialSymbolsInLyrics(juce::UndoManager* undo)
{
    const juce::ValueTree symbols = voiceInformation_.getChildWithName(kSpecialSymbol);
    juce::ValueTree notes = score_.GetNoteTrack().GetTree();
    for (int i = 0; i < notes.getNumChildren(); ++i)
    {
        juce::ValueTree note = notes.getChild(i);
        if (note.getProperty(ids::Lyric).toString().isEmpty())
            continue;
        for (int p = 0; p < symbols.getNumProperties(); ++p)
        {
            const juce::Identifier name = symbols.getPropertyName(p);
            const juce::var value = symbols.getProperty(name);
            const juce::Array<juce::var>* texts = value.getArray();
            if (!texts || texts->isEmpty())
                continue;
            for (const juce::var& element : *texts)
            {
                const juce::String text = element.toString();
                // Read anew for each text, because an earlier symbol may already have shortened
                // the lyric.
                const juce::String lyric = note.getProperty(ids::Lyric).toString();
                // An empty text is in every lyric: it never matches. A text is taken out as a whole.
                if (text.isEmpty() || !lyric.contains(text))
                    continue;
                note.setProperty(ids::Lyric, lyric.replace(text, ""), undo);
                note.setProperty(name, true, undo);
                // One matching text is enough for a symbol; its other texts are not tried.
                break;
            }
        }
        std::vector<std::string> found;
        const std::string plain = ExtractSpecialSymbols(note.getProperty(ids::Lyric).toString().toStdString(), found);
        note.setProperty(ids::Lyric, juce::String::fromUTF8(plain.c_str()), undo);
    }
}

// ---- Freeze ----

bool HVSingerWrapper::OpenFreezeReader(const juce::File& file)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader(format.createMemoryMappedReader(file));
    // A partly mapped file is refused too, since later reads take any position up to the full
    // length.
    if (!reader || !reader->mapEntireFile() ||
        reader->getMappedSection() != juce::Range<juce::int64>(0, reader->lengthInSamples))
        return false;
    // The reader thread's ring, made here with every buffer it needs: the audio thread only copies
    // what it has read ahead (the mapped file's page faults happen on that thread).
    const std::size_t capacity = static_cast<std::size_t>(std::max(reader->sampleRate, 1.0) * kFrozenAheadSeconds);
    // The ring's callback uses this plain pointer, so the reader has to outlive the ring. That is
    // why the ring is destroyed first wherever the two are dropped.
    auto* mapped = reader.get();
    const std::int64_t length = reader->lengthInSamples;
    auto ring = std::make_unique<SampleRingRenderer>(
        capacity,
        [this, mapped, block = std::make_shared<std::vector<float>>(capacity)](std::int64_t start, int count, double,
                                                                               std::vector<double>& out)
        {
            // No more than the scratch block holds is read in one go; the size of out tells how
            // many samples were delivered.
            const int n = std::min(count, static_cast<int>(block->size()));
            float* channels[1] = {block->data()};
            if (!mapped->read(channels, 1, start, n))
            {
                frozenFailure_ = 2;
                PokeReport();
                return false;
            }
            out.resize(static_cast<std::size_t>(n));
            // Float samples are scaled to the 16-bit range, so 0.5 becomes 16384.0. ReadFrozen
            // uses the same factor, which keeps both paths equally loud.
            for (int i = 0; i < n; ++i)
                out[static_cast<std::size_t>(i)] = static_cast<double>((*block)[static_cast<std::size_t>(i)]) * 32768.0;
            return true;
        },
        [] { return std::uint64_t{0}; }, [length] { return length; });
    std::unique_ptr<juce::AudioFormatReader> previous;
    std::unique_ptr<SampleRingRenderer> previousRing;
    {
        std::lock_guard guard(freezeMutex_);
        previous = std::move(freezeReader_);
        previousRing = std::move(frozenAhead_);
        freezeReader_ = std::move(reader);
        frozenAhead_ = std::move(ring);
        freezeSampleRate_ = freezeReader_->sampleRate;
    }
    // The old ring's thread reads the old reader: it stops first.
    previousRing.reset();
    return true;
}

// Safe to call with no reader open. Afterwards GetFreezeSampleRate gives 0.0 until another file is
// opened.
void HVSingerWrapper::CloseFreezeReader()
{
    std::unique_ptr<juce::AudioFormatReader> previous;
    std::unique_ptr<SampleRingRenderer> previousRing;
    {
        std::lock_guard guard(freezeMutex_);
        previous = std::move(freezeReader_);
        previousRing = std::move(frozenAhead_);
        freezeSampleRate_ = 0.0;
    }
    // Freed here, outside the lock, never while the audio thread reads it; the ring's thread first.
    previousRing.reset();
}

bool HVSingerWrapper::IsFreezeFileName(const juce::String& fileName)
{
    // A render kept by a closed track carries the "[SAVED]" mark in front of its name.
    const juce::String saved("[SAVED]");
    const juce::String name = fileName.startsWith(saved) ? fileName.substring(saved.length()) : fileName;
    // 36 characters are 32 hex digits plus the four of .wav; the digits are checked one by one
    // below.
    if (name.length() != 36 || !name.endsWith(".wav"))
        return false;
    for (int i = 0; i < 32; ++i)
    {
        const juce::juce_wchar c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Looks for a render by the digest of its content, not by name, so a file that was renamed with
// the saved mark is still found. The first match wins. An empty digest or a missing folder gives
// false and leaves found alone.
bool HVSingerWrapper::FindFreezeFile(const juce::String& hash, juce::File& found)
{
    const juce::File folder = DocumentSettings::get()->getFreezeFolder();
    if (hash.isEmpty() || folder == juce::File() || !folder.isDirectory())
        return false;
    for (const juce::File& file : folder.findChildFiles(juce::File::findFiles, false, "*.wav"))
    {
        // Only the renders this program names are opened: a regular file, 32 lower-case hex digits.
        if (!IsFreezeFileName(file.getFileName()) || file.isSymbolicLink())
            continue;
        if (FreezeDigestCache::Digest(file) == hash)
        {
            found = file;
            return true;
        }
    }
    return false;
}

// Brings back the freeze a stored state refers to. No reference means the track is not frozen: any
// present freeze is released and the result is true. If the file cannot be found or opened, the
// reference is removed from root and the result is false. Score, voice and parameters must be
// restored first, because the comparison state is taken here.
bool HVSingerWrapper::RestoreFreeze(juce::ValueTree& root)
{
    Breadcrumb(SentryWrapper::Normal, "RestoreFreeze");
    juce::ValueTree config = root.getChildWithName(stateType_);
    const juce::String hash = config.getProperty(kSnapShot).toString();
    if (!config.isValid() || hash.isEmpty())
    {
        ReleaseFreeze();
        return true;
    }
    juce::File found;
    if (FindFreezeFile(hash, found))
    {
        CloseFreezeReader();
        freezeFile_ = found;
        freezeRendered_ = false;
        if (OpenFreezeReader(found))
        {
            freezeHash_ = hash;
            freezeStateTree_ = juce::ValueTree(kStateAtFreeze);
            WriteStateTree(freezeStateTree_, false);
            renderState_ = 2;
            return true;
        }
    }
    ReleaseFreeze();
    config.removeProperty(kSnapShot, nullptr);
    return false;
}

// Starts rendering the track into a new file in the freeze folder; CompleteFreeze finishes the
// job. While a render or export is running it does nothing and returns true. An existing freeze is
// released first.
bool HVSingerWrapper::StartFreeze()
{
    Breadcrumb(SentryWrapper::Normal, "StartFreeze");
    if (renderState_.load() == 1 || exporting_)
        return true;
    if (renderState_.load() == 2)
        ReleaseFreeze();
    const juce::File folder = DocumentSettings::get()->getFreezeFolder();
    if (folder == juce::File() || (!folder.isDirectory() && !folder.createDirectory()))
    {
        Breadcrumb(SentryWrapper::Problem, "Failed to create the freeze folder.");
        return false;
    }
    juce::File file;
    do
        file = folder.getChildFile(juce::Uuid().toString() + ".wav");
    while (file.existsAsFile());
    freezeFile_ = file;
    // renderState_ is 0 without a freeze, 1 while rendering and 2 when frozen audio can be played.
    // It is set to 1 before the render starts and goes back to 0 if the start fails.
    renderState_ = 1;
    if (!RenderToFile(file))
    {
        renderState_ = 0;
        return false;
    }
    // From here on the file belongs to this track, and ReleaseFreeze may delete it.
    freezeRendered_ = true;
    freezeRender_ = rendersStarted_;
    return true;
}

// Turns a finished render into the active freeze: opens the file, takes its digest and records the
// state it stands for. If the file cannot be opened, the freeze is released and its file deleted.
bool HVSingerWrapper::CompleteFreeze()
{
    // A state other than 1 means the freeze was given up in the meantime, so the rendered file is
    // cleaned away and this counts as success.
    if (renderState_.load() != 1)
    {
        ReleaseFreeze();
        return true;
    }
    if (OpenFreezeReader(freezeFile_))
    {
        freezeHash_ = FreezeDigestCache::Digest(freezeFile_);
        freezeStateTree_ = juce::ValueTree(kStateAtFreeze);
        WriteStateTree(freezeStateTree_, false);
        renderState_ = 2;
        return true;
    }
    ReleaseFreeze();
    return false;
}

void HVSingerWrapper::ReleaseFreeze()
{
    // The state is cleared first, and the reader is closed before the file is deleted, since some
    // platforms refuse to delete a file that is still mapped.
    renderState_ = 0;
    CloseFreezeReader();
    // Only a file this track rendered goes: one found by its digest may belong to other projects.
    if (freezeRendered_ && freezeFile_ != juce::File() && freezeFile_.existsAsFile())
        freezeFile_.deleteFile();
    freezeRendered_ = false;
    freezeHash_.clear();
    freezeStateTree_ = juce::ValueTree();
}

// Writes the present state the same way as at the freeze and compares the two trees. Without an
// active freeze the answer is false.
bool HVSingerWrapper::IsChangedSinceFreeze()
{
    if (renderState_.load() != 2)
        return false;
    juce::ValueTree now(kStateAtFreeze);
    WriteStateTree(now, false);
    return !Equivalent(now, freezeStateTree_);
}

// Atomic, so it can be read without freezeMutex_.
double HVSingerWrapper::GetFreezeSampleRate() const
{
    return freezeSampleRate_.load();
}

// Delivers up to count samples of the frozen render. Near the end out is shorter: with 1000
// samples, a request for 256 from 900 gives 100. From the end onwards it returns true and leaves
// out as it was. False means bad arguments, no open reader or a failed read.
bool HVSingerWrapper::GetFrozenSamples(std::int64_t startSample, int count, std::vector<double>& out)
{
    if (startSample < 0 || count < 0)
        return false;
    // Only tries the lock, because waiting could stall the audio thread.
    std::unique_lock guard(freezeMutex_, std::try_to_lock);
    if (!guard.owns_lock())
    {
        realtime_probe::Note(realtime_probe::Event::LockWait);
        // The reader is being replaced: this one block stays silent.
        out.assign(static_cast<size_t>(count), 0.0);
        return true;
    }
    if (!freezeReader_)
    {
        frozenFailure_ = 1;
        PokeReport();
        return false;
    }
    const std::int64_t length = freezeReader_->lengthInSamples;
    if (startSample >= length || count == 0)
        return true;
    const int n = static_cast<int>(std::min<std::int64_t>(count, length - startSample));
    if (!realtime_.load())
        return ReadFrozen(startSample, n, out);
    // Within the capacity the caller reserved: a copy, no allocation.
    out.resize(static_cast<size_t>(n));
    // If the ring has not read far enough, the block is filled with silence and counted, and
    // playback carries on.
    if (!frozenAhead_ || !frozenAhead_->Read(startSample, n, 1.0, out.data()))
    {
        std::fill(out.begin(), out.end(), 0.0);
        ++unreadyFrozenBlocks_;
    }
    return true;
}

// Needs an open reader, and start and count already cut to its length, as GetFrozenSamples does.
// frozenBlock_ is scratch space kept between calls, so two calls must not overlap.
bool HVSingerWrapper::ReadFrozen(std::int64_t start, int count, std::vector<double>& out)
{
    // Non-real-time (an export or a test): read at once, under the freeze lock the caller holds.
    frozenBlock_.resize(static_cast<size_t>(count));
    float* channels[1] = {frozenBlock_.data()};
    if (!freezeReader_->read(channels, 1, start, count))
    {
        frozenFailure_ = 2;
        PokeReport();
        return false;
    }
    out.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out[static_cast<size_t>(i)] = static_cast<double>(frozenBlock_[static_cast<size_t>(i)]) * 32768.0;
    return true;
}
