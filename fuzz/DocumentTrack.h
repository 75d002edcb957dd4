#pragma once
// For the fuzz targets of the song-track document: one song track over the recording engine with a
// test voice, in folders of its own, kept ready between inputs (the fuzzing thread is the message
// thread). A voice that an input unloaded is loaded again before the next input.

#include "document/Singer.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/WrapperTestSupport.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace hvsinger2::fuzz
{

class DocumentTrack
{
public:
    static Singer& Ready()
    {
        // Never destroyed: at exit the dependency's own statics may already be gone.
        static DocumentTrack* track = new DocumentTrack();
        track->EnsureVoice();
        return *track->singer_;
    }

private:
    DocumentTrack()
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        record_ = InstallVoice(folders_.voices, "Fuzz.voice", "1.0", "voice bytes");
        singer_ = std::make_unique<Singer>(sink_, nullptr, nullptr, nullptr, nullptr,
                                           std::make_unique<RecordingSingerEngine>());
        singer_->SetRealtime(false);
    }

    void EnsureVoice()
    {
        singer_->GetUndoManager()->clearUndoHistory();
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            if (!singer_->IsVoiceHashCheckRunning() && !singer_->IsReady())
                singer_->SetVoice(record_);
            const juce::uint32 end = juce::Time::getMillisecondCounter() + 5000;
            while (singer_->IsVoiceHashCheckRunning() && juce::Time::getMillisecondCounter() < end)
                juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
            if (singer_->IsReady())
                return;
        }
    }

    juce::ScopedJuceInitialiser_GUI juce_;
    ScopedTrackFolders folders_;
    SentryWrapper* sink_ = nullptr;
    juce::ValueTree record_;
    std::unique_ptr<Singer> singer_;
};

} // namespace hvsinger2::fuzz
