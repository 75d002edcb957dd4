#include "engine/voicemodel/OnnxRuntimeModelSet.h"

#include "engine/foundation/FormattedInput.h"

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <utility>

namespace hvsinger2
{
namespace
{

constexpr const char* kLoadFailed =
    "Failed to load ONNX model. ONNX model is broken or ONNXRuntime support is disabled.";

// Reads up to `length` bytes into `image`, growing it as bytes arrive rather than trusting the
// length up front; returns fewer only when the stream ends.
void ReadImage(IInputStream& input, uint64_t length, std::vector<uint8_t>& image)
{
    constexpr uint64_t kChunk = 1 << 20;
    image.clear();
    while (image.size() < length)
    {
        const uint64_t start = image.size();
        image.resize(start + std::min(length - start, kChunk));
        const uint64_t got = input.Read(image.data() + start, image.size() - start);
        image.resize(start + got);
        if (got == 0)
            break;
    }
}

} // namespace

int32_t OnnxRuntimeModelSet::GetThreadCount(const Configuration& settings)
{
    const std::string value = settings.GetValue("NUM_THREADS");
    if (value.empty())
        return -1;
    // More threads than the machine runs buy nothing, and a voice file must not make the runtime
    // start thousands of them.
    const auto cores = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    return std::min(FormattedInputToInt32(value), cores);
}

std::shared_ptr<OnnxRuntimeWrapper> OnnxRuntimeModelSet::SessionShare::Find(const std::vector<uint8_t>& image,
                                                                            int32_t threads) const
{
    for (const Entry& entry : entries_)
        if (entry.threads == threads && entry.image == image)
            return entry.session;
    return nullptr;
}

void OnnxRuntimeModelSet::SessionShare::Add(std::vector<uint8_t> image, int32_t threads,
                                            std::shared_ptr<OnnxRuntimeWrapper> session)
{
    if (image.size() > mostKeptBytes_ - keptBytes_)
        return;
    keptBytes_ += image.size();
    entries_.push_back({std::move(image), threads, std::move(session)});
}

IInputStream& OnnxRuntimeModelSet::FromStream(IInputStream& input)
{
    return FromStream(input, nullptr);
}

IInputStream& OnnxRuntimeModelSet::FromStream(IInputStream& input, SessionShare* share)
{
    Clear();
    settings_.FromStream(input);
    const int32_t threads = GetThreadCount(settings_);
    uint8_t count = 0;
    input >> count;
    std::vector<uint8_t> image;
    for (uint8_t i = 0; i < count; ++i)
    {
        uint64_t length = 0;
        input >> length;
        ReadImage(input, length, image);
        // An image cut short by the end of the stream is refused here, never handed to the runtime.
        if (image.size() != length)
            throw StreamException(kLoadFailed);
        if (share != nullptr)
        {
            if (std::shared_ptr<OnnxRuntimeWrapper> session = share->Find(image, threads))
            {
                wrappers_.push_back(std::move(session));
                continue;
            }
        }
        wrappers_.push_back(std::make_shared<OnnxRuntimeWrapper>());
        if (!wrappers_.back()->Load(image.data(), image.size(), threads))
            throw StreamException(kLoadFailed);
        if (share != nullptr)
            share->Add(std::move(image), threads, wrappers_.back());
    }
    return input;
}

StatusCode OnnxRuntimeModelSet::Run(uint64_t index, std::span<const float* const> inputs,
                                    std::span<float* const> outputs)
{
    if (index >= wrappers_.size())
        throw std::out_of_range("OnnxRuntimeModelSet::Run() Index is out of range");
    // A model can load and still fail when it runs (a shape only its nodes contradict); the processors
    // above report failures as results, so the runtime's exception stops here.
    try
    {
        return StatusCode(wrappers_[index]->Run(inputs, outputs) ? StatusCode::kSuccess : StatusCode::kLogicError);
    }
    catch (const Ort::Exception&)
    {
        return StatusCode(StatusCode::kStreamError);
    }
}

void OnnxRuntimeModelSet::Clear()
{
    settings_.Clear();
    wrappers_.clear();
}

} // namespace hvsinger2
