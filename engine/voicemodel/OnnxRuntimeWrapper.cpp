/*
 * Loads a model image into a session and runs it over buffers borrowed from a free list. Load
 * creates the session, PrepareTensors records the name, shape and element count of its inputs and
 * outputs, and MakeRunSet builds buffers and tensors from those records. Run takes a set, chooses
 * per tensor between the caller's array and the set's buffer, and returns the set when its scope
 * ends. The mutex guards just the two set lists; session, names and shapes are read without it, so
 * they must not change during a run.
 */
#include "engine/voicemodel/OnnxRuntimeWrapper.h"

#include <cstring>
#include <stdexcept>

namespace hvsinger2
{

using namespace ort;

namespace
{

// Releases an object of the runtime when the scope ends, also on a throw.
template <typename T>
class Released
{
public:
    using Releaser = void (*)(T*);
    explicit Released(Releaser release) : release_(release) {}
    // A copy would hold the same pointer and release it a second time.
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;
    ~Released()
    {
        if (object_ != nullptr)
            release_(object_);
    }
    // The slot a create call writes its object into; if the call fails before writing, it stays
    // null and the destructor releases nothing.
    T** Out() { return &object_; }
    T* Get() const { return object_; }

private:
    Releaser release_;
    T* object_ = nullptr;
};

// The element count of a shape, false when it does not fit the address space as floats.
bool ElementCount(const std::vector<int64_t>& shape, uint64_t& count)
{
    // Starting at 1 gives a shape without dimensions one element; {2, 3, 4} gives 24, and a zero
    // dimension gives 0. The cast below relies on the caller having turned away negative
    // dimensions.
    count = 1;
    for (const int64_t dimension : shape)
        if (__builtin_mul_overflow(count, static_cast<uint64_t>(dimension), &count))
            return false;
    // Keeps the later `elements * sizeof(float)` from wrapping; with a 64-bit size_t the largest
    // count let through is 2^62 - 1.
    return count <= SIZE_MAX / sizeof(float);
}

} // namespace

OnnxRuntimeWrapper::OnnxRuntimeWrapper()
{
    const OrtApi& api = GetApi();
    ThrowOnError(api.CreateEnv(ORT_LOGGING_LEVEL_FATAL, "Default", &env_));
    // A constructor that throws gets no destructor call, so the environment has to be released
    // here.
    try
    {
        ThrowOnError(api.CreateCpuMemoryInfo(OrtDeviceAllocator, OrtMemTypeCPU, &memoryInfo_));
    }
    catch (...)
    {
        api.ReleaseEnv(env_);
        throw;
    }
}

OnnxRuntimeWrapper::~OnnxRuntimeWrapper()
{
    // Tensors and session go first, while the memory info and environment they were made with
    // still exist.
    Reset();
    const OrtApi& api = GetApi();
    api.ReleaseMemoryInfo(memoryInfo_);
    api.ReleaseEnv(env_);
}

bool OnnxRuntimeWrapper::Load(const void* image, uint64_t size, int32_t threads)
{
    if (image == nullptr || size == 0 || threads < -1)
        return false;
    // PrepareTensorList appends, so the lists of an earlier model must be empty before a new one
    // loads. From here on a failure leaves no model loaded, not the former one.
    Reset();
    const OrtApi& api = GetApi();
    Released<OrtSessionOptions> options(api.ReleaseSessionOptions);
    ThrowOnError(api.CreateSessionOptions(options.Out()));
    ThrowOnError(api.SetIntraOpNumThreads(options.Get(), threads));
    // A model that is refused or fails half-way is dropped whole, so that no run can meet tensor
    // lists shorter than the session's counts.
    try
    {
        ThrowOnError(api.CreateSessionFromArray(env_, image, size, options.Get(), &session_));
        if (PrepareTensors())
            return true;
    }
    catch (...)
    {
        Reset();
        throw;
    }
    // Reached when PrepareTensors refuses the model without throwing; session_ returns to null, so
    // IsLoaded and Run report no model.
    Reset();
    return false;
}

bool OnnxRuntimeWrapper::PrepareTensors()
{
    const OrtApi& api = GetApi();
    size_t inputs = 0;
    size_t outputs = 0;
    ThrowOnError(api.SessionGetInputCount(session_, &inputs));
    ThrowOnError(api.SessionGetOutputCount(session_, &outputs));
    inputCount_ = inputs;
    outputCount_ = outputs;
    // The default allocator belongs to the runtime and is not released here. It must be fetched
    // before the names, which it allocates and which FreeNames later hands back to it.
    ThrowOnError(api.GetAllocatorWithDefaultOptions(&allocator_));
    if (!PrepareTensorList(inputCount_, api.SessionGetInputName, api.SessionGetInputTypeInfo,
                           {inputNames_, inputNamePointers_, inputShapes_, inputElements_}) ||
        !PrepareTensorList(outputCount_, api.SessionGetOutputName, api.SessionGetOutputTypeInfo,
                           {outputNames_, outputNamePointers_, outputShapes_, outputElements_}))
        return false;
    // The first set is made here, so that a model that runs on one thread at a time never allocates.
    runSets_.push_back(MakeRunSet());
    freeRunSets_.reserve(1);
    freeRunSets_.push_back(runSets_.back().get());
    return true;
}

std::unique_ptr<OnnxRuntimeWrapper::RunSet> OnnxRuntimeWrapper::MakeRunSet() const
{
    const OrtApi& api = GetApi();
    auto set = std::make_unique<RunSet>();
    try
    {
        auto add = [&](const std::vector<std::vector<int64_t>>& shapes, const std::vector<uint64_t>& elements,
                       std::vector<std::vector<float>>& buffers, std::vector<OrtValue*>& tensors)
        {
            buffers.reserve(shapes.size());
            // With room reserved, the push_back below cannot throw and lose a tensor that the set
            // does not list yet.
            tensors.reserve(shapes.size());
            for (size_t i = 0; i < shapes.size(); ++i)
            {
                // The tensor points into this buffer, so the buffer must keep its size for as long
                // as the tensor lives.
                buffers.emplace_back(elements[i], 0.0f);
                OrtValue* tensor = nullptr;
                ThrowOnError(api.CreateTensorWithDataAsOrtValue(
                    memoryInfo_, buffers.back().data(), elements[i] * sizeof(float), shapes[i].data(), shapes[i].size(),
                    ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &tensor));
                tensors.push_back(tensor);
            }
        };
        add(inputShapes_, inputElements_, set->inputBuffers, set->inputTensors);
        add(outputShapes_, outputElements_, set->outputBuffers, set->outputTensors);
        set->inputAliases.resize(inputShapes_.size());
        set->outputAliases.resize(outputShapes_.size());
        set->runInputs.resize(inputShapes_.size());
        set->runOutputs.resize(outputShapes_.size());
    }
    catch (...)
    {
        // The set holds raw tensor pointers; destroying it would free the vectors but not the
        // tensors already made.
        ReleaseRunSet(*set);
        throw;
    }
    return set;
}

// Must run before the set is destroyed, because its tensors refer to its buffers. The lists are
// emptied afterwards, so a second call releases nothing twice.
void OnnxRuntimeWrapper::ReleaseRunSet(RunSet& set) const
{
    const OrtApi& api = GetApi();
    for (OrtValue* tensor : set.inputTensors)
        api.ReleaseValue(tensor);
    for (OrtValue* tensor : set.outputTensors)
        api.ReleaseValue(tensor);
    for (std::vector<Alias>* aliases : {&set.inputAliases, &set.outputAliases})
        for (Alias& alias : *aliases)
            if (alias.tensor != nullptr)
                api.ReleaseValue(alias.tensor);
    set.inputTensors.clear();
    set.outputTensors.clear();
    set.inputAliases.clear();
    set.outputAliases.clear();
}

// With array A handed three times, the first run returns null and copies, the second makes a
// tensor over A, and the third reuses it. If B then comes once, it is copied and the tensor over A
// stays, so A is used in place again as soon as it returns.
OrtValue* OnnxRuntimeWrapper::AliasFor(Alias& alias, const float* data, bool overlaps,
                                       const std::vector<int64_t>& shape, uint64_t elements) const
{
    const bool again = data == alias.seen;
    // Recorded before the overlap test, so a run that had to copy still counts as a sighting of
    // the array.
    alias.seen = data;
    if (overlaps || elements == 0)
        return nullptr;
    if (data == alias.data)
        return alias.tensor;
    if (!again)
        return nullptr;
    const OrtApi& api = GetApi();
    if (alias.tensor != nullptr)
        api.ReleaseValue(alias.tensor);
    // Cleared before the create call: if that throws, the alias must not keep a released tensor
    // that ReleaseRunSet would release again.
    alias.tensor = nullptr;
    alias.data = nullptr;
    // The runtime reads an input tensor and writes an output one; the array stays the caller's.
    ThrowOnError(api.CreateTensorWithDataAsOrtValue(memoryInfo_, const_cast<float*>(data), elements * sizeof(float),
                                                    shape.data(), shape.size(), ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT,
                                                    &alias.tensor));
    alias.data = data;
    return alias.tensor;
}

OnnxRuntimeWrapper::RunSet* OnnxRuntimeWrapper::TakeRunSet()
{
    {
        std::lock_guard lock(runSetMutex_);
        if (!freeRunSets_.empty())
        {
            // The set given back last is taken first. Runs that follow one another thus meet the
            // same set, and with it the aliases that remember their arrays.
            RunSet* set = freeRunSets_.back();
            freeRunSets_.pop_back();
            return set;
        }
    }
    // More runs overlap than ever before: a new set, made outside the lock.
    std::unique_ptr<RunSet> made = MakeRunSet();
    RunSet* set = made.get();
    std::lock_guard lock(runSetMutex_);
    try
    {
        // Both reserves come before either list changes, so the push_back below cannot throw.
        // Going from one set to two reserves two places in each list, enough for both sets to be
        // free at once.
        runSets_.reserve(runSets_.size() + 1);
        freeRunSets_.reserve(runSets_.size() + 1);
    }
    catch (...)
    {
        ReleaseRunSet(*made);
        throw;
    }
    runSets_.push_back(std::move(made));
    return set;
}

void OnnxRuntimeWrapper::GiveBackRunSet(RunSet* set)
{
    std::lock_guard lock(runSetMutex_);
    // Called from a destructor in Run, where an exception would end the program; the room reserved
    // earlier rules out an allocation here.
    freeRunSets_.push_back(set);
}

uint64_t OnnxRuntimeWrapper::GetRunSetCount() const
{
    std::lock_guard lock(runSetMutex_);
    return runSets_.size();
}

bool OnnxRuntimeWrapper::PrepareTensorList(uint64_t count, NameGetter getName, TypeInfoGetter getTypeInfo,
                                           TensorList list)
{
    const OrtApi& api = GetApi();
    // Since pushing a name then cannot throw, each name the runtime allocates reaches the list
    // that FreeNames walks. A false return leaves the lists partly filled, and Load clears them
    // through Reset.
    list.names.reserve(count);
    list.namePointers.reserve(count);
    list.shapes.reserve(count);
    list.elements.reserve(count);
    for (uint64_t index = 0; index < count; ++index)
    {
        char* name = nullptr;
        ThrowOnError(getName(session_, index, allocator_, &name));
        list.names.push_back(name);
        list.namePointers.push_back(name);

        // tensorInfo is a view into typeInfo and is not released by itself; the dimensions are
        // copied into shape before typeInfo goes.
        std::vector<int64_t> shape;
        {
            Released<OrtTypeInfo> typeInfo(api.ReleaseTypeInfo);
            ThrowOnError(getTypeInfo(session_, index, typeInfo.Out()));
            const OrtTensorTypeAndShapeInfo* tensorInfo = nullptr;
            ThrowOnError(api.CastTypeInfoToTensorInfo(typeInfo.Get(), &tensorInfo));
            // Null means the value is no tensor, for example a sequence or a map.
            if (tensorInfo == nullptr)
                return false;
            size_t dimensions = 0;
            ThrowOnError(api.GetDimensionsCount(tensorInfo, &dimensions));
            shape.resize(dimensions);
            ThrowOnError(api.GetDimensions(tensorInfo, shape.data(), dimensions));
        }
        // The runtime reports a free dimension as -1, for which no buffer of fixed size can be
        // made.
        for (const int64_t dimension : shape)
            if (dimension < 0)
                return false;
        uint64_t elements = 0;
        if (!ElementCount(shape, elements))
            return false;

        list.shapes.push_back(std::move(shape));
        list.elements.push_back(elements);
    }
    return true;
}

bool OnnxRuntimeWrapper::Run(std::span<const float* const> inputs, std::span<float* const> outputs)
{
    if (session_ == nullptr)
        return false;
    // Checked before a set is taken, because the loops below index the per-tensor lists by the
    // caller's positions.
    if (inputs.size() != inputCount_)
        throw std::invalid_argument("OnnxRuntimeWrapper::Run() Given number of inputs differs from expected one");
    if (outputs.size() != outputCount_)
        throw std::invalid_argument("OnnxRuntimeWrapper::Run() Given number of outputs differs from expected one");
    RunSet* set = TakeRunSet();
    // Given back also when the run fails.
    struct GiveBack
    {
        OnnxRuntimeWrapper* wrapper;
        RunSet* set;
        ~GiveBack() { wrapper->GiveBackRunSet(set); }
    } giveBack{this, set};
    // An array is used in place only where no other array of the run shares its memory: the
    // runtime may write an output before it has read every input.
    const auto overlaps = [&](const float* data, uint64_t elements, bool isOutput, size_t index)
    {
        // Ranges are half-open: floats 0 to 3 and 4 to 7 touch but do not meet, while 0 to 3 and 3
        // to 6 do.
        const auto meets = [&](const float* other, uint64_t otherElements)
        { return data < other + otherElements && other < data + elements; };
        // A tensor is skipped only against itself. One array handed for two inputs therefore meets
        // itself at the other index, and both are copied.
        for (size_t i = 0; i < inputs.size(); ++i)
            if ((isOutput || i != index) && meets(inputs[i], inputElements_[i]))
                return true;
        for (size_t o = 0; o < outputs.size(); ++o)
            if ((!isOutput || o != index) && meets(outputs[o], outputElements_[o]))
                return true;
        return false;
    };
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        OrtValue* alias = AliasFor(set->inputAliases[i], inputs[i], overlaps(inputs[i], inputElements_[i], false, i),
                                   inputShapes_[i], inputElements_[i]);
        // The tensor and the copy must agree: the set's own tensor reads the buffer filled here.
        // An empty buffer is skipped, as its data pointer may be null.
        set->runInputs[i] = alias != nullptr ? alias : set->inputTensors[i];
        if (alias == nullptr && !set->inputBuffers[i].empty())
            std::memcpy(set->inputBuffers[i].data(), inputs[i], set->inputBuffers[i].size() * sizeof(float));
    }
    for (size_t o = 0; o < outputs.size(); ++o)
    {
        OrtValue* alias = AliasFor(set->outputAliases[o], outputs[o], overlaps(outputs[o], outputElements_[o], true, o),
                                   outputShapes_[o], outputElements_[o]);
        set->runOutputs[o] = alias != nullptr ? alias : set->outputTensors[o];
    }
    const OrtApi& api = GetApi();
    // The output slots already hold tensors, so the runtime writes into their memory instead of
    // allocating results.
    ThrowOnError(api.Run(session_, nullptr, inputNamePointers_.data(), set->runInputs.data(), set->runInputs.size(),
                         outputNamePointers_.data(), set->runOutputs.size(), set->runOutputs.data()));
    // Outputs still on the set's own tensor were not written in place and are copied out. A failed
    // run throws before this, leaving those arrays untouched.
    for (size_t o = 0; o < outputs.size(); ++o)
        if (set->runOutputs[o] == set->outputTensors[o] && !set->outputBuffers[o].empty())
            std::memcpy(outputs[o], set->outputBuffers[o].data(), set->outputBuffers[o].size() * sizeof(float));
    return true;
}

