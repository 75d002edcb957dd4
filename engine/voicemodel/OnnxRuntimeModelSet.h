#pragma once
// A group of ONNX Runtime models read from one section of a voice file: a settings image
// (`NUM_THREADS`, the intra-op thread count of every model), a model count byte, then per model a
// 64-bit byte count and the model image. Sets read with one `SessionShare` run the models whose
// images and thread counts are the same through one session (a voice's per-language networks are
// often one network): the wrapper runs concurrent calls safely, each with buffers of its own.

#include "engine/foundation/Configuration.h"
#include "engine/foundation/Stream.h"
#include "engine/score/StatusCode.h"
#include "engine/voicemodel/OnnxRuntimeWrapper.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace hvsinger2
{

class OnnxRuntimeModelSet : public IStreamReadable
{
public:
    // The sessions made so far with the images they were made from; kept only while a voice loads.
    // Images are kept up to `mostKeptBytes` in all, so that a load holds at most that much more
    // memory (the networks that repeat are a voice's small per-language ones); a session whose
    // image is not kept is not shared.
    class SessionShare
    {
    public:
        static constexpr uint64_t kMostKeptBytes = 16 << 20;

        explicit SessionShare(uint64_t mostKeptBytes = kMostKeptBytes) : mostKeptBytes_(mostKeptBytes) {}
        // The session made from `image` with `threads`, null when none was.
        std::shared_ptr<OnnxRuntimeWrapper> Find(const std::vector<uint8_t>& image, int32_t threads) const;
        void Add(std::vector<uint8_t> image, int32_t threads, std::shared_ptr<OnnxRuntimeWrapper> session);

    private:
        struct Entry
        {
            std::vector<uint8_t> image;
            int32_t threads = 0;
            std::shared_ptr<OnnxRuntimeWrapper> session;
        };
        std::vector<Entry> entries_;
        uint64_t mostKeptBytes_;
        uint64_t keptBytes_ = 0;
    };

    OnnxRuntimeModelSet() = default;
    OnnxRuntimeModelSet(const OnnxRuntimeModelSet&) = delete;
    OnnxRuntimeModelSet& operator=(const OnnxRuntimeModelSet&) = delete;

    // Raises StreamException "Failed to load ONNX model. ONNX model is broken or ONNXRuntime support
    // is disabled." for a model that is refused or cut short, and Ort::Exception for one that the
    // runtime cannot read. After a failure the set keeps what it read; throw it away.
    IInputStream& FromStream(IInputStream& input) override;
    // The same, taking a session of `share` for a model it holds and adding the others to it.
    IInputStream& FromStream(IInputStream& input, SessionShare* share);

    uint64_t GetSize() const { return wrappers_.size(); }
    const OnnxRuntimeWrapper& GetModel(uint64_t index) const { return *wrappers_.at(index); }
    const Configuration& GetSettings() const { return settings_; }

    // Runs model `index`: 0, 2 when the runtime fails the run, or 6 when it holds no session.
    // std::out_of_range for a bad index.
    StatusCode Run(uint64_t index, std::span<const float* const> inputs, std::span<float* const> outputs);
    void Clear();

    // `NUM_THREADS` of a set's settings: -1 when absent or empty, 0 when it does not parse, at most
    // the machine's hardware threads.
    static int32_t GetThreadCount(const Configuration& settings);

private:
    Configuration settings_;
    std::vector<std::shared_ptr<OnnxRuntimeWrapper>> wrappers_;
};

} // namespace hvsinger2
