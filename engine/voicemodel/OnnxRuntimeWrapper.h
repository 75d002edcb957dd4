#pragma once
// One ONNX Runtime session made from a model image in memory, with float32 input and output
// tensors over buffers of its own. A run copies the caller's values into the input buffers, runs
// the session and copies the output buffers out: every copy is exactly one tensor's element count,
// so callers must hand buffers of at least that many floats (the counts can be read after a load).
// A caller that hands the same array for a tensor run after run (a stage's buffer of whole model
// windows) has it read or written in place from its second run on, through a tensor made over it
// once, which spares the copies of the largest inputs; arrays that overlap another of the run's
// arrays are always copied. A failed run may leave a written-in-place output half written.
//
// Threads: Run from any number of threads at once. The runtime allows concurrent runs of one
// session; each run takes a set of buffers and tensors of its own from a free list (one set is
// made at load, another only when more runs overlap than ever before), so runs share no memory
// and hold no lock while the session runs. Load and Reset with no run in progress.

#include "engine/voicemodel/OnnxRuntimeApi.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace hvsinger2
{

class OnnxRuntimeWrapper
{
public:
    // Raises Ort::Exception when the runtime cannot create its environment.
    OnnxRuntimeWrapper();
    OnnxRuntimeWrapper(const OnnxRuntimeWrapper&) = delete;
    OnnxRuntimeWrapper& operator=(const OnnxRuntimeWrapper&) = delete;
    virtual ~OnnxRuntimeWrapper();

    // False for a null or empty image, a thread count below -1 (then nothing changes) or a tensor
    // with a dimension that is not fixed; a broken image raises Ort::Exception. The thread count is
    // the session's intra-op thread count, passed to the runtime unchanged.
    bool Load(const void* image, uint64_t size, int32_t threads);
    // One pointer per model input and output, in the model's order. False when no model is loaded;
    // std::invalid_argument for a wrong number of pointers; Ort::Exception when the run fails.
    bool Run(std::span<const float* const> inputs, std::span<float* const> outputs);
    void Reset();

    bool IsLoaded() const { return session_ != nullptr; }
    uint64_t GetInputCount() const { return inputCount_; }
    uint64_t GetOutputCount() const { return outputCount_; }
    // Floats that input or output `index` takes (the product of its dimensions).
    uint64_t GetInputElementCount(uint64_t index) const { return inputElements_.at(index); }
    uint64_t GetOutputElementCount(uint64_t index) const { return outputElements_.at(index); }
    // Sets of run buffers made so far: the most runs that have overlapped.
    uint64_t GetRunSetCount() const;
    const std::vector<int64_t>& GetInputShape(uint64_t index) const { return inputShapes_.at(index); }
    const std::vector<int64_t>& GetOutputShape(uint64_t index) const { return outputShapes_.at(index); }

private:
    using TypeInfoGetter = ort::OrtStatus* (*)(const ort::OrtSession*, size_t, ort::OrtTypeInfo**);
    using NameGetter = ort::OrtStatus* (*)(const ort::OrtSession*, size_t, ort::OrtAllocator*, char**);
    // A tensor over a caller's array, made once the same array came for the tensor twice running.
    struct Alias
    {
        const float* seen = nullptr;
        const float* data = nullptr;
        ort::OrtValue* tensor = nullptr;
    };
    // The buffers and tensors of one run.
    struct RunSet
    {
        std::vector<std::vector<float>> inputBuffers;
        std::vector<std::vector<float>> outputBuffers;
        std::vector<ort::OrtValue*> inputTensors;
        std::vector<ort::OrtValue*> outputTensors;
        std::vector<Alias> inputAliases;
        std::vector<Alias> outputAliases;
        // What the run passes: the set's own tensor or the alias, per tensor.
        std::vector<ort::OrtValue*> runInputs;
        std::vector<ort::OrtValue*> runOutputs;
    };
    struct TensorList
    {
        std::vector<char*>& names;
        std::vector<const char*>& namePointers;
        std::vector<std::vector<int64_t>>& shapes;
        std::vector<uint64_t>& elements;
    };

    bool PrepareTensors();
    bool PrepareTensorList(uint64_t count, NameGetter getName, TypeInfoGetter getTypeInfo, TensorList list);
    void FreeNames(std::vector<char*>& names);
    // A set of buffers and tensors for the session's shapes; Ort::Exception when the runtime fails.
    std::unique_ptr<RunSet> MakeRunSet() const;
    void ReleaseRunSet(RunSet& set) const;
    // The alias tensor over `data` when it may be used in place this run (else null): made on the
    // second run in a row that hands the same array.
    ort::OrtValue* AliasFor(Alias& alias, const float* data, bool overlaps, const std::vector<int64_t>& shape,
                            uint64_t elements) const;
    RunSet* TakeRunSet();
    void GiveBackRunSet(RunSet* set);

    ort::OrtEnv* env_ = nullptr;
    ort::OrtMemoryInfo* memoryInfo_ = nullptr;
    ort::OrtSession* session_ = nullptr;
    uint64_t inputCount_ = 0;
    uint64_t outputCount_ = 0;
    ort::OrtAllocator* allocator_ = nullptr;
    std::vector<char*> inputNames_;
    std::vector<char*> outputNames_;
    std::vector<const char*> inputNamePointers_;
    std::vector<const char*> outputNamePointers_;
    std::vector<std::vector<int64_t>> inputShapes_;
    std::vector<std::vector<int64_t>> outputShapes_;
    std::vector<uint64_t> inputElements_;
    std::vector<uint64_t> outputElements_;
    mutable std::mutex runSetMutex_;
    std::vector<std::unique_ptr<RunSet>> runSets_;
    // Room for every set, reserved when a set is made, so giving one back never allocates.
    std::vector<RunSet*> freeRunSets_;
};

} // namespace hvsinger2
