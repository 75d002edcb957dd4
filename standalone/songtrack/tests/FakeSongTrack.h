#pragma once
// A song-track processor over the wrapper's recording engine, with a voice installed and a short
// score sent, a play head the test moves, and a command listener that records without allocating.
// The test thread is the message thread and plays the audio thread by calling processBlock itself.
// Unless asked for real time (the render-ahead ring, filled by its own thread), the processor renders
// non-real-time, so that each block holds exactly what the engine gave for it.

#include "document/EventTrees.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/WrapperTestSupport.h"
#include "standalone/songtrack/SingerProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>

struct MovablePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    // Playing or stopped at `samples` (48 kHz).
    void Set(bool playing, std::int64_t samples)
    {
        info.setIsPlaying(playing);
        info.setTimeInSamples(samples);
        info.setTimeInSeconds(static_cast<double>(samples) / 48000.0);
    }
    PositionInfo info;
};

struct CommandLog : ProcessorCommandIDListener
{
    void processorCommandIDReceived(int id) override
    {
        const int at = count.fetch_add(1);
        if (at < static_cast<int>(ids.size()))
            ids[static_cast<size_t>(at)] = id;
    }
    std::vector<int> Take()
    {
        const int n = std::min(count.exchange(0), static_cast<int>(ids.size()));
        return std::vector<int>(ids.begin(), ids.begin() + n);
    }
    std::array<int, 4096> ids{};
    std::atomic<int> count{0};
};

struct FakeSongTrack
{
    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 512;

    // `notes` notes of two phonemes each ("ら" -> r, a); 0.1 s per phoneme unless changed first.
    explicit FakeSongTrack(int notes = 4, double secondsPerPhoneme = 0.1, bool realtime = false)
    {
        processor = std::make_unique<SingerProcessor>(nullptr, nullptr, &log.pointer, nullptr, nullptr, &undo, &tempo,
                                                      &timeSignature, &key, juce::ValueTree(), nullptr, nullptr,
                                                      [this]() -> std::unique_ptr<SingerEngine>
                                                      {
                                                          auto engine = std::make_unique<RecordingSingerEngine>();
                                                          if (!record)
                                                          {
                                                              record = engine->GetRecord();
                                                              record->secondsPerPhoneme = secondsPerPhoneme_;
                                                          }
                                                          return engine;
                                                      });
        secondsPerPhoneme_ = secondsPerPhoneme;
        record->secondsPerPhoneme = secondsPerPhoneme;
        // The posted state load runs first (no catalogue: its voice fails, command 13).
        messages.PumpFor(50);
        Singer& singer = *processor->GetSinger();
        const juce::ValueTree voice = InstallVoice(folders.voices, "Test.voice", "1.0.0", "voice bytes");
        singer.SetVoice(voice);
        messages.PumpUntil([&singer] { return singer.IsReady() && !singer.IsVoiceHashCheckRunning(); }, 20000);
        for (int k = 0; k < notes; ++k)
            singer.GetScore().GetNoteTrack().AddEvent(
                CreateNoteTree(3840 + 960 * k, 960, "ら", 60, 0, 0, false, false, false, false), nullptr);
        singer.SetScoreToHVSinger();
        singer.UpdatePlaybackAnswers();
        processor->setPlayHead(&head);
        processor->setRateAndBufferSizeDetails(kRate, kBlock);
        processor->prepareToPlay(kRate, kBlock);
        processor->setNonRealtime(!realtime);
        processor->addProcessorCommandIDListener(&commands);
        record->logSynthesis = false;
    }
    ~FakeSongTrack()
    {
        if (processor)
            processor->removeProcessorCommandIDListener(&commands);
    }

    void Process(juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor->processBlock(buffer, midi);
    }
    // Real time: plays `blocks` from `from` on until a block sounds (the ring has caught up); false
    // when none does.
    bool PlayUntilSounding(juce::AudioBuffer<float>& buffer, std::int64_t& from, int blocks = 20000)
    {
        for (int block = 0; block < blocks; ++block, from += buffer.getNumSamples())
        {
            head.Set(true, from);
            Process(buffer);
            if (buffer.getMagnitude(0, buffer.getNumSamples()) > 0.0f)
                return true;
            messages.PumpFor(1);
        }
        return false;
    }
    void SetSample(double value)
    {
        std::lock_guard guard(record->mutex);
        record->sample = value;
    }

    TestMessageThread messages;
    ScopedTrackFolders folders;
    BreadcrumbLog log;
    juce::UndoManager undo;
    TempoTrack tempo;
    TimeSignatureTrack timeSignature;
    KeyTrack key;
    std::shared_ptr<RecordingSingerEngine::Record> record;
    double secondsPerPhoneme_ = 0.1;
    MovablePlayHead head;
    CommandLog commands;
    std::unique_ptr<SingerProcessor> processor;
};
