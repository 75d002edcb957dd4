#pragma once
// A neural vocoder in a native library that the voice names. Exports, the first name looked up
// first: "InitializeVocoder" or "Initialize" (thread count, segment length, frame period, handle
// buffer), "RunNV" or "Run" (handle, continuation flag, frame features, sample features or null,
// recurrent features or null, output), "FinalizeVocoder" or "Finalize" (handle).

#include "engine/platform/DynamicLibrary.h"
#include "engine/voicemodel/INeuralVocoderModule.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace hvsinger2
{

class NeuralVocoderModule : public INeuralVocoderModule
{
public:
    using InitializeFunction = int32_t (*)(int32_t threads, int32_t segmentLength, int32_t framePeriod,
                                           char* handleBuffer);
    using RunFunction = int32_t (*)(uint64_t handle, int32_t continuation, const float* frameFeatures,
                                    const float* sampleFeatures, float* recurrentFeatures, float* output);
    using FinalizeFunction = int32_t (*)(uint64_t handle);

    NeuralVocoderModule() = default;
    NeuralVocoderModule(const NeuralVocoderModule&) = delete;
    NeuralVocoderModule& operator=(const NeuralVocoderModule&) = delete;
    ~NeuralVocoderModule() override;

    // Loads the library as a voice library (VoiceLibrary.h) and initialises it; false, with the
    // library unloaded again, on any failure.
    bool Initialize(const std::string& libraryName, int32_t threads, int32_t segmentLength, int32_t framePeriod,
                    const std::vector<std::string>& libraryFolders);
    // Hands the instance back to the library and unloads it.
    void Finalize() override;
    // False for empty frame features or output, or when the library reports failure.
    bool Run(int32_t continuation, std::span<const float> frameFeatures, std::span<const float> sampleFeatures,
             std::span<float> recurrentFeatures, std::span<float> output) override;

private:
    void* GetFunction(const char* name, const char* fallback) const;

    platform::DynamicLibrary library_;
    uint64_t handle_ = 0;
    RunFunction run_ = nullptr;
    // One run at a time: nothing says the library's instance allows more.
    std::mutex runMutex_;
};

// Threads a vocoder library gets: the machine's hardware threads, 1 when unknown, at most 4.
int32_t GetNeuralVocoderThreadCount(unsigned hardwareThreads);

} // namespace hvsinger2
