/*
 * Moves one song track and at most one audio event between the controller and a property tree.
 * Export stores the song processor's state as binary and the event's source file as FLAC in
 * base-64 text. Import checks the song data first, then does its work in one ImportTransaction:
 * the song track, then, if the tree carries audio text, an audio track whose FLAC is written to a
 * new file under the given folder. A step that fails inside the transaction rolls back both
 * tracks, and once writing of the audio file has been tried, the file is deleted too.
 */
#include "standalone/tracks/MobileProject.h"

#include "document/BinaryTreeReader.h"
#include "document/StoredRanges.h"
#include "standalone/tracks/AudioController.h"
#include "standalone/tracks/TrackImport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace mobile_project
{

bool EncodeFlac(const juce::File& source, juce::MemoryBlock& flac)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(source));
    if (reader == nullptr)
        return false;
    juce::MemoryBlock bytes;
    // createWriterFor takes the stream over only when it returns a writer, so the null branch
    // below must delete it, and after success nothing here may.
    auto* stream = new juce::MemoryOutputStream(bytes, false);
    juce::FlacAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(stream, reader->sampleRate, reader->numChannels, 16, juce::StringPairArray(), 0));
    if (writer == nullptr)
    {
        delete stream;
        return false;
    }
    const bool written = writer->writeFromAudioReader(*reader, 0, reader->lengthInSamples);
    // The writer finishes the stream (and the block's size) as it goes.
    writer.reset();
    if (!written)
        return false;
    // The caller's block is replaced only here, so each failure above leaves it untouched.
    flac = std::move(bytes);
    return true;
}

bool DecodeAudioText(const juce::String& text, juce::MemoryBlock& bytes)
{
    // The count may have 1 to 10 digits: a missing dot gives -1 and a leading dot 0, and both are
    // refused.
    const int dot = text.indexOfChar('.');
    if (dot <= 0 || dot > 10)
        return false;
    const juce::String count = text.substring(0, dot);
    if (!count.containsOnly("0123456789"))
        return false;
    // For "8.abcdef" there are 6 characters after the dot, so the limit is 18 / 4 + 3 = 7 and the
    // stated 8 is refused before anything is decoded.
    const juce::int64 stated = count.getLargeIntValue();
    const juce::int64 characters = text.length() - dot - 1;
    if (stated < 1 || stated > characters * 3 / 4 + 3)
        return false;
    juce::MemoryBlock decoded;
    if (!decoded.fromBase64Encoding(text) || decoded.getSize() == 0)
        return false;
    bytes = std::move(decoded);
    return true;
}

} // namespace mobile_project

namespace mp = mobile_project;

void AudioController::ExportMobileProjectData(int songTrack, int audioTrack, int event, juce::ValueTree& tree)
{
    juce::ValueTree root(mp::kRoot);
    if (SingerProcessor* processor = GetSingerProcessor(songTrack))
    {
        juce::MemoryBlock state;
        processor->getStateInformation(state);
        juce::ValueTree singer(mp::kSinger);
        singer.setProperty(mp::kSingerData, juce::var(state), nullptr);
        root.appendChild(singer, nullptr);
    }
    AudioTrackProcessor* audio = GetAudioTrackProcessor(audioTrack);
    // Without an audio processor or event the tree simply has no audio child; the song part does
    // not depend on it.
    const auto info = audio != nullptr ? audio->GetEventInfo(event) : std::nullopt;
    if (info)
    {
        const TrackRecord& record = records[static_cast<size_t>(audioTrack)];
        juce::ValueTree part(mp::kAudio);
        // The offset is stored in clock units, so an import places the audio at the same musical
        // position even under another tempo.
        part.setProperty(mp::kOffset, tempoTrack.SecondsToClock(info->offset).value, nullptr);
        part.setProperty(mp::kVolume, static_cast<double>(static_cast<float>(record.volume)), nullptr);
        const juce::File file(info->path);
        juce::MemoryBlock flac;
        // If the file is gone or cannot be encoded, the child keeps its offset and volume but has
        // no audio text, which import takes as a song without audio.
        if (file.existsAsFile() && mp::EncodeFlac(file, flac))
            part.setProperty(mp::kAudioData, flac.toBase64Encoding(), nullptr);
        root.appendChild(part, nullptr);
    }
    tree = root;
}

