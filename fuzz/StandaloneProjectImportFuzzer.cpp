// A mobile project (.hvmsln, a binary property tree) or a related product's project document, chosen
// by the first byte, imported into a controller without a device whose song tracks sing over the
// recording engine with a test voice; the tracks, the history and any unpacked audio go after each
// input.
#include "data/HVSynthesisDataManager.h"
#include "document/BinaryTreeReader.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/WrapperTestSupport.h"
#include "fuzz/FuzzInput.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/tracks/AudioController.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <sstream>
#include <vector>

// The imports return nothing and report through breadcrumbs; nothing is documented to throw.
const std::vector<hvsinger2::fuzz::DocumentedFailure> hvsinger2::fuzz::kDocumentedFailures = {};

namespace
{

class Controller
{
public:
    static Controller& Get()
    {
        // Never destroyed: at exit the dependency's own statics may already be gone.
        static Controller* controller = new Controller();
        return *controller;
    }

    void Import(const uint8_t* data, size_t size)
    {
        const bool skip = (data[0] & 2) != 0;
        if ((data[0] & 1) == 0)
        {
            const juce::ValueTree tree = readBinaryTree(data + 1, size - 1);
            if (tree.isValid())
                controller_->ImportMobileProjectData(tree, "fuzz", solution_, skip);
        }
        else
        {
            std::istringstream document(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
            hvsynthesisdata::HVSynthesisDataManager manager;
            if (manager.Load(document) == 0)
                controller_->ImportSynthesisData(manager, skip, static_cast<int>(data[0] >> 2) - 1, solution_);
        }
        // Scores that wait for a voice are dropped with their tracks at the next tick.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        controller_->ResetProject();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        solution_.deleteRecursively();
        solution_.createDirectory();
    }

private:
    Controller()
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        InstallVoice(folders_.voices, "Fuzz.voice", "1.0", "voice bytes");
        catalog_ = std::make_unique<VoiceCatalog>(folders_.voices);
        controller_ = std::make_unique<AudioController>(devices_, nullptr, &sink_, catalog_.get(), nullptr, nullptr);
        controller_->SetSingerEngineFactory([] { return std::make_unique<RecordingSingerEngine>(); });
        solution_ = folders_.root.getChildFile("solution");
        solution_.createDirectory();
    }

    juce::ScopedJuceInitialiser_GUI juce_;
    ScopedTrackFolders folders_;
    SentryWrapper* sink_ = nullptr;
    std::unique_ptr<VoiceCatalog> catalog_;
    juce::AudioDeviceManager devices_;
    std::unique_ptr<AudioController> controller_;
    juce::File solution_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    Controller::Get().Import(data, size);
    return 0;
}
