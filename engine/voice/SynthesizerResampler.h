#pragma once
// The synthesizer's samples at the output sampling frequency the caller chose. Conversion hides the
// resampler's delay: output sample 0 lines up with synthesizer sample 0, and the delayed tail is
// pushed out with zeros once the synthesizer reaches the end of the score. A seek gives the samples
// a read in sequence from the start gives: the filter sees only the input of its own length, and its
// phase repeats after a fixed number of input samples, so the conversion starts again on such a
// sample far enough before the target and reads on to it. For a synthesizer that sings over a given
// excitation, the excitation is converted to the synthesizer's frequency on the way in (its seeks
// restart the conversion at the target, since the excitation before it is not given again). Work
// vectors are members and keep their storage from block to block.

#include "engine/score/StatusCode.h"
#include "engine/voice/Resampler.h"
#include "engine/voice/SampleSynthesizer.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class SynthesizerResampler : public IRandomAccessSample
{
public:
    static constexpr uint64_t kMaxSamplingFrequency = 192000;

    // `converter` is not owned and must outlive the resampler.
    explicit SynthesizerResampler(ISampleSynthesizer& converter);

    // Sets up conversion from the synthesizer's frequency to `outputRate`: 0, or 1 when speexdsp
    // refuses it (the resampler then stays unusable until a later successful call).
    StatusCode Initialize(uint64_t outputRate);
    // False for a rate below 1, above 192000 or below the frame period, and when the new conversion
    // cannot be set up. Keeps the output position.
    bool SetSamplingFrequency(uint64_t rate);
    // The output frequency.
    uint64_t GetSamplingFrequency();
    // Output samples per synthesizer frame, rounded: the length of the synthesis loop's blocks.
    uint64_t GetBlockSize();

    bool Open(const ILabelWithTime& labels) override;
    void Close() override;
    uint64_t Read(uint64_t count, double* buffer, uint64_t excitationCount) override;
    uint64_t Seek(int64_t offset, int32_t origin) override;
    uint64_t GetPosition() override { return outputPosition_; }
    // How many synthesizer samples before a target a seek reads at most (0 at the synthesizer's rate).
    uint64_t GetSeekLead() const;

private:
    bool IsConverting() const;
    // Back to the start of the output, unprimed, nothing pending.
    void Restart();
    void Lookahead();
    // Undoes the lookahead of the last priming on the converter; false when it lands elsewhere.
    bool MoveConverterBack();
    // Starts the conversion again at a synthesizer sample where the filter's phase is the one of a
    // read from the start, early enough that the filter has forgotten what came before, and reads
    // on to output sample `target`.
    void RestartBefore(uint64_t target);
    // The synthesizer samples after which the filter's phase repeats, and the output samples they give.
    uint64_t InputPeriod() const;
    uint64_t OutputPeriod() const;
    void Resample(Resampler& resampler, const float* input, uint64_t count, uint64_t capacity,
                  std::vector<float>& output, const char* failure);

    ISampleSynthesizer& converter_;
    Resampler excitationResampler_;
    Resampler outputResampler_;
    uint64_t endSample_ = 0;
    uint64_t outputPosition_ = 0;
    uint64_t primedCount_ = 0;
    bool primed_ = false;
    bool flushed_ = false;
    std::vector<double> synthesizerBlock_;
    std::vector<float> excitationInput_;
    std::vector<float> excitationQueue_;
    std::vector<float> resamplerInput_;
    std::vector<float> resamplerOutput_;
    std::vector<float> pendingOutput_;
    std::vector<double> passedOutput_;
};

} // namespace hvsinger2