void AudioController::ImportMobileProjectData(const juce::ValueTree& tree, const juce::String& name,
                                              const juce::File& folder, bool skip)
{
    Breadcrumb("ImportMobileProjectData");
    if (!tree.hasType(mp::kRoot))
        return;
    // A missing child, a missing property and a value of another type all end in a null pointer
    // here, so one test covers them. The bytes belong to `tree`, which must stay alive while they
    // are read.
    const juce::MemoryBlock* songData = tree.getChildWithName(mp::kSinger)[mp::kSingerData].getBinaryData();
    if (songData == nullptr || songData->getSize() == 0)
        return;

    ImportTransaction transaction(*this, Sentry(), "Load hvmsln");
    const int song =
        transaction.AddTrack(ImportTransaction::MakeRecord(name, TrackRecord::SongTrack), "Failed to add song track.");
    if (song < 0)
        return transaction.RollBack();
    const juce::ValueTree state = readBinaryTree(songData->getData(), songData->getSize());
    bool replaced = false;
    SingerProcessor* processor = GetSingerProcessor(song);
    // The order matters: the state's ranges are checked before ImportState may apply any of it.
    if (processor == nullptr || !StoredRanges::IsTrackStateInRange(state) ||
        !processor->ImportState(state, skip, false, replaced))
    {
        transaction.Problem("Failed to import track state.");
        return transaction.RollBack();
    }
    if (!transaction.PostAction(song, "Failed post action of add song track."))
        return transaction.RollBack();

    const juce::ValueTree part = tree.getChildWithName(mp::kAudio);
    const juce::var& text = part[mp::kAudioData];
    // Audio is optional, so this return keeps the song track and does not roll back.
    if (!text.isString() || text.toString().isEmpty())
        return;

    const double volume = static_cast<float>(static_cast<double>(part[mp::kVolume]));
    const int audio = transaction.AddTrack(ImportTransaction::MakeRecord(name, TrackRecord::AudioTrack, volume),
                                           "Failed to add audio track.");
    if (audio < 0)
        return transaction.RollBack();
    const Seconds offset = tempoTrack.ClockToSeconds(Clock{static_cast<int>(part[mp::kOffset])});
    const juce::File subFolder = folder.getChildFile(name + "_Audio");
    // A fresh UUID keeps a second import under the same name from writing over the first one's
    // audio.
    const juce::File target = subFolder.getChildFile(juce::Uuid().toString() + ".flac");
    if (!subFolder.isDirectory() && !subFolder.createDirectory())
        return transaction.RollBack();

    juce::MemoryBlock flac;
    if (!mp::DecodeAudioText(text.toString(), flac))
        return transaction.RollBack();
    juce::FlacAudioFormat format;
    // The stream reads `flac` in place without copying it, so the block has to outlive the reader.
    const std::unique_ptr<juce::AudioFormatReader> reader(
        format.createReaderFor(new juce::MemoryInputStream(flac, false), true));
    if (reader == nullptr || reader->sampleRate <= 0.0)
        return transaction.RollBack();

    bool written = false;
    {
        // This scope ends the writer and its stream, so the file is complete and closed before
        // AddEvent gets its path or rollBack deletes it.
        auto stream = std::make_unique<juce::FileOutputStream>(target, 16384);
        if (stream->openedOk() && format.getPossibleBitDepths().contains(static_cast<int>(reader->bitsPerSample)))
        {
            std::unique_ptr<juce::AudioFormatWriter> writer(
                format.createWriterFor(stream.get(), reader->sampleRate, reader->numChannels,
                                       static_cast<int>(reader->bitsPerSample), juce::StringPairArray(), 0));
            if (writer != nullptr)
            {
                // The writer now owns the stream; keeping it in the unique_ptr as well would
                // delete it twice.
                stream.release();
                written = writer->writeFromAudioReader(*reader, 0, reader->lengthInSamples);
            }
        }
    }
    // A file of a rolled-back import is no one's: it goes with the tracks.
    const auto rollBack = [&transaction, &target]
    {
        target.deleteFile();
        transaction.RollBack();
    };
    if (!written)
        return rollBack();
    if (!transaction.AddEvent(audio, target.getFullPathName(), offset.value))
        return rollBack();
    if (!transaction.PostAction(audio, "Failed post action of add song track."))
        return rollBack();
    if (replaced)
        ShowNotice(VoiceReplacedNotice({}));
}
