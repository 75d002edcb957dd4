// The vocoder chains that end the synthesizer's graph: the named acoustic stages become samples,
// either through the MLSA vocoder filtering an excitation or through the voice's vocoder network,
// and both share one output treatment (fade-out, equalizer, volume per style, prefetching ahead of
// the reader, skipped frames written as silence).

#include "engine/signal/BasicNeuralVocoder.h"
#include "engine/signal/Equalizer.h"
#include "engine/signal/FadeOutMaker.h"
#include "engine/signal/MlsaFilter.h"
#include "engine/signal/Vocoder.h"
#include "engine/stages/StyleParameterStages.h"
#include "engine/synthesis/DnnSynthesizer.h"

#include <cmath>
#include <memory>

namespace hvsinger2
{
namespace
{

// Skipped frames of the waveform are silence.
constexpr double kSkippedSample = 0.0;

uint64_t PrefetchFrames(const DnnVoice& voice, double seconds)
{
    return static_cast<uint64_t>(
        std::trunc(static_cast<double>(voice.samplingFrequency) * seconds / static_cast<double>(voice.framePeriod)));
}

} // namespace

DnnSynthesizer::Stage* DnnSynthesizer::AttachVocoderParameter(Stage* source, const std::string& name)
{
    return AttachParameterChanger(GetVocoderParameters(), source, name);
}

DnnSynthesizer::Stage* DnnSynthesizer::FadeAndEqualize(Stage* head, const SynthesisConfiguration& configuration)
{
    if (head != nullptr && configuration.fadeOutFrames != 0)
    {
        auto* fade =
            OwnStage(std::make_unique<FadeOutMaker>(head, timingGenerator_.get(), configuration.fadeOutFrames));
        head = WithReach(fade, SynthesisGraph::ReachThrough({ReachOf(head)}, fade->GetLookAhead()));
    }
    if (head != nullptr && configuration.equalization)
    {
        // Its history is state: it reads no sample ahead.
        auto* equalizer = OwnStage(std::make_unique<Equalizer>(head));
        AddStateCarrier(equalizer);
        head = WithReach(equalizer, ReachOf(head));
    }
    return head;
}

DnnSynthesizer::Stage* DnnSynthesizer::FinishOutput(Stage* head, const SynthesisConfiguration& configuration,
                                                    uint64_t rowWidth)
{
    ITimingInfoGetter* timing = timingGenerator_.get();
    if (head != nullptr)
        head = CreateStyleChanger(head, GetFrameRatio(), ParameterChangerAccordingToStyle<double>::kMultiply,
                                  voice_.volume, 0, ParameterChangerAccordingToStyle<double>::kToLastColumn);
    // The vocoders' filters, excitations and equalizer carry state from frame to frame: the skipper
    // right above them reads each phrase on from its start.
    const uint64_t frames = PrefetchFrames(voice_, configuration.vocoderPrefetchingTime);
    if (frames != 0)
    {
        // The skipper in front keeps the prefetcher from rendering frames that are skipped anyway.
        head = CreateGenerationSkipper(head, timing, analyzer_, configuration, kSkippedSample, true);
        head = CreatePrefetcher(head, rowWidth, frames, 6, "");
        return CreateGenerationSkipper(head, timing, analyzer_, configuration, kSkippedSample);
    }
    return CreateGenerationSkipper(head, timing, analyzer_, configuration, kSkippedSample, true);
}

StatusCode DnnSynthesizer::SetOutput(Stage* head)
{
    head_ = head;
    // Only skipping patterns that do not parse lose the head; a graph without output is no success.
    return head == nullptr ? StatusCode(StatusCode::kStreamError) : StatusCode();
}

StatusCode DnnSynthesizer::BuildClassicVocoderChain(const SynthesisConfiguration& configuration)
{
    Stage* mgc = FindStage("MGC");
    if (mgc == nullptr)
        return StatusCode(StatusCode::kLogicError);
    mgc = CreateTimeShifter(mgc);
    if (mgc == nullptr)
        return StatusCode(StatusCode::kStreamError);
    if (voice_.framePeriod == 0)
        return StatusCode(StatusCode::kStreamError);
    if (voice_.gamma != 0)
    {
        // Only the mel-cepstral case (gamma 0) is filtered.
        Reset();
        return StatusCode(StatusCode::kStreamError);
    }
    if (timingGenerator_ == nullptr)
        return StatusCode(StatusCode::kArgumentError);
    // The vocoder cannot run without an excitation or an all-pass constant per frame.
    Stage* excitation = head_;
    Stage* alpha = FindStage("SHIFTED_ALPHA");
    const uint64_t coefficients = GetTotalFeatureDimension("MGC");
    if (excitation == nullptr || alpha == nullptr || coefficients == 0)
        return StatusCode(StatusCode::kStreamError);

    auto filter = std::make_unique<MlsaFilter>(coefficients);
    if (voice_.padeOrder != 0)
        filter->SetPadeOrder(voice_.padeOrder);
    auto* vocoder = OwnStage(std::make_unique<Vocoder>(filter.get(), excitation, mgc, alpha, coefficients));
    SetVocoderFilter(std::move(filter));
    SetVocoder(vocoder);
    AddStateCarrier(vocoder);
    // The vocoder reads its three inputs at its own frame (the shifter above gives the cepstrum's
    // next frame for the filter's glide).
    WithReach(vocoder, SynthesisGraph::ReachThrough({ReachOf(mgc), ReachOf(excitation), ReachOf(alpha)}));

    Stage* head = FadeAndEqualize(vocoder, configuration);
    // The kept states are the excitation's, the vocoder's and the equalizer's: the last reads them all.
    checkpointReach_ = ReachOf(head);
    if (!configuration.useGivenExcitation)
        head = FinishOutput(head, configuration, voice_.framePeriod);
    return SetOutput(head);
}

StatusCode DnnSynthesizer::BuildNeuralVocoderChain(const SynthesisConfiguration& configuration)
{
    const uint64_t mgcWidth = GetTotalFeatureDimension("MGC");
    const uint64_t bapWidth = GetExcitationBapDimension();
    const uint64_t latentWidth = GetTotalFeatureDimension("LAT");
    Stage* logF0 = FindStage("LF0_WITH_VIBRATO");
    if (logF0 == nullptr)
        logF0 = FindStage("LF0");
    Stage* continuousLogF0 = FindStage("CONTINUOUS_LF0");
    Stage* mgc = FindStage("MGC");
    Stage* bap = FindStage("BAP");
    Stage* alpha = FindStage("SHIFTED_ALPHA");
    Stage* latent = FindStage("LAT");
    if (mgc == nullptr)
        return StatusCode(StatusCode::kLogicError);
    if (logF0 == nullptr || continuousLogF0 == nullptr || bap == nullptr || alpha == nullptr || voice_.framePeriod == 0)
        return StatusCode(StatusCode::kStreamError);
    if (timingGenerator_ == nullptr)
        return StatusCode(StatusCode::kArgumentError);

    // Both pitch inputs join one "LF0" entry, so that one vocoder parameter moves both.
    logF0 = AttachVocoderParameter(logF0, "LF0");
    continuousLogF0 = AttachVocoderParameter(continuousLogF0, "LF0");
    const NeuralVocoderModel& model = neuralVocoder_.GetModel();
    auto* vocoder = OwnStage(std::make_unique<BasicNeuralVocoder>(model, logF0, continuousLogF0, mgc, bap, alpha,
                                                                  latent, mgcWidth, bapWidth, latentWidth));
    RegisterReleaser(6, vocoder);
    AddStateCarrier(nullptr);

    return SetOutput(FinishOutput(FadeAndEqualize(vocoder, configuration), configuration, model.GetFramePeriod()));
}

} // namespace hvsinger2