void OnnxRuntimeWrapper::Reset()
{
    if (env_ == nullptr)
        return;
    const OrtApi& api = GetApi();
    {
        std::lock_guard lock(runSetMutex_);
        // Tensors are released before clear() frees the buffers under them.
        for (const auto& set : runSets_)
            ReleaseRunSet(*set);
        runSets_.clear();
        freeRunSets_.clear();
    }
    inputElements_.clear();
    outputElements_.clear();
    inputShapes_.clear();
    outputShapes_.clear();
    inputNamePointers_.clear();
    outputNamePointers_.clear();
    FreeNames(inputNames_);
    FreeNames(outputNames_);
    inputCount_ = 0;
    outputCount_ = 0;
    if (session_ != nullptr)
    {
        api.ReleaseSession(session_);
        session_ = nullptr;
    }
}

void OnnxRuntimeWrapper::FreeNames(std::vector<char*>& names)
{
    // A failed free is dropped, not thrown, since Reset also runs in the destructor and while Load
    // handles an exception. Before a first load the list is empty, so the unset allocator_ is not
    // touched.
    const OrtApi& api = GetApi();
    for (char* name : names)
        if (OrtStatus* status = api.AllocatorFree(allocator_, name))
            api.ReleaseStatus(status);
    names.clear();
}

} // namespace hvsinger2
