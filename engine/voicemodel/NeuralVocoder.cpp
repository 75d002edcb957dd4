/*
 * Turns the vocoder section of a voice file into a network that can be run. Load resets the object
 * and lets ReadSettings parse the settings, check the sizes of one segment and create the module
 * that the runtime setting selects. The settings must come off the stream first, because the ONNX
 * Runtime branch reads its model set from what follows them. module_ owns the network, while
 * model_ holds only a raw pointer to it beside the sizes, so both are set and cleared together.
 */
#include "engine/voicemodel/NeuralVocoder.h"

#include "engine/foundation/Configuration.h"
#include "engine/foundation/FormattedInput.h"
#include "engine/foundation/StringUtil.h"
#include "engine/voicemodel/NeuralVocoderModule.h"
#include "engine/voicemodel/NeuralVocoderOnnxRuntimeModule.h"

#include <limits>
#include <thread>

namespace hvsinger2
{
namespace
{

// The library interface takes the segment length and the frame period as int32_t, so larger values
// are turned away before the casts: 2147483647 passes, 2147483648 does not.
bool FitsInt32(uint64_t value)
{
    return value <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
}

} // namespace

NeuralVocoder::~NeuralVocoder()
{
    Clear();
}

void NeuralVocoder::Clear()
{
    if (module_ != nullptr)
        module_->Finalize();
    // model_ keeps its raw pointer to the module until the next statement, so no run may be under
    // way while Clear is called.
    module_.reset();
    model_.Clear();
    type_ = 0;
    gamma_ = 0;
    alpha_ = kDefaultAlpha;
    minAlpha_ = kDefaultMinAlpha;
    maxAlpha_ = kDefaultMaxAlpha;
    featureNames_.clear();
    featureDimensions_.clear();
}

StatusCode NeuralVocoder::Load(IInputStream& input, const std::vector<std::string>& libraryFolders)
{
    // ReadSettings appends to featureDimensions_, so a repeated Load has to start from empty
    // lists; this also gives up the earlier network before a new one is created.
    Clear();
    try
    {
        return ReadSettings(input, libraryFolders);
    }
    catch (const StreamException&)
    {
        return StatusCode(StatusCode::kStreamError);
    }
}

StatusCode NeuralVocoder::ReadSettings(IInputStream& input, const std::vector<std::string>& libraryFolders)
{
    const StatusCode refused(StatusCode::kStreamError);
    Configuration settings;
    settings.FromStream(input);

    const std::string type = settings.GetValue("NEURAL_VOCODER_TYPE");
    type_ = static_cast<uint8_t>(FormattedInputToUInt64(type) & 0xff);
    if (type.empty() || type_ == 0)
    {
        Clear();
        return StatusCode(StatusCode::kSuccess);
    }
    settings.GetUInt64("GAMMA", 0, gamma_);
    settings.GetDouble("ALPHA", kDefaultAlpha, alpha_);
    settings.GetDouble("MIN_ALPHA", kDefaultMinAlpha, minAlpha_);
    settings.GetDouble("MAX_ALPHA", kDefaultMaxAlpha, maxAlpha_);

    std::vector<std::string> dimensions;
    Configuration::ListGetter names(featureNames_, ',');
    Configuration::ListGetter dimensionItems(dimensions, ',');
    settings.GetList("ACOUSTIC_FEATURES", names);
    settings.GetList("ACOUSTIC_FEATURE_DIMENSIONS", dimensionItems);
    // Names and dimensions are paired by index, so lists of different lengths cannot be matched
    // up.
    if (featureNames_.size() != dimensions.size())
        return refused;
    uint64_t dimensionSum = 0;
    for (size_t i = 0; i < featureNames_.size(); ++i)
    {
        Trim(featureNames_[i]);
        featureDimensions_.push_back(FormattedInputToUInt64(dimensions[i]));
        dimensionSum += featureDimensions_.back();
    }

    uint64_t frameDimension = 0, sampleDimension = 0, recurrentDimension = 0, samplingFrequency = 0;
    uint64_t framePeriod = 0, segmentLength = 0, leftMargin = 0, rightMargin = 0;
    // Without an explicit setting the frame dimension is the sum of the acoustic dimensions plus
    // one: 60, 1 and 5 give 67.
    settings.GetUInt64("FRAME_FEATURE_DIMENSION", dimensionSum + 1, frameDimension);
    settings.GetUInt64("SAMPLE_FEATURE_DIMENSION", 0, sampleDimension);
    settings.GetUInt64("RECURRENT_FEATURE_DIMENSION", 0, recurrentDimension);
    settings.GetUInt64("SAMPLING_FREQUENCY", 0, samplingFrequency);
    settings.GetUInt64("FRAME_PERIOD", 0, framePeriod);
    settings.GetUInt64("SEGMENT_LENGTH", 0, segmentLength);
    settings.GetUInt64("LEFT_MARGIN_LENGTH", 0, leftMargin);
    settings.GetUInt64("RIGHT_MARGIN_LENGTH", 0, rightMargin);
    // The margins must leave at least one frame of output. Comparing with the remaining length,
    // not with a sum of margins, keeps the unsigned arithmetic from wrapping: for length 10 and
    // left margin 3, a right margin of 6 passes and leaves one frame, while 7 is refused.
    if (segmentLength == 0 || leftMargin >= segmentLength || rightMargin >= segmentLength - leftMargin)
        return refused;
    // Segments whose arrays cannot be addressed are refused as well.
    uint64_t size = 0;
    // The third product continues from segmentLength * framePeriod, which the second leaves in
    // size, so the order matters. The output length needs no check of its own, as it is at most
    // that second product.
    if (__builtin_mul_overflow(segmentLength, frameDimension, &size) ||
        __builtin_mul_overflow(segmentLength, framePeriod, &size) ||
        __builtin_mul_overflow(size, sampleDimension, &size))
        return refused;

    const std::string runtime = settings.GetValue("RUNTIME_TYPE");
    std::unique_ptr<INeuralVocoderModule> module;
    if (runtime.empty() || runtime == "dynamic_library")
    {
        const std::string libraryName = settings.GetValue("LIBRARY_NAME");
        if (libraryName.empty() || !FitsInt32(segmentLength) || !FitsInt32(framePeriod))
        {
            Clear();
            return refused;
        }
        auto library = std::make_unique<NeuralVocoderModule>();
        if (!library->Initialize(libraryName, GetNeuralVocoderThreadCount(std::thread::hardware_concurrency()),
                                 static_cast<int32_t>(segmentLength), static_cast<int32_t>(framePeriod),
                                 libraryFolders))
        {
            Clear();
            return refused;
        }
        module = std::move(library);
    }
    else if (runtime == "onnxruntime")
    {
        auto network = std::make_unique<NeuralVocoderOnnxRuntimeModule>();
        // The returned status is always success; failures arrive as exceptions, and a
        // StreamException becomes a stream error in Load.
        network->Load(input);
        // The runner copies whole tensors, so they must hold exactly one segment of these sizes.
        if (!network->Accepts(segmentLength * framePeriod * sampleDimension, segmentLength * frameDimension,
                              (segmentLength - leftMargin - rightMargin) * framePeriod))
            return refused;
        module = std::move(network);
    }
    else
    {
        return refused;
    }
    // The module is stored only after every check has passed; on an earlier return the local
    // pointer destroys it. Ownership moves first, then model_ borrows the pointer.
    module_ = std::move(module);
    model_.Set(module_.get(), frameDimension, sampleDimension, recurrentDimension, samplingFrequency, framePeriod,
               segmentLength, leftMargin, rightMargin);
    return StatusCode(StatusCode::kSuccess);
}

} // namespace hvsinger2
