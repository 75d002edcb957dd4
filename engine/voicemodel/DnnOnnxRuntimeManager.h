#pragma once
// The DNN manager of a voice whose models run on ONNX Runtime. Its section of the voice file holds,
// in order: the common label compiler; when the voice lists languages, per language a label
// compiler and a "UNIQUE_CTXNN" model set, then a label compiler and a "COMMON_CTXNN" set; then the
// sets of "FFNN", "CNN1", "CNN2" and "DURNN". An empty set means the voice has no such model.

#include "engine/foundation/Configuration.h"
#include "engine/foundation/Stream.h"
#include "engine/score/DnnLabelCompiler.h"
#include "engine/score/LabelAnalyzer.h"
#include "engine/score/LabelPatternPool.h"
#include "engine/score/StatusCode.h"
#include "engine/voicemodel/DnnModel.h"
#include "engine/voicemodel/IDnnManager.h"
#include "engine/voicemodel/OnnxRuntimeModelSet.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hvsinger2
{

class DnnOnnxRuntimeManager : public IDnnManager
{
public:
    class Module
    {
    public:
        virtual ~Module() = default;
        DnnModel* model = nullptr;
        const DnnLabelCompiler* labelCompiler = nullptr;
    };

    // Runs model 0 of a set with one input and one output.
    class Processor : public IProcessor
    {
    public:
        explicit Processor(OnnxRuntimeModelSet* modelSet) : modelSet_(modelSet) {}
        bool Run(const float* input, float* output) override;

    private:
        OnnxRuntimeModelSet* modelSet_;
    };

    // Both are the voice's and must outlive the manager.
    DnnOnnxRuntimeManager(const LabelAnalyzer* analyzer, LabelPatternPool* patternPool);
    DnnOnnxRuntimeManager(const DnnOnnxRuntimeManager&) = delete;
    DnnOnnxRuntimeManager& operator=(const DnnOnnxRuntimeManager&) = delete;
    ~DnnOnnxRuntimeManager() override;

    // 0; 5 (and cleared) for a label compiler that cannot be read or a language listed twice with
    // models; 2 (and cleared) for a model whose tensors do not hold one segment of the sizes its
    // settings declare. Stream and runtime exceptions pass through, leaving what was read.
    StatusCode Load(const Configuration& settings, IInputStream& input, const std::vector<uint32_t>& languages);

    void Clear() override;
    // The exact (kind, language) entry, else (kind, 0).
    DnnModel* GetModel(int32_t kind, int32_t language) override;
    const DnnModel* GetModel(int32_t kind, int32_t language) const override;
    const DnnLabelCompiler* GetLabelCompiler(int32_t kind, int32_t language) const override;

private:
    using Key = std::pair<int32_t, int32_t>;

    const DnnLabelCompiler* ReadLabelCompiler(IInputStream& input);
    // 0 with `model` null when the voice has no usable model of the kind; 2 for a refused one.
    StatusCode ReadModel(IInputStream& input, const Configuration& settings, uint32_t kind, uint32_t language,
                         OnnxRuntimeModelSet::SessionShare& share, DnnModel*& model);
    bool Store(uint32_t kind, uint32_t language, DnnModel* model, const DnnLabelCompiler* labelCompiler);
    const Module* Find(int32_t kind, int32_t language) const;

    const LabelAnalyzer* analyzer_;
    LabelPatternPool* patternPool_;
    std::vector<std::unique_ptr<OnnxRuntimeModelSet>> modelSets_;
    std::vector<std::unique_ptr<DnnLabelCompiler>> labelCompilers_;
    // Each question text compiled so far, with its compiler.
    std::vector<std::pair<std::string, const DnnLabelCompiler*>> compiledTexts_;
    std::vector<std::unique_ptr<Processor>> processors_;
    std::vector<std::unique_ptr<DnnModel>> models_;
    std::map<Key, Module> table_;
};

} // namespace hvsinger2
