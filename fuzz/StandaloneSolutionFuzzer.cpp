// A whole project file as the program opens it: the solution's bytes decoded and range-checked by the
// program's own reader, loaded into a controller without a device whose song tracks sing over the
// recording engine with a test voice, and one block played; the tracks and the history go after each
// input.
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/WrapperTestSupport.h"
#include "fuzz/FuzzInput.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/app/SolutionFile.h"
#include "standalone/tracks/AudioController.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

// The reader refuses with an invalid tree and the load reports through breadcrumbs; nothing is
// documented to throw.
const std::vector<hvsinger2::fuzz::DocumentedFailure> hvsinger2::fuzz::kDocumentedFailures = {};

namespace
{

constexpr int kBlock = 512;

class Program
{
public:
    static Program& Get()
    {
        // Never destroyed: at exit the dependency's own statics may already be gone.
        static Program* program = new Program();
        return *program;
    }

    void Open(const uint8_t* data, size_t size)
    {
        const juce::ValueTree root = SolutionFile::Decode(data, size);
        if (!root.isValid())
            return;
        controller_->LoadSolutionTracks(root, -1, folder_.getFullPathName());
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        controller_->TransportPlay(true, false);
        buffer_.clear();
        controller_->GetNextAudioBlock(juce::AudioSourceChannelInfo(&buffer_, 0, kBlock), false);
        controller_->TransportPlay(false, false);
        // Scores that wait for a voice are dropped with their tracks at the next tick.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        controller_->ResetProject();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }

private:
    Program()
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        InstallVoice(folders_.voices, "Fuzz.voice", "1.0", "voice bytes");
        catalog_ = std::make_unique<VoiceCatalog>(folders_.voices);
        controller_ = std::make_unique<AudioController>(devices_, nullptr, &sink_, catalog_.get(), nullptr, nullptr);
        controller_->SetSingerEngineFactory([] { return std::make_unique<RecordingSingerEngine>(); });
        controller_->PrepareGraph(controller_->GetPlayHead());
        folder_ = folders_.root.getChildFile("solution");
        folder_.createDirectory();
    }

    juce::ScopedJuceInitialiser_GUI juce_;
    ScopedTrackFolders folders_;
    SentryWrapper* sink_ = nullptr;
    std::unique_ptr<VoiceCatalog> catalog_;
    juce::AudioDeviceManager devices_;
    std::unique_ptr<AudioController> controller_;
    juce::File folder_;
    juce::AudioBuffer<float> buffer_{2, kBlock};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Program::Get().Open(data, size);
    return 0;
}
