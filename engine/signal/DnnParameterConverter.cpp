#include "engine/signal/DnnParameterConverter.h"

#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/stages/VectorParameterWrapper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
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
    if (!inner_->Open(labels))
        return false;
    labels_ = &labels;
    return true;
}

namespace
{

// The fingerprint of inputs of 256 bytes or more: the long-input loop of the XXH3 hash (eight
// 64-bit lanes; each word, xored with a word of the key, adds the product of its two halves to its
// lane and itself to the neighbouring lane; the lanes are scrambled after every block of 16
// stripes of 64 bytes, so that the order of the stripes counts) with a key of its own and its
// 128-bit ending. A few vector instructions per 16 bytes, where a chain of multiplications per
// word was four times slower. Shorter inputs take the word-by-word chains.
constexpr size_t kStripe = 64;
constexpr size_t kKeyLength = 192;
constexpr size_t kStripesPerBlock = (kKeyLength - kStripe) / 8;
constexpr size_t kBlock = kStripe * kStripesPerBlock;
constexpr uint64_t kPrime32a = 0x9E3779B1ULL;
constexpr uint64_t kPrime32b = 0x85EBCA77ULL;
constexpr uint64_t kPrime32c = 0xC2B2AE3DULL;
constexpr uint64_t kPrime64a = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kPrime64b = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kPrime64c = 0x165667B19E3779F9ULL;
constexpr uint64_t kPrime64d = 0x85EBCA77C2B2AE63ULL;
constexpr uint64_t kPrime64e = 0x27D4EB2F165667C5ULL;

struct Key
{
    alignas(64) uint8_t bytes[kKeyLength];
};

// Bytes of a splitmix64 sequence.
constexpr Key MakeKey()
{
    Key key{};
    uint64_t state = 0x5d1c6f3a2b4e8907ULL;
    for (size_t word = 0; word < kKeyLength / 8; ++word)
    {
        state += 0x9e3779b97f4a7c15ULL;
        uint64_t x = state;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        x ^= x >> 31;
        for (size_t b = 0; b < 8; ++b)
            key.bytes[8 * word + b] = static_cast<uint8_t>(x >> (8 * b));
    }
    return key;
}

constexpr Key kKey = MakeKey();

inline uint64_t Word(const uint8_t* bytes)
{
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

struct Lanes
{
    alignas(32) uint64_t values[8] = {kPrime32c, kPrime64a, kPrime64b, kPrime64c,
                                      kPrime64d, kPrime32b, kPrime64e, kPrime32a};
};

// One stripe into the lanes (the vector forms below do this lane by lane): for each word i,
// keyed = word ^ key word; lane[i ^ 1] += word; lane[i] += low half of keyed * high half of keyed.

inline void Scramble(Lanes& lanes, const uint8_t* key)
{
    for (size_t i = 0; i < 8; ++i)
    {
        uint64_t lane = lanes.values[i];
        lane ^= lane >> 47;
        lane ^= Word(key + 8 * i);
        lanes.values[i] = lane * kPrime32a;
    }
}

// The stripes of whole blocks, with `Stripe` for one stripe; the last stripe ends at the input's end.
template <void (*Stripe)(Lanes&, const uint8_t*, const uint8_t*)>
[[gnu::always_inline]] inline void LongLoop(Lanes& lanes, const uint8_t* input, size_t length)
{
    const size_t blocks = (length - 1) / kBlock;
    for (size_t n = 0; n < blocks; ++n)
    {
        for (size_t s = 0; s < kStripesPerBlock; ++s)
            Stripe(lanes, input + n * kBlock + s * kStripe, kKey.bytes + 8 * s);
        Scramble(lanes, kKey.bytes + kKeyLength - kStripe);
    }
    const size_t stripes = ((length - 1) - kBlock * blocks) / kStripe;
    for (size_t s = 0; s < stripes; ++s)
        Stripe(lanes, input + blocks * kBlock + s * kStripe, kKey.bytes + 8 * s);
    Stripe(lanes, input + length - kStripe, kKey.bytes + kKeyLength - kStripe - 7);
}

inline void StripeSse2(Lanes& lanes, const uint8_t* input, const uint8_t* key)
{
    auto* acc = reinterpret_cast<__m128i*>(lanes.values);
    for (size_t i = 0; i < 4; ++i)
    {
        const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input) + i);
        const __m128i keyed = _mm_xor_si128(data, _mm_loadu_si128(reinterpret_cast<const __m128i*>(key) + i));
        const __m128i product = _mm_mul_epu32(keyed, _mm_shuffle_epi32(keyed, _MM_SHUFFLE(0, 3, 0, 1)));
        const __m128i swapped = _mm_shuffle_epi32(data, _MM_SHUFFLE(1, 0, 3, 2));
        acc[i] = _mm_add_epi64(product, _mm_add_epi64(acc[i], swapped));
    }
}

