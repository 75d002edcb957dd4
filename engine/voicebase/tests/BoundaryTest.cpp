/*
 * Pins the numbers that leave the engine for a caller. A StatusCode, returned or handed on by
 * NotifierAdapter at the end of a run, and an exception caught by CallMappingExceptions both end
 * as one small integer. The tests compare mostly with literal numbers, so renumbering a result
 * code fails here.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/foundation/Stream.h"
#include "engine/voicebase/NotifierAdapter.h"
#include "engine/voicebase/ResultCode.h"

namespace hvsinger2
{
namespace
{

TEST(ResultCode, StatusCodesAboveTheTableAreFailures)
{
    // Codes 0 to 6 keep their number; 7 is the first value past them and must become the general
    // failure.
    for (uint8_t code = 0; code <= 6; ++code)
        EXPECT_EQ(ConvertStatusCode(StatusCode(code)), code);
    EXPECT_EQ(ConvertStatusCode(StatusCode(7)), kResultFailure);
    EXPECT_EQ(ConvertStatusCode(StatusCode(255)), kResultFailure);
}

TEST(ResultCode, ExceptionsMapInOrderOfTest)
{
    auto code = [](auto thrower)
    {
        return CallMappingExceptions(
            [&]() -> int64_t
            {
                // Zero is reached when `thrower` returns normally, which is what the empty lambda
                // below checks.
                thrower();
                return 0;
            });
    };
    EXPECT_EQ(code([] { throw StreamException("broken"); }), 2);
    EXPECT_EQ(code([] { throw std::bad_alloc(); }), 3);
    // std::out_of_range is itself a std::logic_error, so it has to be caught before that class or
    // the result would be 6 instead of 4.
    EXPECT_EQ(code([] { throw std::out_of_range("x"); }), 4);
    EXPECT_EQ(code([] { throw std::invalid_argument("x"); }), 6);
    EXPECT_EQ(code([] { throw std::logic_error("Synthesizer is not initialized."); }), 6);
    EXPECT_EQ(code([] { throw std::runtime_error("x"); }), 1);
    // An int has no std::exception base, so this needs a catch-all handler.
    EXPECT_EQ(code([] { throw 42; }), 1);
    EXPECT_EQ(code([] {}), 0);
    // A returned StatusCode is converted too: kArgumentError gives 5, while a thrown
    // std::invalid_argument gives 6.
    EXPECT_EQ(CallMappingExceptions([] { return StatusCode(StatusCode::kArgumentError); }), 5);
    EXPECT_EQ(CallMappingExceptions([] { return StatusCode(9); }), 1);
}

TEST(ResultCode, ParameterKindTable)
{
    struct Case
    {
        uint64_t kind;
        int32_t group;
        int32_t index;
    };
    // Kinds next to the known ranges, such as 15, 105, 8300 and 8308, must give the pair 0, 0.
    const Case cases[] = {
        {0, 1, 1},    {1, 2, 2},    {2, 2, 4},    {5, 2, 7},     {6, 3, 3},     {7, 3, 4},     {8, 3, 5},
        {9, 3, 6},    {10, 3, 7},   {11, 3, 8},   {12, 3, 13},   {13, 3, 14},   {14, 3, 1},    {101, 3, 9},
        {102, 3, 12}, {103, 3, 10}, {104, 3, 11}, {8301, 3, 15}, {8304, 3, 18}, {8307, 3, 21}, {15, 0, 0},
        {100, 0, 0},  {105, 0, 0},  {8300, 0, 0}, {8308, 0, 0},  {~0ull, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertParameterKind(c.kind), std::make_pair(c.group, c.index)) << c.kind;
}

TEST(NotifierAdapter, ForwardsEventsWithTheStatusAsResultCode)
{
    class Recorder : public IHVNotifier
    {
    public:
        void NotifyBegin(uint64_t rate) override { events.push_back("begin " + std::to_string(rate)); }
        uint64_t NotifySamples(const std::vector<double>& samples) override
        {
            events.push_back("samples " + std::to_string(samples.size()));
            return 77;
        }
        void NotifyEnd(int64_t result) override { events.push_back("end " + std::to_string(result)); }
        std::vector<std::string> events;
    } recorder;

    NotifierAdapter adapter(&recorder);
    ISynthesisNotifier& notifier = adapter;
    notifier.NotifyBegin(44100);
    EXPECT_EQ(notifier.NotifySamples(std::vector<double>(3, 0.5)), 77u);
    // 200 lies above the table and so reaches the receiver as 1.
    notifier.NotifyEnd(StatusCode(200));
    notifier.NotifyEnd(StatusCode(StatusCode::kStreamError));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"begin 44100", "samples 3", "end 1", "end 2"}));
}

} // namespace
} // namespace hvsinger2
