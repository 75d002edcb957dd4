// The controller's part of a solution file: the transport and every track written into the solution
// tree, read back from it, and the scan of its song tracks that the shell makes before opening it.

#include "document/BinaryTreeReader.h"
#include "standalone/tracks/AudioActions.h"
#include "standalone/tracks/AudioController.h"

#include <cmath>
#include <cstring>

namespace
{
// The preset header in front of a state stored by a plug-in host: magic, version, class id, chunk
// list offset.
constexpr size_t kPresetHeaderSize = 48;

// Message thread. The event path as the solution stores it.
juce::String StoredEventPath(const juce::String& path, const juce::String& folder)
{
    // With folder /songs/a, the path /songs/audio/x.wav is stored as ../audio/x.wav, so the
    // solution and its audio can be moved together. If either path is not absolute there is
    // nothing to relate, and the path is stored as it came. ResolveSolutionPath turns the result
    // back.
    if (folder.isEmpty() || !juce::File::isAbsolutePath(path) || !juce::File::isAbsolutePath(folder))
        return path;
    // Always "/" steps, whatever the platform writes.
    return juce::File(path).getRelativePathFrom(juce::File(folder)).replaceCharacter('\\', '/');
}
} // namespace

// Appends a PlayControl and a Tracks child to `root`, the two that LoadSolutionTracks reads back.
// A root of another type is left unchanged.
void AudioController::WriteSolutionTree(juce::ValueTree& root, const juce::String& folder) const
{
    if (!root.isValid() || root.getType() != juce::Identifier("HVSolution"))
        return;

    // One copy under the lock; nothing else here needs it.
    bool looping = false;
    LoopRange range;
    Seconds position;
    {
        const juce::ScopedLock sl(lock);
        looping = playHead.isLooping();
        range = playHead.GetLoopRange();
        position = playHead.GetPositionSeconds();
    }
    juce::ValueTree playControl("PlayControl");
    playControl.setProperty("Loop", looping, nullptr);
    playControl.setProperty("LoopStart", range.start.value, nullptr);
    // An end before the start is stored as the start: a loop from 8 to 5 becomes 8 to 8. Loading
    // applies the same rule.
    playControl.setProperty("LoopEnd", std::max(range.end.value, range.start.value), nullptr);
    playControl.setProperty("PlayPosition", position.value, nullptr);
    root.appendChild(playControl, nullptr);

    juce::ValueTree tracks("Tracks");
    for (size_t i = 0; i < records.size(); ++i)
    {
        const TrackRecord& record = records[i];
        juce::ValueTree track("Track");
        track.setProperty("Type", static_cast<int>(record.type), nullptr);
        track.setProperty("Name", record.name, nullptr);
        track.setProperty("State", static_cast<int>(record.state), nullptr);
        track.setProperty("Volume", record.volume, nullptr);
        track.setProperty("Pan", record.pan, nullptr);
        // A record may have no node yet or an empty one. Its track is still written, without state
        // or events, so that child positions in Tracks keep matching the record indices.
        juce::AudioProcessor* processor =
            i < trackNodes.size() && trackNodes[i] != nullptr ? trackNodes[i]->getProcessor() : nullptr;
        if (record.type == TrackRecord::SongTrack && processor != nullptr)
        {
            juce::MemoryBlock state;
            processor->getStateInformation(state);
            track.setProperty("PluginData", state, nullptr);
        }
        else if (record.type == TrackRecord::AudioTrack)
        {
            if (auto* audio = dynamic_cast<AudioTrackProcessor*>(processor))
            {
                for (int e = 0; e < audio->GetNumEvents(); ++e)
                {
                    const auto info = audio->GetEventInfo(e);
                    if (!info)
                        continue;
                    juce::ValueTree event("AudioEvent");
                    event.setProperty("Path", StoredEventPath(info->path, folder), nullptr);
                    event.setProperty("Offset", info->offset.value, nullptr);
                    track.appendChild(event, nullptr);
                }
            }
        }
        tracks.appendChild(track, nullptr);
    }
    root.appendChild(tracks, nullptr);
}