[[gnu::target("avx2")]] inline void StripeAvx2(Lanes& lanes, const uint8_t* input, const uint8_t* key)
{
    auto* acc = reinterpret_cast<__m256i*>(lanes.values);
    for (size_t i = 0; i < 2; ++i)
    {
        const __m256i data = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(input) + i);
        const __m256i keyed = _mm256_xor_si256(data, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(key) + i));
        const __m256i product = _mm256_mul_epu32(keyed, _mm256_shuffle_epi32(keyed, _MM_SHUFFLE(0, 3, 0, 1)));
        const __m256i swapped = _mm256_shuffle_epi32(data, _MM_SHUFFLE(1, 0, 3, 2));
        acc[i] = _mm256_add_epi64(product, _mm256_add_epi64(acc[i], swapped));
    }
}

[[gnu::target("avx2")]] void LongLoopAvx2(Lanes& lanes, const uint8_t* input, size_t length)
{
    LongLoop<StripeAvx2>(lanes, input, length);
}

uint64_t Fold(uint64_t a, uint64_t b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

uint64_t Merge(const Lanes& lanes, const uint8_t* key, uint64_t start)
{
    uint64_t result = start;
    for (size_t i = 0; i < 4; ++i)
        result += Fold(lanes.values[2 * i] ^ Word(key + 16 * i), lanes.values[2 * i + 1] ^ Word(key + 16 * i + 8));
    result ^= result >> 37;
    result *= 0x165667919E3779F9ULL;
    return result ^ (result >> 32);
}

} // namespace

DnnParameterConverter::Fingerprint DnnParameterConverter::FingerprintOf(const float* values, uint64_t count)
{
    Fingerprint print;
    print.size = count + 1;
    const size_t length = count * sizeof(float);
    if (length >= 256)
    {
        static const bool avx2 = __builtin_cpu_supports("avx2");
        Lanes lanes;
        const auto* bytes = reinterpret_cast<const uint8_t*>(values);
        if (avx2)
            LongLoopAvx2(lanes, bytes, length);
        else
            LongLoop<StripeSse2>(lanes, bytes, length);
        print.first = Merge(lanes, kKey.bytes + 11, length * kPrime64a);
        print.second = Merge(lanes, kKey.bytes + kKeyLength - kStripe - 11, ~(length * kPrime64b));
        return print;
    }
    // Two differently seeded multiply-rotate chains over the values' bits, each word mixed first
    // (the finaliser of splitmix64).
    const auto mix = [](uint64_t x)
    {
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    };
    const auto rotate = [](uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); };
    uint64_t first = 0x9e3779b97f4a7c15ULL;
    uint64_t second = 0xc2b2ae3d27d4eb4fULL;
    for (uint64_t i = 0; i < count; ++i)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, values + i, sizeof(bits));
        const uint64_t mixed = mix(bits + (i << 32));
        first = rotate(first ^ mixed, 29) * 0x9fb21c651e98df25ULL;
        second = rotate(second + (mixed ^ 0x5851f42d4c957f2dULL), 37) * 0xd6e8feb86659fd93ULL;
    }
    print.first = mix(first);
    print.second = mix(second);
    return print;
}

DnnParameterConverter::~DnnParameterConverter()
{
    WaitRunAhead();
}

void DnnParameterConverter::KeepRuns(bool keep)
{
    WaitRunAhead();
    keepRuns_ = keep;
    if (!keep)
        keptRuns_.clear();
}

