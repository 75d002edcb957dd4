#pragma once
// Small stages and labels for tests of synthesis stages: a label sequence of phoneme texts (bare, or
// in the "previous-current+next" format), and a source stage whose frame f, column c holds
// f * 100 + c (or values from a table), which logs every read it serves, can end early, land short on
// seeks, fail, or hold its readers at a gate.

#include "engine/analysis/AnalyzedLabel.h"
#include "engine/analysis/ILabel.h"
#include "engine/score/LabelAnalyzer.h"
#include "engine/score/LabelContextExtractor.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ITimingInfoGetter.h"
#include "engine/stages/SeekPosition.h"
#include "engine/testing/ExceptionMessage.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace hvsinger2::test
{

// A label sequence of `count` labels whose single field is the phoneme text.
class TestLabels : public ILabel
{
public:
    explicit TestLabels(std::vector<std::string> phonemes = {})
    {
        for (const std::string& phoneme : phonemes)
        {
            AnalyzedContext context;
            context.SetField(0, phoneme);
            contexts_.push_back(context);
        }
    }
    static TestLabels OfSize(uint64_t count) { return TestLabels(std::vector<std::string>(count, "a")); }

    uint64_t GetSize() const override { return contexts_.size(); }
    const AnalyzedContext& GetContext(uint64_t index) const override { return contexts_.at(index); }
    int32_t GetLanguage(uint64_t) const override { return 0; }

private:
    std::vector<AnalyzedContext> contexts_;
};

// Labels "previous-current+next" of the given phonemes ("x" at both ends), with the extractor of the
// current phoneme.
class PhonemeUtterance
{
public:
    explicit PhonemeUtterance(const std::vector<std::string>& phonemes) : analyzer_("*-*+*")
    {
        for (size_t i = 0; i < phonemes.size(); ++i)
        {
            const std::string text = (i > 0 ? phonemes[i - 1] : "x") + "-" + phonemes[i] + "+" +
                                     (i + 1 < phonemes.size() ? phonemes[i + 1] : "x");
            AnalyzedContext context;
            analyzer_.Analyze(text, context);
            labels_.Add(context, 1, LabelTime{});
        }
    }
    PhonemeUtterance(const PhonemeUtterance&) = delete;
    PhonemeUtterance& operator=(const PhonemeUtterance&) = delete;

    const ILabel& Labels() const { return labels_; }
    const LabelAnalyzer& Analyzer() const { return analyzer_; }
    LabelContextExtractor CurrentPhoneme() const { return LabelContextExtractor(analyzer_, "-", "+"); }

private:
    LabelAnalyzer analyzer_;
    AnalyzedLabel labels_;
};

struct ReadRecord
{
    uint64_t begin;
    uint64_t count;
    bool operator==(const ReadRecord&) const = default;
};

// Delivers `length` frames of `width` values. Thread-safe logging, so that cache tasks may read it.
class FrameSource : public IRandomAccessParameter<double>
{
public:
    FrameSource(uint64_t length, uint64_t width) : length_(length), width_(width) {}
    // Frames from a table; the width is the first frame's.
    explicit FrameSource(std::vector<std::vector<double>> frames)
        : length_(frames.size()), width_(frames.empty() ? 0 : frames[0].size()), frames_(std::move(frames))
    {
    }

    static double ValueAt(uint64_t frame, uint64_t column) { return static_cast<double>(frame * 100 + column); }

    bool Open(const ILabel&) override
    {
        std::lock_guard lock(mutex_);
        ++opens_;
        position_ = 0;
        return openResult_;
    }
    void Close() override
    {
        std::lock_guard lock(mutex_);
        ++closes_;
        position_ = 0;
    }
    int64_t Seek(int32_t offset, int32_t origin) override
    {
        std::lock_guard lock(mutex_);
        position_ = ComputeSeekPosition(position_, offset, origin);
        if (seekLimit_ < position_)
            position_ = seekLimit_;
        return static_cast<int64_t>(position_);
    }
    int64_t GetPosition() override
    {
        std::lock_guard lock(mutex_);
        return static_cast<int64_t>(position_);
    }
    uint64_t Read(uint64_t count, IParameters<double>& out) override
    {
        uint64_t begin = 0;
        {
            std::unique_lock lock(mutex_);
            begin = position_;
            reads_.push_back({begin, count});
            if (count > 0)
                gateCondition_.wait(lock, [this] { return !gateClosed_; });
            if (throwOnRead_)
                throw std::runtime_error("FrameSource::Read() Broken.");
        }
        const uint64_t n = begin < length_ ? std::min(count, length_ - begin) : 0;
        for (uint64_t i = 0; i < n; ++i)
        {
            double* frame = out.GetVector(i);
            for (uint64_t c = 0; c < width_; ++c)
                frame[c] = frames_.empty() ? ValueAt(begin + i, c) : frames_[begin + i][c];
        }
        std::lock_guard lock(mutex_);
        position_ = begin + n;
        return n;
    }

    std::vector<ReadRecord> TakeReads()
    {
        std::lock_guard lock(mutex_);
        std::vector<ReadRecord> taken;
        taken.swap(reads_);
        return taken;
    }
    // Reads of 0 frames are left out.
    std::vector<ReadRecord> TakeNonEmptyReads()
    {
        std::vector<ReadRecord> all = TakeReads();
        std::erase_if(all, [](const ReadRecord& r) { return r.count == 0; });
        return all;
    }
    uint64_t GetWidth() const { return width_; }
    int GetOpens() const { return opens_; }
    int GetCloses() const { return closes_; }
    void SetOpenResult(bool result) { openResult_ = result; }
    // Seeks beyond the limit land on it.
    void SetSeekLimit(uint64_t limit) { seekLimit_ = limit; }
    void SetThrowOnRead(bool value)
    {
        std::lock_guard lock(mutex_);
        throwOnRead_ = value;
    }
    // While closed, reads of one frame or more wait.
    void CloseGate()
    {
        std::lock_guard lock(mutex_);
        gateClosed_ = true;
    }
    void OpenGate()
    {
        {
            std::lock_guard lock(mutex_);
            gateClosed_ = false;
        }
        gateCondition_.notify_all();
    }

private:
    uint64_t length_;
    uint64_t width_;
    std::vector<std::vector<double>> frames_;
    std::mutex mutex_;
    std::condition_variable gateCondition_;
    bool gateClosed_ = false;
    bool throwOnRead_ = false;
    uint64_t position_ = 0;
    uint64_t seekLimit_ = UINT64_MAX;
    bool openResult_ = true;
    int opens_ = 0;
    int closes_ = 0;
    std::vector<ReadRecord> reads_;
};

// Timing from the state lengths of each phoneme, in frames: FixedTiming({{3, 2}, {1, 1}}) has two
// phonemes of two states. Frames past the last state, and every frame from SetUndecidedFrom's on,
// have no timing.
class FixedTiming : public ITimingGenerator
{
public:
    explicit FixedTiming(const std::vector<std::vector<uint32_t>>& states)
    {
        for (size_t p = 0; p < states.size(); ++p)
        {
            uint32_t phonemeLength = 0;
            for (uint32_t length : states[p])
                phonemeLength += length;
            uint32_t inPhoneme = 0;
            for (size_t s = 0; s < states[p].size(); ++s)
            {
                for (uint32_t f = 0; f < states[p][s]; ++f, ++inPhoneme)
                {
                    TimingInfo record;
                    record.phonemeIndex = static_cast<uint16_t>(p);
                    record.stateIndex = static_cast<uint8_t>(s);
                    record.frameInPhoneme = inPhoneme;
                    record.frameInState = f;
                    record.phonemeLength = phonemeLength;
                    record.stateLength = states[p][s];
                    record.statesPerPhoneme = static_cast<uint8_t>(states[p].size());
                    records_.push_back(record);
                }
            }
            durations_.push_back(states[p]);
        }
        undecidedFrom_ = records_.size();
    }

    bool Open(const ILabel&) override { return true; }
    void Close() override {}
    const TimingInfo* GetTimingInfo(uint64_t frame) override
    {
        return frame < undecidedFrom_ ? &records_[frame] : GetEmptyTimingInfo();
    }
    uint64_t GetPdfDuration(uint64_t phoneme, uint64_t state) override
    {
        return phoneme < durations_.size() && state < durations_[phoneme].size() ? durations_[phoneme][state] : 0;
    }
    uint64_t GetFrameCount() const { return records_.size(); }
    // As before those frames' timing is decided.
    void SetUndecidedFrom(uint64_t frame) { undecidedFrom_ = std::min<uint64_t>(frame, records_.size()); }

private:
    std::vector<TimingInfo> records_;
    std::vector<std::vector<uint32_t>> durations_;
    uint64_t undecidedFrom_ = 0;
};

// Value 0 of each frame that one read of up to `count` frames of `width` values delivers.
inline std::vector<double> ReadFirstColumn(IRandomAccessParameter<double>& stage, uint64_t count, uint64_t width = 1)
{
    GeneratedParameters<double> out(count, width);
    const uint64_t got = stage.Read(count, out);
    std::vector<double> values;
    for (uint64_t i = 0; i < got; ++i)
        values.push_back(out.GetVector(i)[0]);
    return values;
}

// The frames of a container as nested lists, for comparisons.
inline std::vector<std::vector<double>> Rows(const IParameters<double>& frames, uint64_t count)
{
    std::vector<std::vector<double>> rows;
    for (uint64_t i = 0; i < count; ++i)
    {
        const double* frame = frames.GetVector(i);
        rows.emplace_back(frame, frame + frames.GetVectorLength());
    }
    return rows;
}

inline std::vector<std::vector<double>> SourceRows(uint64_t begin, uint64_t count, uint64_t width)
{
    std::vector<std::vector<double>> rows;
    for (uint64_t f = begin; f < begin + count; ++f)
    {
        rows.emplace_back();
        for (uint64_t c = 0; c < width; ++c)
            rows.back().push_back(FrameSource::ValueAt(f, c));
    }
    return rows;
}

// Repeats a call until it raises (a failure that a worker task records), for a few seconds at most;
// the message, or "no exception".
template <typename Exception, typename F>
std::string MessageOnceRaised(F&& f)
{
    std::string message = "no exception";
    for (int i = 0; i < 2000 && message == "no exception"; ++i)
    {
        message = MessageOf<Exception>(f);
        if (message == "no exception")
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return message;
}

} // namespace hvsinger2::test
