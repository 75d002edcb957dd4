#pragma once
// One worker thread, one mutex and one condition variable per singer, with room for one pending
// synthesis process. An operation of the singer never overlaps a run on the worker: it stops the run
// and waits for it instead (WaitUntilIdle). Every wait has a predicate.

#include "engine/foundation/Thread.h"
#include "engine/score/StatusCode.h"
#include "engine/voice/SynthesizerEntity.h"
#include "engine/voicebase/IHVProcess.h"
#include "engine/voicebase/SynthesisNotifier.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace hvsinger2
{

class ExclusiveController
{
public:
    // Hands a run's blocks to its receivers and stops it once Stop was called.
    class StopNotifier : public SynthesizerEntity::INotifier
    {
    public:
        // `target` is not owned; null discards the samples.
        explicit StopNotifier(ISynthesisNotifier* target) : target_(target) {}
        // The block reaches the target first; then 0 when the target asked for nothing or Stop
        // was called.
        uint64_t NotifySamples(const std::vector<double>& samples) override;
        // Any thread.
        void Stop();
        // Whether this notifier ended the run because of Stop.
        bool StoppedTheRun();

    private:
        ISynthesisNotifier* target_;
        std::mutex mutex_;
        bool stop_ = false;
        bool stoppedTheRun_ = false;
    };

    // Collects the result of a synchronous run.
    class SimpleNotifier : public ISynthesisBeginEndNotifier
    {
    public:
        void NotifyBegin(uint64_t) override;
        void NotifyEnd(const StatusCode& status) override;
        StatusCode GetStatus();
        bool HasBegun();

    private:
        std::mutex mutex_;
        bool began_ = false;
        StatusCode status_;
    };

    // Starts the worker and returns once it runs. Raises std::system_error when no thread starts.
    ExclusiveController();
    // Stops a pending or running process, then ends and joins the worker.
    virtual ~ExclusiveController();
    ExclusiveController(const ExclusiveController&) = delete;
    ExclusiveController& operator=(const ExclusiveController&) = delete;

    bool IsBusy();
    // Stops a running asynchronous run and waits until the worker has finished it: 0, or 1 when the
    // mutex fails.
    StatusCode Stop();

protected:
    std::mutex& GetMutex() { return mutex_; }
    // With the mutex held: whether a process is pending or running on the worker.
    bool HasPendingProcess() const { return pending_ != nullptr; }
    // With the mutex held and nothing pending: hands the process to the worker.
    void Post(std::unique_ptr<IHVProcess> process);
    // With the mutex held: stops whatever is pending and waits until the worker has deleted it.
    void WaitUntilIdle(std::unique_lock<std::mutex>& lock);
    // Stops what is pending, ends the worker and joins it; repeating it does nothing.
    void Shutdown() noexcept;

private:
    static void Run(void* controller);
    void ProcessLoop();

    std::mutex mutex_;
    std::condition_variable condition_;
    Thread worker_;
    std::unique_ptr<IHVProcess> pending_;
    bool shutdown_ = false;
    bool started_ = false;
    // Counts the processes the worker has finished, so that a waiter sees its own run end.
    uint64_t finished_ = 0;
};

} // namespace hvsinger2
