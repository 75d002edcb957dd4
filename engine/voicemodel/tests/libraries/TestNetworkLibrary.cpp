// A network library for tests: one float per segment, output = input + the kind's number.
// Built without "RunDURNN" when VOXTREL_WITHOUT_DURNN is defined, without "RunCNN2" when
// VOXTREL_WITHOUT_CNN2 is.

#include "CallLog.h"

#include <cstdint>

using voxtrel_test_library::Log;

namespace
{

int Run(const char* name, uint64_t handle, const float* input, float* output, float offset)
{
    Log("%s %llu", name, static_cast<unsigned long long>(handle));
    output[0] = input[0] + offset;
    return 1;
}

} // namespace

extern "C"
{

    int Initialize(int threads, char* buffer)
    {
        Log("Initialize %d", threads);
        return voxtrel_test_library::Initialize(buffer);
    }

    int RunFFNN(uint64_t handle, const float* input, float* output)
    {
        return Run("RunFFNN", handle, input, output, 1.0f);
    }

    int RunCNN1(uint64_t handle, const float* input, float* output)
    {
        return Run("RunCNN1", handle, input, output, 2.0f);
    }

#ifndef VOXTREL_WITHOUT_CNN2
    int RunCNN2(uint64_t handle, const float* input, float* output)
    {
        return Run("RunCNN2", handle, input, output, 3.0f);
    }
#endif

#ifndef VOXTREL_WITHOUT_DURNN
    int RunDURNN(uint64_t handle, const float* input, float* output)
    {
        return Run("RunDURNN", handle, input, output, 4.0f);
    }
#endif

    int Finalize(uint64_t handle)
    {
        Log("Finalize %llu", static_cast<unsigned long long>(handle));
        return 1;
    }

} // extern "C"
