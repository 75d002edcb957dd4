// The main thread is the message thread of every test here, for as long as the tests run.
#include "document/testing/TestMessageThread.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class MessageThreadEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { thread = std::make_unique<TestMessageThread>(); }
    void TearDown() override { thread.reset(); }

private:
    std::unique_ptr<TestMessageThread> thread;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new MessageThreadEnvironment);

} // namespace
