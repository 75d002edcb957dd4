/*
 * Feeds a neural vocoder runner from two stages: latent rows, one per frame, and excitation
 * samples, which serve as both of the runner's last two arguments. The frame side passes seeks and
 * reads on to the latent stage and keeps its own position, which must stay equal to that stage's.
 * The sample side fills its base class's cache with runs of excitation frames.
 */
#include "engine/signal/ExcitationPrenet.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/stages/VectorParameterWrapper.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

ExcitationPrenet::FrameFeatureGenerator::FrameFeatureGenerator(IRandomAccessParameter<double>* latent,
                                                               uint64_t latentDimension)
    : latent_(latent), latentDimension_(latent != nullptr ? latentDimension : 0)
{
}

bool ExcitationPrenet::FrameFeatureGenerator::Open(const ILabel& labels)
{
    position_ = 0;
    // Only the address is kept, so the labels must outlive the open state; null means not opened.
    // It stays set even when the latent stage refuses.
    labels_ = &labels;
    return latent_ == nullptr || latent_->Open(labels);
}

void ExcitationPrenet::FrameFeatureGenerator::Close()
{
    if (latent_ != nullptr)
        latent_->Close();
    position_ = 0;
    labels_ = nullptr;
}

int64_t ExcitationPrenet::FrameFeatureGenerator::Seek(int32_t offset, int32_t origin)
{
    if (labels_ == nullptr)
        throw SynthesizerException("FrameFeatureGenerator::Seek() Not opened.");
    const uint64_t target = ComputeSeekPosition(position_, offset, origin);
    // The latent stage gets the same offset and origin, so a relative move reaches the target only
    // while both positions agree. position_ changes only after this check.
    if (latent_ != nullptr && static_cast<uint64_t>(latent_->Seek(offset, origin)) != target)
        throw SynthesizerException("FrameFeatureGenerator::Seek() Failed to seek latent variable generator.");
    position_ = target;
    return static_cast<int64_t>(position_);
}

int64_t ExcitationPrenet::FrameFeatureGenerator::GetPosition()
{
    if (labels_ == nullptr)
        throw SynthesizerException("FrameFeatureGenerator::GetPosition() Not opened.");
    return static_cast<int64_t>(position_);
}

uint64_t ExcitationPrenet::FrameFeatureGenerator::Read(uint64_t count, IParameters<double>& out)
{
    if (labels_ == nullptr)
        throw SynthesizerException("FrameFeatureGenerator::Read() Not opened.");
    if (count == 0)
        return 0;
    if (latent_ != nullptr)
    {
        // Rows of another length would be written past the model's frame features.
        if (out.GetVectorLength() != latentDimension_)
            throw SynthesizerException("FrameFeatureGenerator::Read() Dimension of parameters is wrong.");
        // May deliver fewer rows than asked. Without a latent stage the full count is reported and
        // `out` stays untouched.
        count = latent_->Read(count, out);
    }
    position_ += count;
    // Sets the latent stage to position_ again, so that the next relative Seek starts from the
    // same frame in both.
    if (latent_ != nullptr && !SeekToFrame(*latent_, position_))
        throw SynthesizerException("FrameFeatureGenerator::Seek() Failed to seek latent variable generator.");
    return count;
}

ExcitationPrenet::SampleFeatureGenerator::SampleFeatureGenerator(IRandomAccessParameter<double>* excitation,
                                                                 uint64_t framePeriod)
    : CachedSampleFeatures(excitation, "ExcitationPrenet::SampleFeatureGenerator", framePeriod)
{
    if (excitation == nullptr)
        throw std::invalid_argument("ExcitationPrenet::SampleFeatureGenerator() Null pointer.");
}

bool ExcitationPrenet::SampleFeatureGenerator::Fill(uint64_t frames)
{
    if (!SeekToFrame(Source(), Position()))
        throw SynthesizerException(
            "ExcitationPrenet::SampleFeatureGenerator::Read() Failed to seek excitation generator.");
    VectorParameterWrapper<double> rows(CacheFor(frames, 1), Width());
    const uint64_t got = Source().Read(frames, rows);
    if (got == 0)
        return false;
    // Only delivered rows become readable: 8 asked for and 5 given means 5 cached.
    SetCached(got);
    return true;
}

// The base is built before the two members, so it gets references to objects whose constructors
// have not run yet; its constructor may keep them but must not read through them.
ExcitationPrenet::ExcitationPrenet(const NeuralVocoderModel& model, IRandomAccessParameter<double>* excitation,
                                   IRandomAccessParameter<double>* latent, uint64_t latentDimension)
    : NeuralVocoderRunner(model, "ExcitationPrenet", frameFeatures_, sampleFeatures_, sampleFeatures_),
      frameFeatures_(latent, latentDimension), sampleFeatures_(excitation, model.GetFramePeriod())
{
}

} // namespace hvsinger2
