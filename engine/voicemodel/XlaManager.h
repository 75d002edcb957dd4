#pragma once
// The DNN manager of a voice whose models run in a native library that the voice names: the
// library's "Initialize" gives an instance handle, and "RunFFNN", "RunCNN1", "RunCNN2" and "RunDURNN"
// run one segment of a model each ("RunDURNN" may be missing). The voice file's model section holds
// only the label compiler, which serves every kind.

#include "engine/foundation/Configuration.h"
#include "engine/foundation/Stream.h"
#include "engine/platform/DynamicLibrary.h"
#include "engine/score/DnnLabelCompiler.h"
#include "engine/score/StatusCode.h"
#include "engine/voicemodel/DnnModel.h"
#include "engine/voicemodel/IDnnManager.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hvsinger2
{

class XlaManager : public IDnnManager
{
public:
    // The library's exports; a result of 0 means failure (Finalize's is ignored).
    using InitializeFunction = int32_t (*)(int32_t threads, char* handleBuffer);
    using RunFunction = int32_t (*)(uint64_t handle, const float* input, float* output);
    using FinalizeFunction = int32_t (*)(uint64_t handle);

    class Processor : public IProcessor
    {
    public:
        Processor(uint64_t handle, RunFunction run) : handle_(handle), run_(run) {}
        // Any thread; one run at a time, since nothing says the library's instance allows more.
        bool Run(const float* input, float* output) override
        {
            std::lock_guard lock(mutex_);
            return run_(handle_, input, output) != 0;
        }

    private:
        uint64_t handle_;
        RunFunction run_;
        std::mutex mutex_;
    };

    // Both are the voice's and must outlive the manager.
    XlaManager(const LabelAnalyzer* analyzer, LabelPatternPool* patternPool);
    XlaManager(const XlaManager&) = delete;
    XlaManager& operator=(const XlaManager&) = delete;
    ~XlaManager() override;

    // 0; 5 for a library that is refused, missing, lacks "Initialize" or a run function of FFNN,
    // CNN1 or CNN2, fails to initialise or has no model sizes for one of those; 2 for a library whose
    // digest does not match or a label compiler that cannot be read. A failed load unloads the
    // library again. Stream exceptions pass through.
    StatusCode Load(const Configuration& settings, IInputStream& input, const std::string& libraryName, int32_t threads,
                    const std::vector<std::string>& libraryFolders);

    // Hands the instance back to the library ("Finalize") and unloads it.
    void Clear() override;
    // The model of the kind, whatever the language.
    DnnModel* GetModel(int32_t kind, int32_t language) override;
    const DnnModel* GetModel(int32_t kind, int32_t language) const override;
    // The one label compiler, for every kind and language.
    const DnnLabelCompiler* GetLabelCompiler(int32_t kind, int32_t language) const override;

private:
    bool MakeModel(uint32_t kind, const Configuration& settings);

    platform::DynamicLibrary library_;
    DnnLabelCompiler labelCompiler_;
    uint64_t handle_ = 0;
    std::vector<RunFunction> runFunctions_;
    std::vector<std::unique_ptr<Processor>> processors_;
    std::vector<std::unique_ptr<DnnModel>> models_;
    std::map<int32_t, DnnModel*> table_;
};

} // namespace hvsinger2
