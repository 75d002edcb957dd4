/*
 * Runs a vocoder inside a native library through its exported functions. Initialize loads the
 * library and obtains a handle, Run passes that handle along with each segment, and Finalize gives
 * it back before unloading. The mutex covers runs only, so callers must not let Finalize or
 * Initialize overlap a run.
 */
#include "engine/voicemodel/NeuralVocoderModule.h"

#include "engine/voicemodel/VoiceLibrary.h"

#include <algorithm>

namespace hvsinger2
{

int32_t GetNeuralVocoderThreadCount(unsigned hardwareThreads)
{
    return static_cast<int32_t>(std::clamp(hardwareThreads, 1u, 4u));
}

NeuralVocoderModule::~NeuralVocoderModule()
{
    NeuralVocoderModule::Finalize();
}

void* NeuralVocoderModule::GetFunction(const char* name, const char* fallback) const
{
    void* function = library_.GetFunction(name);
    return function != nullptr ? function : library_.GetFunction(fallback);
}

bool NeuralVocoderModule::Initialize(const std::string& libraryName, int32_t threads, int32_t segmentLength,
                                     int32_t framePeriod, const std::vector<std::string>& libraryFolders)
{
    // An earlier instance has to go back to the library that issued its handle before library_ is
    // loaded anew.
    Finalize();
    if (!LoadVoiceLibrary(library_, libraryName, libraryFolders).IsSuccess())
        return false;
    auto initialize = reinterpret_cast<InitializeFunction>(GetFunction("InitializeVocoder", "Initialize"));
    auto run = reinterpret_cast<RunFunction>(GetFunction("RunNV", "Run"));
    char buffer[kLibraryHandleBufferSize] = {};
    // The order of these tests matters: both exports must exist before the call, and the buffer is
    // read only after the library reports success. A handle of 0 counts as failure, since 0 marks
    // "no instance" in this class.
    if (initialize == nullptr || run == nullptr || initialize(threads, segmentLength, framePeriod, buffer) == 0 ||
        (handle_ = ReadLibraryHandle(buffer)) == 0)
    {
        Finalize();
        return false;
    }
    run_ = run;
    return true;
}

void NeuralVocoderModule::Finalize()
{
    // The export is called while the library is still mapped, hence before Free; a library without
    // one is just unloaded.
    if (handle_ != 0)
        if (auto finalize = reinterpret_cast<FinalizeFunction>(GetFunction("FinalizeVocoder", "Finalize")))
            finalize(handle_);
    run_ = nullptr;
    handle_ = 0;
    // Also without a handle: a library that failed to initialise is not kept loaded.
    library_.Free();
}

bool NeuralVocoderModule::Run(int32_t continuation, std::span<const float> frameFeatures,
                              std::span<const float> sampleFeatures, std::span<float> recurrentFeatures,
                              std::span<float> output)
{
    if (run_ == nullptr || frameFeatures.empty() || output.empty())
        return false;
    std::lock_guard lock(runMutex_);
    // The data pointer of an empty span need not be null, so absent features are turned into null
    // explicitly.
    return run_(handle_, continuation, frameFeatures.data(), sampleFeatures.empty() ? nullptr : sampleFeatures.data(),
                recurrentFeatures.empty() ? nullptr : recurrentFeatures.data(), output.data()) != 0;
}

} // namespace hvsinger2
