#include "engine/voice/ExclusiveController.h"

#include "engine/voicebase/ResultCode.h"

#include <exception>

namespace hvsinger2
{

uint64_t ExclusiveController::StopNotifier::NotifySamples(const std::vector<double>& samples)
{
    const uint64_t wanted = target_ ? target_->NotifySamples(samples) : samples.size();
    if (wanted == 0)
        return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_)
    {
        stoppedTheRun_ = true;
        return 0;
    }
    return wanted;
}

void ExclusiveController::StopNotifier::Stop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
}

bool ExclusiveController::StopNotifier::StoppedTheRun()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return stoppedTheRun_;
}

void ExclusiveController::SimpleNotifier::NotifyBegin(uint64_t)
{
    std::lock_guard<std::mutex> lock(mutex_);
    began_ = true;
}

void ExclusiveController::SimpleNotifier::NotifyEnd(const StatusCode& status)
{
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
}

StatusCode ExclusiveController::SimpleNotifier::GetStatus()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
}

bool ExclusiveController::SimpleNotifier::HasBegun()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return began_;
}

ExclusiveController::ExclusiveController()
{
    std::unique_lock<std::mutex> lock(mutex_);
    worker_.Start(&ExclusiveController::Run, this);
    condition_.wait(lock, [this] { return started_; });
}

ExclusiveController::~ExclusiveController()
{
    Shutdown();
}

void ExclusiveController::Run(void* controller)
{
    static_cast<ExclusiveController*>(controller)->ProcessLoop();
}

namespace
{

// Holds a mutex the code has just unlocked and locks it again when the scope ends, also when it ends
// by an exception.
template <typename Mutex>
class MutexUnlock
{
public:
    explicit MutexUnlock(Mutex& mutex) : mutex_(mutex) {}
    ~MutexUnlock() { mutex_.lock(); }
    MutexUnlock(const MutexUnlock&) = delete;
    MutexUnlock& operator=(const MutexUnlock&) = delete;

private:
    Mutex& mutex_;
};

} // namespace

void ExclusiveController::ProcessLoop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    started_ = true;
    condition_.notify_all();
    for (;;)
    {
        condition_.wait(lock, [this] { return shutdown_ || pending_ != nullptr; });
        if (!pending_)
            return;
        IHVProcess* process = pending_.get();
        {
            lock.unlock();
            const MutexUnlock<std::mutex> relock(mutex_);
            try
            {
                process->Run();
            }
            catch (...)
            {
                // A run reports its own failures; nothing may end the worker.
            }
        }
        lock = std::unique_lock<std::mutex>(mutex_, std::adopt_lock);
        pending_.reset();
        ++finished_;
        condition_.notify_all();
    }
}

void ExclusiveController::Post(std::unique_ptr<IHVProcess> process)
{
    if (!process)
        return;
    pending_ = std::move(process);
    condition_.notify_all();
}

void ExclusiveController::WaitUntilIdle(std::unique_lock<std::mutex>& lock)
{
    while (pending_)
    {
        pending_->Stop();
        const uint64_t seen = finished_;
        condition_.wait(lock, [this, seen] { return finished_ != seen; });
    }
}

bool ExclusiveController::IsBusy()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_ != nullptr;
}

StatusCode ExclusiveController::Stop()
{
    try
    {
        std::unique_lock<std::mutex> lock(mutex_);
        WaitUntilIdle(lock);
        return StatusCode();
    }
    catch (...)
    {
        return StatusCode(static_cast<uint8_t>(ConvertCurrentException()));
    }
}

void ExclusiveController::Shutdown() noexcept
{
    try
    {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            WaitUntilIdle(lock);
            shutdown_ = true;
            condition_.notify_all();
        }
        if (worker_.IsStarted())
            worker_.Join();
    }
    catch (...)
    {
        // Only a failing mutex or join gets here; a destructor cannot report it.
    }
}

} // namespace hvsinger2
