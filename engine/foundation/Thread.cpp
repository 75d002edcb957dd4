#include "engine/foundation/Thread.h"

#include <system_error>

namespace hvsinger2
{

Thread::~Thread()
{
    Join();
}

bool Thread::Start(Function function, void* data)
{
    Join();
    try
    {
        thread_ = std::make_unique<std::thread>(function, data);
    }
    catch (const std::system_error&)
    {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "Thread::Start()");
    }
    return true;
}

bool Thread::Join()
{
    if (!thread_)
        return true;
    if (!thread_->joinable())
        throw std::system_error(std::make_error_code(std::errc::invalid_argument), "Thread::Join()");
    if (thread_->get_id() == std::this_thread::get_id())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur), "Thread::Join()");
    try
    {
        thread_->join();
    }
    catch (const std::system_error&)
    {
        throw std::system_error(std::make_error_code(std::errc::no_such_process), "Thread::Join()");
    }
    thread_.reset();
    return true;
}

} // namespace hvsinger2