void DnnParameterConverter::NoteChangedOutput(const KeptRun& before, const std::vector<float>& output, uint64_t start,
                                              uint64_t got)
{
    uint64_t frame = 0;
    if (before.input.size != 0 && before.output.size() >= got * outputDimensions_)
    {
        const float* old = before.output.data();
        const float* now = output.data();
        while (frame < got && std::memcmp(old + frame * outputDimensions_, now + frame * outputDimensions_,
                                          outputDimensions_ * sizeof(float)) == 0)
            ++frame;
        if (frame == got)
            return;
    }
    uint64_t first = firstChanged_.load(std::memory_order_relaxed);
    while (start + frame < first &&
           !firstChanged_.compare_exchange_weak(first, start + frame, std::memory_order_relaxed))
    {
    }
}

void DnnParameterConverter::SetRunAhead(TaskManager* tasks, uint64_t windowLength, uint64_t overlap)
{
    tasks_ = tasks;
    windowLength_ = windowLength;
    overlap_ = overlap;
}

void DnnParameterConverter::WatchChanges()
{
    // A run beside the last read belongs to the changes watched before.
    KeepRunAhead(true);
    firstChanged_.store(kNoChange, std::memory_order_relaxed);
}

void DnnParameterConverter::StartRunAhead(uint64_t start)
{
    const uint64_t resume = PositionOf(*inner_);
    uint64_t got = 0;
    if (SeekToFrame(*inner_, start))
        got = ReadInput(windowLength_, aheadInput_);
    if (!SeekToFrame(*inner_, resume))
        throw SynthesizerException("DnnParameterConverter::Read() Failed to seek the inner stage back.");
    if (got == 0)
        return;
    const Fingerprint input = FingerprintOf(aheadInput_.data(), got * inputDimensions_);
    const auto kept = keptRuns_.find(start);
    if (kept != keptRuns_.end() && kept->second.input.size != 0 && kept->second.input == input)
        return;
    aheadStart_ = start;
    aheadGot_ = got;
    aheadPrint_ = input;
    if (aheadEngine_.GetModel() != engine_->GetModel())
        aheadEngine_.SetModel(engine_->GetModel());
    {
        std::lock_guard lock(aheadMutex_);
        aheadFinished_ = false;
        aheadSucceeded_ = false;
    }
    aheadTask_ = tasks_->AddUrgentTask(this, &DnnParameterConverter::RunAhead);
}

void DnnParameterConverter::RunAhead()
{
    const StatusCode status = aheadEngine_.Run(aheadInput_, aheadOutput_);
    std::lock_guard lock(aheadMutex_);
    aheadSucceeded_ = status.IsSuccess() && aheadOutput_.size() >= aheadGot_ * outputDimensions_;
    aheadFinished_ = true;
    aheadDone_.notify_all();
}

void DnnParameterConverter::OnTaskFailure(std::exception_ptr) noexcept
{
    // The read that queued the run makes nothing of it; the window runs again when it is read.
    std::lock_guard lock(aheadMutex_);
    aheadSucceeded_ = false;
    aheadFinished_ = true;
    aheadDone_.notify_all();
}

bool DnnParameterConverter::WaitRunAhead() noexcept
{
    if (aheadTask_ == 0)
        return false;
    const uint64_t task = std::exchange(aheadTask_, 0);
    // Still queued: the read that needs the window runs it.
    if (tasks_->RemoveTask(task))
        return false;
    std::unique_lock lock(aheadMutex_);
    aheadDone_.wait(lock, [this] { return aheadFinished_; });
    return aheadSucceeded_;
}

void DnnParameterConverter::KeepRunAhead(bool wait)
{
    if (aheadTask_ == 0)
        return;
    if (!wait)
    {
        std::lock_guard lock(aheadMutex_);
        if (!aheadFinished_)
            return;
    }
    if (!WaitRunAhead())
        return;
    ++modelRuns_;
    ++runsAhead_;
    KeptRun& kept = keptRuns_[aheadStart_];
    NoteChangedOutput(kept, aheadOutput_, aheadStart_, aheadGot_);
    kept.input = aheadPrint_;
    kept.output.assign(aheadOutput_.begin(), aheadOutput_.end());
}

