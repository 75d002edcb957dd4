#pragma once
// Runs one neural model of the voice over the frames of its inner stage: the model inputs are
// columns [input offset, input offset + input dimensions) of each inner row, the frame count is
// padded to a multiple of the block size by repeating the last frame, and the model's outputs of
// the real frames come back as frame vectors (NaN and infinities as 0). A failed model run delivers
// nothing and leaves the inner stage where the read began. Buffers keep their size, so steady
// reading allocates nothing; the inner rows are read a few frames at a time into one small buffer,
// zeroed before each read as a fresh row would be, so that they are converted while still in the
// cache. With runs kept, every run's output is remembered by the frame it starts at, with a
// 128-bit fingerprint of its real frames' input (a label input is hundreds of values a frame, too
// much to keep; the padding follows from them), and a later read there whose input has the same
// size and fingerprint gets the remembered output without running the model (a model's output
// depends on its input alone): an edit then runs again only the windows whose input it changed,
// and the caches above may drop rows freely. Read in overlapping windows of fixed length (what a
// crossfader asks), a window whose kept run an edit changed runs the next window's model beside it
// on a worker of the pool, so that the windows an edit reaches do not run one after another.

#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/TaskManager.h"
#include "engine/voicemodel/DnnEngine.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace hvsinger2
{

class DnnParameterConverter : public IRandomAccessParameter<double>
{
public:
    // Nothing is owned. A block size of 0 pads nothing, as 1 does. Raises std::invalid_argument for a
    // null engine or inner stage.
    DnnParameterConverter(DnnEngine* engine, IRandomAccessParameter<double>* inner, uint64_t inputOffset,
                          uint64_t inputDimensions, uint64_t outputDimensions, uint64_t blockSize,
                          std::string modelName);
    // Waits for a run beside the last read.
    ~DnnParameterConverter() override;

    bool Open(const ILabel& labels) override;
    // The inner stage stays open.
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override { return inner_->Seek(offset, origin); }
    int64_t GetPosition() override { return inner_->GetPosition(); }
    // SynthesizerException when not opened, when out is narrower than the model's outputs or when the
    // model answers fewer outputs than its frames need.
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

    const std::string& GetModelName() const { return modelName_; }

    // Off at first; turning it off forgets every kept run.
    void KeepRuns(bool keep);
    // How many reads ran the model (kept runs not counted), runs beside a read included.
    uint64_t GetModelRunCount() const { return modelRuns_; }
    // With runs kept: reads are windows of `windowLength` frames, each starting `overlap` frames
    // before the previous one ends; a read that runs the model again where a run was kept (an
    // edit's window) then also reads the next window's input and, when that changed too, queues
    // its run on `tasks`; the read does not wait for it. The next read keeps it once done, and the
    // read of that window waits for it (or, still queued, takes it back and runs the window
    // itself). One at a time. Null tasks or a length of 0: no run beside. Set while building.
    void SetRunAhead(TaskManager* tasks, uint64_t windowLength, uint64_t overlap);
    // How many of the runs were made beside a read.
    uint64_t GetRunAheadCount() const { return runsAhead_; }
    // The run beside a read, on a worker.
    void RunAhead();
    void OnTaskFailure(std::exception_ptr failure) noexcept;

    // With runs kept: from now on, note the first frame where a run's output differs from the
    // output kept before it there (the run's first frame when none was kept), so that an edit can
    // tell how far back its model output really changed. The thread that changes the synthesizer,
    // with no read running.
    void WatchChanges();
    // Any thread, after the reads it asks about: kNoChange when every run since WatchChanges gave
    // the kept output.
    uint64_t GetFirstChangedFrame() const { return firstChanged_.load(std::memory_order_relaxed); }
    static constexpr uint64_t kNoChange = UINT64_MAX;

    struct Fingerprint
    {
        uint64_t size = 0;
        uint64_t first = 0;
        uint64_t second = 0;

        bool operator==(const Fingerprint&) const = default;
    };
    // Of `count` floats, by their bits: the same values give the same fingerprint on every
    // processor; size is count + 1, so that 0 marks none.
    static Fingerprint FingerprintOf(const float* values, uint64_t count);

private:
    struct KeptRun
    {
        Fingerprint input;
        std::vector<float> output;
    };

    // Inner rows read at a time: the rows of a label input (hundreds of doubles a frame) stay in
    // the second-level cache until they are converted.
    static constexpr uint64_t kRowChunk = 32;

    // The first of the `got` frames of `output` (from frame `start` on) that differs from the kept
    // run's output, bit for bit; its own first frame when the kept one is not comparable.
    void NoteChangedOutput(const KeptRun& before, const std::vector<float>& output, uint64_t start, uint64_t got);

    // Reads up to `count` inner rows from the position and converts their model columns into the
    // first rows of `input`, which holds at least `count` rows, then pads it to whole blocks by
    // repeating the last frame; the frames got.
    uint64_t ReadInput(uint64_t count, std::vector<float>& input);

    // The reading thread, the inner stage standing after the read's frames: reads the window at
    // `start` and, when its input is not the kept one's, queues its run. The inner stage is put
    // back where it stood.
    void StartRunAhead(uint64_t start);
    // The reading thread (or the owner's, with no read running): takes the run beside a read
    // back, waiting for it when a worker took it; true when it has an output to keep.
    bool WaitRunAhead() noexcept;
    // The same: keeps the output of the run beside a read once it is done, waiting for it when
    // `wait`.
    void KeepRunAhead(bool wait);

    DnnEngine* engine_;
    IRandomAccessParameter<double>* inner_;
    const ILabel* labels_ = nullptr;
    uint64_t inputOffset_;
    uint64_t inputDimensions_;
    uint64_t outputDimensions_;
    uint64_t blockSize_;
    std::vector<double> rows_;
    std::vector<float> modelInput_;
    std::vector<float> modelOutput_;
    std::string modelName_;
    bool keepRuns_ = false;
    // By the first frame of the run.
    std::unordered_map<uint64_t, KeptRun> keptRuns_;
    uint64_t modelRuns_ = 0;
    std::atomic<uint64_t> firstChanged_{kNoChange};

    TaskManager* tasks_ = nullptr;
    uint64_t windowLength_ = 0;
    uint64_t overlap_ = 0;
    // The run beside a read: its own engine (an engine keeps buffers) and buffers, which only the
    // task touches between its queueing and its end.
    DnnEngine aheadEngine_;
    std::vector<float> aheadInput_;
    std::vector<float> aheadOutput_;
    uint64_t aheadStart_ = 0;
    uint64_t aheadGot_ = 0;
    Fingerprint aheadPrint_;
    uint64_t aheadTask_ = 0;
    std::mutex aheadMutex_;
    std::condition_variable aheadDone_;
    bool aheadFinished_ = false;
    bool aheadSucceeded_ = false;
    uint64_t runsAhead_ = 0;
};

} // namespace hvsinger2
