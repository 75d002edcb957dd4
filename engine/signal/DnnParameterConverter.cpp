#include "engine/signal/DnnParameterConverter.h"

#include "engine/synthesis/stages/StageGuard.h"
#include "engine/synthesis/stages/StageSeek.h"
#include "engine/synthesis/stages/SynthesizerException.h"
#include "engine/synthesis/stages/VectorParameterWrapper.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace hvsinger2
{

DnnParameterConverter::DnnParameterConverter(DnnEngine* engine, IRandomAccessParameter<double>* inner,
                                             uint64_t inputOffset, uint64_t inputDimensions, uint64_t outputDimensions,
                                             uint64_t blockSize, std::string modelName)
    : engine_(engine), inner_(inner), inputOffset_(inputOffset), inputDimensions_(inputDimensions),
      outputDimensions_(outputDimensions), blockSize_(blockSize == 0 ? 1 : blockSize), modelName_(std::move(modelName))
{
    if (engine == nullptr || inner == nullptr)
        throw std::invalid_argument("DnnParameterConverter::DnnParameterConverter() Given pointer is nullptr.");
}

bool DnnParameterConverter::Open(const ILabel& labels)
{
    labels_ = nullptr;
    EmptyBuffers();
    if (!inner_->Open(labels))
        return false;
    labels_ = &labels;
    return true;
}

DnnParameterConverter::Fingerprint DnnParameterConverter::FingerprintOf(const std::vector<float>& values)
{
    // Two differently seeded multiply-rotate chains over the values' bits, each word mixed first
    // (the finaliser of splitmix64): fast, and a chance match of both is out of reach. Each chain
    // runs as four interleaved lanes (word i in lane i mod 4), so that the multiplications of
    // neighbouring words overlap; the lanes are folded together at the end.
    const auto mix = [](uint64_t x)
    {
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    };
    const auto rotate = [](uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); };
    constexpr size_t kLanes = 4;
    uint64_t first[kLanes];
    uint64_t second[kLanes];
    for (size_t lane = 0; lane < kLanes; ++lane)
    {
        first[lane] = 0x9e3779b97f4a7c15ULL + lane;
        second[lane] = 0xc2b2ae3d27d4eb4fULL + lane;
    }
    const auto step = [&](size_t lane, uint64_t mixed)
    {
        first[lane] = rotate(first[lane] ^ mixed, 29) * 0x9fb21c651e98df25ULL;
        second[lane] = rotate(second[lane] + (mixed ^ 0x5851f42d4c957f2dULL), 37) * 0xd6e8feb86659fd93ULL;
    };
    Fingerprint print;
    print.size = values.size() + 1;
    const size_t words = values.size() / 2;
    size_t i = 0;
    for (; i + kLanes <= words; i += kLanes)
    {
        for (size_t lane = 0; lane < kLanes; ++lane)
        {
            uint64_t word = 0;
            std::memcpy(&word, values.data() + 2 * (i + lane), sizeof(word));
            step(lane, mix(word + i + lane));
        }
    }
    for (; i < words; ++i)
    {
        uint64_t word = 0;
        std::memcpy(&word, values.data() + 2 * i, sizeof(word));
        step(i % kLanes, mix(word + i));
    }
    if (values.size() % 2 != 0)
    {
        uint32_t last = 0;
        std::memcpy(&last, &values.back(), sizeof(last));
        step(words % kLanes, mix(last + words));
    }
    uint64_t a = 0;
    uint64_t b = 0;
    for (size_t lane = 0; lane < kLanes; ++lane)
    {
        a = rotate(a ^ mix(first[lane]), 23) * 0x9fb21c651e98df25ULL;
        b = rotate(b + mix(second[lane]), 41) * 0xd6e8feb86659fd93ULL;
    }
    print.first = mix(a);
    print.second = mix(b);
    return print;
}

void DnnParameterConverter::KeepRuns(bool keep)
{
    keepRuns_ = keep;
    if (!keep)
        keptRuns_.clear();
}

void DnnParameterConverter::Close()
{
    labels_ = nullptr;
    EmptyBuffers();
}

void DnnParameterConverter::EmptyBuffers()
{
    rows_.clear();
    modelInput_.clear();
    modelOutput_.clear();
}

uint64_t DnnParameterConverter::Read(uint64_t count, IParameters<double>& out)
{
    RequireOpen(labels_ != nullptr, "Failed to seek. Label compiler is not opened.");
    if (count == 0)
        return 0;
    if (out.GetVectorLength() < outputDimensions_)
        throw SynthesizerException("DnnParameterConverter::Read() Dimension of parameters is wrong.");

    const uint64_t start = PositionOf(*inner_);
    const uint64_t rowLength = inputOffset_ + inputDimensions_;
    rows_.resize(count * rowLength);
    VectorParameterWrapper<double> rows(rows_.data(), rowLength);
    const uint64_t got = inner_->Read(count, rows);
    if (got == 0)
    {
        EmptyBuffers();
        return 0;
    }

    const uint64_t padded = (got + blockSize_ - 1) / blockSize_ * blockSize_;
    modelInput_.resize(padded * inputDimensions_);
    for (uint64_t i = 0; i < padded; ++i)
    {
        // Padding frames repeat the last real one.
        const double* row = rows_.data() + (i < got ? i : got - 1) * rowLength + inputOffset_;
        float* input = modelInput_.data() + i * inputDimensions_;
        for (uint64_t j = 0; j < inputDimensions_; ++j)
            input[j] = static_cast<float>(row[j]);
    }
    KeptRun* kept = nullptr;
    Fingerprint input;
    if (keepRuns_)
    {
        input = FingerprintOf(modelInput_);
        kept = &keptRuns_[start];
        if (kept->input.size != 0 && kept->input == input)
        {
            modelOutput_.assign(kept->output.begin(), kept->output.end());
            kept = nullptr;
        }
        else
        {
            // Forgotten until this run succeeds.
            kept->input = Fingerprint();
        }
    }
    if (!keepRuns_ || kept != nullptr)
    {
        const StatusCode status = engine_->Run(modelInput_, modelOutput_);
        ++modelRuns_;
        if (!status.IsSuccess())
        {
            EmptyBuffers();
            SeekToFrame(*inner_, start);
            return 0;
        }
        if (kept != nullptr)
        {
            kept->input = input;
            kept->output.assign(modelOutput_.begin(), modelOutput_.end());
        }
    }
    modelInput_.clear();
    if (modelOutput_.size() < got * outputDimensions_)
    {
        EmptyBuffers();
        SeekToFrame(*inner_, start);
        throw SynthesizerException("DnnParameterConverter::Read() Model output is shorter than expected.");
    }

    for (uint64_t i = 0; i < got; ++i)
    {
        const float* output = modelOutput_.data() + i * outputDimensions_;
        double* frame = out.GetVector(i);
        for (uint64_t j = 0; j < outputDimensions_; ++j)
            frame[j] = std::isfinite(output[j]) ? static_cast<double>(output[j]) : 0.0;
    }
    EmptyBuffers();
    return got;
}

} // namespace hvsinger2
