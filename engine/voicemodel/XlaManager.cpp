/*
 * Runs a voice's models through a native library: Load opens the library, starts an instance in
 * it, reads the label compiler and wraps each run function in a Processor that a DnnModel calls.
 * The instance handle ties the steps together, since every Processor passes it on and Clear gives
 * it back. Clear begins every Load and also ends the ones that fail after the library is open.
 */
#include "engine/voicemodel/XlaManager.h"

#include "engine/voicemodel/ModelName.h"
#include "engine/voicemodel/VoiceLibrary.h"

namespace hvsinger2
{
namespace
{

const char* RunExportOf(uint32_t kind)
{
    switch (kind)
    {
    case kDnnModelFfnn:
        return "RunFFNN";
    case kDnnModelCnn1:
        return "RunCNN1";
    case kDnnModelCnn2:
        return "RunCNN2";
    case kDnnModelDurnn:
        return "RunDURNN";
    default:
        return nullptr;
    }
}

} // namespace

XlaManager::XlaManager(const LabelAnalyzer* analyzer, LabelPatternPool* patternPool)
    : labelCompiler_(analyzer, patternPool)
{
}

XlaManager::~XlaManager()
{
    // Named with its class because a destructor's virtual calls do not reach a derived override.
    XlaManager::Clear();
}

StatusCode XlaManager::Load(const Configuration& settings, IInputStream& input, const std::string& libraryName,
                            int32_t threads, const std::vector<std::string>& libraryFolders)
{
    Clear();
    // Clear finalizes the instance too once handle_ is set, so later failures need no cleanup of
    // their own.
    const auto fail = [this](uint8_t code)
    {
        Clear();
        return StatusCode(code);
    };
    if (const StatusCode status = LoadVoiceLibrary(library_, libraryName, libraryFolders); !status.IsSuccess())
        return status;
    auto initialize = reinterpret_cast<InitializeFunction>(library_.GetFunction("Initialize"));
    if (initialize == nullptr)
        return fail(StatusCode::kArgumentError);
    char buffer[kLibraryHandleBufferSize] = {};
    if (initialize(threads, buffer) == 0)
        return fail(StatusCode::kArgumentError);
    handle_ = ReadLibraryHandle(buffer);
    if (handle_ == 0)
        return fail(StatusCode::kArgumentError);
    if (!labelCompiler_.FromStream(input).IsSuccess())
        return fail(StatusCode::kStreamError);
    for (const uint32_t kind : {kDnnModelFfnn, kDnnModelCnn1, kDnnModelCnn2})
        if (!MakeModel(kind, settings))
            return fail(StatusCode::kArgumentError);
    // The result is ignored because this kind is optional; without it GetModel finds no entry and
    // returns null.
    MakeModel(kDnnModelDurnn, settings);
    return StatusCode(StatusCode::kSuccess);
}

bool XlaManager::MakeModel(uint32_t kind, const Configuration& settings)
{
    const char* exportName = RunExportOf(kind);
    auto run = exportName != nullptr ? reinterpret_cast<RunFunction>(library_.GetFunction(exportName)) : nullptr;
    if (run == nullptr)
        return false;
    // Held by pointer, so the address the model is given stays valid when processors_ grows.
    auto processor = std::make_unique<Processor>(handle_, run);
    auto model = std::make_unique<DnnModel>();
    // Nothing is stored until Set succeeds, so a refused model leaves no entry behind.
    if (!model->Set(BuildModelName(kind, 0), processor.get(), settings, IsSegmentedDnnModelKind(kind)).IsSuccess())
        return false;
    runFunctions_.push_back(run);
    processors_.push_back(std::move(processor));
    models_.push_back(std::move(model));
    table_[static_cast<int32_t>(kind)] = models_.back().get();
    return true;
}

void XlaManager::Clear()
{
    // Finalize lives in the library, so it must be looked up and called before Free.
    if (handle_ != 0)
        if (auto finalize = reinterpret_cast<FinalizeFunction>(library_.GetFunction("Finalize")))
            finalize(handle_);
    // Also without a handle: a library that failed to initialise is not kept loaded.
    library_.Free();
    // Users go before what they point to: the table before the models, the models before their
    // processors.
    table_.clear();
    models_.clear();
    processors_.clear();
    runFunctions_.clear();
    labelCompiler_.Clear();
    handle_ = 0;
}

DnnModel* XlaManager::GetModel(int32_t kind, int32_t)
{
    const auto found = table_.find(kind);
    return found != table_.end() ? found->second : nullptr;
}

const DnnModel* XlaManager::GetModel(int32_t kind, int32_t) const
{
    const auto found = table_.find(kind);
    return found != table_.end() ? found->second : nullptr;
}

const DnnLabelCompiler* XlaManager::GetLabelCompiler(int32_t, int32_t) const
{
    return &labelCompiler_;
}

} // namespace hvsinger2
