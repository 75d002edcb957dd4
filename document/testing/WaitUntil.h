#pragma once
// Waits on a worker's state from a test's thread: a hang guard of 20000 looks, half a millisecond apart.

#include <chrono>
#include <thread>

template <typename Condition>
bool WaitUntil(Condition done)
{
    for (int tries = 0; tries < 20000; ++tries)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return done();
}
