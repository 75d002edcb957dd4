#pragma once
// The process's count of https connections begun, by transfers and requests alike: what a test reads to
// show that nothing was sent. Any thread.

#include <atomic>
#include <cstdint>

namespace web_internal
{
extern std::atomic<std::int64_t> connectionsBegun;
}
