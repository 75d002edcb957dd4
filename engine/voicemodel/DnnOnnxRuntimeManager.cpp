/*
 * Reads the network section of a voice and answers lookups by kind and language. Load walks the
 * stream strictly in order: each label compiler and model set has to be consumed even when the
 * voice ends up without that model, or the next read would start at the wrong place. The objects
 * are owned in separate vectors and refer to each other by raw pointer, while the table maps a key
 * to a model and its label compiler. ReadModel builds the chain from model to processor to model
 * set, and Clear takes it apart from the user end.
 */
#include "engine/voicemodel/DnnOnnxRuntimeManager.h"

#include "engine/foundation/MemoryStream.h"
#include "engine/voicemodel/ModelName.h"

#include <algorithm>
#include <string>

namespace hvsinger2
{

bool DnnOnnxRuntimeManager::Processor::Run(const float* input, float* output)
{
    // The set takes arrays of tensor pointers. One element each is enough because ReadModel
    // accepts no model with more than one input or output.
    const float* const inputs[] = {input};
    float* const outputs[] = {output};
    return modelSet_->Run(0, inputs, outputs).IsSuccess();
}

DnnOnnxRuntimeManager::DnnOnnxRuntimeManager(const LabelAnalyzer* analyzer, LabelPatternPool* patternPool)
    : analyzer_(analyzer), patternPool_(patternPool)
{
}

DnnOnnxRuntimeManager::~DnnOnnxRuntimeManager()
{
    // The qualified name makes explicit that this class's own Clear runs: during destruction a
    // virtual call would not reach a derived override anyway.
    DnnOnnxRuntimeManager::Clear();
}

StatusCode DnnOnnxRuntimeManager::Load(const Configuration& settings, IInputStream& input,
                                       const std::vector<uint32_t>& languages)
{
    Clear();
    const auto fail = [this](uint8_t code)
    {
        Clear();
        return StatusCode(code);
    };
    // Networks with the same image share one session (a voice's per-language networks often are one).
    OnnxRuntimeModelSet::SessionShare share;
    // This first compiler is held back until the last loop, where it is stored with the four kinds
    // that have no compiler of their own in the stream.
    const DnnLabelCompiler* common = ReadLabelCompiler(input);
    if (common == nullptr)
        return fail(StatusCode::kArgumentError);

    // Reads one label compiler and one model set, and stores the model when there is one.
    const auto readGroup = [&](uint32_t kind, uint32_t language)
    {
        const DnnLabelCompiler* labelCompiler = ReadLabelCompiler(input);
        if (labelCompiler == nullptr)
            return StatusCode(StatusCode::kArgumentError);
        DnnModel* model = nullptr;
        const StatusCode status = ReadModel(input, settings, kind, language, share, model);
        if (!status.IsSuccess())
            return status;
        // Store fails when the key is taken, which happens when a language appears twice and both
        // entries have a model. An entry without a model is skipped, and its compiler merely stays
        // owned.
        if (model != nullptr && !Store(kind, language, model, labelCompiler))
            return StatusCode(StatusCode::kArgumentError);
        return StatusCode(StatusCode::kSuccess);
    };
    if (!languages.empty())
    {
        for (const uint32_t language : languages)
            if (const StatusCode status = readGroup(kDnnModelUniqueContext, language); !status.IsSuccess())
                return fail(status.GetCode());
        // Stored under language 0, the entry Find falls back to, so a lookup with any language
        // reaches the common network.
        if (const StatusCode status = readGroup(kDnnModelCommonContext, 0); !status.IsSuccess())
            return fail(status.GetCode());
    }
    // The order of this list is the order of the sets in the stream and must not be changed alone.
    for (const uint32_t kind : {kDnnModelFfnn, kDnnModelCnn1, kDnnModelCnn2, kDnnModelDurnn})
    {
        DnnModel* model = nullptr;
        if (const StatusCode status = ReadModel(input, settings, kind, 0, share, model); !status.IsSuccess())
            return fail(status.GetCode());
        if (model != nullptr)
            Store(kind, 0, model, common);
    }
    return StatusCode(StatusCode::kSuccess);
}

const DnnLabelCompiler* DnnOnnxRuntimeManager::ReadLabelCompiler(IInputStream& input)
{
    // The question text is taken whole before it is compiled: compiling from memory spares a chain
    // of stream calls per character, and the networks of a voice mostly share one text, which is
    // then compiled once and its compiler shared.
    uint64_t length = 0;
    input >> length;
    std::string text;
    constexpr uint64_t kPiece = 64 * 1024;
    // Grows the text by at most 64 KiB per step, so a wrong length cannot claim much more memory
    // than the stream delivers. If 150000 bytes are announced and 100000 exist, full reads give
    // 65536 and then 34464, and a read of 0 ends the loop. The second resize trims a short read.
    while (text.size() < length)
    {
        const uint64_t want = std::min(kPiece, length - text.size());
        const size_t had = text.size();
        text.resize(had + want);
        const uint64_t got = input.Read(text.data() + had, want);
        text.resize(had + got);
        if (got == 0)
            break;
    }
    // The whole text is compared, so two networks share a compiler exactly when their questions
    // are identical byte for byte. The returned pointer stays valid while the vectors grow, since
    // the compiler itself is on the heap.
    for (const auto& [compiledText, compiler] : compiledTexts_)
        if (compiledText == text)
            return compiler;
    labelCompilers_.push_back(std::make_unique<DnnLabelCompiler>(analyzer_, patternPool_));
    DnnLabelCompiler* labelCompiler = labelCompilers_.back().get();
    MemoryStream image;
    WriteExactly(image, text.data(), text.size());
    image.Rewind();
    if (!labelCompiler->CompileText(image).IsSuccess())
        return nullptr;
    // Recorded after a successful compile, so a later network with the same text cannot be handed
    // a compiler that failed.
    compiledTexts_.emplace_back(std::move(text), labelCompiler);
    return labelCompiler;
}

StatusCode DnnOnnxRuntimeManager::ReadModel(IInputStream& input, const Configuration& settings, uint32_t kind,
                                            uint32_t language, OnnxRuntimeModelSet::SessionShare& share,
                                            DnnModel*& model)
{
    model = nullptr;
    // Owned before reading, so that what a failed read leaves is released with the manager.
    modelSets_.push_back(std::make_unique<OnnxRuntimeModelSet>());
    OnnxRuntimeModelSet* modelSet = modelSets_.back().get();
    modelSet->FromStream(input, &share);
    if (modelSet->GetSize() == 0)
    {
        modelSets_.pop_back();
        return StatusCode(StatusCode::kSuccess);
    }
    auto processor = std::make_unique<Processor>(modelSet);
    auto dnnModel = std::make_unique<DnnModel>();
    // Settings that do not describe the model make it count as absent: the set is dropped and
    // success returned with model still null. The set has been read by then, so the stream stands
    // at the next item.
    if (!dnnModel->Set(BuildModelName(kind, language), processor.get(), settings, IsSegmentedDnnModelKind(kind))
             .IsSuccess())
    {
        modelSets_.pop_back();
        return StatusCode(StatusCode::kSuccess);
    }
    // The runner copies whole tensors, so a model must take exactly one segment in and give exactly
    // one segment out of the sizes its settings declare.
    const OnnxRuntimeWrapper& runner = modelSet->GetModel(0);
    if (runner.GetInputCount() != 1 || runner.GetOutputCount() != 1 ||
        runner.GetInputElementCount(0) != dnnModel->GetInputSegmentSize() ||
        runner.GetOutputElementCount(0) != dnnModel->GetOutputSegmentSize())
        return StatusCode(StatusCode::kStreamError);
    // Moving the owners does not move the objects, so the processor pointer that Set stored in the
    // model remains valid.
    processors_.push_back(std::move(processor));
    models_.push_back(std::move(dnnModel));
    model = models_.back().get();
    return StatusCode(StatusCode::kSuccess);
}

bool DnnOnnxRuntimeManager::Store(uint32_t kind, uint32_t language, DnnModel* model,
                                  const DnnLabelCompiler* labelCompiler)
{
    Module module;
    module.model = model;
    module.labelCompiler = labelCompiler;
    // emplace never replaces an entry; a taken key gives false and the first module stays.
    return table_.emplace(Key(static_cast<int32_t>(kind), static_cast<int32_t>(language)), module).second;
}

const DnnOnnxRuntimeManager::Module* DnnOnnxRuntimeManager::Find(int32_t kind, int32_t language) const
{
    auto found = table_.find(Key(kind, language));
    // If (kind, 3) is not stored, (kind, 0) is tried. A request for language 0 has no second
    // chance.
    if (found == table_.end() && language != 0)
        found = table_.find(Key(kind, 0));
    return found != table_.end() ? &found->second : nullptr;
}

DnnModel* DnnOnnxRuntimeManager::GetModel(int32_t kind, int32_t language)
{
    const Module* module = Find(kind, language);
    return module != nullptr ? module->model : nullptr;
}

const DnnModel* DnnOnnxRuntimeManager::GetModel(int32_t kind, int32_t language) const
{
    const Module* module = Find(kind, language);
    return module != nullptr ? module->model : nullptr;
}

const DnnLabelCompiler* DnnOnnxRuntimeManager::GetLabelCompiler(int32_t kind, int32_t language) const
{
    const Module* module = Find(kind, language);
    return module != nullptr ? module->labelCompiler : nullptr;
}

void DnnOnnxRuntimeManager::Clear()
{
    // Users go before what they point to: the table refers to models and compilers, models to
    // processors, processors to model sets. Keep this order when adding a member.
    table_.clear();
    models_.clear();
    processors_.clear();
    compiledTexts_.clear();
    labelCompilers_.clear();
    modelSets_.clear();
}

} // namespace hvsinger2
