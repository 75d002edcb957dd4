#include "engine/signal/ExcitationPrenet.h"

#include "engine/synthesis/stages/StageSeek.h"
#include "engine/synthesis/stages/VectorParameterWrapper.h"
#include "engine/voice/base/SeekPosition.h"
#include "engine/voice/base/SynthesizerException.h"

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
        count = latent_->Read(count, out);
    }
    position_ += count;
    if (latent_ != nullptr && !SeekToFrame(*latent_, position_))
        throw SynthesizerException("FrameFeatureGenerator::Seek() Failed to seek latent variable generator.");
    return count;
}

ExcitationPrenet::SampleFeatureGenerator::SampleFeatureGenerator(IRandomAccessParameter<double>* excitation,
                                                                 uint64_t framePeriod)
    : excitation_(excitation), framePeriod_(framePeriod)
{
    if (excitation == nullptr)
        throw std::invalid_argument("ExcitationPrenet::SampleFeatureGenerator() Null pointer.");
}

bool ExcitationPrenet::SampleFeatureGenerator::Open(const ILabel& labels)
{
    position_ = 0;
    labels_ = &labels;
    return excitation_->Open(labels);
}

void ExcitationPrenet::SampleFeatureGenerator::Close()
{
    excitation_->Close();
    position_ = 0;
    labels_ = nullptr;
}

int64_t ExcitationPrenet::SampleFeatureGenerator::Seek(int32_t offset, int32_t origin)
{
    if (labels_ == nullptr)
        throw SynthesizerException("ExcitationPrenet::SampleFeatureGenerator::Seek() Not opened.");
    const uint64_t target = ComputeSeekPosition(position_, offset, origin);
    if (target == position_)
        return static_cast<int64_t>(position_);
    const uint64_t cacheStart = position_ - cacheIndex_;
    if (target < cacheStart || target > cacheStart + cacheFrames_)
        ReleaseCache();
    else
        cacheIndex_ = target - cacheStart;
    position_ = target;
    return static_cast<int64_t>(position_);
}

int64_t ExcitationPrenet::SampleFeatureGenerator::GetPosition()
{
    if (labels_ == nullptr)
        throw SynthesizerException("ExcitationPrenet::SampleFeatureGenerator::GetPosition() Not opened.");
    return static_cast<int64_t>(position_);
}

void ExcitationPrenet::SampleFeatureGenerator::ReleaseCache()
{
    cacheIndex_ = 0;
    cacheFrames_ = 0;
}

uint64_t ExcitationPrenet::SampleFeatureGenerator::Read(uint64_t count, IParameters<double>& out)
{
    if (labels_ == nullptr)
        throw SynthesizerException("ExcitationPrenet::SampleFeatureGenerator::Read() Not opened.");
    if (count != 0 && out.GetVectorLength() != framePeriod_)
        throw SynthesizerException("ExcitationPrenet::SampleFeatureGenerator::Read() Dimension of parameters is wrong.");
    uint64_t delivered = 0;
    while (delivered < count)
    {
        if (cacheIndex_ < cacheFrames_)
        {
            const double* frame = cache_.data() + cacheIndex_ * framePeriod_;
            std::copy(frame, frame + framePeriod_, out.GetVector(delivered));
            ++delivered;
            ++position_;
            ++cacheIndex_;
            continue;
        }
        if (!SeekToFrame(*excitation_, position_))
            throw SynthesizerException(
                "ExcitationPrenet::SampleFeatureGenerator::Read() Failed to seek excitation generator.");
        const uint64_t wanted = count - delivered;
        cache_.resize(wanted * framePeriod_ + 1);
        VectorParameterWrapper<double> frames(cache_.data(), framePeriod_);
        const uint64_t got = excitation_->Read(wanted, frames);
        if (got == 0)
            break;
        cacheIndex_ = 0;
        cacheFrames_ = got;
    }
    return delivered;
}

ExcitationPrenet::ExcitationPrenet(const NeuralVocoderModel& model, IRandomAccessParameter<double>* excitation,
                                   IRandomAccessParameter<double>* latent, uint64_t latentDimension)
    : NeuralVocoderRunner(model, "ExcitationPrenet", frameFeatures_, sampleFeatures_, sampleFeatures_),
      frameFeatures_(latent, latentDimension), sampleFeatures_(excitation, model.GetFramePeriod())
{
}

} // namespace hvsinger2
