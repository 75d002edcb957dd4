/*
 * Exercises the scripted update fake with a request blocked on a second thread and with answers
 * fetched directly on the test's own thread. Each test loads a script through setScript before it
 * fetches, and the request count shows how far the fetching has got.
 */
#include "standalone/testing/ScriptedUpdateService.h"

#include <gtest/gtest.h>

#include <future>

// Later tests rely on the fake's one blocking behaviour: a request held until cancel returns nothing
// when another thread cancels, and so does every request after it.
TEST(ScriptedUpdateService, ARequestHeldUntilCancelReturnsNothingOnCancel)
{
    ScriptedUpdateService service;
    service.setScript({juce::String("1.12.3.0"), std::nullopt, std::chrono::milliseconds(0), true});
    auto answer = std::async(std::launch::async, [&] { return service.fetchLatestVersion(); });
    // Cancelling before the worker has made its request would not test the release of a held one.
    while (service.getRequestCount() == 0)
        std::this_thread::yield();
    service.cancel();
    EXPECT_EQ(answer.get(), std::nullopt);
    // This script holds nothing back and has an address, so the empty result shows that
    // cancellation outlasts setScript.
    service.setScript({juce::String("1.12.3.0"), InstallerAddress{"https://127.0.0.1/x.run", {}}, {}, false});
    EXPECT_EQ(service.fetchInstallerAddress().has_value(), false);
}

TEST(ScriptedUpdateService, AnswersAsScriptedAfterItsDelay)
{
    ScriptedUpdateService service;
    const InstallerAddress installer{"https://127.0.0.1/Voxtrel-1.12.3.0.run", "00ff"};
    service.setScript({juce::String("1.12.3.0"), installer, std::chrono::milliseconds(20), false});
    EXPECT_EQ(service.fetchLatestVersion(), juce::String("1.12.3.0"));
    const auto address = service.fetchInstallerAddress();
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(address->address, installer.address);
    EXPECT_EQ(address->sha256, installer.sha256);
    // Version and address requests share one counter: 1 + 1 = 2.
    EXPECT_EQ(service.getRequestCount(), 2);
    service.setScript({});
    EXPECT_EQ(service.fetchLatestVersion(), std::nullopt);
}