void DnnParameterConverter::Close()
{
    labels_ = nullptr;
}

uint64_t DnnParameterConverter::ReadInput(uint64_t count, std::vector<float>& input)
{
    // Every value the model reads is written below, so a buffer that keeps its size is not cleared.
    const uint64_t most = (count + blockSize_ - 1) / blockSize_ * blockSize_;
    if (input.size() < most * inputDimensions_)
        input.resize(most * inputDimensions_);
    const uint64_t rowLength = inputOffset_ + inputDimensions_;
    rows_.resize(std::min(count, kRowChunk) * rowLength);
    uint64_t got = 0;
    while (got < count)
    {
        const uint64_t want = std::min(count - got, kRowChunk);
        // A fresh row for every read: a stage may leave columns alone (a narrower language's output).
        std::fill_n(rows_.begin(), want * rowLength, 0.0);
        VectorParameterWrapper<double> rows(rows_.data(), rowLength);
        const uint64_t read = std::min(inner_->Read(want, rows), want);
        for (uint64_t i = 0; i < read; ++i)
        {
            const double* row = rows_.data() + i * rowLength + inputOffset_;
            float* frame = input.data() + (got + i) * inputDimensions_;
            for (uint64_t j = 0; j < inputDimensions_; ++j)
                frame[j] = static_cast<float>(row[j]);
        }
        got += read;
        if (read < want)
            break;
    }
    if (got == 0)
        return 0;
    const uint64_t padded = (got + blockSize_ - 1) / blockSize_ * blockSize_;
    input.resize(padded * inputDimensions_);
    // Padding frames repeat the last real one.
    const auto last = input.begin() + static_cast<ptrdiff_t>((got - 1) * inputDimensions_);
    for (uint64_t i = got; i < padded; ++i)
        std::copy_n(last, inputDimensions_, input.begin() + static_cast<ptrdiff_t>(i * inputDimensions_));
    return got;
}

uint64_t DnnParameterConverter::Read(uint64_t count, IParameters<double>& out)
{
    RequireOpen(labels_ != nullptr, "Failed to seek. Label compiler is not opened.");
    if (count == 0)
        return 0;
    if (out.GetVectorLength() < outputDimensions_)
        throw SynthesizerException("DnnParameterConverter::Read() Dimension of parameters is wrong.");

    const uint64_t start = PositionOf(*inner_);
    // A run beside an earlier read: kept once done, waited for when it is this window's.
    KeepRunAhead(aheadTask_ != 0 && start == aheadStart_);
    const uint64_t got = ReadInput(count, modelInput_);
    if (got == 0)
        return 0;

    KeptRun* kept = nullptr;
    Fingerprint input;
    if (keepRuns_)
    {
        // The padding follows from the real frames and their count.
        input = FingerprintOf(modelInput_.data(), got * inputDimensions_);
        kept = &keptRuns_[start];
        if (kept->input.size != 0 && kept->input == input)
        {
            modelOutput_.assign(kept->output.begin(), kept->output.end());
            kept = nullptr;
        }
        else if (kept->input.size != 0 && aheadTask_ == 0 && tasks_ != nullptr && windowLength_ > overlap_ &&
                 got == count && count > overlap_)
        {
            // An edit's window: the next one most likely changed too and is read next.
            StartRunAhead(start + got - overlap_);
        }
    }
    if (!keepRuns_ || kept != nullptr)
    {
        const StatusCode status = engine_->Run(modelInput_, modelOutput_);
        ++modelRuns_;
        if (!status.IsSuccess())
        {
            SeekToFrame(*inner_, start);
            return 0;
        }
        if (kept != nullptr)
        {
            if (modelOutput_.size() >= got * outputDimensions_)
                NoteChangedOutput(*kept, modelOutput_, start, got);
            kept->input = input;
            kept->output.assign(modelOutput_.begin(), modelOutput_.end());
        }
    }
    if (modelOutput_.size() < got * outputDimensions_)
    {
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
    return got;
}

} // namespace hvsinger2
