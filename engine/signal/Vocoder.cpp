/*
 * Drives a synthesis filter through two paths. Read pulls the excitation for whole frames and
 * filters it in place, while ReadPartOfFrame filters samples the caller supplies in pieces. Both
 * take their cepstrum and all-pass constant through ReadParameters, which leaves the three sources
 * and position_ on the same frame even when one source runs short. The filter's memory is shared
 * by both paths and survives consecutive reads; a real move or a Close resets it. Open must come
 * before reading or seeking.
 */
#include "engine/signal/Vocoder.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <stdexcept>
#include <utility>

namespace hvsinger2
{

Vocoder::Vocoder(IVocoderFilter* filter, IRandomAccessParameter<double>* excitation,
                 IRandomAccessParameter<double>* mgc, IRandomAccessParameter<double>* alpha, uint64_t mgcDimension)
    : filter_(filter), excitation_(excitation), mgc_(mgc), alpha_(alpha), mgcDimension_(mgcDimension)
{
    if (filter == nullptr || excitation == nullptr || mgc == nullptr || alpha == nullptr)
    {
        throw std::invalid_argument("Vocoder::Vocoder() Null pointer.");
    }
}

// The filter is not owned but is still reset here, so it has to outlive this object.
Vocoder::~Vocoder()
{
    filter_->Reset();
}

bool Vocoder::Open(const ILabel& labels)
{
    if (labels_ != nullptr)
    {
        Close();
    }
    labels_ = &labels;
    // The first source that fails to open ends the chain and the later ones are not tried. labels_
    // is already set by then, so the next Open closes all three first.
    return excitation_->Open(labels) && mgc_->Open(labels) && alpha_->Open(labels);
}

void Vocoder::Close()
{
    alpha_->Close();
    mgc_->Close();
    excitation_->Close();
    position_ = 0;
    labels_ = nullptr;
    filter_->Reset();
    partFrame_ = -1;
    partMgc_.clear();
}

int64_t Vocoder::GetPosition()
{
    if (labels_ == nullptr)
    {
        throw SynthesizerException("Vocoder::GetPosition() Not opened.");
    }
    return static_cast<int64_t>(position_);
}

int64_t Vocoder::Seek(int32_t offset, int32_t origin)
{
    if (labels_ == nullptr)
    {
        throw SynthesizerException("Vocoder::Seek() Not opened.");
    }
    const uint64_t target = ComputeSeekPosition(position_, offset, origin);
    // A seek to the current frame changes nothing, so the filter keeps its memory and consecutive
    // reads join without a break.
    if (target != position_)
    {
        const auto expected = static_cast<int64_t>(target);
        // The same relative move is passed on to the sources, which works because they stand on
        // position_ too; a source that lands elsewhere is an error.
        if (mgc_->Seek(offset, origin) != expected)
        {
            throw SynthesizerException("Vocoder::Seek() Failed to seek filter parameter generator.");
        }
        if (excitation_->Seek(offset, origin) != expected)
        {
            throw SynthesizerException("Vocoder::Seek() Failed to seek excitation generator.");
        }
        if (alpha_->Seek(offset, origin) != expected)
        {
            throw SynthesizerException("Vocoder::Seek() Failed to seek alpha generator.");
        }
        filter_->Reset();
        // The reset ended the glide of the frame in progress, so ReadPartOfFrame has to start its
        // frame again even if it is the same one.
        partFrame_ = -1;
    }
    position_ = target;
    return static_cast<int64_t>(position_);
}

std::unique_ptr<StageState> Vocoder::SaveState() const
{
    const auto* filter = dynamic_cast<const IStateCarrier*>(filter_);
    std::unique_ptr<StageState> kept = filter == nullptr ? nullptr : filter->SaveState();
    if (kept == nullptr)
        return nullptr;
    // The size is taken before kept is moved into the state below. A cepstrum of 40 values adds
    // 320 bytes to the filter's own.
    const uint64_t bytes = kept->GetBytes() + partMgc_.size() * sizeof(double);
    return std::make_unique<StageStateOf<State>>(State{std::move(kept), partFrame_, partMgc_, partAlpha_}, bytes);
}

void Vocoder::RestoreState(const StageState& state)
{
    const State& kept = StageStateOf<State>::From(state);
    auto* filter = dynamic_cast<IStateCarrier*>(filter_);
    if (filter == nullptr)
        throw std::invalid_argument("Vocoder::RestoreState() The filter keeps no state.");
    filter->RestoreState(*kept.filter);
    partFrame_ = kept.partFrame;
    partMgc_ = kept.partMgc;
    partAlpha_ = kept.partAlpha;
}

// Reads up to count frames and returns how many all sources could give. Sources read earlier are
// moved back to the shortest one: with 8 cepstra, 6 alphas and 5 excitation frames, the cepstrum
// goes back to position_ + 6, then both go to position_ + 5, and 5 is returned. position_ is
// advanced last, since those targets count from the old value.
uint64_t Vocoder::ReadParameters(uint64_t count, IParameters<double>* excitation)
{
    mgcBuffer_.Resize(count, mgcDimension_);
    uint64_t m = mgc_->Read(count, mgcBuffer_);
    if (m == 0)
    {
        return 0;
    }
    alphaBuffer_.Resize(m, 1);
    const uint64_t k = alpha_->Read(m, alphaBuffer_);
    if (k != m)
    {
        SeekToFrame(*mgc_, position_ + k);
        m = k;
        if (m == 0)
        {
            return 0;
        }
    }
    if (excitation != nullptr)
    {
        const uint64_t e = excitation_->Read(m, *excitation);
        if (e != m)
        {
            SeekToFrame(*alpha_, position_ + e);
            SeekToFrame(*mgc_, position_ + e);
            m = e;
            if (m == 0)
            {
                return 0;
            }
        }
    }
    else if (!SeekToFrame(*excitation_, position_ + m))
    {
        throw SynthesizerException("Vocoder::ReadParameters() Failed to seek excitation.");
    }
    position_ += m;
    return m;
}

uint64_t Vocoder::Read(uint64_t count, IParameters<double>& out)
{
    if (labels_ == nullptr)
    {
        throw SynthesizerException("Vocoder::Read() Not opened.");
    }
    if (count == 0)
    {
        return 0;
    }
    const uint64_t samplesPerFrame = out.GetVectorLength();
    if (samplesPerFrame == 0)
    {
        throw SynthesizerException("Vocoder::Read() Dimension of parameters is wrong.");
    }
    const uint64_t n = ReadParameters(count, &out);
    for (uint64_t i = 0; i < n; ++i)
    {
        filter_->SetAlpha(alphaBuffer_.GetVector(i)[0]);
        filter_->StartFrame(mgcBuffer_.GetVector(i), samplesPerFrame, 0);
        filter_->Filter(samplesPerFrame, out.GetVector(i));
        filter_->FinishFrame();
    }
    return n;
}

uint64_t Vocoder::ReadPartOfFrame(uint64_t frameIndex, uint64_t offsetInFrame, uint64_t count, uint64_t framePeriod,
                                  double* samples)
{
    if (labels_ == nullptr)
    {
        throw SynthesizerException("Vocoder::ReadPartOfFrame() Not opened.");
    }
    if (count == 0)
    {
        return 0;
    }
    // Further pieces of the same frame go straight to the filter, which carries on from where the
    // last piece ended.
    if (static_cast<int64_t>(frameIndex) != partFrame_)
    {
        // Seek takes a 32-bit offset, so larger frame numbers are refused before the cast. Reading
        // frame 20 leaves position_ at 21, so going on to frame 21 does not reset the filter,
        // whereas a jump to frame 40 does.
        if (frameIndex > static_cast<uint64_t>(INT32_MAX) ||
            Seek(static_cast<int32_t>(frameIndex), FROM_BEGIN) != static_cast<int64_t>(frameIndex))
        {
            return 0;
        }
        if (ReadParameters(1, nullptr) != 1)
        {
            return 0;
        }
        partMgc_.assign(mgcBuffer_.GetVector(0), mgcBuffer_.GetVector(0) + mgcDimension_);
        partAlpha_ = alphaBuffer_.GetVector(0)[0];
        // Set after Seek, which may have put -1 here.
        partFrame_ = static_cast<int64_t>(frameIndex);
        // The end of a frame read in pieces is not known in advance, so the previous frame is
        // finished when the next one starts.
        filter_->FinishFrame();
        filter_->SetAlpha(partAlpha_);
        filter_->StartFrame(partMgc_.data(), framePeriod, offsetInFrame);
    }
    filter_->Filter(count, samples);
    return count;
}

} // namespace hvsinger2
