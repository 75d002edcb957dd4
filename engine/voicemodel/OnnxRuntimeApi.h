#pragma once
// The part of ONNX Runtime's C interface that the engine calls, declared here so that no header of
// the runtime is needed: the function table of API version 18 with only the slots we use typed (the
// rest are placeholders that keep the layout), the error type that every failing call becomes, and
// the loader that opens the runtime library once per process.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace hvsinger2::ort
{

struct OrtEnv;
struct OrtStatus;
struct OrtMemoryInfo;
struct OrtSession;
struct OrtSessionOptions;
struct OrtRunOptions;
struct OrtValue;
struct OrtTypeInfo;
struct OrtTensorTypeAndShapeInfo;
struct OrtAllocator;

enum OrtErrorCode : int
{
    ORT_OK = 0,
    ORT_FAIL = 1,
    ORT_INVALID_ARGUMENT = 2,
    ORT_NO_SUCHFILE = 3,
    ORT_NO_MODEL = 4,
    ORT_ENGINE_ERROR = 5,
    ORT_RUNTIME_EXCEPTION = 6,
    ORT_INVALID_PROTOBUF = 7,
    ORT_MODEL_LOADED = 8,
    ORT_NOT_IMPLEMENTED = 9,
    ORT_INVALID_GRAPH = 10,
    ORT_EP_FAIL = 11,
};

enum OrtLoggingLevel : int
{
    ORT_LOGGING_LEVEL_VERBOSE = 0,
    ORT_LOGGING_LEVEL_INFO = 1,
    ORT_LOGGING_LEVEL_WARNING = 2,
    ORT_LOGGING_LEVEL_ERROR = 3,
    ORT_LOGGING_LEVEL_FATAL = 4,
};

enum OrtAllocatorType : int
{
    OrtInvalidAllocator = -1,
    OrtDeviceAllocator = 0,
    OrtArenaAllocator = 1,
};

enum OrtMemType : int
{
    OrtMemTypeCPUInput = -2,
    OrtMemTypeCPUOutput = -1,
    OrtMemTypeCPU = OrtMemTypeCPUOutput,
    OrtMemTypeDefault = 0,
};

enum ONNXTensorElementDataType : int
{
    ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED = 0,
    ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT = 1,
};

// Slot numbers are the zero-based positions in the runtime's table; the static_asserts in
// OnnxRuntimeApi.cpp check every typed slot against them.
struct OrtApi
{
    OrtStatus* (*CreateStatus)(OrtErrorCode code, const char* message);              // 0
    OrtErrorCode (*GetErrorCode)(const OrtStatus* status);                           // 1
    const char* (*GetErrorMessage)(const OrtStatus* status);                         // 2
    OrtStatus* (*CreateEnv)(OrtLoggingLevel level, const char* logId, OrtEnv** out); // 3
    void* unused4to7[4];                                                             // 4-7
    OrtStatus* (*CreateSessionFromArray)(const OrtEnv* env, const void* modelData, size_t modelDataLength,
                                         const OrtSessionOptions* options, OrtSession** out); // 8
    OrtStatus* (*Run)(OrtSession* session, const OrtRunOptions* runOptions, const char* const* inputNames,
                      const OrtValue* const* inputs, size_t inputCount, const char* const* outputNames,
                      size_t outputCount, OrtValue** outputs);                                          // 9
    OrtStatus* (*CreateSessionOptions)(OrtSessionOptions** out);                                        // 10
    void* unused11to23[13];                                                                             // 11-23
    OrtStatus* (*SetIntraOpNumThreads)(OrtSessionOptions* options, int threads);                        // 24
    void* unused25to29[5];                                                                              // 25-29
    OrtStatus* (*SessionGetInputCount)(const OrtSession* session, size_t* out);                         // 30
    OrtStatus* (*SessionGetOutputCount)(const OrtSession* session, size_t* out);                        // 31
    void* unused32;                                                                                     // 32
    OrtStatus* (*SessionGetInputTypeInfo)(const OrtSession* session, size_t index, OrtTypeInfo** out);  // 33
    OrtStatus* (*SessionGetOutputTypeInfo)(const OrtSession* session, size_t index, OrtTypeInfo** out); // 34
    void* unused35;                                                                                     // 35
    OrtStatus* (*SessionGetInputName)(const OrtSession* session, size_t index, OrtAllocator* allocator,
                                      char** out); // 36
    OrtStatus* (*SessionGetOutputName)(const OrtSession* session, size_t index, OrtAllocator* allocator,
                                       char** out); // 37
    void* unused38to48[11];                         // 38-48
    OrtStatus* (*CreateTensorWithDataAsOrtValue)(const OrtMemoryInfo* info, void* data, size_t dataLength,
                                                 const int64_t* shape, size_t shapeLength,
                                                 ONNXTensorElementDataType type, OrtValue** out); // 49
    void* unused50to54[5];                                                                        // 50-54
    OrtStatus* (*CastTypeInfoToTensorInfo)(const OrtTypeInfo* typeInfo,
                                           const OrtTensorTypeAndShapeInfo** out);                        // 55
    void* unused56to60[5];                                                                                // 56-60
    OrtStatus* (*GetDimensionsCount)(const OrtTensorTypeAndShapeInfo* info, size_t* out);                 // 61
    OrtStatus* (*GetDimensions)(const OrtTensorTypeAndShapeInfo* info, int64_t* values, size_t count);    // 62
    void* unused63to68[6];                                                                                // 63-68
    OrtStatus* (*CreateCpuMemoryInfo)(OrtAllocatorType type, OrtMemType memoryType, OrtMemoryInfo** out); // 69
    void* unused70to75[6];                                                                                // 70-75
    OrtStatus* (*AllocatorFree)(OrtAllocator* allocator, void* pointer);                                  // 76
    void* unused77;                                                                                       // 77
    OrtStatus* (*GetAllocatorWithDefaultOptions)(OrtAllocator** out);                                     // 78
    void* unused79to91[13];                                                                               // 79-91
    void (*ReleaseEnv)(OrtEnv* object);                                                                   // 92
    void (*ReleaseStatus)(OrtStatus* object);                                                             // 93
    void (*ReleaseMemoryInfo)(OrtMemoryInfo* object);                                                     // 94
    void (*ReleaseSession)(OrtSession* object);                                                           // 95
    void (*ReleaseValue)(OrtValue* object);                                                               // 96
    void (*ReleaseRunOptions)(OrtRunOptions* object);                                                     // 97
    void (*ReleaseTypeInfo)(OrtTypeInfo* object);                                                         // 98
    void (*ReleaseTensorTypeAndShapeInfo)(OrtTensorTypeAndShapeInfo* object);                             // 99
    void (*ReleaseSessionOptions)(OrtSessionOptions* object);                                             // 100
};

// The runtime's table, opened on first use (thread-safe) from the library this build was configured
// with. Raises Ort::Exception when the library or the table cannot be had; a later call tries again.
const OrtApi& GetApi();

// Turns an error status into Ort::Exception (releasing the status first); null does nothing.
void ThrowOnError(OrtStatus* status);

} // namespace hvsinger2::ort

namespace Ort
{

// Every error status of the runtime ends as this exception, with the runtime's text and code.
class Exception : public std::exception
{
public:
    Exception(std::string message, hvsinger2::ort::OrtErrorCode code) : message_(std::move(message)), code_(code) {}
    const char* what() const noexcept override { return message_.c_str(); }
    hvsinger2::ort::OrtErrorCode GetOrtErrorCode() const { return code_; }

private:
    std::string message_;
    hvsinger2::ort::OrtErrorCode code_;
};

} // namespace Ort