// Accepts a state either bare or behind a preset header, which the leading "VST3" tells apart.
// With the header, 48 bytes or fewer hold no tree and give an invalid one, while 49 leave one byte
// for the reader. Callers have to cope with an invalid tree.
juce::ValueTree AudioController::DecodeTrackState(const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*>(bytes.getData());
    if (bytes.getSize() > 4 && std::memcmp(data, "VST3", 4) == 0)
    {
        if (bytes.getSize() <= kPresetHeaderSize)
            return {};
        // The reader stops at the tree's end, so the preset's chunk list after it is never read.
        return readBinaryTree(data + kPresetHeaderSize, bytes.getSize() - kPresetHeaderSize);
    }
    if (bytes.isEmpty())
        return {};
    return readBinaryTree(data, bytes.getSize());
}

// Undoes StoredEventPath: with folder /songs/a, both ../audio/x.wav and ..\audio\x.wav become
// /songs/audio/x.wav. Empty and absolute paths come back as stored, and without an absolute folder
// the result stays relative.
juce::String AudioController::ResolveSolutionPath(const juce::String& stored, const juce::String& folder)
{
    if (stored.isEmpty() || juce::File::isAbsolutePath(stored))
        return stored;
    juce::String relative = stored;
    // Written where "\" is the separator.
    if (relative.containsChar('\\') && !relative.containsChar('/'))
        relative = relative.replaceCharacter('\\', '/');
    if (!juce::File::isAbsolutePath(folder))
        return relative;
    return juce::File(folder).getChildFile(relative).getFullPathName();
}

// Indices, names and scores run in parallel, one entry for each accepted song track. An index is
// the child's position in Tracks, not a count of song tracks: for audio, song, audio, song the
// indices are 1 and 3. LoadSolutionTracks compares its `marksTrack` with the same positions.
AudioController::SolutionSongTracks AudioController::ScanSolutionSongTracks(const juce::ValueTree& root)
{
    SolutionSongTracks found;
    if (!root.isValid() || root.getType() != juce::Identifier("HVSolution"))
        return found;
    const juce::ValueTree tracks = root.getChildWithName("Tracks");
    for (int k = 0; k < tracks.getNumChildren(); ++k)
    {
        const juce::ValueTree track = tracks.getChild(k);
        const juce::var& type = track.getProperty("Type");
        const juce::var& name = track.getProperty("Name");
        const juce::var& data = track.getProperty("PluginData");
        // An absent property reads as a void value, which fails these type tests, so an incomplete
        // child is skipped and not taken as type 0.
        if (track.getType() != juce::Identifier("Track") || !type.isInt() || static_cast<int>(type) != 0 ||
            !name.isString() || !data.isBinaryData() || data.getBinaryData() == nullptr)
            continue;
        found.indices.add(k);
        found.names.add(name.toString());
        auto score = std::make_unique<Score>();
        const juce::ValueTree song = DecodeTrackState(*data.getBinaryData()).getChildWithName("Song");
        // Without a valid Song child the score stays empty but is still added, which keeps the
        // three lists aligned.
        if (song.isValid())
            score->SetSongTree(song, nullptr, false, false);
        found.scores.push_back(std::move(score));
    }
    return found;
}

ControllerOwner::Notice AudioController::VoiceNotice(const juce::String& trackList)
{
    juce::String text = TRANS("The following tracks are assigned different voice libraries because the voice "
                              "libraries do not exist in the current environment.");
    // The list is optional; a blank line sets it off from the sentence above.
    if (trackList.isNotEmpty())
        text << "\n\n" << trackList;
    return {ControllerOwner::Notice::Icon::Info, "Voxtrel", text, TRANS("OK")};
}

