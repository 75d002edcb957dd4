// A vocoder library for tests: output[k] = 2 frame[0] + k. Exports "InitializeVocoder", "RunNV" and
// "FinalizeVocoder", or with VOXTREL_PLAIN_NAMES only "Initialize", "Run" and "Finalize".

#include "CallLog.h"

#include <cstdint>

#ifdef VOXTREL_PLAIN_NAMES
#define VOCODER_EXPORT(plain, named) plain
#else
#define VOCODER_EXPORT(plain, named) named
#endif

using voxtrel_test_library::Log;

extern "C"
{

    int VOCODER_EXPORT(Initialize, InitializeVocoder)(int threads, int segmentLength, int framePeriod, char* buffer)
    {
        Log("Initialize %d %d %d", threads, segmentLength, framePeriod);
        return voxtrel_test_library::Initialize(buffer);
    }

    int VOCODER_EXPORT(Run, RunNV)(uint64_t handle, int continuation, const float* frames, const float* samples,
                                   float* recurrent, float* output)
    {
        Log("Run %llu %d %s %s", static_cast<unsigned long long>(handle), continuation, samples ? "samples" : "null",
            recurrent ? "recurrent" : "null");
        for (int k = 0; k < 2; ++k)
            output[k] = 2.0f * frames[0] + static_cast<float>(k);
        return 1;
    }

    int VOCODER_EXPORT(Finalize, FinalizeVocoder)(uint64_t handle)
    {
        Log("Finalize %llu", static_cast<unsigned long long>(handle));
        return 1;
    }

} // extern "C"
