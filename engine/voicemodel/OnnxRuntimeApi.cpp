/*
 * Opens the ONNX Runtime library at run time and hands out its function table. The first GetApi
 * call finds and loads the library, then asks its entry point for the table version that the
 * header declares. ThrowOnError reads and releases statuses through that same table. Compile-time
 * checks tie the declared layout to the slot numbers.
 */
#include "engine/voicemodel/OnnxRuntimeApi.h"

#include "engine/platform/DynamicLibrary.h"
#include "engine/platform/Platform.h"

#include <cstdint>

namespace hvsinger2::ort
{

// Functions are reached by position, so a member in the wrong slot would call something else. With
// 8-byte pointers, Run in slot 9 must sit at offset 72.
#define VOXTREL_ORT_SLOT(member, slot)                                                                                 \
    static_assert(offsetof(OrtApi, member) == (slot) * sizeof(void*), "ONNX Runtime table slot of " #member)
VOXTREL_ORT_SLOT(CreateStatus, 0);
VOXTREL_ORT_SLOT(GetErrorCode, 1);
VOXTREL_ORT_SLOT(GetErrorMessage, 2);
VOXTREL_ORT_SLOT(CreateEnv, 3);
VOXTREL_ORT_SLOT(CreateSessionFromArray, 8);
VOXTREL_ORT_SLOT(Run, 9);
VOXTREL_ORT_SLOT(CreateSessionOptions, 10);
VOXTREL_ORT_SLOT(SetIntraOpNumThreads, 24);
VOXTREL_ORT_SLOT(SessionGetInputCount, 30);
VOXTREL_ORT_SLOT(SessionGetOutputCount, 31);
VOXTREL_ORT_SLOT(SessionGetInputTypeInfo, 33);
VOXTREL_ORT_SLOT(SessionGetOutputTypeInfo, 34);
VOXTREL_ORT_SLOT(SessionGetInputName, 36);
VOXTREL_ORT_SLOT(SessionGetOutputName, 37);
VOXTREL_ORT_SLOT(CreateTensorWithDataAsOrtValue, 49);
VOXTREL_ORT_SLOT(CastTypeInfoToTensorInfo, 55);
VOXTREL_ORT_SLOT(GetDimensionsCount, 61);
VOXTREL_ORT_SLOT(GetDimensions, 62);
VOXTREL_ORT_SLOT(CreateCpuMemoryInfo, 69);
VOXTREL_ORT_SLOT(AllocatorFree, 76);
VOXTREL_ORT_SLOT(GetAllocatorWithDefaultOptions, 78);
VOXTREL_ORT_SLOT(ReleaseEnv, 92);
VOXTREL_ORT_SLOT(ReleaseStatus, 93);
VOXTREL_ORT_SLOT(ReleaseMemoryInfo, 94);
VOXTREL_ORT_SLOT(ReleaseSession, 95);
VOXTREL_ORT_SLOT(ReleaseValue, 96);
VOXTREL_ORT_SLOT(ReleaseRunOptions, 97);
VOXTREL_ORT_SLOT(ReleaseTypeInfo, 98);
VOXTREL_ORT_SLOT(ReleaseTensorTypeAndShapeInfo, 99);
VOXTREL_ORT_SLOT(ReleaseSessionOptions, 100);
// Slots 0 to 100 make 101 pointers; this catches members added behind the last checked one.
static_assert(sizeof(OrtApi) == 101 * sizeof(void*));
#undef VOXTREL_ORT_SLOT

namespace
{

// The version of the table this declaration follows.
constexpr uint32_t kApiVersion = 18;

// Mirrors the runtime's own entry structure, so the order of the two pointers must stay.
struct OrtApiBase
{
    const OrtApi* (*GetApi)(uint32_t version);
    const char* (*GetVersionString)();
};
using GetApiBaseFunction = const OrtApiBase* (*)();

// An installed program carries the runtime in <prefix>/lib/voxtrel beside its bin folder; a program of
// the build tree loads the copy ./setup fetched.
std::string RuntimeLibrary()
{
    const auto installed = platform::FindBesideProgram("../lib/voxtrel/libonnxruntime.so.1.18.0");
    return installed.empty() ? std::string(VOXTREL_ONNXRUNTIME_LIBRARY) : platform::FromNativePath(installed);
}

// Thread: any (once: GetApi's static initialisation calls it).
const OrtApi* OpenApi()
{
    // The runtime keeps process-wide state (its environment and thread pools), so its code stays
    // mapped for the life of the process.
    static platform::DynamicLibrary library;
    // After an attempt that loaded the library but got no table, the static object is still
    // loaded, and a retry goes straight to the lookup.
    if (!library.IsLoaded() && !library.Load(RuntimeLibrary(), true))
        throw Ort::Exception("OpenApi() ONNX Runtime library cannot be loaded: " + library.GetLastError(), ORT_FAIL);
    // Each step passes null on to the next, so a missing export, a missing base and an unsupported
    // version all end in the one exception below.
    auto getApiBase = reinterpret_cast<GetApiBaseFunction>(library.GetFunction("OrtGetApiBase"));
    const OrtApiBase* base = getApiBase != nullptr ? getApiBase() : nullptr;
    const OrtApi* api = base != nullptr ? base->GetApi(kApiVersion) : nullptr;
    if (api == nullptr)
        throw Ort::Exception("OpenApi() ONNX Runtime library does not offer API version 18", ORT_FAIL);
    return api;
}

} // namespace

const OrtApi& GetApi()
{
    // The language lets one thread run this initialiser while others wait, which also guards the
    // static library object in OpenApi. If OpenApi throws, the variable stays uninitialised and
    // the next call runs it again.
    static const OrtApi* const api = OpenApi();
    return *api;
}

void ThrowOnError(OrtStatus* status)
{
    if (status == nullptr)
        return;
    const OrtApi& api = GetApi();
    // The text belongs to the status, so it is copied, and the code read, before the release.
    std::string message = api.GetErrorMessage(status);
    const OrtErrorCode code = api.GetErrorCode(status);
    api.ReleaseStatus(status);
    throw Ort::Exception(std::move(message), code);
}

} // namespace hvsinger2::ort