// Replaces the open project with the solution: transport first, then the tracks in child order,
// then at most one notice. A negative `marksTrack` lets every song track import with its marks;
// otherwise it names the one child position that does, and the other song tracks are imported in a
// second pass.
void AudioController::LoadSolutionTracks(const juce::ValueTree& root, int marksTrack, const juce::String& folder)
{
    if (!root.isValid() || root.getType() != juce::Identifier("HVSolution"))
        return;
    // Comes after the root check, so a tree of the wrong type leaves the open project as it is.
    ResetProject();

    const juce::ValueTree play = root.getChildWithName("PlayControl");
    // Each transport value is applied only if stored; otherwise what ResetProject left stays in
    // force.
    if (play.hasProperty("Loop"))
        TransportLoop(static_cast<bool>(play["Loop"]), true);
    if (play.hasProperty("LoopStart") && play.hasProperty("LoopEnd"))
    {
        const double start = play["LoopStart"];
        const double end = play["LoopEnd"];
        // The play head ignores a bound that is not finite.
        SetLoopRange({Seconds{start}, Seconds{end < start ? start : end}});
    }
    if (play.hasProperty("PlayPosition"))
        SetPlayPosition(Seconds{static_cast<double>(play["PlayPosition"])});

    const juce::ValueTree tracks = root.getChildWithName("Tracks");
    if (!tracks.isValid())
        return;
    // Child position -> the track it made (-1: none), so that a refused child moves nothing onto
    // another track.
    std::vector<int> made(static_cast<size_t>(tracks.getNumChildren()), -1);
    juce::String replaced;
    // Takes a child position, not a track index, and maps it through `made`. The second pass also
    // calls it for refused children and audio tracks, so the tests for a processor and for binary
    // data are what turn those away.
    const auto importState = [&](int j, bool takeMarks)
    {
        const juce::ValueTree child = tracks.getChild(j);
        const juce::var& data = child["PluginData"];
        SingerProcessor* processor = GetSingerProcessor(made[static_cast<size_t>(j)]);
        if (processor == nullptr || !data.isBinaryData() || data.getBinaryData() == nullptr)
            return;
        bool voiceReplaced = false;
        processor->ImportState(DecodeTrackState(*data.getBinaryData()), !takeMarks, true, voiceReplaced);
        if (voiceReplaced)
            replaced << "\"" << child["Name"].toString() << "\"\n";
    };

    for (int j = 0; j < tracks.getNumChildren(); ++j)
    {
        const juce::ValueTree child = tracks.getChild(j);
        if (!child.hasType("Track"))
            continue;
        const int before = GetNumTracks();
        // Both tests are needed, because the new track's index is taken from the old count.
        // Starting from no tracks, the children song, refused, audio give `made` the values 0, -1,
        // 1.
        if (!AddTrack(static_cast<int>(child["Type"]), false, -1, {}) || GetNumTracks() != before + 1)
            continue;
        const int l = before;
        made[static_cast<size_t>(j)] = l;
        if (const juce::var& name = child["Name"]; name.isString())
            SetTrackName(l, name.toString());
        // An absent state would convert to 0 and be applied as if it had been stored, hence the
        // type test.
        if (const juce::var& state = child["State"]; state.isInt() || state.isInt64())
            SetTrackPlayState(l, static_cast<int>(state));
        // A value that is not finite keeps the record's default: it would silence the whole mix.
        if (const double volume = child["Volume"]; child.hasProperty("Volume") && std::isfinite(volume))
            SetVolume(l, volume);
        if (const double pan = child["Pan"]; child.hasProperty("Pan") && std::isfinite(pan))
            SetPan(l, pan);
        if (GetTrackRecords()[static_cast<size_t>(l)].type == TrackRecord::AudioTrack)
        {
            for (const auto& event : child)
            {
                const juce::var& path = event["Path"];
                const juce::var& offset = event["Offset"];
                // Integers are accepted as well as doubles, but text is not, since it would
                // quietly convert to some number.
                if (!event.hasType("AudioEvent") || !path.isString() ||
                    !(offset.isDouble() || offset.isInt() || offset.isInt64()) ||
                    !std::isfinite(static_cast<double>(offset)))
                    continue;
                AddEvent(l, ResolveSolutionPath(path.toString(), folder), static_cast<double>(offset));
            }
        }
        else if (marksTrack < 0 || marksTrack == j)
        {
            // With `marksTrack` 2, only child 2 is imported here; the other song tracks stay
            // without their state until the loop below.
            importState(j, true);
        }
        // The undo manager owns the action. A failure is only reported: the track stays and
        // loading goes on, unlike the mobile import, which rolls back.
        if (!undoManager.perform(new PostActionOfAddTrack(*this, l)))
        {
            if (auto* report = Sentry())
                report->addBreadcrumb(SentryWrapper::Problem, "Failed post action of add track.");
        }
    }
    // Runs after every track exists and the chosen one has its marks; the remaining song tracks
    // then load their state without taking theirs.
    if (marksTrack >= 0)
        for (int j = 0; j < tracks.getNumChildren(); ++j)
            if (j != marksTrack)
                importState(j, false);

    // Names were gathered over both passes, so the user gets one notice for the whole solution and
    // not one for each track.
    if (replaced.isNotEmpty())
        ShowNotice(VoiceNotice(replaced));
}
